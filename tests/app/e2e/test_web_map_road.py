"""Road following on a real web map, end to end: a picture of West Oakland in the standard
OpenStreetMap style (tests/road/web_maps, as rendered at zoom 17 and scaled by 1.25 as with
display scaling or browser zoom at 125 %) in the map viewer, the scale typed into Kelvaro's
fields from the picture's metres per pixel, and streets traced by the sloppy hand
(map_tracing). Every trace ends in one of two ways: "Straße gefolgt!" with a length within
0.5 % of the street's true length between the projections of the two clicks onto its centre
line, or "Messung beendet!" with the hand's own length; a followed length further off is the
fault this test is for. 8th Street, white with its name written over it, must be followed,
and the line Kelvaro shows then keeps to the street's middle and is the same line after either
hand; 7th Street, a pale yellow main road whose two carriageways are drawn as one band, may be
refused. The figures are printed, so
they show in the test log, and a screenshot of each picture shows the followed line."""
import math
import os
import unittest

import map_tracing
from kelvaro_e2e import WINE_ENV

TOLERANCE = 0.5  # per cent of the true length
LINE = (250, 0, 150)  # the colour of Kelvaro's line over the screen
# px: how far the middle of the line shown may lie from the true centre line. The line is drawn
# on whole pixels, the centre lines lie between them, and names written over the street pull
# the middle found by up to 2 px; 8th Street's white band reaches 4.5 px to either side at
# zoom 17, so a line along its edge or casing lies further off.
MAX_OFF_CENTRE = 2.5
# px: how far the lines shown after two traces of one street may lie apart. The followed line
# is the street's whatever the hand did; two sloppy hands' own paths lie several px apart.
MAX_APART = 1.0
WEB_MAPS = os.path.join(os.path.dirname(os.path.dirname(WINE_ENV)), "tests", "road", "web_maps")
# Typed into the pixel field; the metre field gets the metres of as many pixels in whole
# metres, as a person would type them: the scale is off by less than 0.05 % (0.04 % at zoom 17).
SCALE_PIXELS = 1000
SEEDS = (3, 11)  # the sloppy hand's, two traces of each street
EXTEND = 15.0  # px: a click beyond a street's end projects onto the end's straight extension
STREETS = [  # record id, what it is, whether it must be followed
    ("r1", "7th Street, the pale yellow main road, one carriageway of a band", False),
    ("r3", "8th Street, a white residential street with its name written over it", True),
]


def projection(line, point):
    """The arc length along a polyline of the point nearest to `point`, the line carried
    straight on for EXTEND px past both ends (negative before the start)."""
    best, best_arc, arc = math.inf, 0.0, 0.0
    last = len(line) - 2
    for k, (a, b) in enumerate(zip(line, line[1:])):
        length = math.dist(a, b)
        t = ((point[0] - a[0]) * (b[0] - a[0]) + (point[1] - a[1]) * (b[1] - a[1])) / length
        t = min(max(t, -EXTEND if k == 0 else 0.0), length + (EXTEND if k == last else 0.0))
        foot = (a[0] + (b[0] - a[0]) * t / length, a[1] + (b[1] - a[1]) * t / length)
        if math.dist(foot, point) < best:
            best, best_arc = math.dist(foot, point), arc + t
        arc += length
    return best_arc


def true_pixels_between_clicks(line, origin):
    """The centre line's length between the projections of the two clicks, which land on the
    screen pixels of the line's ends as map_tracing.measure_road places them (the start from
    the picture point, the stop where the hand's screen path ends)."""
    start = map_tracing.on_screen(origin, line[0])
    end = (round(origin[0] + line[-1][0]), round(origin[1] + line[-1][1]))
    return (projection(line, (end[0] - origin[0], end[1] - origin[1])) -
            projection(line, (start[0] - origin[0], start[1] - origin[1])))


