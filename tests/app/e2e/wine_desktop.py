"""A Wine virtual desktop on an Xvfb display of its own with kelvaro_probe.exe serving inside it:
what both harnesses that drive Windows programs stand on (kelvaro_e2e.Session for Kelvaro.exe,
tests/tools/desktop.py for the project's tools).

The prefix, the variables of its Wine processes and the display come from scripts/wine-env.sh
(its commands "prefix", "display" and "down"), as for every other Windows program run here.
Programs run inside the desktop through `wine explorer /desktop=NAME,WxH` of the screen's size,
so Windows screen coordinates are X coordinates and xdotool reaches what they show.

The probe is the desktop's first program (it makes the desktop) and keeps running: a question is
a file qNNNNNN.req in its folder, one request per line (written as .part and renamed, so the
probe never reads half of it); the answer is the JSON object {request: answer} it writes into
qNNNNNN.json; a file "stop" ends it. See tests/app/probe.cpp for the requests. Texts in the
answers are the ANSI bytes the windows hold, one \\u00XX character per byte; they are decoded
from Windows-1252 here: a record's text (its bytes kept as "raw") and class, and a font's face.

Other programs start through kelvaro_launch.exe, because `wine explorer` hands back no exit
code: it writes "pid N" into a status file once the program runs, then "exit N" when it has
ended ("error N": it could not be started). A Program reads that file.

    class MyHarness(WineDesktop):
        def _start(self):
            self._bring_up(prefix_dir)   # the prefix, a display, the environment
            self._start_probe()          # the desktop, answering
    h.launch(path, *arguments)           # a Program once it runs
    h.query("top") / h.top_windows() / h.pixels(points) / h.xdotool(...) / h.screenshot(name)
    h.wait_until(predicate, timeout, what) / h.close()

Environment: KELVARO_BUILD_DIR names the win64 build folder (CTest sets it); KELVARO_E2E_KEEP=1
leaves a desktop's temporary folder in place for a look after the run.
"""
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time

SCREEN = (1024, 768)

_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
WINE_ENV = os.path.join(_ROOT, "scripts", "wine-env.sh")
WINE_VARIABLES = ("WINEPREFIX", "WINEDEBUG", "WINEARCH", "WINEDLLOVERRIDES")


def build_dir():
    return os.environ.get("KELVARO_BUILD_DIR") or os.path.join(_ROOT, "build", "win64")


def windows_path(path):
    """The Wine path of a Unix path (drive Z: is the Unix root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def _decode(raw):
    return raw.encode("latin-1").decode("cp1252", errors="replace")


def decode_record(record):
    """A probe record with its texts decoded (in place; other answers are returned as they are)."""
    if isinstance(record, dict):
        if "text" in record:
            record["raw"] = record["text"].encode("latin-1")
            record["text"] = _decode(record["text"])
        if "class" in record:
            record["class"] = _decode(record["class"])
        if record.get("font") and "face" in record["font"]:
            record["font"]["face"] = _decode(record["font"]["face"])
    return record


def assignments(lines):
    """The NAME=value lines of a command's output, as a dict."""
    values = {}
    for line in lines:
        name, sep, value = line.rstrip("\n").partition("=")
        if sep:
            values[name] = value
    return values


def wine_prefix_env(prefix, *options):
    """Makes a prefix ready (created once, Wine's fonts; options as wine-env.sh's, e.g. the
    stand-in browser) and returns the variables every Wine process of it gets."""
    done = subprocess.run(["bash", WINE_ENV, "prefix", prefix] + list(options),
                          stdout=subprocess.PIPE, text=True, timeout=600)
    values = assignments(done.stdout.splitlines())
    if done.returncode != 0 or not all(name in values for name in WINE_VARIABLES):
        raise RuntimeError("wine-env.sh could not make the prefix %s ready" % prefix)
    return values


def wine_down(env):
    """Stops the prefix's wineserver and with it every Wine process of the prefix."""
    subprocess.run(["bash", WINE_ENV, "down", env["WINEPREFIX"]], env=env,
                   stdout=subprocess.DEVNULL, timeout=120)


def wait_until(predicate, timeout=10.0, what="", interval=0.05):
    """Calls predicate until it returns something true and returns that."""
    deadline = time.time() + timeout
    last = None
    while True:
        last = predicate()
        if last:
            return last
        if time.time() >= deadline:
            raise AssertionError("timed out after %.1f s waiting for %s (last: %r)"
                                 % (timeout, what or predicate, last))
        time.sleep(interval)


