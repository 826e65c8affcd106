"""An RGB picture with anti-aliased drawing, and a PNG writer, for the sample map.

Coordinates are continuous: a whole number is the middle of a pixel, so the pixel (i, j) covers
x from i - 0.5 to i + 0.5 and y from j - 0.5 to j + 0.5. Every operation blends a colour over
what is there with a coverage from 0 to 1 (times an opacity), so edges are smooth and later
layers lie over earlier ones. Standard library only; the output depends on nothing but the
calls made, so the same drawing gives the same bytes.
"""
import math
import struct
import zlib

import bitmap_font


class Canvas:
    def __init__(self, width, height, fill):
        self.width = width
        self.height = height
        self.px = bytearray(bytes(fill) * (width * height))

    # ----- pixels ------------------------------------------------------------------------------
    def get(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.px[i:i + 3])

    def blend(self, x, y, colour, alpha):
        if alpha <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        if alpha > 1:
            alpha = 1.0
        i = (y * self.width + x) * 3
        p = self.px
        for k in range(3):
            p[i + k] = int(p[i + k] + (colour[k] - p[i + k]) * alpha + 0.5)

    def blend_coverage(self, coverage, colour, opacity=1.0):
        """coverage: {(x, y): amount}; amounts above 1 count as 1."""
        for (x, y), c in coverage.items():
            self.blend(x, y, colour, min(c, 1.0) * opacity)

    def set_row(self, y, rgb_row):
        i = y * self.width * 3
        self.px[i:i + self.width * 3] = rgb_row

    # ----- shapes ------------------------------------------------------------------------------
    def stroke_coverage(self, points, width):
        """How much of each pixel a line of this width along the polyline covers (round ends and
        joins: the distance from the pixel's middle to the nearest segment decides)."""
        r = width / 2.0
        cover = {}
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            dx, dy = bx - ax, by - ay
            length2 = dx * dx + dy * dy
            x0 = max(0, int(math.floor(min(ax, bx) - r - 1)))
            x1 = min(self.width - 1, int(math.ceil(max(ax, bx) + r + 1)))
            y0 = max(0, int(math.floor(min(ay, by) - r - 1)))
            y1 = min(self.height - 1, int(math.ceil(max(ay, by) + r + 1)))
            for y in range(y0, y1 + 1):
                for x in range(x0, x1 + 1):
                    ex, ey = x - ax, y - ay
                    t = 0.0 if length2 == 0 else (ex * dx + ey * dy) / length2
                    if t < 0:
                        t = 0.0
                    elif t > 1:
                        t = 1.0
                    c = r + 0.5 - math.hypot(ex - t * dx, ey - t * dy)
                    if c > 0 and c > cover.get((x, y), 0):
                        cover[(x, y)] = c
        return cover

    def stroke(self, points, width, colour, opacity=1.0):
        self.blend_coverage(self.stroke_coverage(points, width), colour, opacity)

    def dashed(self, points, width, colour, on, off):
        """A dashed line: pieces of `on` pixels along the polyline with gaps of `off`."""
        for piece in dash_pieces(points, on, off):
            self.stroke(piece, width, colour)

    def polygon_coverage(self, points):
        """Coverage of a polygon (even-odd rule): four sample lines per pixel row, each span
        counted exactly along the row."""
        cover = {}
        ys = [p[1] for p in points]
        y0 = max(0, int(math.floor(min(ys))))
        y1 = min(self.height - 1, int(math.ceil(max(ys))))
        edges = [(a, b) for a, b in zip(points, points[1:] + points[:1]) if a[1] != b[1]]
        for y in range(y0, y1 + 1):
            row = {}
            for sub in (0.125, 0.375, 0.625, 0.875):
                sy = y - 0.5 + sub
                xs = sorted(ax + (sy - ay) * (bx - ax) / (by - ay)
                            for (ax, ay), (bx, by) in edges
                            if (ay <= sy < by) or (by <= sy < ay))
                for a, b in zip(xs[0::2], xs[1::2]):
                    a, b = max(a + 0.5, 0.0), min(b + 0.5, float(self.width))
                    if b <= a:
                        continue
                    ia, ib = int(a), int(b)
                    if ia == ib:
                        row[ia] = row.get(ia, 0) + (b - a) * 0.25
                        continue
                    row[ia] = row.get(ia, 0) + (ia + 1 - a) * 0.25
                    for x in range(ia + 1, ib):
                        row[x] = row.get(x, 0) + 0.25
                    if ib < self.width:
                        row[ib] = row.get(ib, 0) + (b - ib) * 0.25
            for x, c in row.items():
                cover[(x, y)] = c
        return cover

    def fill(self, points, colour, opacity=1.0):
        self.blend_coverage(self.polygon_coverage(points), colour, opacity)

    def disc(self, cx, cy, r, colour, opacity=1.0):
        self.stroke([(cx, cy), (cx, cy)], 2 * r, colour, opacity)

    def rect(self, x0, y0, x1, y1, colour, opacity=1.0):
        """Whole pixels x0..x1, y0..y1 (inclusive)."""
        for y in range(max(0, y0), min(self.height, y1 + 1)):
            for x in range(max(0, x0), min(self.width, x1 + 1)):
                self.blend(x, y, colour, opacity)

    # ----- text --------------------------------------------------------------------------------
    def text(self, x, y, text, colour, scale=1, bold=False, italic=False, halo=None):
        """Draws text with its top-left corner at pixel (x, y) (row 0 of the capitals); halo: a
        colour painted one pixel around every stroke first, so the label reads over the map."""
        ink, _ = bitmap_font.glyph_pixels(text, bold)
        pixels = set()
        for gx, gy in ink:
            shift = (6 - gy) // 3 if italic else 0
            for sy in range(scale):
                for sx in range(scale):
                    pixels.add((x + (gx + shift) * scale + sx, y + gy * scale + sy))
        if halo is not None:
            around = set()
            for px, py in pixels:
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        around.add((px + dx, py + dy))
            for px, py in sorted(around - pixels):
                self.blend(px, py, halo, 0.85)
        for px, py in sorted(pixels):
            self.blend(px, py, colour, 1.0)