def line_offsets(s, line, origin, every=6, margin=12, reach=8):
    """Where Kelvaro's line lies across the street: at points of the centre line every `every`
    px, away from both ends, the mean offset in px of the line's pixels along the street's
    normal within `reach` px (None where none is found)."""
    points = map_tracing.points_along(line, every)
    probes, spans = [], []
    for k in range(margin // every, len(points) - margin // every):
        (ax, ay), (bx, by) = points[k - 1], points[k + 1]
        length = math.hypot(bx - ax, by - ay)
        nx, ny = -(by - ay) / length, (bx - ax) / length
        x, y = origin[0] + points[k][0], origin[1] + points[k][1]
        spans.append((len(probes), x, y, nx, ny))
        probes += [(round(x + d * nx), round(y + d * ny)) for d in range(-reach, reach + 1)]
    pixels = s.pixels(probes)
    offsets = []
    for first, x, y, nx, ny in spans:
        across = [(px - x) * nx + (py - y) * ny
                  for (px, py), c in zip(probes[first:first + 2 * reach + 1],
                                         pixels[first:first + 2 * reach + 1]) if c == LINE]
        offsets.append(sum(across) / len(across) if across else None)
    return offsets


def worst_offset(offsets):
    """The largest distance of the line from the centre line (line_offsets); infinite where
    the line is missing."""
    return max(math.inf if o is None else abs(o) for o in offsets)


def furthest_apart(a, b):
    """The largest distance between two lines' offsets (line_offsets) at the same points."""
    return max(math.inf if p is None or q is None else abs(p - q) for p, q in zip(a, b))


def type_into(s, field, text):
    """Replaces a field's text by typing, as a person does."""
    s.click_control(field)
    s.key("End", "shift+Home")
    s.type_text(text)
    s.wait_text(text, control=field)


class WebMapRoadTest(unittest.TestCase):
    def trace_streets(self, name):
        picture = os.path.join(WEB_MAPS, name + ".png")
        record = map_tracing.read_record(os.path.join(WEB_MAPS, name + ".txt"))
        s, origin = map_tracing.start_on_map(self, picture)
        map_tracing.move_aside(s)
        metres_per_pixel = record["metres_per_pixel"]
        scale_metres = round(SCALE_PIXELS * metres_per_pixel)
        pixel, metre = s.edits()
        type_into(s, pixel, "%d" % SCALE_PIXELS)
        type_into(s, metre, "%d" % scale_metres)
        print("\n%s: scale %d px = %d m (%.6f m per pixel in the record, %+.3f %%)"
              % (name, SCALE_PIXELS, scale_metres, metres_per_pixel,
                 100.0 * (scale_metres / SCALE_PIXELS / metres_per_pixel - 1)), flush=True)
        for road_id, what, must_follow in STREETS:
            road = record["roads"][road_id]
            true_metres = true_pixels_between_clicks(road["points"], origin) * metres_per_pixel
            lines = []
            for seed in SEEDS:
                with self.subTest(picture=name, street=what, seed=seed):
                    m = map_tracing.measure_road(s, origin, road, sloppy=seed)
                    shown = map_tracing.text_metres(m.text)
                    error = 100.0 * (shown - true_metres) / true_metres
                    figures = ("%s, seed %d: hand %s (%+.2f %%), shown %s (%+.2f %%), true "
                               "%.1f m between the clicks; %s"
                               % (what.split(",")[0], seed, m.hand_text,
                                  map_tracing.difference(m.hand_text, true_metres), m.text,
                                  error, true_metres, m.message))
                    if m.message == map_tracing.ROAD_DONE:
                        lines.append(line_offsets(s, road["points"], origin))
                        figures += ("; the line within %.1f px of the centre line"
                                    % worst_offset(lines[-1]))
                    print(figures, flush=True)
                    if must_follow and seed == SEEDS[-1]:
                        s.screenshot("web-map-road-" + name)
                    if m.message == map_tracing.ROAD_DONE:
                        self.assertLess(abs(error), TOLERANCE, figures)
                    else:
                        self.assertEqual(m.message, map_tracing.MEASURE_DONE, figures)
                        self.assertEqual(m.text, m.hand_text, figures)
                    if must_follow:
                        self.assertEqual(m.message, map_tracing.ROAD_DONE, figures)
                        self.assertLessEqual(worst_offset(lines[-1]), MAX_OFF_CENTRE, figures)
            if must_follow and len(lines) == len(SEEDS):
                apart = max(furthest_apart(lines[0], line) for line in lines[1:])
                print("the lines of the %d traces at most %.1f px apart" % (len(lines), apart))
                self.assertLessEqual(apart, MAX_APART, "%s: the line shown depends on the hand"
                                     % what)

    def test_streets_of_the_render_as_a_browser_shows_it(self):
        self.trace_streets("oakland_z17")

    def test_streets_of_the_render_scaled_by_1_25(self):
        self.trace_streets("oakland_z17_s125")


if __name__ == "__main__":
    unittest.main()
