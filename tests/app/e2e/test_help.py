"""The "?" and "WWW" buttons: each opens its document through the shell unless a window
showing it is already open, and the program keeps running whatever the shell does."""
import time
import unittest

from kelvaro_e2e import Session

HELP_TITLE = "Kelvaro - Hilfe Datei"
WEB_ADDRESS = "https://www.kelvaro.example/"
WEB_TITLE = "kelvaro.example"
WM_CLOSE = 16
SETTLE = 3.0  # how long a second viewer or browser would take at most to show up


class HelpButton(unittest.TestCase):
    def setUp(self):
        self.s = Session.start(self)

    def test_help_opens_once_and_again_after_it_was_closed(self):
        s = self.s
        s.click_control("?")
        viewers = s.wait_until(lambda: s.windows_titled(HELP_TITLE), timeout=30,
                               what="the help viewer")
        self.assertEqual(len(viewers), 1)
        self.assertNotEqual(viewers[0]["pid"], s.pid)
        self.assertEqual(viewers[0]["text"], HELP_TITLE)
        s.screenshot("help-open")

        # Open already: a second click starts no second viewer.
        s.click_control("?")
        time.sleep(SETTLE)
        self.assertEqual([v["hwnd"] for v in s.windows_titled(HELP_TITLE)], [viewers[0]["hwnd"]])
        # The measuring window stays above it in the window order and keeps working.
        visible = [w for w in s.top_windows() if w["visible"]]
        self.assertEqual(visible[0]["hwnd"], s.window()["hwnd"])
        self.assertEqual(s.control_text(None), "Meldung: keine Meldung")

        # Closed again: the next click opens it anew.
        request = "send:%d,%d" % (viewers[0]["hwnd"], WM_CLOSE)
        s.query(request)
        s.wait_until(lambda: not s.windows_titled(HELP_TITLE), timeout=15, what="the viewer to close")
        s.click_control("?")
        s.wait_until(lambda: len(s.windows_titled(HELP_TITLE)) == 1, timeout=30,
                     what="the help viewer again")
        self.assertTrue(s.alive())


class WebButton(unittest.TestCase):
    def setUp(self):
        self.s = Session.start(self)

    def test_web_address_goes_to_the_browser_unless_a_window_shows_it(self):
        s = self.s
        s.click_control("WWW")
        calls = s.wait_until(s.browser_calls, timeout=30, what="the browser to be asked")
        self.assertEqual(calls, [WEB_ADDRESS])
        self.assertTrue(s.alive())
        self.assertEqual(s.control_text(None), "Meldung: keine Meldung")

        # A window whose title begins with the maker's domain counts as the site being open.
        site = s.open_window("Kelvaro.Example - Startseite")
        left, top, right, bottom = site["rect"]
        self.assertTrue(right <= 352 or bottom <= 284, "the other window must not cover ours")
        s.click_control("WWW")
        time.sleep(SETTLE)
        self.assertEqual(s.browser_calls(), [WEB_ADDRESS])

        # Closed again: the next click asks the browser once more.
        s.query("send:%d,%d" % (site["hwnd"], WM_CLOSE))
        s.wait_until(lambda: not s.windows_titled(WEB_TITLE), timeout=15, what="it to close")
        s.click_control("WWW")
        s.wait_until(lambda: len(s.browser_calls()) == 2, timeout=30, what="a second browser call")
        self.assertEqual(s.browser_calls(), [WEB_ADDRESS, WEB_ADDRESS])

        # The program is still at its loop: the help button answers.
        s.click_control("?")
        s.wait_until(lambda: s.windows_titled(HELP_TITLE), timeout=30, what="the help viewer")
        self.assertTrue(s.alive())


if __name__ == "__main__":
    unittest.main()
