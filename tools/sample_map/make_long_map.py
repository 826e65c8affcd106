#!/usr/bin/env python3
"""Draws the second sample map, "Wanderkarte Falkenstein", larger than a screen, and writes
what is true about it.

    make_long_map.py OUTDIR   writes OUTDIR/rundweg.png and OUTDIR/rundweg.txt

The map is 2400 x 1800 pixels at 5 metres per pixel (12 x 9 km), far more than a screen shows
at once: a route on it has to be measured in legs, with the map moved between them. It shows
a round walk of about 11.8 km, the "Falkensteiner Rundweg", marked in one solid colour over
everything else, so that the route can be told from the map beneath it; it begins at a car park
on a road, runs through two woods, past a lake and crosses a footpath and a forest track.
Besides it there are a main road, minor roads, a river, villages, dashed footpaths, a kilometre
grid, a scale bar under the title in the top-left corner (in view when the map is opened) and a
north arrow.

The roads and the walk are drawn along their centre lines exactly as make_map.py draws the first
sample map, and rundweg.txt is written in the same record format (described in make_map.py);
the walk is the road record "RW", of kind "path". No hill shading: a picture of this size would
take minutes to shade in pure Python.

Standard library only; no randomness beyond seeded generators, so every run writes the same
bytes.
"""
import math
import os
import random
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source folder when the build runs it
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_map  # noqa: E402
from make_map import (GRID, HOUSE, HOUSE_LINE, INK, PAPER, TREE, WATER,  # noqa: E402
                      WATER_LINE, WATER_TEXT, WHITE, WOOD, WOOD_EDGE, WOOD_TEXT, blob,
                      catmull_rom, frame, hex_colour, label, nearest_on, panel)
from raster import Canvas, distance_to_polyline, polyline_length, write_png  # noqa: E402

WIDTH, HEIGHT = 2400, 1800
METRES_PER_PIXEL = 5
SCALE_BAR = ((30, 112), (230, 112))  # end ticks: 200 pixels = 1000 metres
RIGHT, BOTTOM = WIDTH - 1, HEIGHT - 1
NAME = "rundweg"

ROUTE_TEXT = (150, 20, 140)

# The first map's roads and paths, a forest track and the marked walk: one solid colour, drawn
# over everything it crosses.
STYLES = dict(make_map.STYLES,
              track={"fill": (150, 120, 80), "width": 2.0, "dash": (10, 5)},
              route={"fill": (170, 40, 160), "width": 3.5})

# The walk, clockwise from the car park at the village: up through the Buchenwald, along the
# ridge past the lake, round the Falkenstein in the east and back through the valley.
WALK_ID = "RW"
WALK = [(150, 460), (170, 360), (240, 270), (340, 210), (450, 190), (560, 220), (640, 190),
        (740, 150), (860, 160), (960, 220), (1050, 300), (1090, 410), (1060, 520), (980, 590),
        (870, 630), (750, 610), (640, 640), (520, 630), (410, 580), (300, 570), (200, 530),
        (150, 460)]

ROADS = [
    {"id": "B27", "name": "Bundesstraße B 27", "style": "main",
     "waypoints": [(0, 900), (300, 860), (700, 880), (1100, 830), (1500, 860), (1900, 820),
                   (RIGHT, 850)]},
    {"id": "K12", "name": "Talstraße K 12", "style": "minor",
     "waypoints": [(150, 870), (140, 700), (150, 460), (90, 330), (60, 200), (0, 120)]},
    {"id": "K14", "name": "Seestraße K 14", "style": "minor",
     "waypoints": [(1100, 830), (1180, 650), (1300, 480), (1480, 380), (1700, 300),
                   (2000, 260), (RIGHT, 200)]},
    {"id": "K15", "name": "Mühlenweg", "style": "minor",
     "waypoints": [(700, 880), (720, 1100), (820, 1350), (900, 1600), (950, BOTTOM)]},
    {"id": "F1", "name": "Forstweg", "style": "track",
     "waypoints": [(640, 640), (600, 900), (520, 1150), (420, 1400), (300, 1700)]},
    {"id": "W3", "name": "Seepfad", "style": "path",
     "waypoints": [(860, 160), (900, 90), (1060, 70), (1300, 110), (1480, 380)]},
    {"id": "W4", "name": "Kammweg", "style": "path",
     "waypoints": [(1500, 860), (1600, 1100), (1800, 1300), (2100, 1400), (2300, 1650)]},
]
STARTS_ON = {"K14": "B27", "K15": "B27", "W4": "B27"}

