#!/usr/bin/env python3
"""Writes the record of true roads beside a vector web-map picture, from the centre lines the
page itself projected (render.mjs), in the format the road tests read (see
tools/sample_map/make_map.py):

    make_truth.py NAME.lines.json NAME.png NAME.txt [OVERLAY.png]

A road is the part of a chain (osm_layers.py) that lies inside the picture with a margin of
MARGIN pixels; a chain that leaves and comes back gives one road a piece (ids with a, b, ...).
Pieces shorter than MIN_LENGTH pixels are left out. The length in metres follows the geometry:
each piece of line at Web Mercator's scale at its own latitude. A road's colour is the commonest
colour of the picture under its centre line. OVERLAY.png, if named, is the picture with every
centre line drawn over it in red, to look at; and for each road the tool prints how far the
middle of what is drawn in the road's colour lies from its centre line (the median across it).

Standard library only.
"""
import json
import math
import statistics
import os
import struct
import sys
import zlib
from collections import Counter

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_read import read_png  # noqa: E402

MARGIN = 25
MIN_LENGTH = 80.0
EQUATOR_M = 40075016.686  # Web Mercator's circumference
TILE = 512  # MapLibre's tile size in CSS pixels


def mercator_y(lat):
    return math.log(math.tan(math.pi / 4 + math.radians(lat) / 2))


def latitude(y):
    return math.degrees(2 * math.atan(math.exp(y)) - math.pi / 2)


def clip(points, lats, box):
    """The pieces of the line inside box (x0, y0, x1, y1), each a list of (x, y, lat); a point on
    a cut lies on the straight piece between two vertices (straight in Mercator and on screen)."""
    x0, y0, x1, y1 = box
    pieces, current = [], []
    for (ax, ay), (bx, by), la, lb in zip(points, points[1:], lats, lats[1:]):
        t0, t1, dx, dy = 0.0, 1.0, bx - ax, by - ay
        inside = True
        for p, q in ((-dx, ax - x0), (dx, x1 - ax), (-dy, ay - y0), (dy, y1 - ay)):
            if p == 0:
                inside = inside and q >= 0
            elif p < 0:
                t0 = max(t0, q / p)
            else:
                t1 = min(t1, q / p)
        if not inside or t0 > t1:
            if current:
                pieces.append(current)
                current = []
            continue
        ya, yb = mercator_y(la), mercator_y(lb)

        def at(t):
            return (ax + dx * t, ay + dy * t, latitude(ya + (yb - ya) * t))
        if t0 > 0 and current:
            pieces.append(current)
            current = []
        if not current:
            current.append(at(t0))
        current.append(at(t1))
        if t1 < 1:
            pieces.append(current)
            current = []
    if current:
        pieces.append(current)
    return pieces


def metres_per_pixel(lat, zoom, ratio):
    return EQUATOR_M * math.cos(math.radians(lat)) / (TILE * 2 ** zoom * ratio)


def roads(lines):
    width, height = lines["image"]
    box = (MARGIN, MARGIN, width - 1 - MARGIN, height - 1 - MARGIN)
    out = []
    for chain in lines["chains"]:
        pieces = [p for p in clip(chain["points"], [ll[1] for ll in chain["lonlat"]], box)]
        pieces = [[(round(x, 2), round(y, 2), lat) for x, y, lat in p] for p in pieces]
        pieces = [p for p in pieces if length_px(p) >= MIN_LENGTH]
        for i, piece in enumerate(pieces):
            suffix = "" if len(pieces) == 1 else "abcdefghij"[i]
            metres = sum(math.hypot(bx - ax, by - ay) *
                         metres_per_pixel(latitude((mercator_y(la) + mercator_y(lb)) / 2),
                                          lines["zoom"], lines["ratio"])
                         for (ax, ay, la), (bx, by, lb) in zip(piece, piece[1:]))
            out.append({"id": chain["id"] + suffix, "kind": chain["kind"],
                        "name": chain["name"], "points": [(x, y) for x, y, _ in piece],
                        "length_px": length_px(piece), "length_m": metres})
    return out


def length_px(piece):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(piece, piece[1:]))


