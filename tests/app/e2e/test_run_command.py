"""The run command, scripts/run.sh, as a person calls it: with a picture of their own and a
display, it shows that picture in the map viewer beside Kelvaro in a Wine desktop a little
smaller than the screen, and returns, with the viewer closed, when Kelvaro is closed; a picture
it cannot show is refused with a message before anything is built or started, and one that the
viewer cannot show ends it with the viewer's reason before Kelvaro starts.

The display is an Xvfb of the test's own (not the default 1024 x 768), and what is on it is read
the way a person sees it: X windows (xwininfo) and screen pixels (an ImageMagick screenshot).
"""
import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

from kelvaro_e2e import WINE_ENV, Display, build_dir, windows_path

RUN = os.path.join(os.path.dirname(WINE_ENV), "run.sh")
SCREEN = (1280, 800)
READY = "close Kelvaro to end"
# A line of `xwininfo -root -tree`: id "name": ("instance" "class")  WxH+x+y  +absx+absy
X_WINDOW = re.compile(r'^\s*(0x[0-9a-f]+) "(.*)": \("([^"]*)" "([^"]*)"\)\s+(\d+)x(\d+)'
                      r'[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)')


def picture_colour(x, y):
    """Every pixel of the test picture says where it is."""
    return x & 255, y & 255, 90


PICTURE_SIZE = (240, 180)


def png_bytes(size, data):
    """An RGB PNG of this size over the given zlib stream of filtered rows."""
    width, height = size

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", data) + chunk(b"IEND", b""))


def write_png(path, size, colour_at):
    width, height = size
    rows = b"".join(b"\0" + b"".join(bytes(colour_at(x, y)) for x in range(width))
                    for y in range(height))
    with open(path, "wb") as f:
        f.write(png_bytes(size, zlib.compress(rows)))


def png_declaring(width, height):
    """A PNG whose header promises a picture of this size over a few bytes of data."""
    return png_bytes((width, height), zlib.compress(b"\0" * 64))


