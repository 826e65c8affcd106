"""The line Kelvaro draws over the screen while the user traces a path ("Messung starten!") or
a stretch for the scale ("Maßstab setzen"), read from the screen's pixels on the real program
under Wine: where the samples were taken the line shows, beside it what lay below; it stays
after the action and goes at the next press; presses reach the windows below it, Kelvaro's own
included; "Linie=0" in the settings turns it off.
"""
import unittest

from kelvaro_e2e import Session, stored_keys

LINE = (250, 0, 150)
START_MESSAGE = "Meldung: Linksklick zum starten!"
STOP_MESSAGE = "Meldung: Linksklick zum beenden!"
DONE_MESSAGE = "Meldung: Messung beendet!"
SCALE_START = "Meldung: Linksklick zum wählen des Startpunktes!"
SCALE_END = "Meldung: Linksklick zum wählen des Endpunktes!"
SCALE_DONE = "Meldung: Pixel für den Maßstab gesetzt!"
WM_CLOSE = 16
AWAY = (1000, 740)  # a press here lands on the bare desktop, away from every line

# A path of three 100-pixel stretches (1,500 km at the default scale): its start, its samples,
# points on each stretch and points beside them.
PATH_START = (100, 100)
PATH = [(200, 100), (200, 200), (120, 260)]
ON_PATH = [(100, 100), (150, 100), (200, 150), (160, 230)]
BESIDE_PATH = [(150, 108), (150, 150), (192, 150), (300, 300)]


class LineSession(unittest.TestCase):
    settings = None

    def setUp(self):
        self.s = Session.start(self, settings=self.settings)
        self.display = self.s.control("0,000 km")
        self.pixel, self.metre = self.s.edits()

    def wait_pixels(self, points, colours, what):
        """Waits until every point shows its colour (a list, or one colour for all)."""
        if not isinstance(colours, list):
            colours = [colours] * len(points)
        seen = []

        def check():
            seen[:] = self.s.pixels(points)
            return seen == colours

        try:
            self.s.wait_until(check, timeout=5, what=what, interval=0.1)
        except AssertionError:
            self.fail("%s: pixels %r are %r, expected %r" % (what, points, seen, colours))

    def line_windows(self):
        return [w for w in self.s.top_windows() if w["class"] == "LINIE" and w["pid"] == self.s.pid]

    def trace(self, start, path):
        self.s.click_control("Messung starten!")
        self.s.wait_text(START_MESSAGE)
        self.s.click(*start)
        self.s.wait_text(STOP_MESSAGE)
        for point in path:
            self.s.move(*point)


class PathLineTest(LineSession):
    def test_the_path_shows_as_summed_stays_after_the_stop_and_goes_at_the_next_press(self):
        # Whether the display follows or is frozen by an unusable pixel field, every sample
        # that enters the path length is drawn.
        cases = [("a usable scale", None, "1,500 km"),
                 ("a pixel field of 0 freezes the display", "0", "0,000 km")]
        below_path = self.s.pixels(ON_PATH)
        below_beside = self.s.pixels(BESIDE_PATH)
        self.assertNotIn(LINE, below_path + below_beside)
        for name, pixel_text, shown in cases:
            with self.subTest(name):
                if pixel_text is not None:
                    self.s.set_text(self.pixel, pixel_text)
                self.trace(PATH_START, PATH)
                self.s.wait_text(shown, control=self.display)
                self.wait_pixels(ON_PATH, LINE, "the traced path")
                self.assertEqual(self.s.pixels(BESIDE_PATH), below_beside)
                self.s.screenshot("line-path-" + ("frozen" if pixel_text else "shown"))

                # Never the activation or the focus; not in the task bar; no title.
                windows = self.line_windows()
                self.assertTrue(windows)
                focus = self.s.query("focus:%d" % self.s.window()["hwnd"])
                focus = list(focus.values())[0]
                for w in windows:
                    self.assertEqual(w["text"], "")
                    for bit in (0x80000, 0x20, 0x8, 0x8000000, 0x80):  # layered, transparent,
                        self.assertTrue(w["exstyle"] & bit, hex(w["exstyle"]))  # topmost,
                    self.assertNotIn(w["hwnd"], (focus["focus"], focus["active"]))  # no activate

                self.s.click(*PATH[-1])
                self.s.wait_text(DONE_MESSAGE)
                self.s.pause(0.5)
                self.assertEqual(self.s.pixels(ON_PATH), [LINE] * len(ON_PATH),
                                 "the line went with the stop")
                self.assertEqual(self.s.control_text(self.display), shown)

                self.s.click(*AWAY)
                self.wait_pixels(ON_PATH, below_path, "the line after the next press")
                self.assertFalse([w for w in self.line_windows() if w["visible"]])
                self.s.set_text(self.pixel, "200")

    def test_a_stop_click_on_the_scale_button_goes_through_the_line_over_it(self):
        # The path ends on "Maßstab setzen", so the line lies on the button where it is clicked:
        # the press ends the measurement, the release clicks the button, which starts the scale
        # setting, and that takes the line away.
        x, y = self.s.control_centre("Maßstab setzen")
        above = self.s.pixels([(x, y - 100)])
        self.trace((x, y - 200), [(x, y - 150), (x, y - 100), (x, y - 50), (x, y)])
        self.s.wait_text("1,000 km", control=self.display)
        self.wait_pixels([(x, y - 3), (x, y - 100)], LINE, "the line over Kelvaro's own window")
        self.s.screenshot("line-over-kelvaro")
        self.s.click(x, y)
        self.s.wait_text(SCALE_START)
        self.assertEqual(self.s.control_text(self.display), "1,000 km")
        self.wait_pixels([(x, y - 100)], above, "the line when the scale setting began")

    def test_the_line_goes_when_the_program_ends(self):
        below = self.s.pixels(ON_PATH)
        self.trace(PATH_START, PATH)
        self.s.click(*PATH[-1])
        self.s.wait_text(DONE_MESSAGE)
        self.wait_pixels(ON_PATH, LINE, "the kept line")
        self.s.send(WM_CLOSE)
        self.assertEqual(self.s.wait_exit(timeout=15), 0)
        self.wait_pixels(ON_PATH, below, "the line after the program ended")


