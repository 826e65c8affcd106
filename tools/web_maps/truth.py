"""The true centre lines of the streets and paths in a web-map picture, and its record.

Each chain of osm_roads.py is projected into the picture (web_mercator.PictureGrid) and cut
to the part inside the picture less MARGIN pixels on every side; each piece at least
MIN_LENGTH pixels long is one road of the record. The record has the format of the sample
maps (tools/sample_map/make_map.py): `image`, `metres_per_pixel`, then per road
`road <id> <road|path> <#rrggbb> <length px> <length m> <name>` and `points <id> x,y ...`,
points rounded to 1/100 pixel and the length summed from the rounded points.
"""
import math

MARGIN = 25.0
MIN_LENGTH = 80.0

# The fill the standard style draws each kind of way with (the road's ink in the record).
FILL = {"motorway": "#e892a2", "trunk": "#f9b29c", "primary": "#fcd6a4",
        "secondary": "#f7fabf", "tertiary": "#ffffff", "unclassified": "#ffffff",
        "residential": "#ffffff", "living_street": "#ededed", "service": "#ffffff",
        "pedestrian": "#dddde8", "road": "#dddddd", "footway": "#fa8072", "path": "#fa8072",
        "cycleway": "#0000ff", "track": "#996600", "bridleway": "#008000"}


def polyline_length(points):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(points, points[1:]))


def clip_segment(a, b, box):
    """The part of segment a-b inside box (x0, y0, x1, y1) as parameters (t0, t1), or None."""
    t0, t1 = 0.0, 1.0
    dx, dy = b[0] - a[0], b[1] - a[1]
    for p, q in ((-dx, a[0] - box[0]), (dx, box[2] - a[0]), (-dy, a[1] - box[1]),
                 (dy, box[3] - a[1])):
        if p == 0:
            if q < 0:
                return None
        elif p < 0:
            t0 = max(t0, q / p)
        else:
            t1 = min(t1, q / p)
    return (t0, t1) if t0 < t1 else None


def pieces_inside(points, box):
    """The runs of the polyline inside box."""
    out, current = [], []
    for a, b in zip(points, points[1:]):
        span = clip_segment(a, b, box)
        if span is None:
            if current:
                out.append(current)
                current = []
            continue
        p0 = (a[0] + (b[0] - a[0]) * span[0], a[1] + (b[1] - a[1]) * span[0])
        p1 = (a[0] + (b[0] - a[0]) * span[1], a[1] + (b[1] - a[1]) * span[1])
        if not current:
            current = [p0]
        current.append(p1)
        if span[1] < 1.0:
            out.append(current)
            current = []
    if current:
        out.append(current)
    return out


def rounded(points):
    """Points to 1/100 pixel, without repeats."""
    out = []
    for x, y in points:
        p = (round(x, 2), round(y, 2))
        if not out or p != out[-1]:
            out.append(p)
    return out


def roads_in(chains, grid):
    """The roads of a picture: [{"id", "kind", "highway", "name", "points"}], in picture
    pixels of grid."""
    box = (MARGIN, MARGIN, grid.width - 1 - MARGIN, grid.height - 1 - MARGIN)
    roads, counts = [], {"road": 0, "path": 0}
    for chain in chains:
        line = [grid.pixel(lon, lat) for lon, lat in chain["lonlat"]]
        for piece in pieces_inside(line, box):
            piece = rounded(piece)
            if len(piece) < 2 or polyline_length(piece) < MIN_LENGTH:
                continue
            counts[chain["kind"]] += 1
            name = chain["name"] or "(%s)" % chain["highway"]
            roads.append({"id": "%s%d" % ("r" if chain["kind"] == "road" else "p",
                                          counts[chain["kind"]]),
                          "kind": chain["kind"], "highway": chain["highway"], "name": name,
                          "lonlat": chain["lonlat"], "points": piece})
    return roads


def rescaled(roads, scale):
    """The same roads in a copy of the picture scaled by `scale` with bilinear filtering."""
    out = []
    for road in roads:
        copy = dict(road)
        copy["points"] = rounded([((x + 0.5) * scale - 0.5, (y + 0.5) * scale - 0.5)
                                  for x, y in road["points"]])
        out.append(copy)
    return out


def record_text(title, grid, roads):
    mpp = grid.metres_per_pixel()
    out = ["# %s (written by tools/web_maps/render_carto.sh)." % title,
           "# Map data (c) OpenStreetMap contributors, ODbL. Coordinates in pixels of the"
           " picture; (x, y) lies in the pixel (round(x), round(y)).",
           "image %d %d" % (grid.width, grid.height),
           "metres_per_pixel %.6f" % mpp]
    for road in roads:
        length = polyline_length(road["points"])
        out.append("road %s %s %s %.2f %.1f %s" % (road["id"], road["kind"],
                                                 FILL.get(road["highway"], "#ffffff"), length,
                                                 length * mpp, road["name"]))
        out.append("points %s %s" % (road["id"], " ".join("%.2f,%.2f" % p
                                                          for p in road["points"])))
    return "\n".join(out) + "\n"
