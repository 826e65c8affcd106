"""Routes longer than the screen: the space bar pauses a measurement and goes on with it.

On the second sample map (larger than the screen) in the map viewer, the round walk is measured
in three legs with the map dragged by the right button between them, against its true length:
by hand (the road following switched off) and with each leg followed on the road.
On the bare desktop, straight moves whose lengths are exact show what a pause sums (nothing),
that a left press during a pause does not stop, and that the space bar is Kelvaro's only while
a measurement runs.
"""
import math
import os
import subprocess
import unittest

import map_tracing
from kelvaro_e2e import WINE_ENV, Session, build_dir
from map_tracing import MEASURE_DONE, MEASURE_PAUSED, MEASURE_START, MEASURE_STOP, ROAD_DONE

TOLERANCE = 1.0  # per cent of the true length, the hand's accuracy on the first map as well
LEG_TOLERANCE = 2.0  # per cent of a leg's true length: a jump at a resume adds hundreds of px
ROAD_TOLERANCE = 0.5  # per cent of the true length when each leg is followed on the road
SCALE_START = "Meldung: Linksklick zum wählen des Startpunktes!"
HAND_ONLY = "[Einstellung]\nStrasse=0\n"  # the legs as the hand traced them


class LongRouteTest(unittest.TestCase):
    def measure_walk(self, settings):
        """The round walk in three legs, the map dragged between them; the LegMeasurement and
        the metres per pixel. Checks on the way that each pause kept the display while the drag
        moved the pointer a long way."""
        tools = os.path.join(build_dir(), "tools")
        picture = os.path.join(tools, "rundweg.png")
        record = map_tracing.read_record(os.path.join(tools, "rundweg.txt"))
        s, origin = map_tracing.start_on_map(self, picture, settings=settings)
        map_tracing.move_aside(s)
        map_tracing.make_room(s, picture)
        map_tracing.set_scale_from_bar(s, origin, record)
        view = map_tracing.map_view(s, picture)
        walk = record["roads"]["RW"]
        scrolls = map_tracing.round_walk_scrolls(walk["points"], view)
        self.assertGreater(scrolls[1][0], 0, "the walk is wider than the view")
        paused = []

        def during_the_pause(s, k):
            paused.append((s.control_text(map_tracing.distance_display(s)), s.control_text(None)))
            s.screenshot("long-route-dragged-%d" % k)

        result = map_tracing.measure_in_legs(s, origin, view, walk, scrolls, during_the_pause)
        print(map_tracing.describe_legs(result, record["metres_per_pixel"]), flush=True)
        s.screenshot("long-route-done")
        self.assertEqual(paused, [(text, MEASURE_PAUSED) for text in result.texts[:-1]])
        return result, record["metres_per_pixel"]

    def test_the_round_walk_in_three_legs_by_hand(self):
        result, metres_per_pixel = self.measure_walk(HAND_ONLY)
        self.assertEqual(result.total.message, MEASURE_DONE)
        before = 0
        for k, (text, leg) in enumerate(zip(result.texts, result.legs)):
            with self.subTest(leg=k + 1):
                true = sum(math.dist(a, b) for a, b in zip(leg, leg[1:])) * metres_per_pixel
                added = map_tracing.text_metres(text) - before
                before += added
                self.assertLess(abs(added - true) / true * 100, LEG_TOLERANCE,
                                "leg %d: %d m measured, %.0f m true" % (k + 1, added, true))
        self.assertLess(abs(result.total.difference), TOLERANCE,
                        map_tracing.describe(result.total))

    def test_the_round_walk_in_three_legs_each_followed_on_the_road(self):
        result, _ = self.measure_walk(None)  # road following is on unless switched off
        self.assertEqual(result.total.message, ROAD_DONE)
        self.assertLess(abs(result.total.difference), ROAD_TOLERANCE,
                        map_tracing.describe(result.total))


class PauseTest(unittest.TestCase):
    """Default scale: 200 pixels are 1 km."""

    def setUp(self):
        self.s = Session.start(self, settings=HAND_ONLY)
        self.display = self.s.control("0,000 km")

    def start(self, x, y):
        self.s.click_control("Messung starten!")
        self.s.wait_text(MEASURE_START)
        self.s.click(x, y)
        self.s.wait_text(MEASURE_STOP)

    def pause_key(self, expected):
        self.s.key("space")
        self.s.wait_text(expected)

    def test_a_pause_sums_nothing_and_no_left_press_in_it_stops(self):
        held = "the left button still held when the measurement goes on"
        for case in ("a click during the pause", held):
            with self.subTest(case):
                self.start(100, 100)
                self.s.move(300, 100)
                self.s.wait_text("1,000 km", control=self.display)
                self.pause_key(MEASURE_PAUSED)
                for x, y in ((500, 300), (520, 420), (600, 420)):
                    self.s.move(x, y)
                self.s.click(520, 420)
                if case == held:
                    self.s.press()
                    self.s.move(600, 420)
                    self.pause_key(MEASURE_STOP)
                    self.s.move(520, 420)  # held: the leg begins where it is released
                    self.s.release()
                else:
                    self.s.pause(0.3)
                    self.assertEqual(self.s.control_text(None), MEASURE_PAUSED)
                    self.pause_key(MEASURE_STOP)
                self.assertEqual(self.s.control_text(self.display), "1,000 km")
                self.s.move(520, 520)  # the second leg: 100 pixels
                self.s.wait_text("1,500 km", control=self.display)
                self.s.click(520, 520)
                self.s.wait_text(MEASURE_DONE)
                self.s.pause(0.3)
                self.assertEqual(self.s.control_text(self.display), "1,500 km")

    def test_after_the_measurement_the_space_bar_presses_the_focused_button(self):
        # Measured on the measuring window itself, so the keyboard stays with it.
        origin = self.s.window()["origin"]
        x, y = origin[0] + 170, origin[1] + 30
        self.start(x, y)
        self.s.move(x, y + 40)
        self.pause_key(MEASURE_PAUSED)
        self.pause_key(MEASURE_STOP)
        self.s.click(x, y + 40)
        self.s.wait_text(MEASURE_DONE)
        button = self.s.control("Maßstab setzen")
        self.s.wait_until(lambda: self.tab_to(button), what="focus on the scale button")
        self.s.key("space")
        self.s.wait_text(SCALE_START)

    def tab_to(self, control):
        if self.s.focus() == control["hwnd"]:
            return True
        self.s.key("Tab")
        return self.s.focus() == control["hwnd"]


class RunCommandTest(unittest.TestCase):
    def test_help_names_the_second_map_and_the_pause(self):
        run = os.path.join(os.path.dirname(WINE_ENV), "run.sh")
        done = subprocess.run(["bash", run, "--help"], stdout=subprocess.PIPE, check=True,
                              env=dict(os.environ, DISPLAY=""))
        text = done.stdout.decode("utf-8")
        self.assertIn("build/win64/tools/rundweg.png", text)
        self.assertIn("space bar pauses", text)
        self.assertTrue(os.path.exists(os.path.join(build_dir(), "tools", "rundweg.png")))


if __name__ == "__main__":
    unittest.main()
