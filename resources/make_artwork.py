#!/usr/bin/env python3
"""Draws Kelvaro's artwork and writes it beside this script.

kelvaro.bmp  the logo "KELVARO": 92 x 74 pixels, 24 bits per pixel. A small folded map with
             a dashed route traced over it and a measuring wheel rolling along the route.
             The background is magenta (255, 0, 255); the program draws the logo leaving out
             every pixel of the colour of its bottom-left pixel, so the magenta disappears.
quendor.ico  the window class icon "QUENDOR": the measuring wheel over a map corner, at 16, 32
             and 48 pixels, 32-bit colour with alpha plus the 1-bit mask older readers use.

Standard library only. Run it again after changing a drawing; the outputs are committed.
"""
import math
import os
import struct

KEY = (255, 0, 255)


class Canvas:
    """An RGB picture with a few drawing operations; (0, 0) is the top-left pixel."""

    def __init__(self, width, height, fill):
        self.width = width
        self.height = height
        self.px = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1 + 1)):
            for x in range(max(0, x0), min(self.width, x1 + 1)):
                self.px[y][x] = colour

    def polygon(self, points, colour):
        """Fills a polygon with the even-odd rule, sampling pixel centres."""
        for y in range(self.height):
            cy = y + 0.5
            xs = []
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay <= cy < by) or (by <= cy < ay):
                    xs.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(max(0, math.ceil(a - 0.5)), min(self.width, math.floor(b - 0.5) + 1)):
                    self.px[y][x] = colour

    def line(self, x0, y0, x1, y1, colour, width=1.0, dash=None):
        """A line of the given width; dash=(on, off) in pixels along the line."""
        length = math.hypot(x1 - x0, y1 - y0)
        steps = max(1, int(length * 3))
        r = width / 2.0
        for i in range(steps + 1):
            t = i / steps
            if dash and (t * length) % (dash[0] + dash[1]) >= dash[0]:
                continue
            cx, cy = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            for y in range(int(cy - r - 1), int(cy + r + 2)):
                for x in range(int(cx - r - 1), int(cx + r + 2)):
                    if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r + 0.25:
                        self.put(x, y, colour)

    def polyline(self, points, colour, width=1.0, dash=None):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            self.line(ax, ay, bx, by, colour, width, dash)

    def disc(self, cx, cy, r, colour):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, colour)

    def ring(self, cx, cy, r_out, r_in, colour):
        for y in range(int(cy - r_out - 1), int(cy + r_out + 2)):
            for x in range(int(cx - r_out - 1), int(cx + r_out + 2)):
                d = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
                if r_in * r_in <= d <= r_out * r_out:
                    self.put(x, y, colour)


PAPER = (246, 236, 200)
PAPER_FOLD = (226, 214, 170)
MAP_EDGE = (120, 100, 60)
WATER = (110, 170, 225)
FOREST = (140, 196, 120)
ROAD = (200, 180, 140)
ROUTE = (210, 30, 30)
WHEEL = (40, 60, 110)
WHEEL_FACE = (235, 240, 250)
HANDLE = (90, 60, 30)
SCALE_INK = (30, 30, 30)


def draw_map(c, x0, y0, x1, y1):
    """A map folded in three panels, with a lake, a forest and a road."""
    third = (x1 - x0) / 3.0
    for i in range(3):
        px0 = int(x0 + i * third)
        px1 = int(x0 + (i + 1) * third) - 1
        skew = 3 if i % 2 else 0
        c.polygon([(px0, y0 + skew), (px1 + 1, y0 + 3 - skew), (px1 + 1, y1 - skew + 1),
                   (px0, y1 - 3 + skew + 1)], PAPER if i % 2 == 0 else PAPER_FOLD)
    w, h = x1 - x0, y1 - y0
    c.polygon([(x0 + w * 0.60, y0 + h * 0.12), (x0 + w * 0.82, y0 + h * 0.10),
               (x0 + w * 0.90, y0 + h * 0.30), (x0 + w * 0.72, y0 + h * 0.40),
               (x0 + w * 0.58, y0 + h * 0.28)], WATER)
    c.polygon([(x0 + w * 0.06, y0 + h * 0.55), (x0 + w * 0.30, y0 + h * 0.50),
               (x0 + w * 0.34, y0 + h * 0.80), (x0 + w * 0.10, y0 + h * 0.86)], FOREST)
    c.polyline([(x0 + 2, y0 + h * 0.30), (x0 + w * 0.45, y0 + h * 0.40),
                (x0 + w * 0.65, y0 + h * 0.70), (x1 - 2, y0 + h * 0.78)], ROAD, 2.0)
    c.polyline([(x0, y0 + 3), (x1, y0), (x1, y1 - 3), (x0, y1), (x0, y0 + 3)], MAP_EDGE, 1.0)