WOODS = [
    {"name": "Buchenwald", "centre": (330, 380), "radii": (230, 150), "seed": 41},
    {"name": "Falkenforst", "centre": (1000, 560), "radii": (170, 140), "seed": 43},
    {"name": "Hochwald", "centre": (1800, 1300), "radii": (330, 220), "seed": 47},
    {"name": "Tannenschlag", "centre": (400, 1350), "radii": (230, 180), "seed": 53},
]
LAKES = [{"name": "Falkensee", "centre": (680, 420), "radii": (110, 60), "seed": 61},
         {"name": "Moorweiher", "centre": (1600, 600), "radii": (70, 45), "seed": 67}]
RIVER = [(0, 1120), (300, 1080), (600, 1020), (900, 1060), (1200, 1000), (1600, 1050),
         (2000, 980), (RIGHT, 1020)]
VILLAGES = [("Falkenstein", (210, 780), (250, 760)), ("Mühlbach", (760, 1180), (800, 1160)),
            ("Seehausen", (1350, 560), (1390, 540))]


# ----- drawing --------------------------------------------------------------------------------
def draw_grid(c):
    """The kilometre grid: thin lines every 200 pixels."""
    for k in range(0, WIDTH, 200):
        for y in range(HEIGHT):
            c.blend(k, y, GRID, 0.3)
    for k in range(0, HEIGHT, 200):
        for x in range(WIDTH):
            c.blend(x, k, GRID, 0.3)


def draw_woods(c, avoid):
    for wood in WOODS:
        outline = blob(wood["centre"], wood["radii"], wood["seed"])
        c.fill(outline, WOOD)
        c.stroke(outline + outline[:1], 1.2, WOOD_EDGE)
        rng = random.Random(wood["seed"] + 1000)
        cx, cy = wood["centre"]
        rx, ry = wood["radii"]
        for gy in range(int(cy - ry), int(cy + ry), 24):
            for gx in range(int(cx - rx), int(cx + rx), 24):
                x, y = gx + rng.uniform(-6, 6), gy + rng.uniform(-6, 6)
                if (math.hypot((x - cx) / rx, (y - cy) / ry) > 0.85
                        or any(distance_to_polyline(p, x, y) < 10 for p in avoid)):
                    continue
                c.stroke([(x + 2.5 * math.cos(k * math.pi / 6), y + 2.5 * math.sin(k * math.pi / 6))
                          for k in range(13)], 1.0, TREE)


def draw_water(c, river):
    c.stroke(river, 3.6, WATER_LINE)
    for lake in LAKES:
        outline = blob(lake["centre"], lake["radii"], lake["seed"])
        c.fill(outline, WATER)
        c.stroke(outline + outline[:1], 1.4, WATER_LINE)


def draw_roads(c, lines):
    streets = [r for r in ROADS if "dash" not in STYLES[r["style"]]]
    for road in streets:
        s = STYLES[road["style"]]
        c.stroke(lines[road["id"]], s["casing_width"], s["casing"])
    for road in sorted(streets, key=lambda r: r["style"] == "main"):
        s = STYLES[road["style"]]
        c.stroke(lines[road["id"]], s["width"], s["fill"])
    for road in ROADS:
        s = STYLES[road["style"]]
        if "dash" in s:
            c.dashed(lines[road["id"]], s["width"], s["fill"], *s["dash"])


def draw_villages(c, avoid):
    rng = random.Random(9)
    for name, (vx, vy), _ in VILLAGES:
        placed = []
        for _ in range(60):
            hx, hy = vx + rng.uniform(-90, 90), vy + rng.uniform(-60, 60)
            if any(distance_to_polyline(p, hx, hy) < 14 for p in avoid):
                continue
            if any(math.hypot(hx - px, hy - py) < 16 for px, py in placed):
                continue
            w, d = rng.uniform(8, 12), rng.uniform(6, 8)
            corners = [(hx - w / 2, hy - d / 2), (hx + w / 2, hy - d / 2), (hx + w / 2, hy + d / 2),
                       (hx - w / 2, hy + d / 2)]
            c.fill(corners, HOUSE)
            c.stroke(corners + corners[:1], 1.0, HOUSE_LINE)
            placed.append((hx, hy))


