"""Copying the measured distance on the real program under Wine: Ctrl+C in the measuring window
and the right-click menu on the distance display put the text exactly as displayed on the
clipboard in both text formats, read back by the probe, another process; edit fields keep their
own Ctrl+C. While the probe holds the clipboard open, a copy waits for it and, when it is held
too long, says so in the message line.
"""
import time
import unittest

from kelvaro_e2e import Session

MENU_CLASS = "#32768"
BEFORE = "vorher"
FINISHED = "Meldung: Messung beendet!"
COPY_FAILED = "Meldung: Kopieren fehlgeschlagen!"
COPY_WAIT = 2.5  # seconds a copy waits for a held clipboard (kCopyWaitTime)


class CopySession(unittest.TestCase):
    def setUp(self):
        self.s = Session.start(self)
        self.display = self.s.control("0,000 km")
        self.pixel, self.metre = self.s.edits()
        # A measured distance to copy: 200 pixels are 1,000 km at the default scale.
        self.s.click_control("Messung starten!")
        self.s.wait_text("Meldung: Linksklick zum starten!")
        self.s.click(100, 100)
        self.s.wait_text("Meldung: Linksklick zum beenden!")
        self.s.move(200, 100)
        self.s.move(300, 100)
        self.s.wait_text("1,000 km", control=self.display)
        self.s.click(300, 100)
        self.s.wait_text("Meldung: Messung beendet!")

    def put_clipboard(self, text):
        request = "setclipboard:" + text
        self.assertEqual(self.s.query(request)[request], {"ok": 1})

    def clipboard(self):
        """(CF_TEXT decoded from Windows-1252, CF_UNICODETEXT) as another program reads them."""
        answer = self.s.query("clipboard")["clipboard"]
        ansi = answer["ansi"]
        return (None if ansi is None else ansi.encode("latin-1").decode("cp1252"),
                answer["unicode"])

    def wait_clipboard(self, expected, what):
        seen = []

        def check():
            seen[:] = [self.clipboard()]
            return seen[0] == expected

        try:
            self.s.wait_until(check, timeout=5, what=what, interval=0.1)
        except AssertionError:
            self.fail("%s: the clipboard holds %r, expected %r" % (what, seen[0], expected))

    def hold_clipboard(self, seconds):
        """The probe opens the clipboard and keeps it open for `seconds`, from now."""
        request = "holdclipboard:%d" % int(seconds * 1000)
        self.assertEqual(self.s.query(request)[request], {"held": 1})
        return time.monotonic() + seconds

    def window_point(self, x, y):
        origin = self.s.window()["origin"]
        return origin[0] + x, origin[1] + y

    def menus(self):
        return [w for w in self.s.top_windows()
                if w["class"] == MENU_CLASS and w["visible"] and w["pid"] == self.s.pid]

    def right_click(self, x, y):
        self.s.move(x, y)
        self.s.xdotool("click", 3)
        self.s.pause()


class CtrlCTest(CopySession):
    def test_ctrl_c_copies_the_distance_unless_an_edit_field_has_the_focus(self):
        measure_button = self.s.control("Messung starten!")

        def focus_window():
            self.s.click(*self.window_point(180, 50))  # between the distance and the logo
            self.s.wait_until(lambda: self.s.focus() == self.s.window()["hwnd"],
                              what="focus on the measuring window")

        def focus_button():
            focus_window()
            self.s.key("Tab")
            self.s.wait_until(lambda: self.s.focus() == measure_button["hwnd"],
                              what="focus on the measure button")

        def select_pixel_field():
            self.s.click_control(self.pixel)
            self.s.key("End", "shift+Home")

        cases = [("the measuring window", focus_window, "1,000 km"),
                 ("a button", focus_button, "1,000 km"),
                 ("the pixel field with its text selected", select_pixel_field, "200")]
        for name, focus, expected in cases:
            with self.subTest(name):
                focus()
                self.put_clipboard(BEFORE)
                self.s.key("ctrl+c")
                self.wait_clipboard((expected, expected), "Ctrl+C in " + name)
                self.assertEqual(self.s.control_text(self.display), "1,000 km")


class HeldClipboardTest(CopySession):
    def test_a_copy_waits_for_a_held_clipboard_and_says_when_it_gives_up(self):
        self.s.click(*self.window_point(180, 50))  # between the distance and the logo
        self.s.wait_until(lambda: self.s.focus() == self.s.window()["hwnd"],
                          what="focus on the measuring window")
        # (name, how long the probe holds the clipboard, the clipboard after, the message line)
        cases = [("held for a second", 1.0, ("1,000 km", "1,000 km"), FINISHED),
                 ("held longer than the copy waits", COPY_WAIT + 3.0, (BEFORE, BEFORE),
                  COPY_FAILED)]
        for name, seconds, clipboard, message in cases:
            with self.subTest(name):
                self.put_clipboard(BEFORE)
                released = self.hold_clipboard(seconds)
                self.s.key("ctrl+c")
                if message == COPY_FAILED:
                    self.s.wait_text(COPY_FAILED, timeout=COPY_WAIT + 2.0)
                    self.s.screenshot("copy-failed")
                    self.assertLess(time.monotonic(), released, "the hold ended too early")
                time.sleep(max(0.0, released - time.monotonic()) + 0.5)
                self.wait_clipboard(clipboard, "a copy while the clipboard was " + name)
                self.assertEqual(self.s.control_text(None), message)
                self.assertEqual(self.s.control_text(self.display), "1,000 km")


class MenuTest(CopySession):
    def test_the_menu_on_the_distance_copies_it_and_nowhere_else_opens(self):
        display_centre = self.s.control_centre(self.display)
        self.put_clipboard(BEFORE)

        # Elsewhere in the window a right-click opens nothing.
        self.right_click(*self.window_point(180, 50))
        self.s.pause(1.0)
        self.assertEqual(self.menus(), [])

        # Over the distance: the menu; closed by a click away, it copies nothing.
        self.right_click(*display_centre)
        self.s.wait_until(self.menus, what="the menu")
        self.s.click(700, 650)
        self.s.wait_until(lambda: not self.menus(), what="the menu to close")
        self.assertEqual(self.clipboard(), (BEFORE, BEFORE))

        # Its item copies.
        self.right_click(*display_centre)
        menu = self.s.wait_until(self.menus, what="the menu")[0]
        self.s.screenshot("copy-menu")
        left, top, right, bottom = menu["rect"]
        self.s.click((left + right) // 2, (top + bottom) // 2)
        self.wait_clipboard(("1,000 km", "1,000 km"), "the menu item")
        self.s.wait_until(lambda: not self.menus(), what="the menu to close")

        # The program goes on as before.
        self.s.click_control("Messung starten!")
        self.s.wait_text("Meldung: Linksklick zum starten!")


if __name__ == "__main__":
    unittest.main()