def samples(points, step=0.5):
    """Points along the line every `step` pixels."""
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        n = max(1, int(math.hypot(bx - ax, by - ay) / step))
        for k in range(n):
            yield ax + (bx - ax) * k / n, ay + (by - ay) * k / n
    yield points[-1]


def colour_under(rows, points):
    seen = Counter()
    for x, y in samples(points, 1.0):
        i, j = int(round(x)), int(round(y))
        seen[bytes(rows[j][3 * i:3 * i + 3])] += 1
    return "#%02x%02x%02x" % tuple(seen.most_common(1)[0][0])


def centre_offset(rows, points, colour):
    """How far the drawn road's middle lies from the centre line, in pixels (the median over
    points every 3 pixels, signed to the line's left): 6 pixels either side of the line, the
    pixels within 8 levels of the road's colour are weighed. None where too little shows."""
    want = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    height, width = len(rows), len(rows[0]) // 3

    def weight(x, y):
        i, j = int(round(x)), int(round(y))
        if not (0 <= i < width and 0 <= j < height):
            return 0.0
        return 1.0 if max(abs(a - b) for a, b in zip(rows[j][3 * i:3 * i + 3], want)) <= 8 else 0.0
    offsets = []
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        seg = math.hypot(bx - ax, by - ay)
        if seg < 6:
            continue
        nx, ny = (ay - by) / seg, (bx - ax) / seg
        for k in range(1, int(seg / 3)):
            cx, cy = ax + (bx - ax) * 3 * k / seg, ay + (by - ay) * 3 * k / seg
            across = [(s / 4, weight(cx + nx * s / 4, cy + ny * s / 4)) for s in range(-24, 25)]
            total = sum(w for _, w in across)
            if total:
                offsets.append(sum(s * w for s, w in across) / total)
    return statistics.median(offsets) if len(offsets) >= 10 else None


def record_text(name, lines, found, rows):
    width, height = lines["image"]
    lon, lat = lines["center"]
    out = ["# %s: what is true about %s.png (written by make_truth.py from the page's own"
           " projection)." % (name, name),
           "# Coordinates in pixels of the picture; (x, y) lies in the pixel (round(x), round(y)).",
           "image %d %d" % (width, height),
           "metres_per_pixel %.4f" % metres_per_pixel(lat, lines["zoom"], lines["ratio"])]
    for road in found:
        out.append("road %s %s %s %.2f %.1f %s" % (road["id"], road["kind"],
                                                 colour_under(rows, road["points"]),
                                                 road["length_px"], road["length_m"],
                                                 road["name"]))
        out.append("points %s %s" % (road["id"],
                                     " ".join("%.2f,%.2f" % p for p in road["points"])))
    return "\n".join(out) + "\n"


def write_overlay(path, width, height, rows, found):
    pixels = [bytearray(r) for r in rows]
    for road in found:
        for x, y in samples(road["points"]):
            i, j = int(round(x)), int(round(y))
            pixels[j][3 * i:3 * i + 3] = b"\xe0\x00\x00"
    raw = b"".join(b"\x00" + bytes(r) for r in pixels)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) not in (4, 5):
        sys.stderr.write("usage: make_truth.py NAME.lines.json NAME.png NAME.txt [OVERLAY.png]\n")
        return 2
    with open(argv[1], encoding="utf-8") as f:
        lines = json.load(f)
    width, height, rows = read_png(argv[2])
    if [width, height] != lines["image"]:
        sys.stderr.write("make_truth.py: %s is %dx%d, the page drew %dx%d\n"
                         % (argv[2], width, height, *lines["image"]))
        return 1
    found = roads(lines)
    name = os.path.basename(argv[3])[:-4]
    with open(argv[3], "w", encoding="utf-8") as f:
        f.write(record_text(name, lines, found, rows))
    if len(argv) == 5:
        write_overlay(argv[4], width, height, rows, found)
    for road in found:
        offset = centre_offset(rows, road["points"], colour_under(rows, road["points"]))
        print("%s %-6s %-5s %8.2f px %8.1f m  middle %s  %s"
              % (name, road["id"], road["kind"], road["length_px"], road["length_m"],
                 "%+.2f px" % offset if offset is not None else "unseen", road["name"]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
