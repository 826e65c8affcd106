"""Drives the real Kelvaro.exe under Wine for the end-to-end tests.

Every test gets a fresh `Session`: its own Xvfb display (1024 x 768 x 24, no window manager),
the build's end-to-end Wine prefix with no settings file left in it, and Kelvaro.exe started
inside a Wine virtual desktop of the screen's size, so Windows screen coordinates are X
coordinates. The mouse and keyboard are driven with xdotool like a person would; windows,
controls, focus and screen pixels are read by kelvaro_probe.exe running in the same desktop.
Desktop, probe, launcher, prefix and display are a WineDesktop's (wine_desktop.py, which the
tools' harness tests/tools/desktop.py stands on too); a Session adds Kelvaro and its settings.

    from kelvaro_e2e import Session

    class MyTest(unittest.TestCase):
        def setUp(self):
            self.s = Session.start(self, settings="[Einstellung]\\nPixel=500\\n")
        def test_x(self):
            pixel, metre = self.s.edits()
            self.s.click_control("Messung starten!")
            self.s.wait_text("Meldung: Linksklick zum starten!")

API (texts are Python str, decoded from the program's Windows-1252 bytes):
    Session.start(test, settings=None, settings_in="appdata")  start; torn down via addCleanup
                                (test None: call s.close() yourself; prefix= another Wine
                                prefix folder than the build's end-to-end one; before= a
                                function of the session run before Kelvaro starts)
    s.window()                  the measuring window's record (dict, see below)
    s.controls(fonts=False)     its child controls in creation order (list of records); with
                                fonts=True each record also has its font
    s.control(text)             the control whose text equals `text` (AssertionError if none)
    s.edits()                   (pixel field, metre field): first and second EDIT
    s.focus()                   handle of the window with the keyboard focus in Kelvaro's thread
    s.top_windows()             every top-level window of the desktop
    s.pixels([(x, y), ...])     screen colours as (r, g, b) tuples
    s.move(x, y) / s.press() / s.release() / s.click(x=None, y=None)   the left mouse button
    s.click_control(text_or_record)    a click in the middle of a control
    s.key("Tab") / s.type_text("123")  keyboard (xdotool key names). Without a window manager
                                X sends keys to the window under the pointer: keep the pointer
                                over the measuring window (e.g. click a field first)
    s.wait_text(expected, control=None, timeout=10)  waits until a control's text is expected
                                (control: a record, a predicate on records, None = message line)
    s.control_text(control) / s.message_line()       one control's current text / record
    s.set_text(control, "240")  sets a control's text from outside (WM_SETTEXT, as another
                                program would; ASCII text): an edit field then notifies the
                                measuring window as after typing, whatever the program is doing
    s.send(message)             sends the measuring window a message with wParam and lParam 0
                                from outside (WM_CLOSE: a close request without the mouse)
    s.close_box()               the screen point in the middle of the window's close box
    s.query("request", ...)     raw probe answers (see tests/app/probe.cpp for the requests)
    s.wait_until(predicate, timeout=10, what="")     generic polling wait
    s.screenshot(name)          writes <build>/e2e-shots/<name>.png and returns the path
    s.settings()                {"appdata": text or None, "windows": text or None}
    stored_keys(s)              the keys of section "Einstellung" the program wrote ({} if none)
    Display((w, h))             an Xvfb display of its own, as every session has: .name, .close()
    s.wait_exit(timeout=10)     Kelvaro.exe's own exit code (None if it has not ended)
    s.open_window(title)        opens another program's window with that title
    s.start_program(path, *args)  starts another Windows program inside the desktop
    s.windows_titled(prefix)    visible top-level windows whose title begins with prefix
    s.browser_calls()           addresses handed to the web browser (which is only a stand-in)
    s.alive()                   whether Kelvaro.exe still runs
    s.unix_pid()                the Linux process running it (benchmark figures)
    s.pause(seconds=None)       a pause longer than the program's 50 ms sample period
A window record has: hwnd, class, text, rect [l, t, r, b] (screen; client coordinates of the
measuring window for controls), client, origin (client top-left on screen), style, exstyle,
topmost, visible, id, pid, tid, parent and, for controls(fonts=True), font {face, height,
weight} or None (read inside the program by the probe's hook DLL, since Wine answers no
WM_GETFONT across processes).

Environment: KELVARO_BUILD_DIR names the win64 build folder (CTest sets it); KELVARO_E2E_KEEP=1
leaves the session's temporary folder in place for a look after the run.
"""
import configparser
import errno
import glob
import os
import time

