#!/usr/bin/env python3
"""Draws the sample hiking map "Wanderkarte Lindenau" and writes what is true about it.

    make_map.py OUTDIR [--ppm]   writes OUTDIR/wanderkarte.png and OUTDIR/wanderkarte.txt
                                 (--ppm: also wanderkarte.ppm, the raw pixels for the tests)

The map is 680 x 680 pixels at 5 metres per pixel (200 pixels = 1 km, the scale Kelvaro starts
with), so it fits whole on a 1024 x 768 screen with Kelvaro's 320-pixel window beside it, and a
route can be traced without scrolling. It shows a village by a river and a lake, woods on two
hills with contour lines, a main road that runs nearly straight across, a mountain road with
hairpin bends, a side road, two marked footpaths, a north arrow, a scale bar and a legend.

Every road is drawn along one polyline: a Catmull-Rom curve through a few waypoints, sampled at
most 2 pixels apart and rounded to 1/100 pixel. That polyline is the road's centre line, so its
length is the road's true length in pixels; at the printed scale it is the length in metres.
wanderkarte.txt lists, in UTF-8 text, one record per line (coordinates in pixels of the picture,
a whole number being the middle of a pixel, so the pixel holding (x, y) is (round(x), round(y))):

    image <width> <height>
    scale_bar <x0> <y0> <x1> <y1> <metres>   the two end ticks of the scale bar and their distance
    metres_per_pixel <m>
    road <id> <kind> <colour> <length px> <length m> <name ...>   kind: road or path; colour:
                                             the centre line's ink as #rrggbb
    waypoints <id> <x>,<y> ...               the points the curve passes through
    points <id> <x>,<y> ...                  the centre line as drawn

Standard library only; no randomness beyond seeded generators, so every run writes the same
bytes.
"""
import math
import os
import random
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source folder when the build runs it
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from raster import (Canvas, distance_to_polyline, polyline_length, text_width,  # noqa: E402
                    write_png, write_ppm)

WIDTH = HEIGHT = 680
METRES_PER_PIXEL = 5
SCALE_BAR = ((30, 652), (230, 652))  # end ticks: 200 pixels = 1000 metres
SAMPLE_STEP = 2.0  # longest piece of a centre line, in pixels
RIGHT, BOTTOM = WIDTH - 1, HEIGHT - 1  # the last pixels' middles: roads leaving the map end there

PAPER = (250, 248, 238)
CONTOUR = (196, 140, 84)
GRID = (110, 150, 205)
WOOD = (206, 230, 178)
WOOD_EDGE = (150, 196, 126)
TREE = (128, 176, 104)
WATER = (176, 214, 242)
WATER_LINE = (64, 128, 200)
WATER_TEXT = (36, 96, 176)
HOUSE = (156, 96, 82)
HOUSE_LINE = (96, 58, 50)
INK = (32, 32, 32)
WHITE = (255, 255, 255)
WOOD_TEXT = (52, 110, 52)
PATH_TEXT = (180, 24, 24)

# Road styles: fill colour and width, casing colour and width (None: no casing), dash pattern.
STYLES = {
    "main": {"fill": (255, 206, 72), "width": 5.5, "casing": (92, 72, 48), "casing_width": 8.0},
    "minor": {"fill": WHITE, "width": 4.0, "casing": (96, 96, 96), "casing_width": 6.0},
    "path": {"fill": (206, 28, 28), "width": 2.2, "dash": (6, 4)},
}

# Hills of the height field: middle, height above the valley floor in metres, spread in pixels.
HILLS = [
    ((185, 196), 128, (125, 105)),  # Hoher Kopf
    ((588, 522), 82, (95, 78)),  # Eichberg
    ((585, 110), 55, (110, 70)),
    ((60, 585), 48, (110, 90)),
    ((292, 140), 46, (80, 48)),  # a spur towards the river
    ((250, 70), 38, (70, 55)),
    ((96, 390), 30, (70, 58)),
    ((652, 300), 34, (60, 90)),
    ((430, 628), 28, (90, 60)),
    ((470, 250), -12, (90, 60)),  # the lake's hollow
    ((320, 470), -14, (150, 100)),  # the valley of the village
]
VALLEY_FLOOR = 386
CONTOUR_STEP = 10  # metres; every fifth line is drawn stronger

