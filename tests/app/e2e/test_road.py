"""Road following at the stop click, on the real program under Wine: the sample map in the map
viewer and the mountain road K 7 traced by a sloppy hand (map_tracing) give the road's length
within 0.5 % of its true length from wanderkarte.txt, the message "Straße gefolgt!" and the
road's centre line on screen; with "Strasse=0" the same trace gives the hand's length; over the
bare desktop nothing changes; the switch "Straße folgen" of the system menu flips and is saved.
The figures are printed, so they show in the test log."""
import os
import unittest

import map_tracing
from kelvaro_e2e import Session, build_dir, stored_keys

TOLERANCE = 0.5  # per cent of the true length
ROAD = "K7"
SEED = 7  # the sloppy hand's
LINE = (250, 0, 150)
SWITCH = "Straße folgen"
# A path of three 100-pixel stretches over the bare desktop: 1,500 km at the default scale.
DESKTOP_START = (100, 100)
DESKTOP_PATH = [(200, 100), (200, 200), (120, 260)]


def centre_samples(road, origin, every=6, margin=12):
    """Screen pixels on the road's centre line every `every` px, away from both ends."""
    points = map_tracing.points_along(road["points"], every)
    return [map_tracing.on_screen(origin, p) for p in points[margin // every:-margin // every]]


class MapRoadTest(unittest.TestCase):
    def start(self, settings=None):
        tools = os.path.join(build_dir(), "tools")
        self.record = map_tracing.read_record(os.path.join(tools, "wanderkarte.txt"))
        s, origin = map_tracing.start_on_map(self, os.path.join(tools, "wanderkarte.png"),
                                             settings=settings)
        map_tracing.move_aside(s)
        map_tracing.set_scale_from_bar(s, origin, self.record)
        return s, origin

    def trace_sloppily(self, s, origin):
        road = self.record["roads"][ROAD]
        m = map_tracing.measure_road(s, origin, road, sloppy=SEED)
        print(map_tracing.describe(m), "-", m.message, flush=True)
        pixels = s.pixels(centre_samples(road, origin))
        on_line = sum(p == LINE for p in pixels) / len(pixels)
        print("%.0f %% of the centre line's samples show the line" % (100 * on_line), flush=True)
        return m, on_line

    def test_a_sloppy_trace_of_the_mountain_road_gives_the_road(self):
        s, origin = self.start()
        m, on_line = self.trace_sloppily(s, origin)
        s.screenshot("road-followed")
        self.assertEqual(m.message, map_tracing.ROAD_DONE)
        self.assertLess(abs(m.difference), TOLERANCE, map_tracing.describe(m))
        # The line on screen is the road's centre line, not the hand's wobbling path.
        self.assertGreater(on_line, 0.95)

    def test_with_strasse_0_the_same_trace_gives_the_hand(self):
        s, origin = self.start(settings="[Einstellung]\nStrasse=0\n")
        m, on_line = self.trace_sloppily(s, origin)
        self.assertEqual(m.message, map_tracing.MEASURE_DONE)
        # The hand's samples cut the hairpins and wobble: further off than the road's tolerance.
        self.assertGreater(abs(m.difference), TOLERANCE, map_tracing.describe(m))
        self.assertLess(on_line, 0.8)


class DesktopRoadTest(unittest.TestCase):
    def setUp(self):
        self.s = Session.start(self)

    def test_a_trace_over_the_bare_desktop_keeps_the_hand(self):
        display = self.s.control("0,000 km")
        self.s.click_control("Messung starten!")
        self.s.wait_text(map_tracing.MEASURE_START)
        self.s.click(*DESKTOP_START)
        self.s.wait_text(map_tracing.MEASURE_STOP)
        for point in DESKTOP_PATH:
            self.s.move(*point)
            self.s.pause()
        self.s.click()
        self.s.wait_text(map_tracing.MEASURE_DONE)
        self.s.wait_text("1,500 km", control=display)
        self.assertEqual(stored_keys(self.s), {})

    def open_system_menu(self):
        """Right-click on the caption: the window menu opens; returns its popup window."""
        w = self.s.window()
        left, top, _, _ = w["rect"]
        self.s.move(left + 40, (top + w["origin"][1]) // 2)
        self.s.xdotool("click", "3")
        return self.s.wait_until(
            lambda: [m for m in self.s.top_windows() if m["class"] == "#32768" and m["visible"]],
            what="the system menu")[0]

    def switch(self):
        hwnd = self.s.window()["hwnd"]
        return self.s.query("lastsysitem:%d" % hwnd)["lastsysitem:%d" % hwnd]

    def test_the_menu_switch_flips_and_saves_the_key(self):
        item = self.switch()
        self.assertEqual(item["text"].encode("latin-1").decode("cp1252"), SWITCH)
        self.assertTrue(item["checked"])
        self.assertEqual(stored_keys(self.s), {})  # never written at start-up
        for checked, key in [(False, "0"), (True, "1")]:
            with self.subTest(checked=checked):
                menu = self.open_system_menu()
                if not checked:
                    self.s.screenshot("road-switch-menu")
                left, _, right, bottom = menu["rect"]
                self.s.click((left + right) // 2, bottom - 12)  # the last item
                self.s.wait_until(lambda: stored_keys(self.s).get("Strasse") == key,
                                  what="key Strasse=%s" % key)
                self.assertEqual(self.switch()["checked"], checked)
        self.assertEqual(stored_keys(self.s), {"Strasse": "1"})


if __name__ == "__main__":
    unittest.main()
