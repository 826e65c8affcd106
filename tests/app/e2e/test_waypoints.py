"""Measuring click by click ("Wegpunkte klicken", key Wegpunkte=1) on the real program under
Wine: the Landstraße L 312 of the sample map in the map viewer, clicked at its ends and every
200 to 300 px of road up to 2 px beside it, gives its length within 0.5 % with "Straße
gefolgt!"; while the cursor rests further along the road the display counts the live part. On
the bare desktop with Strasse=0 the parts are straight lines, summed exactly; Backspace takes
back the last point; a pause (with a right-button drag meanwhile) adds nothing for the jump; the
menu item flips and writes the key. The figures are printed, so they show in the test log."""
import os
import random
import unittest

import map_tracing
import test_road
from kelvaro_e2e import Session, build_dir, stored_keys

TOLERANCE = 0.5  # per cent of the true length
ROAD = "L312"
CLICKS = "[Einstellung]\nWegpunkte=1\n"
NEXT_POINT = "Meldung: Klick = Wegpunkt, Eingabe = Ende"


def clicks_along(points, seed=5):
    """The road's ends and points every 200 to 300 px of road, each up to 2 px across it."""
    rng = random.Random(seed)
    along = map_tracing.points_along(points, 1)
    out, at = [along[0]], 0
    while at + 300 < len(along) - 1:
        at += rng.randint(200, 300)
        out.append(along[at])
    out.append(along[-1])
    return [(x + rng.uniform(-1.4, 1.4), y + rng.uniform(-1.4, 1.4)) for x, y in out]


class WaypointMapTest(unittest.TestCase):
    def test_the_landstrasse_clicked_point_by_point(self):
        tools = os.path.join(build_dir(), "tools")
        record = map_tracing.read_record(os.path.join(tools, "wanderkarte.txt"))
        s, origin = map_tracing.start_on_map(self, os.path.join(tools, "wanderkarte.png"),
                                             settings=CLICKS)
        map_tracing.move_aside(s)
        map_tracing.set_scale_from_bar(s, origin, record)
        road = record["roads"][ROAD]
        display = map_tracing.distance_display(s)
        clicks = [map_tracing.on_screen(origin, p) for p in clicks_along(road["points"])]
        s.click_control("Messung starten!")
        s.wait_text(map_tracing.MEASURE_START)
        s.click(*clicks[0])
        s.wait_text(NEXT_POINT)
        for point in clicks[1:-1]:
            s.move(*point)
            s.pause(0.5)
            s.click(*point)
            s.pause(0.5)
        # The cursor resting further along the road: the live part is counted.
        before = map_tracing.text_metres(s.control_text(display))
        s.move(*clicks[-1])
        s.pause(1.0)
        live = map_tracing.text_metres(s.control_text(display))
        s.screenshot("waypoints-live")
        self.assertGreater(live, before)
        s.click(*clicks[-1])
        s.pause(0.5)
        s.key("Return")
        message = map_tracing.wait_for_stop(s)
        s.screenshot("waypoints-done")
        text = s.control_text(display)
        error = map_tracing.difference(text, road["length_m"])
        print("%s clicked at %d points: %s, true %.3f km, %+.2f %%, %s"
              % (road["name"], len(clicks), text, road["length_m"] / 1000, error, message),
              flush=True)
        self.assertEqual(message, map_tracing.ROAD_DONE)
        self.assertLess(abs(error), TOLERANCE)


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
        self.s = s  # for the system-menu helper of the road test

        def item():
            request = "lastsysitem:%d" % s.window()["hwnd"]
            return s.query(request)[request]

        self.assertEqual(item()["text"], "Wegpunkte klicken")
        self.assertFalse(item()["checked"])
        for checked, key in [(True, "1"), (False, "0")]:
            with self.subTest(checked=checked):
                menu = test_road.DesktopRoadTest.open_system_menu(self)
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