LAKE = {"centre": (470, 250), "radii": (80, 48), "seed": 7}
RIVER_IN = [(396, 0), (402, 38), (386, 82), (418, 126), (446, 168), (462, 214)]
RIVER_OUT = [(438, 284), (408, 318), (370, 352), (334, 394), (300, 430), (280, 478),
             (288, 540), (306, 602), (298, 680)]
WOODS = [
    {"name": "Buchenwald", "centre": (178, 226), "radii": (148, 118), "seed": 11},
    {"name": "Eichholz", "centre": (578, 500), "radii": (92, 62), "seed": 23},
    {"name": "Weiherholz", "centre": (592, 140), "radii": (70, 52), "seed": 31},
]

ROADS = [
    {"id": "L312", "name": "Landstraße L 312", "style": "main",
     "waypoints": [(0, 478), (140, 458), (250, 438), (400, 411), (540, 392), (RIGHT, 372)]},
    {"id": "K7", "name": "Bergstraße K 7", "style": "minor",
     "waypoints": [(250, 438), (238, 405), (246, 372), (226, 345), (270, 323), (214, 301),
                   (264, 279), (222, 256), (214, 238)]},
    {"id": "S1", "name": "Birkenfelder Straße", "style": "minor",
     "waypoints": [(330, 424), (346, 470), (378, 520), (396, 580), (420, BOTTOM)]},
    {"id": "W1", "name": "Seeweg", "style": "path",
     "waypoints": [(456, 404), (480, 346), (520, 316), (556, 286), (563, 240), (542, 203),
                   (502, 189), (472, 186)]},
    {"id": "W2", "name": "Höhenweg", "style": "path",
     "waypoints": [(214, 238), (196, 214), (185, 196), (230, 160), (290, 131), (340, 116),
                   (400, 108), (444, 98), (500, 96), (548, 112)]},
]
# Roads that start on another road begin at the point of its centre line nearest to their
# first waypoint, so junctions meet exactly.
STARTS_ON = {"K7": "L312", "S1": "L312", "W1": "L312"}

SUMMIT = (185, 196)


# ----- geometry -------------------------------------------------------------------------------
def catmull_rom(waypoints, step=SAMPLE_STEP):
    """A smooth curve through the waypoints as a polyline of pieces at most `step` long, evenly
    spaced along each stretch between two waypoints, rounded to 1/100 pixel (the rounded
    points are the centre line)."""
    pts = [waypoints[0]] + list(waypoints) + [waypoints[-1]]
    out = [waypoints[0]]
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        # A fine table of the curve parameter against the length walked, to place the points
        # at equal distances along the curve (the parameter itself runs unevenly).
        ts = [k / 256.0 for k in range(257)]
        fine = [_cr_point(p0, p1, p2, p3, t) for t in ts]
        walked = [0.0]
        for (ax, ay), (bx, by) in zip(fine, fine[1:]):
            walked.append(walked[-1] + math.hypot(bx - ax, by - ay))
        n = max(1, int(math.ceil(walked[-1] / (step * 0.98))))
        j = 0
        for k in range(1, n + 1):
            goal = walked[-1] * k / n
            while j < 255 and walked[j + 1] < goal:
                j += 1
            span = walked[j + 1] - walked[j]
            t = ts[j] + (ts[j + 1] - ts[j]) * ((goal - walked[j]) / span if span else 0.0)
            out.append(_cr_point(p0, p1, p2, p3, t))
    return [(round(x, 2), round(y, 2)) for x, y in out]


def _cr_point(p0, p1, p2, p3, t):
    t2, t3 = t * t, t * t * t
    return tuple(0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                        (-a + 3 * b - 3 * c + d) * t3)
                 for a, b, c, d in zip(p0, p1, p2, p3))


