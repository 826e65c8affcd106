"""A Wine virtual desktop on an Xvfb display of its own, for testing the project's tools (the
map viewer) the way a person uses them: programs start inside the desktop with arguments and
their exit codes are recorded, windows and screen pixels are read by kelvaro_probe.exe running
in the same desktop, and the mouse and keyboard are driven with xdotool.

It is built from the same pieces as the end-to-end harness of Kelvaro (tests/app/e2e): the
commands "prefix", "display" and "down" of scripts/wine-env.sh, kelvaro_probe.exe --serve and
kelvaro_launch.exe (which starts a program and records its exit code). The prefix is a separate
one of the build tree (wineprefix-tools), so nothing here touches Kelvaro's settings.

    d = Desktop.start()                       # ends with d.close()
    run = d.run(program, argument, ...)       # run.exit_code(timeout): None while it runs
    d.top_windows() / d.windows_titled(t) / d.children(hwnd) / d.window(hwnd)
    d.pixels([(x, y), ...])                   # screen colours as (r, g, b)
    d.send(hwnd, message)                     # the raw result of a message without arguments
    d.xdotool(...) / d.move(x, y) / d.click(x, y, button=1) / d.screenshot(name)
    d.wait_until(predicate, timeout, what)    # returns the predicate's first true answer
Window records are those of kelvaro_probe.exe (see tests/app/probe.cpp): hwnd, class, text,
rect, client, origin (the client's top-left on the screen), style, pid, ...

Environment: KELVARO_BUILD_DIR names the win64 build folder (CTest sets it).
"""
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time

SCREEN = (1024, 768)
DESKTOP = "Werkzeuge"
_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WINE_ENV = os.path.join(_ROOT, "scripts", "wine-env.sh")


def build_dir():
    return os.environ.get("KELVARO_BUILD_DIR") or os.path.join(_ROOT, "build", "win64")


def windows_path(path):
    """The Wine path of a Unix path (drive Z: is the Unix root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def _assignments(text):
    values = {}
    for line in text.splitlines():
        name, sep, value = line.partition("=")
        if sep:
            values[name] = value
    return values


def _decode(record):
    """Texts come from the probe as one \\u00XX character per ANSI byte (Windows-1252)."""
    if isinstance(record, dict):
        for key in ("text", "class"):
            if key in record:
                record[key] = record[key].encode("latin-1").decode("cp1252", errors="replace")
    return record


class Program:
    """A program started inside the desktop through kelvaro_launch.exe."""

    def __init__(self, status_file):
        self.status_file = status_file

    def status(self):
        try:
            with open(self.status_file) as f:
                words = f.read().split()
        except OSError:
            return {}
        return {key: int(value) for key, value in zip(words[0::2], words[1::2])}

    @property
    def pid(self):
        return self.status().get("pid")

    def exit_code(self, timeout=10.0):
        """The program's exit code, or None if it still runs after timeout seconds."""
        deadline = time.time() + timeout
        while True:
            status = self.status()
            if "error" in status:
                raise AssertionError("the program could not be started (error %d)"
                                     % status["error"])
            if "exit" in status:
                return status["exit"]
            if time.time() >= deadline:
                return None
            time.sleep(0.05)


