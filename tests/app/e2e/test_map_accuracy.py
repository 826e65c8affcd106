"""Kelvaro against ground truth: the sample map in the map viewer, the scale taken from the
map's scale bar with two clicks, and roads traced by a person's hand (map_tracing); the
measured distance must lie within 1 % of the road's true length from wanderkarte.txt. The
figures are printed, so they show in the test log."""
import math
import os
import unittest

import map_tracing
from kelvaro_e2e import build_dir

TOLERANCE = 1.0  # per cent of the true length
ROADS = [
    ("K7", "the mountain road with its hairpin bends"),
    ("L312", "the main road, nearly straight"),
]


class MapAccuracyTest(unittest.TestCase):
    def setUp(self):
        tools = os.path.join(build_dir(), "tools")
        self.record = map_tracing.read_record(os.path.join(tools, "wanderkarte.txt"))
        self.s, self.origin = map_tracing.start_on_map(self, os.path.join(tools, "wanderkarte.png"))
        map_tracing.move_aside(self.s)

    def test_traced_roads_measure_within_one_percent_of_their_true_length(self):
        pixel, metre = map_tracing.set_scale_from_bar(self.s, self.origin, self.record)
        x0, y0, x1, y1, metres = self.record["scale_bar"]
        self.assertEqual((pixel, metre), ("%d" % round(math.hypot(x1 - x0, y1 - y0)),
                                          "%d" % metres))
        for road, shape in ROADS:
            with self.subTest(road=road, shape=shape):
                m = map_tracing.measure_road(self.s, self.origin, self.record["roads"][road])
                print(map_tracing.describe(m), flush=True)
                self.assertLess(abs(m.difference), TOLERANCE, map_tracing.describe(m))


if __name__ == "__main__":
    unittest.main()