class RefusedArgumentsTest(unittest.TestCase):
    """What run.sh refuses, it refuses before building or starting anything: the build folder
    it is given stays empty."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="kelvaro-run-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.builds = os.path.join(self.tmp, "builds")
        os.makedirs(self.builds)
        self.picture = os.path.join(self.tmp, "karte.png")
        write_png(self.picture, (8, 8), picture_colour)
        os.makedirs(os.path.join(self.tmp, "Karten"))

    def run_it(self, arguments, display=":987"):
        env = dict(os.environ, KELVARO_BUILD_ROOT=self.builds)
        env.pop("DISPLAY", None)
        if display:
            env["DISPLAY"] = display  # a display that does not exist: nothing may reach it
        return subprocess.run(["bash", RUN] + arguments, cwd=self.tmp, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=120)

    def test_pictures_it_cannot_show_fail_with_a_message(self):
        cases = [
            ("a missing file", ["nirgends/karte.png"], 1, "nirgends/karte.png: no such file"),
            ("a folder", ["Karten"], 1, "Karten is a folder, not a picture file"),
            ("not a regular file", ["/dev/null"], 1, "/dev/null is not a picture file"),
            # A regular file whose reading fails, for every user (root reads any mode).
            ("a file that cannot be read", ["/proc/self/mem"], 1,
             "/proc/self/mem cannot be read"),
            ("two pictures", ["karte.png", "karte.png"], 2, "Usage: bash scripts/run.sh"),
        ]
        for name, arguments, code, message in cases:
            with self.subTest(name):
                done = self.run_it(arguments)
                self.assertEqual(done.returncode, code, done.stderr)
                self.assertIn(message, done.stderr)
                self.assertEqual(done.stdout, "")
                self.assertEqual(os.listdir(self.builds), [])

    def test_a_picture_without_a_display_is_refused(self):
        done = self.run_it(["karte.png"], display=None)
        self.assertEqual(done.returncode, 2)
        self.assertIn("showing karte.png needs a display, and DISPLAY is not set", done.stderr)
        self.assertEqual(os.listdir(self.builds), [])

    def test_help_says_how_to_measure_a_map_of_ones_own(self):
        for option in ("--help", "-h"):
            with self.subTest(option):
                done = self.run_it([option])
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                for words in ("Usage: bash scripts/run.sh [PICTURE]", "PNG, JPEG, BMP, GIF",
                              "Maßstab setzen", "Messung starten!", "Drag Kelvaro off the map"):
                    self.assertIn(words, done.stdout)
                self.assertEqual(os.listdir(self.builds), [])


def x_windows(display):
    """The X windows of the display: dicts with id, name, instance, size and position."""
    tree = subprocess.run(["xwininfo", "-display", display, "-root", "-tree"],
                          stdout=subprocess.PIPE, check=True).stdout.decode("utf-8", "replace")
    windows = []
    for line in tree.splitlines():
        m = X_WINDOW.match(line)
        if m:
            windows.append({"id": m.group(1), "name": m.group(2), "instance": m.group(3),
                            "size": (int(m.group(5)), int(m.group(6))),
                            "at": (int(m.group(7)), int(m.group(8)))})
    return windows


def screen_rows(display):
    """The screen as rows of RGB bytes."""
    ppm = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8",
                          "ppm:-"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         check=True).stdout
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
    width, height = int(m.group(1)), int(m.group(2))
    data = ppm[m.end():]
    return [data[3 * width * y:3 * width * (y + 1)] for y in range(height)]


class RunOnDisplay(unittest.TestCase):
    """run.sh on an Xvfb display of the test's own with the build's prefix; start() runs it on a
    picture, its output goes to a log."""

    def setUp(self):
        # run.sh builds and runs <KELVARO_BUILD_ROOT>/win64: this build must be that folder.
        self.assertEqual(os.path.basename(build_dir()), "win64", "the build folder's name")
        self.prefix = os.path.join(build_dir(), "wineprefix")
        self.tmp = tempfile.mkdtemp(prefix="kelvaro-run-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.display = Display(SCREEN)
        self.addCleanup(self.display.close)
        # The prefix's wineserver may still talk to the display of an earlier program.
        self.addCleanup(self.stop_wine)
        self.stop_wine()
        self.log_path = os.path.join(self.tmp, "run.log")
        self.command = None
        self.addCleanup(self.stop_run)

    def start(self, picture):
        """Starts run.sh on a picture (a path relative to the test's folder)."""
        env = dict(os.environ, DISPLAY=self.display.name,
                   KELVARO_BUILD_ROOT=os.path.dirname(build_dir()))
        with open(self.log_path, "w") as log:
            self.command = subprocess.Popen(
                ["bash", RUN, picture], cwd=self.tmp, env=env,
                stdout=log, stderr=subprocess.STDOUT, start_new_session=True)

    def stop_wine(self):
        subprocess.run(["bash", WINE_ENV, "down", self.prefix], stdout=subprocess.DEVNULL,
                       timeout=120)

    def stop_run(self):
        if self.command and self.command.poll() is None:
            os.killpg(self.command.pid, signal.SIGTERM)  # its trap stops the prefix's programs
            try:
                self.command.wait(timeout=60)
            except subprocess.TimeoutExpired:
                os.killpg(self.command.pid, signal.SIGKILL)
                self.command.wait()

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_until(self, predicate, timeout, what):
        deadline = time.time() + timeout
        while True:
            found = predicate()
            if found:
                return found
            if self.command.poll() is not None or time.time() > deadline:
                ended = self.command.poll()
                self.fail("waiting for %s; run.sh %s:\n%s" % (
                    what, "still runs" if ended is None else "ended with %d" % ended, self.log()))
            time.sleep(0.2)

    def window_of(self, instance):
        return [w for w in x_windows(self.display.name)
                if w["instance"] == instance and w["name"] != "Default IME"]


class RefusedByTheViewerTest(RunOnDisplay):
    """A picture file that the viewer cannot show: run.sh ends with 1 and the viewer's reason,
    with the viewer and its message gone, and Kelvaro never starts."""

    def test_a_picture_the_viewer_cannot_show_ends_the_command_with_its_reason(self):
        cases = [
            # what, file name, contents, the viewer's reason
            ("a text file", "kaputt.png", b"Dies ist kein Bild, nur Text.\r\n",
             "Die Datei ist kein Bild, das die Kartenansicht zeigen kann (PNG, JPEG, BMP, GIF "
             "oder TIFF): "),
            ("a PNG that declares 60000 x 60000 pixels", "riesig.png",
             png_declaring(60000, 60000), "Das Bild ist zu gro\u00df f\u00fcr die Kartenansicht: "),
        ]
        for what, name, contents, reason in cases:
            with self.subTest(what):
                with open(os.path.join(self.tmp, name), "wb") as f:
                    f.write(contents)
                self.start(name)
                try:
                    self.assert_refused_with(os.path.join(os.path.realpath(self.tmp), name),
                                             reason)
                finally:
                    self.stop_run()
                    self.stop_wine()

    def assert_refused_with(self, picture, reason):
        deadline = time.time() + 300
        while self.command.poll() is None and time.time() < deadline:
            self.assertFalse(self.window_of("kelvaro.exe"), "Kelvaro started:\n" + self.log())
            time.sleep(0.2)
        self.assertEqual(self.command.poll(), 1, self.log())
        log = self.log()
        self.assertIn("run: the map viewer cannot show %s\n  %s%s\n"
                      % (picture, reason, windows_path(picture)), log)
        self.assertNotIn(READY, log)
        self.assertEqual([w["name"] for w in x_windows(self.display.name)
                          if w["instance"] in ("kartenansicht.exe", "kelvaro.exe")], [])


class ShowsThePictureTest(RunOnDisplay):
    def setUp(self):
        super().setUp()
        folder = os.path.join(self.tmp, "Meine Karten")
        os.makedirs(folder)
        self.name = "Rhön Süd.png"
        write_png(os.path.join(folder, self.name), PICTURE_SIZE, picture_colour)
        # A path relative to a folder of the user's, with a space and letters beyond ASCII.
        self.start(os.path.join("Meine Karten", self.name))

    def test_shows_the_picture_beside_kelvaro_and_ends_with_kelvaro(self):
        self.wait_until(lambda: READY in self.log(), 300, "Kelvaro and the viewer")
        desktop = self.wait_until(lambda: [w for w in x_windows(self.display.name)
                                           if w["name"] == "Kelvaro - Wine desktop"],
                                  30, "the Wine desktop")[0]
        width, height = desktop["size"]
        # Smaller than the screen, to leave room for the user's panels, yet most of it.
        self.assertLess(width, SCREEN[0])
        self.assertLess(height, SCREEN[1])
        self.assertGreater(width, SCREEN[0] * 0.85)
        self.assertGreater(height, SCREEN[1] * 0.85)

        viewer = self.wait_until(lambda: self.window_of("kartenansicht.exe"), 30,
                                 "the map viewer")[0]
        self.assertEqual(viewer["name"], "Karte - " + self.name)
        self.assertTrue(self.window_of("kelvaro.exe"), "Kelvaro's window")
        self.assert_picture_at_top_left_of(viewer)

        # Closing Kelvaro by its close box ends the command, and the viewer with it.
        kelvaro = self.window_of("kelvaro.exe")[0]
        (x, y), (w, _) = kelvaro["at"], kelvaro["size"]
        subprocess.run(["xdotool", "mousemove", "--sync", str(x + w - 10), str(y + 9),
                        "click", "1"], env=dict(os.environ, DISPLAY=self.display.name),
                       check=True)
        self.assertEqual(self.command.wait(timeout=60), 0, self.log())
        self.assertEqual([w["name"] for w in x_windows(self.display.name)
                          if w["instance"] in ("kartenansicht.exe", "kelvaro.exe")], [])

    def assert_picture_at_top_left_of(self, viewer):
        """The picture's pixels lie on screen inside the viewer's frame, from its top-left corner
        on: every pixel of the top-left 16 x 16 block and a grid over the whole picture."""
        points = [(x, y) for y in range(16) for x in range(16)]
        points += [(x, y) for y in range(0, PICTURE_SIZE[1], 20)
                   for x in range(0, PICTURE_SIZE[0], 20)]
        left, top = viewer["at"]

        def shown(rows, dx, dy):
            for x, y in points:
                at = 3 * (left + dx + x)
                if tuple(rows[top + dy + y][at:at + 3]) != picture_colour(x, y):
                    return False
            return True

        def on_screen():
            rows = screen_rows(self.display.name)
            # The frame's width is Wine's business: the picture starts within a few pixels.
            return any(shown(rows, dx, dy) for dy in range(40) for dx in range(12))

        self.wait_until(on_screen, 10, "the picture at the viewer's top-left corner")