def text_width(text, scale=1, bold=False):
    return bitmap_font.glyph_pixels(text, bold)[1] * scale


def polyline_length(points):
    return sum(math.hypot(bx - ax, by - ay) for (ax, ay), (bx, by) in zip(points, points[1:]))


def distance_to_polyline(points, x, y):
    """The distance from (x, y) to the nearest point of the polyline."""
    best = float("inf")
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        dx, dy = bx - ax, by - ay
        l2 = dx * dx + dy * dy
        t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / l2))
        best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
    return best


def dash_pieces(points, on, off):
    """Splits a polyline into the pieces of a dash pattern that starts with a dash."""
    pieces = []
    period = on + off
    pos = 0.0  # arc length at the start of the current segment
    current = []
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        seg = math.hypot(bx - ax, by - ay)
        if seg == 0:
            continue
        # The places inside this segment where the pattern switches.
        cuts = [0.0]
        k = math.floor(pos / period)
        while True:
            for edge in (k * period + on, (k + 1) * period):
                if pos < edge < pos + seg:
                    cuts.append(edge - pos)
            if (k + 1) * period >= pos + seg:
                break
            k += 1
        cuts.append(seg)
        for s0, s1 in zip(cuts, cuts[1:]):
            mid = pos + (s0 + s1) / 2
            p0 = (ax + (bx - ax) * s0 / seg, ay + (by - ay) * s0 / seg)
            p1 = (ax + (bx - ax) * s1 / seg, ay + (by - ay) * s1 / seg)
            if mid % period < on:
                if not current:
                    current = [p0]
                current.append(p1)
            elif current:
                pieces.append(current)
                current = []
        pos += seg
    if current:
        pieces.append(current)
    return pieces


def write_png(path, canvas):
    """8-bit RGB PNG, every row with the "Sub" filter, zlib level 9: the same canvas always
    gives the same bytes."""
    raw = bytearray()
    stride = canvas.width * 3
    for y in range(canvas.height):
        row = canvas.px[y * stride:(y + 1) * stride]
        raw.append(1)
        raw += row[:3]
        raw += bytes((row[i] - row[i - 3]) & 0xFF for i in range(3, stride))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_ppm(path, canvas):
    """Binary PPM (P6): the raw pixels, for programs that read pictures without a decoder."""
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (canvas.width, canvas.height))
        f.write(bytes(canvas.px))
