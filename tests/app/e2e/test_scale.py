"""Setting the scale by two clicks ("Maßstab setzen") on the real program under Wine.

The clicks land on the desktop outside the measuring window, as they would on a map shown by
another program; the program sees them only by polling the left button and the cursor.
"""
import unittest

from kelvaro_e2e import Session, stored_keys

START_MESSAGE = "Meldung: Linksklick zum wählen des Startpunktes!"
END_MESSAGE = "Meldung: Linksklick zum wählen des Endpunktes!"
DONE_MESSAGE = "Meldung: Pixel für den Maßstab gesetzt!"


class ScaleSettingTest(unittest.TestCase):
    def setUp(self):
        self.s = Session.start(self)
        self.pixel, self.metre = self.s.edits()

    def begin(self):
        self.s.click_control("Maßstab setzen")
        self.s.wait_text(START_MESSAGE)

    def finish_with_click(self, x, y):
        self.s.click(x, y)
        self.s.wait_text(DONE_MESSAGE)

    def test_two_clicks_leave_the_whole_pixel_distance(self):
        # Points above and below the measuring window (352..672 x 284..~490 on this screen).
        cases = [
            ("300 pixels apart horizontally", (100, 200), (400, 200), "300"),
            ("3 right and 4 down", (600, 600), (603, 604), "5"),
            ("1 by 1 diagonal rounds to whole pixels", (700, 650), (701, 651), "1"),
            # sqrt(300^2 + 40^2) = 302.65
            ("end point left of and above the start", (400, 250), (100, 210), "303"),
        ]
        for name, start, end, expected in cases:
            with self.subTest(name):
                self.begin()
                self.s.click(*start)
                self.s.wait_text(END_MESSAGE)
                self.finish_with_click(*end)
                self.assertEqual(self.s.control_text(self.pixel), expected)
                self.assertEqual(self.s.control_text(self.metre), "1000")

    def test_field_follows_the_cursor_until_the_second_click(self):
        self.begin()
        self.s.click(100, 150)
        self.s.wait_text(END_MESSAGE)
        self.s.move(250, 150)
        self.s.wait_text("150", control=self.pixel)
        self.s.move(100, 250)
        self.s.wait_text("100", control=self.pixel)
        self.finish_with_click(100, 230)
        self.assertEqual(self.s.control_text(self.pixel), "80")

    def test_drag_then_click_takes_the_click_as_end_point(self):
        self.begin()
        self.s.move(100, 300)
        self.s.press()
        self.s.wait_text(END_MESSAGE)
        self.s.move(200, 300)
        self.s.move(300, 300)
        self.s.wait_text("200", control=self.pixel)
        self.s.release()  # the end of the drag is not the end point
        self.s.move(220, 300)
        self.s.wait_text("120", control=self.pixel)
        self.s.move(160, 380)  # 60 right and 80 down of the start
        self.finish_with_click(160, 380)
        self.assertEqual(self.s.control_text(self.pixel), "100")
        self.assertEqual(self.s.control_text(self.metre), "1000")

    def test_new_value_is_saved_on_a_later_event_and_the_metre_key_is_not(self):
        self.begin()
        self.s.click(100, 200)
        self.s.wait_text(END_MESSAGE)
        self.finish_with_click(400, 200)
        self.s.wait_text("300", control=self.pixel)
        self.s.pause(0.5)
        self.assertNotIn("Meter", stored_keys(self.s))  # no event yet: nothing saved
        # Any event wakes the loop; focusing the metre field sends one.
        self.s.click_control(self.metre)
        keys = self.s.wait_until(lambda: stored_keys(self.s).get("Meter") == "300"
                                 and stored_keys(self.s), what="key Meter = 300")
        self.assertNotIn("Pixel", keys)  # the metre field was not changed
        self.assertEqual(self.s.control_text(self.metre), "1000")

    def test_close_request_right_after_the_scale_saves_nothing(self):
        # The new pixel value waits for the next pass of the loop; when that pass is started by
        # a close request, the program ends before the pass writes anything.
        self.begin()
        self.s.click(100, 200)
        self.s.wait_text(END_MESSAGE)
        self.finish_with_click(400, 200)
        self.s.wait_text("300", control=self.pixel)
        self.s.pause(1.0)  # the loop waits for its next event again
        self.assertEqual(self.s.settings(), {"appdata": None, "windows": None})
        self.s.click(*self.s.close_box())
        self.assertEqual(self.s.wait_exit(timeout=15), 0)
        self.assertEqual(self.s.settings(), {"appdata": None, "windows": None})


if __name__ == "__main__":
    unittest.main()
