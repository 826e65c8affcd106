#!/usr/bin/env python3
"""Draws a town plan "Stadtplan Kelsheim" and writes what is true about it.

    make_town_plan.py OUTDIR [--ppm]   writes OUTDIR/stadtplan.png and OUTDIR/stadtplan.txt
                                       (--ppm: also stadtplan.ppm, the raw pixels for the tests)

A town plan is harder to read than the hiking map: light streets (white, the main street pale
yellow) with dark grey casings on near-white ground, anti-aliased, street names lying over
the streets, crossings and junctions of streets of one colour, a dashed footpath through a
park, and buildings in the blocks between the streets. 760 x 560 pixels at 1 metre per pixel.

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

from make_map import catmull_rom, hex_colour, inside  # noqa: E402
from raster import (Canvas, distance_to_polyline, polyline_length, text_width,  # noqa: E402
                    write_png, write_ppm)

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


def nearest_on(points, target):
    return min(points, key=lambda p: (p[0] - target[0]) ** 2 + (p[1] - target[1]) ** 2)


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


def point_along(points, fraction):
    goal = polyline_length(points) * fraction
    walked = 0.0
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        seg = math.hypot(bx - ax, by - ay)
        if seg > 0 and walked + seg >= goal:
            t = (goal - walked) / seg
            return ax + (bx - ax) * t, ay + (by - ay) * t
        walked += seg
    return points[-1]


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
        x, y = point_along(lines[sid], fraction)
        w = text_width(names[sid])
        c.text(int(round(x - w / 2.0)), int(round(y - 3)), names[sid], INK)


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
    c.text(560, 530, "Stadtplan Kelsheim", INK, bold=True)
    draw_scale_bar(c)
    return c


def record(lines):
    (x0, y0), (x1, y1) = SCALE_BAR
    metres = round(math.hypot(x1 - x0, y1 - y0) * METRES_PER_PIXEL)
    out = ["# Stadtplan Kelsheim: what is true about stadtplan.png (written by make_town_plan.py).",
           "# Coordinates in pixels of the picture; (x, y) lies in the pixel (round(x), round(y)).",
           "image %d %d" % (WIDTH, HEIGHT),
           "scale_bar %d %d %d %d %d" % (x0, y0, x1, y1, metres),
           "metres_per_pixel %d" % METRES_PER_PIXEL]
    for street in STREETS:
        pts = lines[street["id"]]
        length = polyline_length(pts)
        kind = "path" if street["style"] == "path" else "road"
        out.append("road %s %s %s %.2f %.1f %s" % (street["id"], kind,
                                                 hex_colour(STYLES[street["style"]]["fill"]),
                                                 length, length * METRES_PER_PIXEL,
                                                 street["name"]))
        waypoints = [pts[0]] + list(street["waypoints"][1:-1]) + [pts[-1]]
        out.append("waypoints %s %s" % (street["id"],
                                         " ".join("%.2f,%.2f" % p for p in waypoints)))
        out.append("points %s %s" % (street["id"], " ".join("%.2f,%.2f" % p for p in pts)))
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) not in (2, 3) or (len(argv) == 3 and argv[2] != "--ppm"):
        sys.stderr.write("usage: make_town_plan.py OUTDIR [--ppm]\n")
        return 2
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    lines = centre_lines()
    canvas = draw(lines)
    write_png(os.path.join(outdir, "stadtplan.png"), canvas)
    if len(argv) == 3:
        write_ppm(os.path.join(outdir, "stadtplan.ppm"), canvas)
    with open(os.path.join(outdir, "stadtplan.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(record(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