class Display:
    """An Xvfb display of its own (size (width, height)), named by .name (":N"). It lives as long
    as the wine-env.sh command holding it: close() closes the command's input, which stops it."""

    def __init__(self, size):
        self._holder = subprocess.Popen(["bash", WINE_ENV, "display", "%dx%d" % size],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        values = {}
        while "DISPLAY" not in values or "KELVARO_XVFB_PID" not in values:
            line = self._holder.stdout.readline()
            if not line:
                self._holder.wait()
                raise RuntimeError("could not start Xvfb")
            values.update(assignments([line]))
        self.name = values["DISPLAY"]

    def close(self):
        self._holder.stdin.close()
        try:
            self._holder.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self._holder.kill()
            self._holder.wait()
        self._holder.stdout.close()


class Program:
    """A program started inside a desktop through kelvaro_launch.exe, seen through its status
    file."""

    def __init__(self, status_file):
        self.status_file = status_file

    def status(self):
        """{"pid": n, "exit": code} as far as written yet, {"error": n}, or {} before the start."""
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


class WineDesktop:
    """A desktop named desktop_name of SCREEN's size; a temporary folder (name starting with
    temp_prefix) holds the probe's folder and the status files; screenshots go to shots; cwd is
    the folder programs start in (None: this process's)."""

    def __init__(self, desktop_name, temp_prefix, shots, cwd=None):
        self.desktop_name = desktop_name
        self.shots = shots
        self.cwd = cwd
        self.build = build_dir()
        self.helpers = os.path.join(self.build, "tests", "app", "bin")
        self.tmp = tempfile.mkdtemp(prefix=temp_prefix)
        self.probe_dir = os.path.join(self.tmp, "probe")
        os.makedirs(self.probe_dir)
        self.prefix = None
        self.display = None
        self.env = None
        self._display_holder = None
        self._processes = []
        self._request = 0
        self._launches = 0

    # ----- start and stop -------------------------------------------------------------------
    def _bring_up(self, prefix, prefix_options=(), variables=None):
        """Makes the prefix ready, starts the display and sets the environment of the desktop's
        processes (the prefix's variables, DISPLAY and the given ones)."""
        for exe in ("kelvaro_probe.exe", "kelvaro_launch.exe"):
            if not os.path.exists(os.path.join(self.helpers, exe)):
                raise RuntimeError("missing %s: build the win64 tree first"
                                   % os.path.join(self.helpers, exe))
        wine = wine_prefix_env(prefix, *prefix_options)
        self.prefix = wine["WINEPREFIX"]  # as Wine's processes see it (symbolic links resolved)
        self._display_holder = Display(SCREEN)
        self.display = self._display_holder.name
        self.env = dict(os.environ)
        self.env.update(wine)
        self.env["DISPLAY"] = self.display
        self.env.update(variables or {})
        # A wineserver left from an earlier run would still talk to that run's display.
        wine_down(self.env)

    def _start_probe(self):
        """Starts the probe, which makes the desktop, and returns once it answers."""
        self._desktop_run([os.path.join(self.helpers, "kelvaro_probe.exe"), "--serve",
                           windows_path(self.probe_dir)])
        self.query("metrics:0", timeout=60)

    def _desktop_run(self, command):
        """Runs a Windows program inside the desktop; returns at once."""
        p = subprocess.Popen(["wine", "explorer",
                              "/desktop=%s,%dx%d" % ((self.desktop_name,) + SCREEN)] + command,
                             cwd=self.cwd, env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
        self._processes.append(p)
        return p

    def launch(self, program, *arguments, what=None):
        """Starts a program (a Unix path) inside the desktop through kelvaro_launch.exe; returns
        its Program once the launcher has written its status (it runs, or could not start)."""
        self._launches += 1
        run = Program(os.path.join(self.tmp, "run%03d.txt" % self._launches))
        self._desktop_run([os.path.join(self.helpers, "kelvaro_launch.exe"),
                           windows_path(run.status_file), windows_path(program)] + list(arguments))
        self.wait_until(run.status, timeout=60, what=what or "%s to start" % program,
                        interval=0.01)
        return run

    def close(self):
        """Stops the probe, every Wine process of the prefix (the wineserver with them) and the
        display, and removes the temporary folder."""
        if self.env is not None:
            try:
                open(os.path.join(self.probe_dir, "stop"), "w").close()
            except OSError:
                pass
            wine_down(self.env)
        for p in self._processes:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except OSError:
                    pass
                p.wait()
        self._processes = []
        if self._display_holder is not None:
            self._display_holder.close()
            self._display_holder = None
        if not os.environ.get("KELVARO_E2E_KEEP"):
            shutil.rmtree(self.tmp, ignore_errors=True)

    # ----- waiting and reading --------------------------------------------------------------
    def wait_until(self, predicate, timeout=10.0, what="", interval=0.05):
        """Calls predicate until it returns something true and returns that."""
        return wait_until(predicate, timeout, what, interval)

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
                decode_record(record)
        return result

    def top_windows(self):
        return self.query("top")["top"]

    def pixels(self, points):
        """Screen colours as (r, g, b) tuples (None off the screen)."""
        request = "pixels:" + ";".join("%d,%d" % (x, y) for x, y in points)
        return [None if c is None else (int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16))
                for c in self.query(request)[request]]

    # ----- the X side -----------------------------------------------------------------------
    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True,
                       stdout=subprocess.DEVNULL)

    def screenshot(self, name):
        """Writes <shots>/<name>.png of the whole screen and returns the path."""
        os.makedirs(self.shots, exist_ok=True)
        path = os.path.join(self.shots, name + ".png")
        subprocess.run(["import", "-display", self.display, "-window", "root", path],
                       env=self.env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return path