def draw_labels(c):
    for name, _, (lx, ly) in VILLAGES:
        label(c, lx, ly, name, INK, scale=2, bold=True)
    for wood in WOODS:
        cx, cy = wood["centre"]
        label(c, cx - 30, cy + wood["radii"][1] // 2, wood["name"], WOOD_TEXT, bold=True)
    for lake in LAKES:
        cx, cy = lake["centre"]
        label(c, cx - 25, cy - 4, lake["name"], WATER_TEXT, italic=True, halo=WATER)
    label(c, 180, 500, "Rundweg", ROUTE_TEXT, bold=True)
    label(c, 1110, 380, "Falkensteiner Rundweg", ROUTE_TEXT, bold=True)
    c.rect(162, 470, 174, 482, (40, 90, 190))  # the car park where the walk begins
    c.text(166, 473, "P", WHITE)


def draw_title_and_scale(c):
    panel(c, 10, 10, 250, 130)
    c.text(20, 18, "Wanderkarte", INK, scale=2, bold=True)
    c.text(20, 40, "Falkenstein und Umgebung", (70, 70, 70))
    c.text(20, 70, "Maßstab", INK, bold=True)
    (x0, y), (x1, _) = SCALE_BAR
    quarter = (x1 - x0) // 4
    for i in range(4):
        a = x0 + i * quarter
        c.rect(a, y - 3, a + quarter, y + 3, INK)
        if i % 2:
            c.rect(a + 1, y - 2, a + quarter - 1, y + 2, WHITE)
    for x, text in ((x0, "0"), ((x0 + x1) // 2, "500 m"), (x1, "1 km")):
        c.rect(x, y - 8, x, y + 3, INK)
        c.text(x - len(text) * 3, y - 18, text, INK)


# ----- the map and its record -----------------------------------------------------------------
def centre_lines():
    lines = {}
    for road in ROADS:
        waypoints = list(road["waypoints"])
        if road["id"] in STARTS_ON:
            waypoints[0] = nearest_on(lines[STARTS_ON[road["id"]]], waypoints[0])
        lines[road["id"]] = catmull_rom(waypoints)
    lines[WALK_ID] = catmull_rom(WALK)
    return lines


def draw(lines):
    c = Canvas(WIDTH, HEIGHT, PAPER)
    river = catmull_rom(RIVER)
    draw_woods(c, list(lines.values()) + [river])
    draw_grid(c)
    draw_water(c, river)
    draw_roads(c, lines)
    draw_villages(c, list(lines.values()) + [river])
    draw_labels(c)
    route = STYLES["route"]
    c.stroke(lines[WALK_ID], route["width"], route["fill"])
    draw_title_and_scale(c)
    make_map.draw_north_arrow(c, WIDTH - 60)
    frame(c)
    return c


def record(lines):
    (x0, y0), (x1, y1) = SCALE_BAR
    metres = round(math.hypot(x1 - x0, y1 - y0) * METRES_PER_PIXEL)
    out = ["# Wanderkarte Falkenstein: what is true about %s.png (written by make_long_map.py)."
           % NAME,
           "# Coordinates in pixels of the picture; (x, y) lies in the pixel (round(x), round(y)).",
           "image %d %d" % (WIDTH, HEIGHT),
           "scale_bar %d %d %d %d %d" % (x0, y0, x1, y1, metres),
           "metres_per_pixel %d" % METRES_PER_PIXEL]
    entries = [(WALK_ID, "Falkensteiner Rundweg", "route", WALK)] + [
        (r["id"], r["name"], r["style"], r["waypoints"]) for r in ROADS]
    for rid, name, style, given in entries:
        pts = lines[rid]
        length = polyline_length(pts)
        kind = "road" if style in ("main", "minor") else "path"
        out.append("road %s %s %s %.2f %.1f %s" % (rid, kind, hex_colour(STYLES[style]["fill"]),
                                                 length, length * METRES_PER_PIXEL, name))
        waypoints = [pts[0]] + list(given[1:])
        out.append("waypoints %s %s" % (rid, " ".join("%.2f,%.2f" % p for p in waypoints)))
        out.append("points %s %s" % (rid, " ".join("%.2f,%.2f" % p for p in pts)))
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_long_map.py OUTDIR\n")
        return 2
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    lines = centre_lines()
    write_png(os.path.join(outdir, NAME + ".png"), draw(lines))
    with open(os.path.join(outdir, NAME + ".txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(record(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