class Desktop:
    def __init__(self):
        self.build = build_dir()
        self.helpers = os.path.join(self.build, "tests", "app", "bin")
        self.shots = os.path.join(self.build, "tool-shots")
        self.tmp = tempfile.mkdtemp(prefix="kelvaro-tools-")
        self.probe_dir = os.path.join(self.tmp, "probe")
        os.makedirs(self.probe_dir)
        self.env = None
        self.display = None
        self._display_holder = None
        self._processes = []
        self._request = 0
        self._runs = 0

    @classmethod
    def start(cls):
        d = cls()
        try:
            d._start()
        except BaseException:
            d.close()
            raise
        return d

    def _start(self):
        for exe in ("kelvaro_probe.exe", "kelvaro_launch.exe"):
            if not os.path.exists(os.path.join(self.helpers, exe)):
                raise RuntimeError("missing %s: build the win64 tree first" % exe)
        prefix = subprocess.run(["bash", WINE_ENV, "prefix",
                                 os.path.join(self.build, "wineprefix-tools")],
                                stdout=subprocess.PIPE, text=True, timeout=600)
        wine = _assignments(prefix.stdout)
        if prefix.returncode != 0 or "WINEPREFIX" not in wine:
            raise RuntimeError("wine-env.sh could not make the tools' prefix ready")
        self._display_holder = subprocess.Popen(
            ["bash", WINE_ENV, "display", "%dx%d" % SCREEN], stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, text=True)
        values = {}
        while "DISPLAY" not in values:
            line = self._display_holder.stdout.readline()
            if not line:
                raise RuntimeError("could not start Xvfb")
            values.update(_assignments(line))
        self.display = values["DISPLAY"]
        self.env = dict(os.environ)
        self.env.update(wine)
        self.env["DISPLAY"] = self.display
        # A wineserver left from an earlier run would still talk to that run's display.
        self._wine_down()
        # The probe first: it makes the desktop, and answers once it is up.
        self._desktop_run([os.path.join(self.helpers, "kelvaro_probe.exe"), "--serve",
                           windows_path(self.probe_dir)])
        self.query("metrics:0", timeout=60)

    def _desktop_run(self, command):
        p = subprocess.Popen(["wine", "explorer", "/desktop=%s,%dx%d" % ((DESKTOP,) + SCREEN)] +
                             command, env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
        self._processes.append(p)
        return p

    def _wine_down(self):
        subprocess.run(["bash", WINE_ENV, "down", self.env["WINEPREFIX"]], env=self.env,
                       stdout=subprocess.DEVNULL, timeout=120)

    def run(self, program, *arguments):
        """Starts a program inside the desktop; returns once it runs."""
        self._runs += 1
        status = os.path.join(self.tmp, "run%03d.txt" % self._runs)
        self._desktop_run([os.path.join(self.helpers, "kelvaro_launch.exe"), windows_path(status),
                           windows_path(program)] + list(arguments))
        run = Program(status)
        self.wait_until(lambda: run.status(), timeout=60, what="%s to start" % program)
        return run

    def close(self):
        """Stops the probe, every Wine process of the prefix and the display."""
        if self.env is not None:
            open(os.path.join(self.probe_dir, "stop"), "w").close()
            self._wine_down()
        for p in self._processes:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
        self._processes = []
        if self._display_holder is not None:
            self._display_holder.stdin.close()
            try:
                self._display_holder.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self._display_holder.kill()
                self._display_holder.wait()
            self._display_holder.stdout.close()
            self._display_holder = None
        shutil.rmtree(self.tmp, ignore_errors=True)

    # ----- waiting and reading ----------------------------------------------------------------
    def wait_until(self, predicate, timeout=10.0, what="", interval=0.05):
        deadline = time.time() + timeout
        while True:
            last = predicate()
            if last:
                return last
            if time.time() >= deadline:
                raise AssertionError("timed out after %.1f s waiting for %s (last: %r)"
                                     % (timeout, what or predicate, last))
            time.sleep(interval)

    def query(self, *requests, timeout=15.0):
        """Asks the probe inside the desktop; returns {request: answer}."""
        self._request += 1
        base = os.path.join(self.probe_dir, "q%06d" % self._request)
        with open(base + ".part", "w") as f:
            f.write("\n".join(requests) + "\n")
        os.rename(base + ".part", base + ".req")
        answer = base + ".json"
        deadline = time.time() + timeout
        while not os.path.exists(answer):
            if time.time() > deadline:
                raise AssertionError("the probe did not answer %r" % (requests,))
            time.sleep(0.01)
        with open(answer, encoding="utf-8") as f:
            result = json.load(f)
        os.remove(answer)
        for value in result.values():
            for record in (value if isinstance(value, list) else [value]):
                _decode(record)
        return result

    def top_windows(self):
        return self.query("top")["top"]

    def windows_titled(self, title):
        """Visible top-level windows with exactly this title."""
        return [w for w in self.top_windows() if w["visible"] and w["text"] == title]

    def window(self, hwnd):
        return self.query("window:%d" % hwnd)["window:%d" % hwnd]

    def children(self, hwnd):
        return self.query("children:%d" % hwnd)["children:%d" % hwnd]

    def pixels(self, points):
        request = "pixels:" + ";".join("%d,%d" % (x, y) for x, y in points)
        return [None if c is None else (int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16))
                for c in self.query(request)[request]]

    def send(self, hwnd, message):
        return self.query("send:%d,%d" % (hwnd, message))["send:%d,%d" % (hwnd, message)]

    def system_colour(self, index):
        c = self.query("syscolor:%d" % index)["syscolor:%d" % index]
        return int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16)

    # ----- mouse, keyboard, screen -------------------------------------------------------------
    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True,
                       stdout=subprocess.DEVNULL)

    def move(self, x, y):
        """Moves the pointer and waits until it is there (xdotool's --sync waits seconds for a
        move to where the pointer already is, so that one is left out)."""
        where = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.env,
                               check=True, stdout=subprocess.PIPE, text=True).stdout
        at = _assignments(where)
        if (at.get("X"), at.get("Y")) != (str(int(x)), str(int(y))):
            self.xdotool("mousemove", "--sync", int(x), int(y))

    def click(self, x, y, button=1):
        self.move(x, y)
        self.xdotool("click", button)

    def screenshot(self, name):
        os.makedirs(self.shots, exist_ok=True)
        path = os.path.join(self.shots, name + ".png")
        subprocess.run(["import", "-display", self.display, "-window", "root", path],
                       env=self.env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return path
