"""Kelvaro.exe from start-up to the idle event loop, seen from outside as a person sees it:
the scale read from the settings file, the window's place and kind, its thirteen controls, the
logo, the keyboard, and ending through the close box."""
import os
import struct
import unittest

from kelvaro_e2e import Session, _ROOT

WS_EX_TOOLWINDOW = 0x80
WS_EX_TOPMOST = 0x8
WS_MAXIMIZEBOX = 0x10000
WS_MINIMIZEBOX = 0x20000
WS_THICKFRAME = 0x40000
WS_SYSMENU = 0x80000
SM_CYCAPTION = 4
COLOR_BTNFACE = 15

BUTTON_STYLE, BUTTON_EXSTYLE = 0x54010000, 0x20000
STATIC_STYLE, STATIC_EXSTYLE = 0x50000000, 0
EDIT_STYLE, EDIT_EXSTYLE = 0x50010080, 0x200

SMALL_BOLD = ("Verdana", 12, 700)
LARGE_BOLD = ("Verdana", 20, 700)
NORMAL = ("Verdana", 13, 400)
BUTTON_BOLD = ("Verdana", 13, 700)
DEFAULT = ("MS Sans Serif", 12, 400)

# class, text (None: checked elsewhere), x, y, width, height, font; in creation order.
LAYOUT = [
    ("Static", "Distanz:", 8, 15, 45, 18, NORMAL),
    ("Static", "0,000 km", 8, 30, 150, 18, LARGE_BOLD),
    ("Button", "Messung starten!", 8, 133, 125, 20, BUTTON_BOLD),
    ("Button", "Ma\u00dfstab setzen", 134, 133, 92, 20, DEFAULT),
    ("Button", "WWW", 235, 133, 50, 20, DEFAULT),
    ("Button", "?", 287, 133, 21, 20, DEFAULT),
    ("Static", "Ma\u00dfstab:", 8, 75, 55, 18, NORMAL),
    ("Edit", "200", 64, 73, 35, 20, DEFAULT),
    ("Static", "px entsprechen", 104, 75, 100, 20, NORMAL),
    ("Edit", "1000", 197, 73, 55, 20, DEFAULT),
    ("Static", "m", 255, 75, 150, 20, NORMAL),
    ("Static", "Meldung: keine Meldung", 8, 103, 300, 18, NORMAL),
    ("Static", None, 133, 159, 210, 18, SMALL_BOLD),
]

LOGO_AT = (208, 3)