def nearest_on(points, target):
    return min(points, key=lambda p: (p[0] - target[0]) ** 2 + (p[1] - target[1]) ** 2)


def blob(centre, radii, seed, n=72):
    """A closed, wavy outline around an ellipse (lakes and woods)."""
    rng = random.Random(seed)
    waves = [(k, rng.uniform(0.03, 0.09) / (k / 2.0), rng.uniform(0, 2 * math.pi))
             for k in (2, 3, 5, 7)]
    out = []
    for i in range(n):
        a = 2 * math.pi * i / n
        f = 1 + sum(amp * math.sin(k * a + phase) for k, amp, phase in waves)
        out.append((centre[0] + radii[0] * f * math.cos(a), centre[1] + radii[1] * f * math.sin(a)))
    return out


def inside(poly, x, y):
    hit = False
    for (ax, ay), (bx, by) in zip(poly, poly[1:] + poly[:1]):
        if (ay <= y < by) or (by <= y < ay):
            if x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
    return hit


def along(points, fraction):
    """The point at a fraction of the polyline's length and the direction there."""
    goal = polyline_length(points) * fraction
    walked = 0.0
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        seg = math.hypot(bx - ax, by - ay)
        if seg > 0 and walked + seg >= goal:
            t = (goal - walked) / seg
            return (ax + (bx - ax) * t, ay + (by - ay) * t), ((bx - ax) / seg, (by - ay) / seg)
        walked += seg
    (ax, ay), (bx, by) = points[-2], points[-1]
    seg = math.hypot(bx - ax, by - ay)
    return points[-1], ((bx - ax) / seg, (by - ay) / seg)


# ----- terrain --------------------------------------------------------------------------------
def height_rows():
    """Height in metres of every pixel, row by row (a sum of separable Gaussian hills)."""
    columns = [[math.exp(-((x - cx) / sx) ** 2) for x in range(WIDTH)]
               for (cx, _), _, (sx, _) in HILLS]
    rows = []
    for y in range(HEIGHT):
        row = [float(VALLEY_FLOOR)] * WIDTH
        for ((_, cy), amp, (_, sy)), col in zip(HILLS, columns):
            c = amp * math.exp(-((y - cy) / sy) ** 2)
            row = [r + c * g for r, g in zip(row, col)]
        rows.append(row)
    return rows


def height_at(x, y):
    return VALLEY_FLOOR + sum(amp * math.exp(-((x - cx) / sx) ** 2 - ((y - cy) / sy) ** 2)
                              for (cx, cy), amp, (sx, sy) in HILLS)


def draw_terrain(c, heights):
    """Paper with soft hill shading (light from the north-west). Returns the contour lines as
    rows of opacities, drawn later over the woods: a line where the height crosses a multiple
    of the contour step, one pixel wide whatever the slope, every fifth one stronger."""
    contours = []
    for y in range(HEIGHT):
        up, row, down = heights[max(0, y - 1)], heights[y], heights[min(HEIGHT - 1, y + 1)]
        out = bytearray()
        lines = [0.0] * WIDTH
        for x in range(WIDTH):
            gx = (row[min(WIDTH - 1, x + 1)] - row[max(0, x - 1)]) / 2.0
            gy = (down[x] - up[x]) / 2.0
            shade = max(-0.08, min(0.08, (gx + gy) * 0.09))
            out += bytes(int((v * (1 - shade) if shade > 0 else v + (255 - v) * -shade * 0.5) + 0.5)
                         for v in PAPER)
            slope = math.hypot(gx, gy)
            level = row[x] / CONTOUR_STEP
            nearest = round(level)
            if slope > 1e-6:
                dist = abs(level - nearest) * CONTOUR_STEP / slope
                index = nearest % 5 == 0
                cover = (0.95 if index else 0.6) + 0.5 - dist
                if cover > 0:
                    lines[x] = min(1.0, cover) * (0.85 if index else 0.55)
        c.set_row(y, out)
        contours.append(lines)
    return contours


def draw_contours(c, contours):
    for y, lines in enumerate(contours):
        for x, a in enumerate(lines):
            if a > 0:
                c.blend(x, y, CONTOUR, a)