def draw_wheel(c, cx, cy, r, handle_to):
    """A measuring wheel: rim, spokes, hub, and a handle rising from the hub."""
    c.line(cx, cy, handle_to[0], handle_to[1], HANDLE, max(1.5, r * 0.30))
    c.disc(cx, cy, r, WHEEL_FACE)
    c.ring(cx, cy, r, r * 0.72, WHEEL)
    for k in range(8):
        a = k * math.pi / 4
        c.line(cx, cy, cx + math.cos(a) * r * 0.75, cy + math.sin(a) * r * 0.75, WHEEL,
               max(1.0, r * 0.10))
    c.disc(cx, cy, max(1.0, r * 0.22), ROUTE)


def logo():
    c = Canvas(92, 74, KEY)
    draw_map(c, 3, 4, 80, 56)
    route = [(10, 14), (22, 20), (30, 34), (44, 30), (54, 42), (66, 40)]
    c.polyline(route, ROUTE, 2.0, dash=(4, 3))
    for x, y in (route[0], route[-1]):
        c.disc(x, y, 2.6, ROUTE)
    draw_wheel(c, 74, 55, 13, (90, 20))
    # A scale bar under the map: alternating black and white blocks.
    for i in range(5):
        c.rect(6 + i * 10, 66, 15 + i * 10, 69, SCALE_INK if i % 2 == 0 else (255, 255, 255))
    c.rect(6, 65, 55, 65, SCALE_INK)
    c.rect(6, 70, 55, 70, SCALE_INK)
    # The bottom-left pixel carries the key colour (already the background).
    c.px[73][0] = KEY
    return c


def write_bmp(path, c):
    """A bottom-up 24-bit BMP with rows padded to four bytes."""
    row = (c.width * 3 + 3) & ~3
    data = bytearray()
    for y in range(c.height - 1, -1, -1):
        line = bytearray()
        for r, g, b in c.px[y]:
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, c.width, c.height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def icon_image(size):
    """The icon picture at one size: RGBA rows, top first."""
    c = Canvas(size, size, None)
    s = size / 48.0
    draw_map(c, int(2 * s), int(4 * s), int(40 * s), int(34 * s))
    c.polyline([(6 * s, 10 * s), (16 * s, 16 * s), (24 * s, 12 * s), (32 * s, 24 * s)], ROUTE,
               max(1.0, 2.5 * s), dash=None if size < 32 else (4 * s, 3 * s))
    draw_wheel(c, 31 * s, 35 * s, 11.5 * s, (46 * s, 4 * s))
    return [[(p[0], p[1], p[2], 255) if p else (0, 0, 0, 0) for p in rowpx] for rowpx in c.px]


def write_ico(path, sizes):
    images = []
    for size in sizes:
        rows = icon_image(size)
        xor = bytearray()
        for y in range(size - 1, -1, -1):
            for r, g, b, a in rows[y]:
                xor += bytes((b, g, r, a))
        mask_row = ((size + 31) // 32) * 4
        mask = bytearray()
        for y in range(size - 1, -1, -1):
            bits = bytearray(mask_row)
            for x, (_, _, _, a) in enumerate(rows[y]):
                if a == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        images.append((size, info + xor + mask))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, blob in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    for _, blob in images:
        out += blob
    with open(path, "wb") as f:
        f.write(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, "kelvaro.bmp"), logo())
    write_ico(os.path.join(here, "quendor.ico"), (16, 32, 48))


if __name__ == "__main__":
    main()