# SCREEN, WINE_ENV, _ROOT, Display, build_dir and windows_path: the callers take them from here.
from wine_desktop import (SCREEN, WINE_ENV, _ROOT, Display, WineDesktop,  # noqa: F401
                          build_dir, windows_path)

DESKTOP = "Kelvaro"
SAMPLE_PAUSE = 0.15  # longer than the program's 50 ms sample period plus its call overhead
MAIN_CLASS = "FENSTER"
SETTINGS_NAME = "talvisk.ini"

FAKE_BROWSER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_browser.sh")


class Session(WineDesktop):
    """One running Kelvaro.exe in a fresh desktop; see the module text for the API."""

    def __init__(self):
        # Programs start from the bin folder, so Kelvaro.exe finds "Kelvaro.chm" in its current
        # directory.
        bin_folder = os.path.join(build_dir(), "bin")
        super().__init__(DESKTOP, "kelvaro-e2e-", os.path.join(build_dir(), "e2e-shots"),
                         cwd=bin_folder)
        self.bin = bin_folder
        self.prefix = os.path.join(self.build, "wineprefix-e2e")
        self.browser_log = os.path.join(self.tmp, "browser.log")
        self.pid = None
        self._run = None  # the Program of Kelvaro.exe once the launcher has started it
        self.program = None
        self.main_class = MAIN_CLASS
        self.launched_at = self.centred_at = None
        self._window = None

    # ----- start and stop -------------------------------------------------------------------
    @classmethod
    def start(cls, test=None, settings=None, settings_in="appdata", wait_centred=True,
              program=None, main_class=MAIN_CLASS, prefix=None, before=None):
        """Starts Kelvaro.exe. settings: text of talvisk.ini written before the start, into the
        application-data folder ("appdata") or the Windows directory ("windows"). program and
        main_class let the benchmark start its yardstick program the same way. prefix: a Wine
        prefix folder of the caller's own (the run command's demonstration keeps out of the
        tests' prefix). before: called with the session once its desktop is up, before Kelvaro
        starts (a map viewer opened there lies behind Kelvaro, as the run command shows it)."""
        s = cls()
        if prefix is not None:
            s.prefix = prefix
        s.program = program or os.path.join(s.bin, "Kelvaro.exe")
        s.main_class = main_class
        if test is not None:
            test.addCleanup(s.close)
        try:
            s._start(settings, settings_in, wait_centred, before)
        except BaseException:
            if test is None:
                s.close()
            raise
        return s

    def _start(self, settings, settings_in, wait_centred, before):
        for exe in (os.path.join(self.bin, "Kelvaro.exe"), os.path.join(self.bin, "Kelvaro.chm")):
            if not os.path.exists(exe):
                raise RuntimeError("missing %s: build the win64 tree first" % exe)
        # The prefix with the stand-in browser, which notes the addresses it gets in the log.
        self._bring_up(self.prefix, ("--fake-browser", FAKE_BROWSER),
                       {"KELVARO_E2E_BROWSER_LOG": self.browser_log})
        for path in self.settings_paths().values():
            if os.path.exists(path):
                os.remove(path)
        if settings is not None:
            path = self.settings_paths()[settings_in]
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(settings.replace("\n", "\r\n").encode("cp1252"))
        # The probe first: it makes the desktop and is ready to look when the program starts.
        self._start_probe()
        if before is not None:
            before(self)
        self.launched_at = time.time()
        self._run = self.launch(self.program, what="the program to start")
        status = self._run.status()
        if "error" in status:
            raise RuntimeError("%s did not start: %r%s" % (self.program, status, self.report()))
        self.pid = status["pid"]
        if wait_centred:
            self.wait_started(self._centred_window, "the centred measuring window", interval=0.01,
                              failed=self._ended_early)
            self.centred_at = time.time()

    def _ended_early(self):
        status = self._run.status()
        return "exit" in status and "the program has ended with exit code %d" % status["exit"]

    # ----- waiting --------------------------------------------------------------------------
    def _centred_window(self):
        w = self._find_window()
        if w and w["visible"] and w["rect"][:2] == [352, 284] and w["rect"][2] - w["rect"][0] == 320:
            self._window = w
            return w
        return None

    # ----- the probe ------------------------------------------------------------------------
    def _find_window(self):
        if self.pid is None:
            return None
        for w in self.top_windows():
            if w["class"] == self.main_class and w["pid"] == self.pid:
                return w
        return None

    def window(self):
        """The measuring window's current record."""
        if self._window is None:
            self._window = self.wait_until(self._find_window, what="the measuring window")
        w = self.query("window:%d" % self._window["hwnd"])["window:%d" % self._window["hwnd"]]
        if w is None:
            raise AssertionError("the measuring window is gone")
        return w

    def controls(self, fonts=False):
        hwnd = self.window()["hwnd"]
        request = ("children+fonts:%d" if fonts else "children:%d") % hwnd
        return self.query(request)[request]

    def control(self, text):
        for c in self.controls():
            if c["text"] == text:
                return c
        raise AssertionError("no control with the text %r" % text)

    def edits(self):
        edits = [c for c in self.controls() if c["class"].upper() == "EDIT"]
        if len(edits) != 2:
            raise AssertionError("expected two edit fields, found %d" % len(edits))
        return edits[0], edits[1]

    def message_line(self):
        for c in self.controls():
            if c["text"].startswith("Meldung:"):
                return c
        raise AssertionError("no message line")

    def set_text(self, control, text):
        request = "settext:%d,%s" % (control["hwnd"], text)
        answer = self.query(request)[request]
        if not answer or not answer["ok"]:
            raise AssertionError("could not set the text of %r: %r" % (control["text"], answer))

    def send(self, message):
        request = "send:%d,%d" % (self.window()["hwnd"], message)
        answer = self.query(request)[request]
        if not answer or not answer["ok"]:
            raise AssertionError("could not send message %d: %r" % (message, answer))
        return answer["result"]

    def close_box(self):
        w = self.window()
        l, t, r, _ = w["rect"]
        caption_bottom = w["origin"][1]
        return r - 10, (t + caption_bottom) // 2

    def focus(self):
        hwnd = self.window()["hwnd"]
        info = self.query("focus:%d" % hwnd)["focus:%d" % hwnd]
        return info and info["focus"]

    def control_text(self, control):
        """The current text of a control given as a record, a text matcher or None (message
        line)."""
        if control is None:
            return self.message_line()["text"]
        if isinstance(control, dict):
            hwnd = control["hwnd"]
            return self.query("window:%d" % hwnd)["window:%d" % hwnd]["text"]
        if callable(control):
            for c in self.controls():
                if control(c):
                    return c["text"]
            return None
        raise TypeError("control must be a record, a predicate or None")

    def wait_text(self, expected, control=None, timeout=10.0):
        """Waits until the control's text equals expected; returns it."""
        seen = []

        def check():
            text = self.control_text(control)
            seen[:] = [text]
            return text == expected

        try:
            self.wait_until(check, timeout=timeout, what="text %r" % expected)
        except AssertionError:
            raise AssertionError("text stayed %r, expected %r" % (seen and seen[0], expected))
        return expected

    # ----- mouse and keyboard ---------------------------------------------------------------
    def pause(self, seconds=None):
        time.sleep(SAMPLE_PAUSE if seconds is None else seconds)

    def move(self, x, y):
        self.xdotool("mousemove", "--sync", int(x), int(y))
        self.pause()

    def press(self):
        self.xdotool("mousedown", 1)
        self.pause()

    def release(self):
        self.xdotool("mouseup", 1)
        self.pause()

    def click(self, x=None, y=None):
        if x is not None:
            self.move(x, y)
        self.press()
        self.release()

    def control_centre(self, control):
        if not isinstance(control, dict):
            control = self.control(control)
        origin = self.window()["origin"]
        l, t, r, b = control["rect"]
        return origin[0] + (l + r) // 2, origin[1] + (t + b) // 2

    def click_control(self, control):
        self.click(*self.control_centre(control))

    def key(self, *names):
        self.xdotool("key", "--delay", 60, *names)
        self.pause()

    def type_text(self, text):
        self.xdotool("type", "--delay", 60, text)
        self.pause()

    # ----- other programs --------------------------------------------------------------------
    def open_window(self, title):
        """Opens another program's window with this title in the desktop; returns its record."""
        self._desktop_run([os.path.join(self.helpers, "minimal_window.exe"), title])
        return self.wait_until(lambda: self.windows_titled(title), timeout=30,
                               what="a window titled %r" % title)[0]

    def start_program(self, program, *arguments):
        """Starts another Windows program (a Unix path) inside the desktop, from the bin folder;
        returns at once."""
        self._desktop_run([program] + list(arguments))

    def windows_titled(self, prefix):
        """Visible top-level windows whose title begins with prefix (any letter case)."""
        return [w for w in self.top_windows()
                if w["visible"] and w["text"].lower().startswith(prefix.lower())]

    def browser_calls(self):
        """The addresses handed to the web browser so far (the prefix's browser only notes them)."""
        try:
            with open(self.browser_log) as f:
                return [line.strip() for line in f if line.strip()]
        except FileNotFoundError:
            return []

    # ----- files and the process ------------------------------------------------------------
    def settings_paths(self):
        """Where a settings file can be: the user's application-data folder (where the program
        writes) and the Windows directory (where a bare name used to go)."""
        users = [u for u in glob.glob(os.path.join(self.prefix, "drive_c", "users", "*"))
                 if os.path.basename(u) != "Public"]
        user = users[0] if users else os.path.join(self.prefix, "drive_c", "users", "user")
        return {
            "appdata": os.path.join(user, "AppData", "Roaming", "Kelvaro", SETTINGS_NAME),
            "windows": os.path.join(self.prefix, "drive_c", "windows", SETTINGS_NAME),
        }

    def settings(self):
        result = {}
        for where, path in self.settings_paths().items():
            try:
                with open(path, "rb") as f:
                    result[where] = f.read().decode("cp1252")
            except OSError as e:
                if e.errno != errno.ENOENT:
                    raise
                result[where] = None
        return result

    def unix_pid(self):
        """The Linux process that runs the program (for CPU and memory figures), or None."""
        name = os.path.basename(self.program).lower()
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    argv0 = f.read().split(b"\0")[0].decode("utf-8", "replace")
                with open("/proc/%s/environ" % entry, "rb") as f:
                    environ = f.read().split(b"\0")
            except OSError:
                continue
            if (argv0.replace("\\", "/").lower().endswith("/" + name)
                    and b"WINEPREFIX=" + self.prefix.encode() in environ
                    and b"DISPLAY=" + self.display.encode() in environ):
                return int(entry)
        return None

    def alive(self):
        status = self._run.status() if self._run else {}
        return bool(status) and "exit" not in status

    def wait_exit(self, timeout=10.0):
        """Kelvaro.exe's exit code, or None if it is still running after timeout seconds."""
        return self._run.exit_code(timeout) if self._run else None


def stored_keys(session):
    """The keys of section "Einstellung" in the settings file the program wrote ({} if none)."""
    files = session.settings()
    text = files["appdata"] if files["appdata"] is not None else files["windows"]
    if text is None:
        return {}
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str  # key names are case-sensitive here
    parser.read_string(text)
    return dict(parser["Einstellung"]) if parser.has_section("Einstellung") else {}