def draw_grid(c):
    """The kilometre grid: thin lines every 200 pixels."""
    for k in range(40, WIDTH, 200):
        for i in range(HEIGHT):
            c.blend(k, i, GRID, 0.3)
            c.blend(i, k, GRID, 0.3)


# ----- map features ---------------------------------------------------------------------------
def draw_woods(c, avoid):
    for wood in WOODS:
        outline = blob(wood["centre"], wood["radii"], wood["seed"])
        c.fill(outline, WOOD)
        c.stroke(outline + outline[:1], 1.2, WOOD_EDGE)
        # Tree symbols on a jittered grid, kept off roads and paths.
        rng = random.Random(wood["seed"] + 1000)
        cx, cy = wood["centre"]
        rx, ry = wood["radii"]
        for gy in range(int(cy - ry * 1.2), int(cy + ry * 1.2), 15):
            for gx in range(int(cx - rx * 1.2), int(cx + rx * 1.2), 15):
                x, y = gx + rng.uniform(-4, 4), gy + rng.uniform(-4, 4)
                if not inside(outline, x, y) or any(
                        distance_to_polyline(p, x, y) < 9 for p in avoid):
                    continue
                tree(c, x, y)


def tree(c, x, y):
    """A broad-leaved tree: a small ring."""
    ring = [(x + 2.2 * math.cos(k * math.pi / 6), y + 2.2 * math.sin(k * math.pi / 6))
            for k in range(13)]
    c.stroke(ring, 1.0, TREE)


def draw_water(c, lake, river_in, river_out):
    c.stroke(river_in, 2.6, WATER_LINE)
    c.stroke(river_out, 3.6, WATER_LINE)
    c.fill(lake, WATER)
    c.stroke(lake + lake[:1], 1.4, WATER_LINE)


def draw_road(c, points, style):
    s = STYLES[style]
    if "dash" in s:
        c.dashed(points, s["width"], s["fill"], *s["dash"])
        return
    c.stroke(points, s["casing_width"], s["casing"])


def draw_road_fill(c, points, style):
    s = STYLES[style]
    if "dash" not in s:
        c.stroke(points, s["width"], s["fill"])


def draw_bridges(c, road, river, style):
    """Two short rails beside the road where it crosses the river."""
    s = STYLES[style]
    for (ax, ay), (bx, by) in zip(road, road[1:]):
        for (px, py), (qx, qy) in zip(river, river[1:]):
            d = (bx - ax) * (qy - py) - (by - ay) * (qx - px)
            if d == 0:
                continue
            t = ((px - ax) * (qy - py) - (py - ay) * (qx - px)) / d
            u = ((px - ax) * (by - ay) - (py - ay) * (bx - ax)) / d
            if 0 <= t < 1 and 0 <= u < 1:
                x, y = ax + (bx - ax) * t, ay + (by - ay) * t
                seg = math.hypot(bx - ax, by - ay)
                ux, uy = (bx - ax) / seg, (by - ay) / seg
                off = s["casing_width"] / 2 + 2
                for side in (-1, 1):
                    nx, ny = -uy * off * side, ux * off * side
                    c.stroke([(x - ux * 9 + nx * 1.4, y - uy * 9 + ny * 1.4),
                              (x - ux * 6 + nx, y - uy * 6 + ny),
                              (x + ux * 6 + nx, y + uy * 6 + ny),
                              (x + ux * 9 + nx * 1.4, y + uy * 9 + ny * 1.4)], 1.3, INK)


