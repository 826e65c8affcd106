"""Kartenansicht.exe, the map viewer, in a Wine virtual desktop, seen as a person sees it: each
picture format shown at one screen pixel per picture pixel from the picture's top-left corner,
the window in the desktop's top-left corner sized to the picture or the screen, scrolling by
keys, wheel and right-button drag, and what it cannot show refused with a German message box
and an exit code. The pictures are made here: written as PPM, converted with ImageMagick."""
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import zlib

from desktop import Desktop, build_dir, windows_path

VIEWER = os.path.join(build_dir(), "tools", "Kartenansicht.exe")
WM_CLOSE = 16
COLOR_APPWORKSPACE = 12
LINE_STEP = 40  # pixels per arrow key
WHEEL_STEP = 3 * LINE_STEP  # a wheel notch: Wine's default of three lines

MAGENTA, RED, GREEN = (255, 0, 255), (220, 30, 30), (30, 200, 60)
BLUE, YELLOW = (30, 60, 220), (250, 220, 40)


def block_colour(x, y):
    """A small picture: a magenta corner block at the top-left, four coloured quarters."""
    if x < 16 and y < 16:
        return MAGENTA
    if y < 48:
        return RED if x < 80 else GREEN
    return BLUE if x < 80 else YELLOW


BLOCK_SIZE = (160, 96)
BLOCK_SAMPLES = [(0, 0), (8, 8), (40, 24), (120, 24), (40, 72), (120, 72), (159, 95)]
# Extension, ImageMagick options, largest difference per channel (JPEG is lossy).
FORMATS = [
    ("png", [], 0),
    ("jpg", ["-quality", "95", "-sampling-factor", "1x1"], 12),
    ("bmp", [], 0),
    ("gif", [], 0),
    ("tif", [], 0),
]


def coordinate_colour(x, y):
    """A large picture whose every pixel says where it is (up to 4095 x 4095)."""
    return x & 255, y & 255, (x >> 8) << 4 | (y >> 8)


def coordinates_of(colour):
    r, g, b = colour
    return (b >> 4) * 256 + r, (b & 15) * 256 + g


PATTERN_SIZE = (1500, 1800)


def write_ppm(path, size, colour_at):
    width, height = size
    data = bytearray()
    for y in range(height):
        for x in range(width):
            data += bytes(colour_at(x, y))
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % size + bytes(data))