def read_bmp24(path):
    """The pixels of a bottom-up 24-bit BMP as rows of (r, g, b), top row first."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    assert bits == 24 and height > 0, "expected a bottom-up 24-bit bitmap"
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        start = offset + (height - 1 - y) * stride
        rows.append([(data[start + 3 * x + 2], data[start + 3 * x + 1], data[start + 3 * x])
                     for x in range(width)])
    return rows


def copyright_line():
    """The copyright text the program is built with (app/maker.h), decoded from its escapes."""
    with open(os.path.join(_ROOT, "app", "maker.h"), encoding="ascii") as f:
        for line in f:
            if "kCopyrightLine" in line and '"' in line:
                literal = line[line.index('"'):line.rindex('"') + 1]
                parts = [p for p in literal.split('"') if p.strip() not in ("",)]
                raw = "".join(parts).encode("ascii").decode("unicode_escape").encode("latin-1")
                return raw.decode("cp1252")
    raise AssertionError("no copyright line in app/maker.h")


class SettingsAtStart(unittest.TestCase):
    def test_without_settings_file_the_defaults_show_and_nothing_is_written(self):
        s = Session.start(self)
        pixel, metre = s.edits()
        self.assertEqual((pixel["text"], metre["text"]), ("200", "1000"))
        s.pause(1.0)
        self.assertEqual(s.settings(), {"appdata": None, "windows": None})

    def test_settings_file_values_and_defaults(self):
        # (settings text, where it lies, expected pixel field, expected metre field)
        cases = [
            ("[Einstellung]\nPixel=500\nMeter=100\n", "appdata", "100", "500"),
            ("[Einstellung]\nPixel=\nMeter=100\n", "appdata", "100", "1000"),
            ("[Einstellung]\nPixel=500\nMeter=\n", "appdata", "200", "500"),
            ("[Anders]\nPixel=500\nMeter=100\n", "appdata", "200", "1000"),
            # A file left in the Windows directory by an earlier version is still read.
            ("[Einstellung]\nPixel=750\nMeter=150\n", "windows", "150", "750"),
        ]
        for text, where, want_pixel, want_metre in cases:
            with self.subTest(settings=text, where=where):
                s = Session.start(None, settings=text, settings_in=where)
                try:
                    pixel, metre = s.edits()
                    self.assertEqual((pixel["text"], metre["text"]), (want_pixel, want_metre))
                finally:
                    s.close()


class WindowAndControls(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = Session.start(None)

    @classmethod
    def tearDownClass(cls):
        cls.s.close()

    def test_window_is_a_centred_topmost_tool_window(self):
        w = self.s.window()
        caption = self.s.query("metrics:%d" % SM_CYCAPTION)["metrics:%d" % SM_CYCAPTION]
        self.assertEqual(w["class"], "FENSTER")
        self.assertEqual(w["text"], "Kelvaro 1.02")
        l, t, r, b = w["rect"]
        self.assertEqual((l, t), (352, 284))
        self.assertEqual((r - l, b - t), (320, 200 + caption - 19))
        self.assertTrue(w["topmost"])
        self.assertTrue(w["exstyle"] & WS_EX_TOOLWINDOW)
        self.assertTrue(w["style"] & WS_MINIMIZEBOX)
        self.assertTrue(w["style"] & WS_SYSMENU)
        self.assertFalse(w["style"] & (WS_MAXIMIZEBOX | WS_THICKFRAME))

    def test_thirteen_controls_with_texts_places_styles_and_fonts(self):
        controls = self.s.controls(fonts=True)
        self.assertEqual(len(controls), len(LAYOUT))
        styles = {"Button": (BUTTON_STYLE, BUTTON_EXSTYLE), "Static": (STATIC_STYLE, STATIC_EXSTYLE),
                  "Edit": (EDIT_STYLE, EDIT_EXSTYLE)}
        for c, (cls, text, x, y, width, height, font) in zip(controls, LAYOUT):
            with self.subTest(control=text or c["text"]):
                self.assertEqual(c["class"].lower(), cls.lower())
                if text is not None:
                    self.assertEqual(c["text"], text)
                self.assertEqual(c["rect"], [x, y, x + width, y + height])
                self.assertEqual((c["style"], c["exstyle"]), styles[cls])
                self.assertIsNotNone(c["font"])
                self.assertEqual((c["font"].get("face"), c["font"].get("height"),
                                  c["font"].get("weight")), font)
                self.assertTrue(c["visible"])
        self.assertEqual(controls[-1]["text"], copyright_line())
        self.assertEqual(controls[3]["raw"], b"Ma\xdfstab setzen")
        # Buttons carry no identifier; statics and edit fields count up from the runtime's first.
        ids = [c["id"] for c in controls]
        self.assertEqual([ids[i] for i in range(2, 6)], [0, 0, 0, 0])
        counted = [i for c, i in zip(controls, ids) if c["class"].lower() != "button"]
        self.assertEqual(counted, list(range(counted[0], counted[0] + len(counted))))

    def test_logo_is_drawn_with_its_key_colour_left_out(self):
        logo = read_bmp24(os.path.join(_ROOT, "resources", "kelvaro.bmp"))
        self.assertEqual((len(logo[0]), len(logo)), (92, 74))
        key = logo[-1][0]
        face = self.s.query("syscolor:%d" % COLOR_BTNFACE)["syscolor:%d" % COLOR_BTNFACE]
        face = (int(face[1:3], 16), int(face[3:5], 16), int(face[5:7], 16))
        ox, oy = self.s.window()["origin"]
        # Rows 0..69: the part of the logo that no control covers.
        points = [(x, y) for y in range(0, 70) for x in range(92)]
        screen = self.s.pixels([(ox + LOGO_AT[0] + x, oy + LOGO_AT[1] + y) for x, y in points])
        wrong = []
        keyed = 0
        for (x, y), seen in zip(points, screen):
            want = face if logo[y][x] == key else logo[y][x]
            keyed += logo[y][x] == key
            if seen != want:
                wrong.append(((x, y), seen, want))
        self.assertGreater(keyed, 500, "the logo should have a keyed background")
        self.assertEqual(wrong[:5], [], "%d logo pixels differ" % len(wrong))
        self.s.screenshot("startup-window")


class Keyboard(unittest.TestCase):
    def setUp(self):
        self.s = Session.start(self)

    def test_tab_moves_the_focus_through_buttons_and_fields_in_creation_order(self):
        s = self.s
        controls = {c["text"]: c["hwnd"] for c in s.controls()}
        pixel, metre = s.edits()
        order = [controls["Messung starten!"], controls["Ma\u00dfstab setzen"], controls["WWW"],
                 controls["?"], pixel["hwnd"], metre["hwnd"]]
        # The keys go to the window under the pointer; start from the pixel field.
        s.click_control(pixel)
        self.assertEqual(s.focus(), pixel["hwnd"])
        seen = []
        for _ in range(len(order)):
            s.key("Tab")
            seen.append(s.focus())
        self.assertEqual(seen, order[5:] + order[:5])

    def test_escape_wakes_the_loop_and_does_nothing_else(self):
        s = self.s
        # A scale taken by two clicks changes the pixel field while the loop is busy; it is
        # saved only by the next pass, so the next event shows whether the loop woke. Both
        # points lie on the measuring window's own background, which keeps it in front.
        ox, oy = s.window()["origin"]
        s.click_control("Ma\u00dfstab setzen")
        s.wait_text("Meldung: Linksklick zum w\u00e4hlen des Startpunktes!")
        s.click(ox + 5, oy + 5)
        s.wait_text("Meldung: Linksklick zum w\u00e4hlen des Endpunktes!")
        s.click(ox + 305, oy + 5)
        s.wait_text("Meldung: Pixel f\u00fcr den Ma\u00dfstab gesetzt!")
        pixel, metre = s.edits()
        self.assertEqual((pixel["text"], metre["text"]), ("300", "1000"))
        s.pause(1.0)
        self.assertIsNone(s.settings()["appdata"], "saved before any event woke the loop")
        before = [(c["text"], c["rect"]) for c in s.controls()]
        window_before = s.window()

        s.key("Escape")
        saved = s.wait_until(lambda: s.settings()["appdata"], timeout=10, what="the settings file")
        self.assertIn("Meter=300", saved)
        self.assertNotIn("Pixel=", saved)
        s.pause(0.5)
        self.assertTrue(s.alive())
        self.assertEqual([(c["text"], c["rect"]) for c in s.controls()], before)
        after = s.window()
        self.assertEqual((after["rect"], after["visible"], after["text"]),
                         (window_before["rect"], window_before["visible"], window_before["text"]))


class Ending(unittest.TestCase):
    def test_close_box_ends_with_exit_code_0(self):
        # (what runs when the close box is clicked, steps to get there)
        for state in ("idle", "waiting for the start click", "sampling"):
            with self.subTest(state=state):
                s = Session.start(None)
                try:
                    if state != "idle":
                        s.click_control("Messung starten!")
                        s.wait_text("Meldung: Linksklick zum starten!")
                    if state == "sampling":
                        s.click(200, 600)
                        s.wait_text("Meldung: Linksklick zum beenden!")
                        s.move(260, 620)
                    s.click(*s.close_box())
                    self.assertEqual(s.wait_exit(timeout=15), 0)
                    self.assertEqual(s.settings(), {"appdata": None, "windows": None})
                finally:
                    s.close()


if __name__ == "__main__":
    unittest.main()