class ScaleLineTest(LineSession):
    def test_the_scale_line_follows_the_cursor_and_stays_until_the_next_press(self):
        across, down = (175, 150), (100, 200)
        below = self.s.pixels([across, down])
        self.s.click_control("Maßstab setzen")
        self.s.wait_text(SCALE_START)
        self.s.click(100, 150)
        self.s.wait_text(SCALE_END)
        self.wait_pixels([(100, 150)], LINE, "the start point from the first press on")
        self.s.move(250, 150)
        self.s.wait_text("150", control=self.pixel)
        self.wait_pixels([across], LINE, "the line to the cursor")
        self.s.move(100, 250)
        self.s.wait_text("100", control=self.pixel)
        self.wait_pixels([down, across], [LINE, below[0]], "the line after the cursor moved")
        self.s.click(100, 250)
        self.s.wait_text(SCALE_DONE)
        self.s.pause(0.5)
        self.assertEqual(self.s.pixels([down]), [LINE], "the line went with the second click")
        self.s.screenshot("line-scale")
        self.s.click(*AWAY)
        self.wait_pixels([down, across], below, "the line after the next press")

        # The switch is only ever read: saving the new pixel value writes no "Linie".
        self.s.click_control(self.metre)
        self.s.wait_until(lambda: stored_keys(self.s).get("Meter") == "100", what="key Meter")
        self.assertNotIn("Linie", stored_keys(self.s))


class SwitchedOffTest(LineSession):
    settings = "[Einstellung]\nPixel=500\nMeter=100\nLinie=0\n"

    def test_with_linie_0_nothing_is_drawn_and_the_scale_reads_and_saves_as_always(self):
        self.assertEqual((self.pixel["text"], self.metre["text"]), ("100", "500"))
        below = self.s.pixels(ON_PATH)
        self.trace(PATH_START, PATH)
        self.s.wait_text("1,500 km", control=self.display)  # 300 pixels, 100 px = 500 m
        self.s.pause(0.3)
        self.assertEqual(self.s.pixels(ON_PATH), below)
        self.s.click(*PATH[-1])
        self.s.wait_text(DONE_MESSAGE)

        stretch = [(100, 150), (175, 150)]
        below = self.s.pixels(stretch)
        self.s.click_control("Maßstab setzen")
        self.s.wait_text(SCALE_START)
        self.s.click(100, 150)
        self.s.wait_text(SCALE_END)
        self.s.move(250, 150)
        self.s.wait_text("150", control=self.pixel)
        self.s.pause(0.3)
        self.assertEqual(self.s.pixels(stretch), below)
        self.s.click(250, 150)
        self.s.wait_text(SCALE_DONE)
        self.assertEqual(self.line_windows(), [], "an overlay window was made")

        self.s.click_control(self.metre)
        self.s.wait_until(lambda: stored_keys(self.s).get("Meter") == "150", what="key Meter")
        self.assertEqual(stored_keys(self.s), {"Pixel": "500", "Meter": "150", "Linie": "0"})


if __name__ == "__main__":
    unittest.main()
