"""Measuring a traced path ("Messung starten!") on the real program under Wine, and saving the
scale fields as they are typed.

The mouse moves in steps with pauses longer than the program's 50 ms sample period, so every
position is sampled; the paths are chosen so the sum of their straight segments is exact.
"""
import unittest

from kelvaro_e2e import Session, stored_keys

START_MESSAGE = "Meldung: Linksklick zum starten!"
STOP_MESSAGE = "Meldung: Linksklick zum beenden!"
DONE_MESSAGE = "Meldung: Messung beendet!"
WM_COMMAND = 273


class MeasuringSession(unittest.TestCase):
    def setUp(self):
        self.s = Session.start(self)
        self.display = self.s.control("0,000 km")
        self.pixel, self.metre = self.s.edits()

    def replace_field_text(self, field, text):
        self.s.click_control(field)
        self.s.key("End", "shift+Home")
        self.s.type_text(text)
        self.s.wait_text(text, control=field)

    def start_measuring(self, x, y):
        self.s.click_control("Messung starten!")
        self.s.wait_text(START_MESSAGE)
        self.assertEqual(self.s.control_text(self.display), "0,000 km")
        self.s.click(x, y)
        self.s.wait_text(STOP_MESSAGE)

    def stop_measuring(self, x, y):
        self.s.click(x, y)
        self.s.wait_text(DONE_MESSAGE)


class PathMeasurementTest(MeasuringSession):
    def test_traced_paths_with_the_default_scale(self):
        # Default scale: 200 pixels correspond to 1000 metres, so 1 pixel is 5 metres.
        cases = [
            ("200 pixels to the right", (100, 100),
             [(150, 100), (200, 100), (250, 100), (300, 100)], "1,000 km"),
            ("100 out and 100 back", (100, 150), [(150, 150), (200, 150), (100, 150)], "1,000 km"),
            ("eight steps of 3 right and 4 down", (100, 200),
             [(100 + 3 * i, 200 + 4 * i) for i in range(1, 9)], "0,200 km"),
            ("an L of 300 and 40", (100, 100), [(400, 100), (400, 140)], "1,700 km"),
        ]
        for name, start, path, expected in cases:
            with self.subTest(name):
                self.start_measuring(*start)
                for point in path:
                    self.s.move(*point)
                self.s.wait_text(expected, control=self.display)
                self.stop_measuring(*path[-1])
                self.s.pause(0.3)
                self.assertEqual(self.s.control_text(self.display), expected)

    def test_starting_and_stopping_without_moving_leaves_zero(self):
        # A measurement first, so the reset to zero is seen as well.
        self.start_measuring(100, 100)
        self.s.move(300, 100)
        self.s.wait_text("1,000 km", control=self.display)
        self.stop_measuring(300, 100)

        self.start_measuring(200, 200)
        self.s.pause(0.5)  # several samples at the same point
        self.stop_measuring(200, 200)
        self.s.pause(0.3)
        self.assertEqual(self.s.control_text(self.display), "0,000 km")

    def test_unusable_pixel_field_freezes_the_display_until_it_is_fixed(self):
        for bad in ["0.5", "Karte"]:
            with self.subTest(bad):
                self.replace_field_text(self.pixel, bad)
                # Started on the measuring window itself, so the keyboard stays with it.
                origin = self.s.window()["origin"]
                x, y = origin[0] + 170, origin[1] + 30
                self.start_measuring(x, y)
                for step in range(1, 5):
                    self.s.move(x, y + 50 * step)
                self.s.pause(0.5)
                self.assertEqual(self.s.control_text(self.display), "0,000 km")
                # Fix the field without a click (a press would stop the measurement): Tab to it,
                # which selects its text, and type over it.
                self.s.wait_until(lambda: self.tab_to(self.pixel), what="focus on the pixel field")
                self.s.type_text("200")
                # The whole 200-pixel path counts, not only what follows the fix.
                self.s.wait_text("1,000 km", control=self.display)
                self.stop_measuring(x, y + 200)
                self.assertEqual(self.s.control_text(self.display), "1,000 km")

    def test_closing_the_window_while_sampling_ends_the_program(self):
        origin = self.s.window()["origin"]
        x, y = origin[0] + 170, origin[1] + 30
        self.start_measuring(x, y)
        self.s.move(x, y + 100)
        # Alt+F4 closes without a press, which would stop the measurement first.
        self.s.key("alt+F4")
        self.assertEqual(self.s.wait_exit(timeout=10), 0)

    def tab_to(self, field):
        if self.s.focus() == field["hwnd"]:
            return True
        self.s.key("Tab")
        return self.s.focus() == field["hwnd"]


class StoredScaleTest(unittest.TestCase):
    def test_measures_with_the_scale_read_from_the_settings_file(self):
        # "Pixel" holds the metres and "Meter" the pixels: 100 pixels are 300 metres here.
        s = Session.start(self, settings="[Einstellung]\nPixel=300\nMeter=100\n")
        pixel, metre = s.edits()
        self.assertEqual((pixel["text"], metre["text"]), ("100", "300"))
        display = s.control("0,000 km")
        s.click_control("Messung starten!")
        s.wait_text(START_MESSAGE)
        s.click(100, 100)
        s.wait_text(STOP_MESSAGE)
        s.move(200, 100)
        s.move(300, 100)
        s.wait_text("0,600 km", control=display)
        s.click(300, 100)
        s.wait_text(DONE_MESSAGE)


class ScaleFieldSavingTest(MeasuringSession):
    def test_typing_saves_metre_field_as_pixel_and_pixel_field_as_meter(self):
        self.assertEqual(stored_keys(self.s), {})  # the defaults are not saved by themselves
        self.s.click_control(self.metre)
        self.s.key("End")
        self.s.type_text("5")
        keys = self.s.wait_until(lambda: stored_keys(self.s).get("Pixel") == "10005"
                                 and stored_keys(self.s), what="key Pixel = 10005")
        self.assertNotIn("Meter", keys)

        self.s.click_control(self.pixel)
        self.s.key("End", "BackSpace")
        self.s.type_text("5")
        keys = self.s.wait_until(lambda: stored_keys(self.s).get("Meter") == "205"
                                 and stored_keys(self.s), what="key Meter = 205")
        self.assertEqual(keys["Pixel"], "10005")

    def test_both_fields_changed_in_one_pass_save_the_metre_field_first(self):
        # Both fields change while the program measures, so the change notifications wake no
        # pass; the next pass finds both fields changed and saves only the metre field (key
        # "Pixel"), the pass after it the pixel field (key "Meter").
        self.start_measuring(100, 600)
        self.s.set_text(self.pixel, "240")
        self.s.set_text(self.metre, "1200")
        self.stop_measuring(100, 600)
        self.s.pause(1.0)  # the loop waits for its next event again
        self.assertEqual(stored_keys(self.s), {})
        self.s.send(WM_COMMAND)  # one event, from no control
        self.s.wait_until(lambda: stored_keys(self.s), what="a saved key")
        self.s.pause(0.5)
        self.assertEqual(stored_keys(self.s), {"Pixel": "1200"})
        self.s.send(WM_COMMAND)
        self.s.wait_until(lambda: "Meter" in stored_keys(self.s), what="key Meter")
        self.assertEqual(stored_keys(self.s), {"Pixel": "1200", "Meter": "240"})


if __name__ == "__main__":
    unittest.main()
