#!/usr/bin/env python3
"""Draws a town plan "Stadtplan Kelsheim" and writes what is true about it.

    make_town_plan.py OUTDIR [--ppm]   writes OUTDIR/stadtplan.png and OUTDIR/stadtplan.txt
                                       (--ppm: also stadtplan.ppm, the raw pixels for the tests)

A town plan is harder to read than the hiking map: light streets (white, the main street pale
yellow) with dark grey casings on near-white ground, anti-aliased, street names lying over
the streets, crossings and junctions of streets of one colour, a dashed footpath through a
park, and buildings in the blocks between the streets. As a web map does, it also writes names
along the streets with a white halo (over the lanes the halo is wider than the lane) and puts
route shields, longer than the street is wide, on the streets. 760 x 560 pixels at 1 metre per
pixel.

Every street is drawn along one polyline, a Catmull-Rom curve through its waypoints as in the
sample map (make_map.py), and the record has the same format as wanderkarte.txt (read by
map_record.py): the polyline is the street's centre line and its length the true length.
Standard library only; seeded generators only, so every run writes the same bytes.
"""
import math
import os
import random
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source folder when the build runs it
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bitmap_font  # noqa: E402
from make_map import (along, catmull_rom, inside, nearest_on, record_text,  # noqa: E402
                      write_map)
from raster import Canvas, distance_to_polyline, text_width  # noqa: E402

WIDTH, HEIGHT = 760, 560
METRES_PER_PIXEL = 1
SCALE_BAR = ((24, 536), (124, 536))  # 100 pixels = 100 metres
RIGHT, BOTTOM = WIDTH - 1, HEIGHT - 1

PAPER = (244, 242, 237)
BUILDING = (220, 210, 200)
BUILDING_LINE = (176, 164, 152)
PARK = (204, 230, 192)
INK = (48, 48, 48)
WHITE = (255, 255, 255)

STYLES = {
    "main": {"fill": (255, 243, 176), "width": 12.0, "casing": (96, 96, 96),
             "casing_width": 14.5},
    "street": {"fill": WHITE, "width": 9.0, "casing": (112, 112, 112), "casing_width": 11.5},
    "lane": {"fill": WHITE, "width": 6.0, "casing": (112, 112, 112), "casing_width": 8.5},
    "path": {"fill": (168, 112, 72), "width": 2.0, "dash": (5, 3)},
}

STREETS = [
    {"id": "HS", "name": "Hauptstraße", "style": "main",
     "waypoints": [(0, 300), (150, 290), (320, 305), (480, 282), (620, 262), (RIGHT, 272)]},
    {"id": "SC", "name": "Schillerstraße", "style": "street",
     "waypoints": [(0, 132), (180, 140), (335, 152), (520, 160), (RIGHT, 150)]},
    {"id": "BH", "name": "Bahnhofstraße", "style": "street",
     "waypoints": [(330, 0), (336, 152), (324, 303), (312, 430), (300, BOTTOM)]},
    {"id": "LA", "name": "Lindenallee", "style": "street",
     "waypoints": [(482, 282), (560, 230), (640, 200), (690, 120), (700, 0)]},
    {"id": "GA", "name": "Gartenstraße", "style": "lane",
     "waypoints": [(150, 140), (160, 200), (150, 240), (152, 290)]},
    {"id": "KG", "name": "Kirchgasse", "style": "lane",
     "waypoints": [(120, 292), (122, 372), (126, 412), (170, 422), (240, 428), (256, 470),
                   (262, BOTTOM)]},
    {"id": "RS", "name": "Ringstraße", "style": "street",
     "waypoints": [(450, BOTTOM), (468, 480), (530, 430), (620, 420), (690, 470), (712, BOTTOM)]},
    {"id": "PW", "name": "Parkweg", "style": "path",
     "waypoints": [(392, 410), (420, 380), (462, 372), (500, 350), (548, 352), (590, 330)]},
]
# Streets that start or end on another street meet its centre line exactly.
STARTS_ON = {"LA": "HS", "GA": "SC", "KG": "HS"}
ENDS_ON = {"GA": "HS"}
PARK_AREA = [(380, 320), (600, 310), (610, 400), (390, 420)]

# Street names lying over the streets: (street, fraction along it).
NAMES_ON = [("HS", 0.15), ("HS", 0.72), ("SC", 0.22), ("SC", 0.62), ("BH", 0.80),
            ("RS", 0.45), ("KG", 0.48)]
# Names written along the streets with a white halo: (street, fraction along it).
NAMES_ALONG = [("LA", 0.55), ("BH", 0.35), ("GA", 0.5), ("KG", 0.82), ("RS", 0.8)]
# Route shields on the streets: (street, fraction along it, text, fill). 28 to 34 px long.
SHIELDS = [("HS", 0.45, "B 27", (252, 214, 0)), ("SC", 0.85, "L 52", (255, 255, 255)),
           ("LA", 0.3, "K 71", (255, 255, 255)), ("BH", 0.6, "L 52", (255, 255, 255))]
SHIELD_LINE = (64, 64, 64)


def centre_lines():
    lines = {}
    for street in STREETS:
        waypoints = list(street["waypoints"])
        if street["id"] in STARTS_ON:
            waypoints[0] = nearest_on(lines[STARTS_ON[street["id"]]], waypoints[0])
        if street["id"] in ENDS_ON:
            waypoints[-1] = nearest_on(lines[ENDS_ON[street["id"]]], waypoints[-1])
        lines[street["id"]] = catmull_rom(waypoints)
    return lines