def convert(source, target, options=()):
    subprocess.run(["convert", source] + list(options) + [target], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def png_file(width, height, colour_type, data):
    """PNG bytes: 8 bits per channel, the given zlib stream of filtered rows."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)) +
            chunk(b"IDAT", data) + chunk(b"IEND", b""))


def png_declaring(width, height):
    """A PNG whose header promises a picture of this size over a few bytes of data."""
    return png_file(width, height, 2, zlib.compress(b"\0" * 64))


def translucent_png(size, rgba_at):
    """An RGBA PNG (colour type 6) of the given pixels."""
    width, height = size
    rows = b"".join(b"\0" + b"".join(bytes(rgba_at(x, y)) for x in range(width))
                    for y in range(height))
    return png_file(width, height, 6, zlib.compress(rows))


def bmp_declaring(width, height):
    """A 24-bit BMP whose header promises a picture of this size over no pixel data."""
    header = struct.pack("<2sIHHI", b"BM", 54, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 2835, 2835, 0, 0)
    return header + info


def jpeg_declaring(width, height):
    """The segments of a baseline JPEG up to its frame header, which promises this size, after a
    comment segment and fill bytes; the rest of the file is missing."""
    comment = b"Karte"
    return (b"\xff\xd8" + b"\xff\xfe" + struct.pack(">H", 2 + len(comment)) + comment +
            b"\xff\xff\xc0" + struct.pack(">HBHHB", 11, 8, height, width, 1) + b"\x01\x11\x00")


def gif_with_frames(screen, frames):
    """A GIF of this screen size whose frames declare the given sizes, each over the data of a
    single pixel; a comment extension before the first and a local colour table on the last."""
    data = b"GIF89a" + struct.pack("<HHBBB", screen[0], screen[1], 0x80, 0, 0) + b"\0" * 6
    data += b"\x21\xfe\x05Karte\x00"
    for i, (width, height) in enumerate(frames):
        local = 0x80 if i == len(frames) - 1 else 0
        data += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, local)
        data += b"\0" * 6 if local else b""
        data += b"\x02\x02\x44\x01\x00"  # code size 2: clear, index 0, end
    return data + b"\x3b"


def viewer_process(picture):
    """The Unix process of the viewer's Wine process that shows `picture` (a Windows path)."""
    for pid in os.listdir("/proc"):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                words = f.read().decode("utf-8", "replace").split("\0")
        except (OSError, ValueError):
            continue
        if words[0].endswith("Kartenansicht.exe") and picture in words[1:]:
            return int(pid)
    return None


def peak_memory_and_cpu(pid):
    """The process's peak resident memory in MB and the processor time it used in seconds."""
    with open("/proc/%d/status" % pid) as f:
        peak_kb = next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime and stime
    return peak_kb / 1024, ticks / os.sysconf("SC_CLK_TCK")


def close_enough(seen, expected, tolerance):
    return seen is not None and all(abs(a - b) <= tolerance for a, b in zip(seen, expected))


class MapViewer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(VIEWER):
            raise RuntimeError("missing %s: build the win64 tree first" % VIEWER)
        cls.folder = tempfile.mkdtemp(prefix="kelvaro-viewer-")
        blocks = os.path.join(cls.folder, "muster.ppm")
        write_ppm(blocks, BLOCK_SIZE, block_colour)
        for extension, options, _ in FORMATS:
            convert(blocks, os.path.join(cls.folder, "muster." + extension), options)
        pattern = os.path.join(cls.folder, "gross.ppm")
        write_ppm(pattern, PATTERN_SIZE, coordinate_colour)
        convert(pattern, os.path.join(cls.folder, "gross.png"))
        cls.d = Desktop.start()

    @classmethod
    def tearDownClass(cls):
        cls.d.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def open(self, name):
        """Starts the viewer on a picture of the test folder; returns the run and its window."""
        run = self.d.run(VIEWER, windows_path(os.path.join(self.folder, name)))
        title = "Karte - " + name
        window = self.d.wait_until(lambda: self.d.windows_titled(title), timeout=30,
                                   what="the window %r" % title)[0]
        self.addCleanup(self.close_viewer, run, window)
        return run, window

    def close_viewer(self, run, window):
        if run.exit_code(timeout=0) is None:
            self.d.send(window["hwnd"], WM_CLOSE)
            self.assertEqual(run.exit_code(), 0)

    def test_each_format_shows_the_picture_from_its_top_left_pixel_at_full_size(self):
        for extension, _, tolerance in FORMATS:
            with self.subTest(extension):
                run, window = self.open("muster." + extension)
                self.assertEqual(window["rect"][:2], [0, 0], "top-left corner of the desktop")
                self.assertEqual(window["client"], [0, 0, BLOCK_SIZE[0], BLOCK_SIZE[1]])
                ox, oy = window["origin"]
                seen = self.d.pixels([(ox + x, oy + y) for x, y in BLOCK_SAMPLES])
                for (x, y), colour in zip(BLOCK_SAMPLES, seen):
                    self.assertTrue(close_enough(colour, block_colour(x, y), tolerance),
                                    "picture pixel (%d, %d): %r on the screen, %r in the picture"
                                    % (x, y, colour, block_colour(x, y)))
                self.d.send(window["hwnd"], WM_CLOSE)
                self.assertEqual(run.exit_code(), 0, "exit code after closing the window")

    def test_transparent_pixels_show_over_white(self):
        # Opaque magenta, clear red, half-covering green, three-quarter-covering blue.
        quarters = [(255, 0, 255, 255), (220, 30, 30, 0), (30, 200, 60, 128), (30, 60, 220, 192)]

        def rgba(x, y):
            return quarters[(x >= 20) + 2 * (y >= 20)]

        with open(os.path.join(self.folder, "durchsichtig.png"), "wb") as f:
            f.write(translucent_png((40, 40), rgba))
        _, window = self.open("durchsichtig.png")
        ox, oy = window["origin"]
        seen = self.d.pixels([(ox + 5, oy + 5), (ox + 30, oy + 5), (ox + 5, oy + 30),
                              (ox + 30, oy + 30)])
        for (r, g, b, a), colour in zip(quarters, seen):
            over_white = tuple(round((c * a + 255 * (255 - a)) / 255) for c in (r, g, b))
            self.assertTrue(close_enough(colour, over_white, 1),
                            "%r over white shows as %r" % ((r, g, b, a), colour))

    def test_a_picture_narrower_than_the_window_has_workspace_grey_beside_it(self):
        tiny = os.path.join(self.folder, "klein.ppm")
        write_ppm(tiny, (8, 8), lambda x, y: RED)
        convert(tiny, os.path.join(self.folder, "klein.png"))
        _, window = self.open("klein.png")
        width = window["client"][2]
        self.assertGreater(width, 8, "a window is never as narrow as 8 pixels")
        ox, oy = window["origin"]
        grey = self.d.system_colour(COLOR_APPWORKSPACE)
        self.assertEqual(self.d.pixels([(ox, oy), (ox + 7, oy + 7), (ox + 8, oy),
                                        (ox + width - 1, oy + 7)]), [RED, RED, grey, grey])

    def shown_offset(self, window):
        ox, oy = window["origin"]
        return coordinates_of(self.d.pixels([(ox, oy)])[0])

    def assert_shows_from(self, window, offset, what):
        """The client shows the picture from `offset`, one screen pixel per picture pixel."""
        seen = []

        def arrived():
            seen[:] = [self.shown_offset(window)]
            return seen[0] == offset

        try:
            self.d.wait_until(arrived, timeout=10)
        except AssertionError:
            self.fail("%s: the client's top-left shows picture pixel %r, expected %r"
                      % (what, seen[0], offset))
        ox, oy = window["origin"]
        width, height = window["client"][2:]
        points = [(0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1),
                  (width // 2, height // 3)]
        seen = self.d.pixels([(ox + x, oy + y) for x, y in points])
        self.assertEqual(seen, [coordinate_colour(offset[0] + x, offset[1] + y)
                                for x, y in points], what)

    def test_a_picture_larger_than_the_screen_fills_it_and_scrolls(self):
        _, window = self.open("gross.png")
        self.assertEqual(window["rect"], [0, 0, 1024, 768], "the whole work area")
        width, height = window["client"][2:]
        self.assertLess(width, PATTERN_SIZE[0])
        self.assertLess(height, PATTERN_SIZE[1])
        right, bottom = PATTERN_SIZE[0] - width, PATTERN_SIZE[1] - height
        ox, oy = window["origin"]
        centre = (ox + width // 2, oy + height // 2)
        # Keys and the wheel go where the pointer is: keep it over the picture.
        self.d.move(*centre)

        def keys(*names):
            return lambda: self.d.xdotool("key", "--delay", 60, *names)

        def wheel(button, times=1, modifier=None):
            def act():
                if modifier:
                    self.d.xdotool("keydown", modifier)
                self.d.xdotool("click", "--repeat", times, "--delay", 100, button)
                if modifier:
                    self.d.xdotool("keyup", modifier)
            return act

        def drag(dx, dy):
            def act():
                self.d.move(*centre)
                self.d.xdotool("mousedown", 3)
                self.d.move(centre[0] + dx, centre[1] + dy)
                self.d.xdotool("mouseup", 3)
                self.d.move(*centre)
            return act

        steps = [
            ("at the start", None, (0, 0)),
            ("arrow down", keys("Down"), (0, LINE_STEP)),
            ("arrow right", keys("Right"), (LINE_STEP, LINE_STEP)),
            ("page down", keys("Next"), (LINE_STEP, LINE_STEP + height)),
            ("end: bottom-right corner", keys("End"), (right, bottom)),
            ("arrow down at the bottom", keys("Down"), (right, bottom)),
            ("arrow up", keys("Up"), (right, bottom - LINE_STEP)),
            ("page up twice, past the top", keys("Prior", "Prior"), (right, 0)),
            ("home: top-left corner", keys("Home"), (0, 0)),
            ("wheel down", wheel(5), (0, WHEEL_STEP)),
            ("wheel up twice, past the top", wheel(4, 2), (0, 0)),
            ("shift and wheel down: sideways", wheel(5, 1, "shift"), (WHEEL_STEP, 0)),
            ("right-drag up and left", drag(-150, -100), (WHEEL_STEP + 150, 100)),
            ("left click changes nothing", lambda: self.d.click(*centre),
             (WHEEL_STEP + 150, 100)),
            ("right-drag past the top-left", drag(400, 300), (0, 0)),
        ]
        for what, act, offset in steps:
            if act:
                act()
            self.assert_shows_from(window, offset, what)
        self.d.screenshot("mapviewer-scrolled")

    def test_refuses_what_it_cannot_show_with_a_message_naming_the_file(self):
        with open(os.path.join(self.folder, "gross.png"), "rb") as f:
            whole_png = f.read()
        contents = {
            "notiz.png": b"Dies ist kein Bild, nur Text.\r\n",
            "leer.jpg": b"",
            "halb.png": whole_png[:len(whole_png) // 2],
            "rauschen.bmp": bytes((i * 7919 + 13) % 256 for i in range(4096)),
            "riesig.bmp": bmp_declaring(40000, 40000),
            "riesig.png": png_declaring(40000, 40000),
        }
        for name, data in contents.items():
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(data)
        os.makedirs(os.path.join(self.folder, "ordner.png"), exist_ok=True)

        def path(name):
            return windows_path(os.path.join(self.folder, name))

        not_a_picture = ("Die Datei ist kein Bild, das die Kartenansicht zeigen kann",)
        too_large = ("Das Bild ist zu gro\u00df f\u00fcr die Kartenansicht:",)
        usage = ("Bitte genau eine Bilddatei angeben",)
        cases = [
            # what, arguments, how the message may start, the file it names, exit code
            ("a missing file", [path("fehlt.png")], ("Die Datei wurde nicht gefunden:",),
             "fehlt.png", 2),
            ("a text file", [path("notiz.png")], not_a_picture, "notiz.png", 3),
            ("an empty file", [path("leer.jpg")], not_a_picture, "leer.jpg", 3),
            ("half of a PNG", [path("halb.png")], not_a_picture, "halb.png", 3),
            ("noise", [path("rauschen.bmp")], not_a_picture, "rauschen.bmp", 3),
            ("a folder", [path("ordner.png")], not_a_picture, "ordner.png", 3),
            ("a BMP of 40000 x 40000 pixels", [path("riesig.bmp")], too_large, "riesig.bmp", 3),
            ("a PNG of 40000 x 40000 pixels", [path("riesig.png")], too_large, "riesig.png", 3),
            ("no file", [], usage, None, 1),
            ("two files", [path("muster.png"), path("muster.bmp")], usage, None, 1),
        ]
        for what, arguments, messages, named, code in cases:
            with self.subTest(what):
                run = self.d.run(VIEWER, *arguments)
                box = self.message_box(run)
                self.assert_message(box, messages, path(named) if named else None)
                self.press_ok(box)
                self.assertEqual(run.exit_code(), code)

    def message_box(self, run):
        return self.d.wait_until(
            lambda: [w for w in self.d.windows_titled("Kartenansicht")
                     if w["pid"] == run.pid and w["class"] == "#32770"],
            timeout=30, what="the message box")[0]

    def assert_message(self, box, messages, named):
        """The box says one of `messages` and names the file; no picture window is open."""
        texts = [c["text"] for c in self.d.children(box["hwnd"])]
        text = next((t for t in texts if t.startswith(messages)), None)
        self.assertIsNotNone(text, "none of %r among %r" % (messages, texts))
        if named:
            self.assertIn(named, text)
        self.assertFalse([w for w in self.d.top_windows()
                          if w["text"].startswith("Karte - ")], "no picture window")

    def press_ok(self, box):
        button = next(c for c in self.d.children(box["hwnd"]) if c["text"] == "OK")
        l, t, r, b = button["rect"]
        self.d.click(box["origin"][0] + (l + r) // 2, box["origin"][1] + (t + b) // 2)

    def test_a_picture_declaring_a_huge_size_is_refused_without_decoding_it(self):
        # 16000 x 16000 zero pixels compress to under a megabyte; decoding them takes some 750 MB.
        rows = zlib.compressobj(9)
        zeros = b"".join(rows.compress(b"\0" * (1 + 3 * 16000)) for _ in range(16000))
        cases = [
            # what, file, contents
            ("a PNG of 16000 x 16000 pixels, all there", "voll.png",
             png_file(16000, 16000, 2, zeros + rows.flush())),
            ("a PNG of 65536 x 65536 pixels: 2^32 of them", "vier.png",
             png_declaring(65536, 65536)),
            ("a PNG of 2^31 - 1 x 1 pixels", "lang.png", png_declaring(2 ** 31 - 1, 1)),
            ("a JPEG of 30000 x 30000 pixels", "riesig.jpg", jpeg_declaring(30000, 30000)),
            ("a GIF of 65535 x 65535 pixels", "riesig.gif", gif_with_frames((65535, 65535),
                                                                           [(1, 1)])),
            ("a GIF whose second frame is 40000 x 40000 pixels", "zweites.gif",
             gif_with_frames((1, 1), [(1, 1), (40000, 40000)])),
        ]
        for what, name, contents in cases:
            with self.subTest(what):
                picture = os.path.join(self.folder, name)
                with open(picture, "wb") as f:
                    f.write(contents)
                run = self.d.run(VIEWER, windows_path(picture))
                box = self.message_box(run)
                self.assert_message(box, ("Das Bild ist zu gro\u00df f\u00fcr die "
                                          "Kartenansicht:",), windows_path(picture))
                pid = viewer_process(windows_path(picture))
                self.assertIsNotNone(pid, "the viewer's Wine process")
                megabytes, seconds = peak_memory_and_cpu(pid)
                # Far below what decoding takes (750 MB and several seconds for 16000 x 16000):
                # the viewer itself needs some 20 MB and a fraction of a second.
                self.assertLess(megabytes, 200, "peak memory in MB")
                self.assertLess(seconds, 3, "processor time in seconds")
                if name == "voll.png":
                    self.d.screenshot("mapviewer-too-large")
                self.press_ok(box)
                self.assertEqual(run.exit_code(), 3)


if __name__ == "__main__":
    unittest.main()