def house(c, x, y, ux, uy, length, depth, colour=HOUSE):
    """A building centred at (x, y), its long side along (ux, uy)."""
    nx, ny = -uy, ux
    hl, hd = length / 2.0, depth / 2.0
    corners = [(x + ux * hl * sx + nx * hd * sy, y + uy * hl * sx + ny * hd * sy)
               for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
    c.fill(corners, colour)
    c.stroke(corners + corners[:1], 1.0, HOUSE_LINE)


def draw_village(c, centre_lines, roads):
    """Houses along the village streets, each facing its street and kept off every road, path
    and the river."""
    rng = random.Random(5)
    streets = [("L312", 0.27, 0.58), ("K7", 0.0, 0.22), ("S1", 0.0, 0.33)]
    placed = []
    for rid, start, end in streets:
        pts = roads[rid]
        total = polyline_length(pts)
        walked = start * total
        side = 1
        while walked < end * total:
            (x, y), (ux, uy) = along(pts, walked / total)
            length, depth = rng.uniform(8, 11), rng.uniform(6, 8)
            off = 5 + depth / 2 + rng.uniform(1.5, 3.5)
            hx, hy = x - uy * off * side, y + ux * off * side
            clear = all(distance_to_polyline(p, hx, hy) > 4 + math.hypot(length, depth) / 2
                        for p in centre_lines)
            if clear and all(math.hypot(hx - px, hy - py) > 11 for px, py in placed):
                house(c, hx, hy, ux, uy, length, depth)
                placed.append((hx, hy))
            walked += rng.uniform(9, 14)
            side = -side
    # The church: a long nave with a cross at its tower end.
    church = (272, 406)
    house(c, church[0], church[1], 1, 0, 18, 9, (120, 112, 108))
    c.stroke([(church[0] + 13, church[1] - 6), (church[0] + 13, church[1] + 6)], 1.4, INK)
    c.stroke([(church[0] + 9, church[1] - 2), (church[0] + 17, church[1] - 2)], 1.4, INK)
    # The old mill by the river and the farm in the south.
    house(c, 348, 362, 0.8, -0.6, 12, 8)
    for hx, hy, ux, uy in ((446, 604, 1, 0), (458, 618, 0, 1), (440, 622, 1, 0)):
        house(c, hx, hy, ux, uy, 11, 7)


def draw_symbols(c, roads):
    # Car park at the end of the mountain road.
    px, py = roads["K7"][-1]
    box = (int(px) + 6, int(py) - 4)
    c.rect(box[0], box[1], box[0] + 10, box[1] + 11, (40, 90, 190))
    c.text(box[0] + 3, box[1] + 2, "P", WHITE)
    # Lookout tower on the summit: a triangle with a dot in it.
    sx, sy = SUMMIT
    tri = [(sx, sy - 7), (sx + 6.5, sy + 4.5), (sx - 6.5, sy + 4.5)]
    c.fill(tri, WHITE)
    c.stroke(tri + tri[:1], 1.6, INK)
    c.disc(sx, sy + 0.5, 1.5, INK)
    # A bench where the lake path ends.
    ex, ey = roads["W1"][-1]
    c.disc(ex - 6, ey, 2.5, (40, 90, 190))


def label(c, x, y, text, colour, **kw):
    c.text(x, y, text, colour, halo=kw.pop("halo", WHITE), **kw)


def draw_labels(c, roads):
    label(c, 352, 444, "Lindenau", INK, scale=2, bold=True)
    label(c, 436, 246, "Mühlsee", WATER_TEXT, italic=True, halo=WATER)
    label(c, 296, 503, "Talbach", WATER_TEXT, italic=True)
    label(c, 410, 40, "Talbach", WATER_TEXT, italic=True)
    label(c, 60, 300, "Buchenwald", WOOD_TEXT, bold=True)
    label(c, 532, 476, "Eichholz", WOOD_TEXT, bold=True)
    label(c, 560, 170, "Weiherholz", WOOD_TEXT, bold=True)
    summit_height = int(round(height_at(*SUMMIT)))
    label(c, 112, 200, "Hoher Kopf", INK, bold=True)
    label(c, 140, 210, str(summit_height), INK)
    label(c, 196, 186, "Aussichtsturm", INK)
    eich = (588, 522)
    c.disc(eich[0], eich[1], 1.6, INK)
    label(c, eich[0] + 5, eich[1] - 3, "Eichberg %d" % round(height_at(*eich)), INK)
    label(c, 322, 352, "Alte Mühle", INK)
    label(c, 410, 598, "Tannenhof", INK)
    label(c, 352, 668, "nach Birkenfeld", INK)
    label(c, 496, 338, "Seeweg", PATH_TEXT)
    label(c, 300, 140, "Höhenweg", PATH_TEXT)
    shield(c, 96, 436, "L 312", STYLES["main"]["fill"])
    shield(c, 196, 332, "K 7", WHITE)


def shield(c, x, y, text, fill):
    w = text_width(text) + 6
    c.rect(x, y, x + w, y + 11, INK)
    c.rect(x + 1, y + 1, x + w - 1, y + 10, fill)
    c.text(x + 4, y + 2, text, INK)


def panel(c, x0, y0, x1, y1):
    c.rect(x0, y0, x1, y1, WHITE, 0.9)
    for x in range(x0, x1 + 1):
        c.blend(x, y0, INK, 1)
        c.blend(x, y1, INK, 1)
    for y in range(y0, y1 + 1):
        c.blend(x0, y, INK, 1)
        c.blend(x1, y, INK, 1)


def draw_title(c):
    panel(c, 10, 10, 196, 58)
    c.text(20, 18, "Wanderkarte", INK, scale=2, bold=True)
    c.text(20, 40, "Lindenau und Umgebung", (70, 70, 70))


def draw_north_arrow(c, cx=646):
    top, bottom = 30, 78
    c.disc(cx, 58, 15, WHITE, 0.85)
    c.fill([(cx, top), (cx + 8, bottom), (cx, bottom - 10)], INK)
    c.fill([(cx, top), (cx, bottom - 10), (cx - 8, bottom)], WHITE)
    c.stroke([(cx, top), (cx + 8, bottom), (cx, bottom - 10), (cx - 8, bottom), (cx, top)], 1.2,
             INK)
    label(c, cx - 2, 16, "N", INK, bold=True)


def draw_scale_bar(c):
    (x0, y), (x1, _) = SCALE_BAR
    panel(c, 10, 610, 250, 670)
    c.text(20, 616, "Maßstab", INK, bold=True)
    quarter = (x1 - x0) // 4
    for i in range(4):
        a = x0 + i * quarter
        c.rect(a, y - 3, a + quarter, y + 3, INK)
        if i % 2:
            c.rect(a + 1, y - 2, a + quarter - 1, y + 2, WHITE)
    for x, text in ((x0, "0"), ((x0 + x1) // 2, "500 m"), (x1, "1 km")):
        c.rect(x, y - 8, x, y + 3, INK)
        c.text(x - text_width(text) // 2, y - 18, text, INK)


def draw_legend(c):
    x0, y0 = 500, 584
    panel(c, x0, y0, 670, 670)
    rows = [("Landstraße", "main"), ("Straße", "minor"), ("Wanderweg", "path"),
            ("Wald", "wood"), ("Gewässer", "water")]
    for i, (text, kind) in enumerate(rows):
        y = y0 + 12 + i * 15
        sample = [(x0 + 10, y + 3), (x0 + 40, y + 3)]
        if kind == "wood":
            c.rect(x0 + 10, y - 2, x0 + 40, y + 8, WOOD)
            tree(c, x0 + 25, y + 3)
        elif kind == "water":
            c.rect(x0 + 10, y - 2, x0 + 40, y + 8, WATER)
            c.stroke([(x0 + 10, y + 8), (x0 + 40, y + 8)], 1.2, WATER_LINE)
        else:
            draw_road(c, sample, kind)
            draw_road_fill(c, sample, kind)
        c.text(x0 + 50, y, text, INK)


def frame(c):
    for k in range(2):
        for x in range(c.width):
            c.blend(x, k, INK, 1)
            c.blend(x, c.height - 1 - k, INK, 1)
        for y in range(c.height):
            c.blend(k, y, INK, 1)
            c.blend(c.width - 1 - k, y, INK, 1)


# ----- the map and its record -----------------------------------------------------------------
def centre_lines():
    lines = {}
    for road in ROADS:
        waypoints = list(road["waypoints"])
        if road["id"] in STARTS_ON:
            waypoints[0] = nearest_on(lines[STARTS_ON[road["id"]]], waypoints[0])
        lines[road["id"]] = catmull_rom(waypoints)
    return lines


def draw(lines):
    c = Canvas(WIDTH, HEIGHT, PAPER)
    contours = draw_terrain(c, height_rows())
    lake = blob(LAKE["centre"], LAKE["radii"], LAKE["seed"])
    river_in, river_out = catmull_rom(RIVER_IN), catmull_rom(RIVER_OUT)
    draw_woods(c, list(lines.values()) + [river_in, river_out])
    draw_contours(c, contours)
    draw_grid(c)
    draw_water(c, lake, river_in, river_out)
    streets = [r for r in ROADS if r["style"] != "path"]
    for road in streets:
        draw_road(c, lines[road["id"]], road["style"])
    for road in streets:
        draw_bridges(c, lines[road["id"]], river_out, road["style"])
    # Minor roads first, so the main road's fill runs through every junction.
    for road in sorted(streets, key=lambda r: r["style"] == "main"):
        draw_road_fill(c, lines[road["id"]], road["style"])
    for road in ROADS:
        if road["style"] == "path":
            draw_road(c, lines[road["id"]], road["style"])
    draw_village(c, list(lines.values()) + [river_out], lines)
    draw_symbols(c, lines)
    draw_labels(c, lines)
    draw_title(c)
    draw_north_arrow(c)
    draw_scale_bar(c)
    draw_legend(c)
    frame(c)
    return c


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def record_text(title, stem, script, size, scale_bar, metres_per_pixel, roads, styles, lines):
    """The record of a map in the format described at the top of this file."""
    (x0, y0), (x1, y1) = scale_bar
    metres = round(math.hypot(x1 - x0, y1 - y0) * metres_per_pixel)
    out = ["# %s: what is true about %s.png (written by %s)." % (title, stem, script),
           "# Coordinates in pixels of the picture; (x, y) lies in the pixel (round(x), round(y)).",
           "image %d %d" % size,
           "scale_bar %d %d %d %d %d" % (x0, y0, x1, y1, metres),
           "metres_per_pixel %d" % metres_per_pixel]
    for road in roads:
        pts = lines[road["id"]]
        length = polyline_length(pts)
        kind = "path" if road["style"] == "path" else "road"
        out.append("road %s %s %s %.2f %.1f %s" % (road["id"], kind,
                                                 hex_colour(styles[road["style"]]["fill"]),
                                                 length, length * metres_per_pixel, road["name"]))
        waypoints = [pts[0]] + list(road["waypoints"][1:-1]) + [pts[-1]]
        out.append("waypoints %s %s" % (road["id"],
                                         " ".join("%.2f,%.2f" % p for p in waypoints)))
        out.append("points %s %s" % (road["id"], " ".join("%.2f,%.2f" % p for p in pts)))
    return "\n".join(out) + "\n"


def record(lines):
    return record_text("Wanderkarte Lindenau", "wanderkarte", "make_map.py", (WIDTH, HEIGHT),
                       SCALE_BAR, METRES_PER_PIXEL, ROADS, STYLES, lines)


def write_map(argv, stem, make_lines, draw_map, make_record):
    """The command line of a map script: OUTDIR [--ppm]; writes <stem>.png, <stem>.txt and,
    with --ppm, <stem>.ppm into OUTDIR."""
    if len(argv) not in (2, 3) or (len(argv) == 3 and argv[2] != "--ppm"):
        sys.stderr.write("usage: %s OUTDIR [--ppm]\n" % os.path.basename(argv[0]))
        return 2
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    lines = make_lines()
    canvas = draw_map(lines)
    write_png(os.path.join(outdir, stem + ".png"), canvas)
    if len(argv) == 3:
        write_ppm(os.path.join(outdir, stem + ".ppm"), canvas)
    with open(os.path.join(outdir, stem + ".txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(make_record(lines))
    return 0


def main(argv):
    return write_map(argv, "wanderkarte", centre_lines, draw, record)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
