"""Measuring click by click ("Wegpunkte klicken", key Wegpunkte=1) on the real program under
Wine: the Landstraße L 312 and the mountain road K 7 (from its junction with the L 312) of the
sample map in the map viewer, each clicked at its ends and every 200 to 300 px of road up to
2 px beside it, give their lengths within 0.5 % with "Straße gefolgt!"; while the cursor rests
at the end before the last click the display counts the live part. On
the bare desktop with Strasse=0 the parts are straight lines, summed exactly; Backspace takes
back the last point; a pause (with a right-button drag meanwhile) adds nothing for the jump; the
menu item flips and writes the key. The figures are printed, so they show in the test log."""
import os
import unittest

import map_tracing
from kelvaro_e2e import Session, build_dir, stored_keys

TOLERANCE = 0.5  # per cent of the true length
ROADS = ["L312", "K7"]  # a long straight road, and the mountain road from its junction
SEED = 5  # of the waypoints' places
CLICKS = "[Einstellung]\nWegpunkte=1\n"
NEXT_POINT = map_tracing.NEXT_WAYPOINT


class WaypointMapTest(unittest.TestCase):
    def test_two_roads_clicked_point_by_point(self):
        tools = os.path.join(build_dir(), "tools")
        record = map_tracing.read_record(os.path.join(tools, "wanderkarte.txt"))
        s, origin = map_tracing.start_on_map(self, os.path.join(tools, "wanderkarte.png"),
                                             settings=CLICKS)
        map_tracing.move_aside(s)
        map_tracing.set_scale_from_bar(s, origin, record)
        for name in ROADS:
            with self.subTest(road=name):
                road = record["roads"][name]
                clicks = len(map_tracing.waypoints_along(road["points"], SEED))
                m = map_tracing.measure_road_by_clicks(s, origin, road, SEED,
                                                       "waypoints-live-" + name)
                s.screenshot("waypoints-done-" + name)
                print(map_tracing.describe_clicked(m, clicks), flush=True)
                print("while the cursor rested at the end before the last click: %s"
                      % m.hand_text, flush=True)
                self.assertEqual(m.message, map_tracing.ROAD_DONE)
                self.assertLess(abs(m.difference), TOLERANCE)
                # The live part was counted: resting at the end showed the whole length.
                self.assertEqual(m.hand_text, m.text)


class WaypointDesktopTest(unittest.TestCase):
    def test_straight_parts_are_summed_and_backspace_takes_one_back(self):
        s = Session.start(self, settings="[Einstellung]\nStrasse=0\nWegpunkte=1\n")
        display = s.control("0,000 km")
        s.click_control("Messung starten!")
        s.wait_text(map_tracing.MEASURE_START)
        s.click(100, 100)
        s.wait_text(NEXT_POINT)
        s.click(200, 100)  # 100 px: 0,500 km at the default scale
        s.wait_text("0,500 km", control=display)
        s.click(200, 200)
        s.move(300, 200)  # the live part from the point just set: 100 px more
        s.wait_text("1,500 km", control=display)
        s.key("BackSpace")  # the point at (200, 200) goes; the live part runs from (200, 100)
        s.move(200, 160)
        s.wait_text("0,800 km", control=display)
        s.click(300, 100)
        s.pause(0.5)
        s.key("Return")
        self.assertEqual(map_tracing.wait_for_stop(s), map_tracing.MEASURE_DONE)
        s.wait_text("1,000 km", control=display)


    def test_a_pause_adds_nothing_for_the_jump(self):
        # Left of Kelvaro's window, which a press would end the route on.
        s = Session.start(self, settings="[Einstellung]\nStrasse=0\nWegpunkte=1\n")
        display = s.control("0,000 km")
        s.click_control("Messung starten!")
        s.wait_text(map_tracing.MEASURE_START)
        s.click(100, 100)
        s.wait_text(NEXT_POINT)
        s.click(200, 100)
        s.wait_text("0,500 km", control=display)
        s.key("space")
        s.wait_text(map_tracing.MEASURE_PAUSED)
        s.move(150, 300)
        s.xdotool("mousedown", "3")  # a drag, as of a map, while paused
        s.move(250, 500)
        s.xdotool("mouseup", "3")
        s.click(250, 500)  # a press during the pause sets no point
        s.pause(0.3)
        self.assertEqual(s.control_text(display), "0,500 km")
        s.key("space")
        s.wait_text(NEXT_POINT)
        s.click(100, 600)  # the first point of the new leg: no part for the jump
        s.pause(0.3)
        self.assertEqual(s.control_text(display), "0,500 km")
        s.click(200, 600)
        s.wait_text("1,000 km", control=display)
        s.key("Return")
        self.assertEqual(map_tracing.wait_for_stop(s), map_tracing.MEASURE_DONE)
        self.assertEqual(s.control_text(display), "1,000 km")

    def test_the_menu_item_flips_and_saves_the_key(self):
        s = Session.start(self)

        def item():
            request = "lastsysitem:%d" % s.window()["hwnd"]
            return s.query(request)[request]

        self.assertEqual(item()["text"], "Wegpunkte klicken")
        self.assertFalse(item()["checked"])
        for checked, key in [(True, "1"), (False, "0")]:
            with self.subTest(checked=checked):
                menu = map_tracing.open_system_menu(s)
                if checked:
                    s.screenshot("waypoints-switch-menu")
                left, _, right, bottom = menu["rect"]
                s.click((left + right) // 2, bottom - 12)  # the last item
                s.wait_until(lambda: stored_keys(s).get("Wegpunkte") == key,
                             what="key Wegpunkte=%s" % key)
                self.assertEqual(item()["checked"], checked)
        self.assertEqual(stored_keys(s), {"Wegpunkte": "0"})


if __name__ == "__main__":
    unittest.main()