def draw_buildings(c, lines):
    """Buildings on a jittered grid, each kept clear of every street's casing and the park."""
    rng = random.Random(3)
    for gy in range(8, HEIGHT, 26):
        for gx in range(8, WIDTH, 30):
            w, h = rng.randint(14, 24), rng.randint(10, 18)
            x0, y0 = gx + rng.randint(0, 4), gy + rng.randint(0, 6)
            middle = (x0 + w / 2.0, y0 + h / 2.0)
            reach = math.hypot(w, h) / 2.0 + 10
            if inside(PARK_AREA, *middle) or any(
                    distance_to_polyline(p, *middle) < reach for p in lines.values()):
                continue
            corners = [(x0, y0), (x0 + w, y0), (x0 + w, y0 + h), (x0, y0 + h)]
            c.fill(corners, BUILDING)
            c.stroke(corners + corners[:1], 1.0, BUILDING_LINE)


def draw_streets(c, lines):
    streets = [s for s in STREETS if s["style"] != "path"]
    for s in streets:
        style = STYLES[s["style"]]
        c.stroke(lines[s["id"]], style["casing_width"], style["casing"])
    # White streets first, the main street last: its fill runs through its junctions, and
    # crossing white streets share one white.
    for s in sorted(streets, key=lambda s: s["style"] == "main"):
        style = STYLES[s["style"]]
        c.stroke(lines[s["id"]], style["width"], style["fill"])
    for s in STREETS:
        if s["style"] == "path":
            style = STYLES["path"]
            c.dashed(lines[s["id"]], style["width"], style["fill"], *style["dash"])


def draw_names(c, lines):
    names = {s["id"]: s["name"] for s in STREETS}
    for sid, fraction in NAMES_ON:
        (x, y), _ = along(lines[sid], fraction)
        w = text_width(names[sid])
        c.text(int(round(x - w / 2.0)), int(round(y - 3)), names[sid], INK)


def splat(cover, x, y, amount=1.0):
    """Adds a point of ink at (x, y) to a coverage, shared among the four pixels around it."""
    x0, y0 = math.floor(x), math.floor(y)
    fx, fy = x - x0, y - y0
    for px, py, w in ((x0, y0, (1 - fx) * (1 - fy)), (x0 + 1, y0, fx * (1 - fy)),
                      (x0, y0 + 1, (1 - fx) * fy), (x0 + 1, y0 + 1, fx * fy)):
        cover[(px, py)] = cover.get((px, py), 0.0) + w * amount


def draw_names_along(c, lines):
    """Each name turned to the street's direction, centred on it, over a white halo."""
    names = {s["id"]: s["name"] for s in STREETS}
    for sid, fraction in NAMES_ALONG:
        (x, y), (ux, uy) = along(lines[sid], fraction)
        if ux < 0:
            ux, uy = -ux, -uy
        nx, ny = -uy, ux
        ink, w = bitmap_font.glyph_pixels(names[sid])
        points = [(x + (gx - w / 2.0) * ux + (gy - 3) * nx, y + (gx - w / 2.0) * uy + (gy - 3) * ny)
                  for gx, gy in ink]
        halo = {}
        for px, py in points:
            for (hx, hy), a in c.stroke_coverage([(px, py), (px, py)], 3.4).items():
                halo[(hx, hy)] = max(halo.get((hx, hy), 0.0), a)
        c.blend_coverage(halo, WHITE, 0.9)
        cover = {}
        for px, py in points:
            splat(cover, px, py)
        c.blend_coverage(cover, INK)


def draw_shields(c, lines):
    """A shield: a rounded box 28 to 34 px long with a dark rim and its text, upright on the
    street's centre line."""
    for sid, fraction, text, fill in SHIELDS:
        (x, y), _ = along(lines[sid], fraction)
        w = max(28, min(34, text_width(text, bold=True) + 10))
        x0, x1, y0, y1 = x - w / 2.0, x + w / 2.0, y - 7.0, y + 7.0
        box = [(x0 + 2, y0), (x1 - 2, y0), (x1, y0 + 2), (x1, y1 - 2), (x1 - 2, y1), (x0 + 2, y1),
               (x0, y1 - 2), (x0, y0 + 2)]
        c.fill(box, SHIELD_LINE)
        inner = [(px + (1.3 if px < x else -1.3), py + (1.3 if py < y else -1.3)) for px, py in box]
        c.fill(inner, fill)
        c.text(int(round(x - text_width(text, bold=True) / 2.0)), int(round(y - 3)), text, INK,
               bold=True)


def draw_scale_bar(c):
    (x0, y), (x1, _) = SCALE_BAR
    c.rect(x0 - 6, y - 20, x1 + 14, y + 8, WHITE, 0.9)
    c.rect(x0, y - 2, x1, y + 1, INK)
    for x, text in ((x0, "0"), (x1, "100 m")):
        c.rect(x, y - 6, x, y + 1, INK)
        c.text(x - text_width(text) // 2, y - 16, text, INK)


def draw(lines):
    c = Canvas(WIDTH, HEIGHT, PAPER)
    c.fill(PARK_AREA, PARK)
    draw_buildings(c, lines)
    draw_streets(c, lines)
    draw_names(c, lines)
    draw_names_along(c, lines)
    draw_shields(c, lines)
    c.text(560, 530, "Stadtplan Kelsheim", INK, bold=True)
    draw_scale_bar(c)
    return c


def record(lines):
    return record_text("Stadtplan Kelsheim", "stadtplan", "make_town_plan.py", (WIDTH, HEIGHT),
                       SCALE_BAR, METRES_PER_PIXEL, STREETS, STYLES, lines)


def main(argv):
    return write_map(argv, "stadtplan", centre_lines, draw, record)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
