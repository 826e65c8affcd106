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

Starting waits for progress, not for a fixed time: as long as the display and the desktop's
first process run, the desktop, the probe and a launched program get START_BOUND seconds (a
busy machine needs far more than an idle one; a real hang still fails). A wait that fails says
why: what it waited for, whether the display and each process of the desktop still run (or
their exit codes), the prefix's Wine processes, and the last lines of the output of Xvfb and of
each program started in the desktop (Wine's and the wineserver's messages), which are kept in
the temporary folder (wine-NN-<program>.log, xvfb.log).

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
# Seconds a start may take while its processes run: Wine's first start of a desktop takes a few
# seconds on an idle machine and has taken over a minute on a busy one.
START_BOUND = 300.0
REPORT_LINES = 15  # lines of each log in a failure's report

_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
WINE_ENV = os.path.join(_ROOT, "scripts", "wine-env.sh")
WINE_VARIABLES = ("WINEPREFIX", "WINEDEBUG", "WINEARCH", "WINEDLLOVERRIDES")
# `wine` as every Wine program here starts: through wine-env.sh, which fixes the address layout
# (Wine could otherwise not map its shared user data now and then); the process is Wine's.
WINE = ["bash", WINE_ENV, "wine"]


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
                   stdout=subprocess.DEVNULL, timeout=600)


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


def process_state(pid):
    """"running", "ended" or "zombie" for a Linux process id."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return "ended"
    return "zombie" if state in ("Z", "X") else "running"


def prefix_processes(prefix):
    """(pid, command line) of every Wine process (program or wineserver) whose WINEPREFIX is
    this prefix."""
    found = []
    marker = b"WINEPREFIX=" + os.fsencode(prefix)
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if not os.path.basename(os.readlink("/proc/%s/exe" % entry)).startswith("wine"):
                continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                if marker not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
        except OSError:
            continue
        found.append((int(entry), command))
    return sorted(found)


def last_lines(path, count=REPORT_LINES):
    """The last lines of a text file, or a note that there is none."""
    try:
        with open(path, "rb") as f:
            lines = f.read().decode("utf-8", "replace").splitlines()
    except OSError as e:
        return ["(cannot read %s: %s)" % (path, e.strerror)]
    if not lines:
        return ["(empty)"]
    return (["(%d lines before)" % (len(lines) - count)] if len(lines) > count else []) + \
        lines[-count:]


class Display:
    """An Xvfb display of its own (size (width, height)), named by .name (":N"), with the
    server's process id in .pid and its output in the file log (None: nowhere). It lives as long
    as the wine-env.sh command holding it: close() closes the command's input, which stops it."""

    def __init__(self, size, log=None):
        self.log = log
        command = ["bash", WINE_ENV, "display", "%dx%d" % size]
        if log:
            command += ["--log", log]
        self._holder = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)
        values = {}
        while "DISPLAY" not in values or "KELVARO_XVFB_PID" not in values:
            line = self._holder.stdout.readline()
            if not line:
                self._holder.wait()
                raise RuntimeError("could not start Xvfb" + "".join(
                    "\n  " + line for line in (last_lines(log) if log else [])))
            values.update(assignments([line]))
        self.name = values["DISPLAY"]
        self.pid = int(values["KELVARO_XVFB_PID"])

    def state(self):
        """"running" while the X server runs, else "ended"."""
        return "running" if process_state(self.pid) == "running" else "ended"

    def close(self):
        self._holder.stdin.close()
        try:
            # The holder ends the server and waits for it (by force after 10 s).
            self._holder.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self._holder.kill()
            self._holder.wait()
            if process_state(self.pid) == "running":
                os.kill(self.pid, signal.SIGKILL)
        self._holder.stdout.close()


class Program:
    """A program started inside a desktop through kelvaro_launch.exe, seen through its status
    file."""

    def __init__(self, status_file):
        self.status_file = status_file
        self.report = None  # set by WineDesktop.launch: the desktop's state for an error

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
                raise AssertionError("the program could not be started (error %d)%s"
                                     % (status["error"], self.report() if self.report else ""))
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
        self._processes = []  # (Popen, what it runs, its log file) of each _desktop_run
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
        self._display_holder = Display(SCREEN, log=os.path.join(self.tmp, "xvfb.log"))
        self.display = self._display_holder.name
        self.env = dict(os.environ)
        self.env.update(wine)
        self.env["DISPLAY"] = self.display
        # Wine's error messages (a window without a display driver, a wineserver that does not
        # answer, a DLL that does not load) go to the logs; a session that goes well has none.
        self.env["WINEDEBUG"] = "-all,err+all"
        self.env.update(variables or {})
        # A wineserver left from an earlier run would still talk to that run's display; "down"
        # also waits until its programs are gone.
        wine_down(self.env)

    def _start_probe(self):
        """Starts the probe, which makes the desktop, and returns once it answers."""
        desktop = self._desktop_run([os.path.join(self.helpers, "kelvaro_probe.exe"), "--serve",
                                     windows_path(self.probe_dir)])
        # The first program of the desktop keeps its `wine explorer` running as long as the
        # desktop lives: when that ends, no answer will come.
        self.query("metrics:0", timeout=START_BOUND, while_running=desktop)

    def _desktop_run(self, command):
        """Runs a Windows program inside the desktop; returns its `wine explorer` process at
        once. Its output (Wine's messages, and the wineserver's if it starts one) goes to
        wine-NN-<program>.log in the temporary folder."""
        name = os.path.basename(command[0].replace("\\", "/"))
        log_path = os.path.join(self.tmp, "wine-%02d-%s.log" % (len(self._processes) + 1, name))
        with open(log_path, "wb") as log:
            p = subprocess.Popen(WINE + ["explorer", "/desktop=%s,%dx%d"
                                         % ((self.desktop_name,) + SCREEN)] + command,
                                 cwd=self.cwd, env=self.env, stdin=subprocess.DEVNULL, stdout=log,
                                 stderr=subprocess.STDOUT, start_new_session=True)
        self._processes.append((p, " ".join([name] + command[1:]), log_path))
        return p

    def launch(self, program, *arguments, what=None):
        """Starts a program (a Unix path) inside the desktop through kelvaro_launch.exe; returns
        its Program once the launcher has written its status (it runs, or could not start)."""
        self._launches += 1
        run = Program(os.path.join(self.tmp, "run%03d.txt" % self._launches))
        run.report = self.report
        starter = self._desktop_run([os.path.join(self.helpers, "kelvaro_launch.exe"),
                                     windows_path(run.status_file), windows_path(program)]
                                    + list(arguments))

        # The `wine explorer` of a launch ends once it has started the launcher (exit code 0);
        # with another exit code the launcher never ran (Wine says why in the log).
        def starter_failed():
            code = starter.poll()
            return code and "its `wine explorer` has ended with exit code %d" % code
        self.wait_started(run.status, what or "%s to start" % program, interval=0.01,
                          failed=starter_failed)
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
        forced = False
        for p, _, _ in self._processes:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except OSError:
                    pass
                p.wait()
                forced = True
        if forced:
            wine_down(self.env)  # what the killed ones had started
        self._processes = []
        if self._display_holder is not None:
            self._display_holder.close()
            self._display_holder = None
        if not os.environ.get("KELVARO_E2E_KEEP"):
            shutil.rmtree(self.tmp, ignore_errors=True)

    # ----- why a start failed ---------------------------------------------------------------
    def report(self):
        """The state of the desktop as text for an error: the display, each program started in
        it (running or its exit code), the prefix's Wine processes and the last lines of the
        logs."""
        lines = []
        if self._display_holder is not None:
            lines.append("display %s: Xvfb (pid %d) %s" % (
                self.display, self._display_holder.pid, self._display_holder.state()))
        for n, (p, what, _) in enumerate(self._processes, 1):
            code = p.poll()
            lines.append("program %d in the desktop, %s: %s" % (
                n, what, "running" if code is None else "ended with exit code %d" % code))
        if self.prefix:
            wine = prefix_processes(self.prefix)
            lines.append("Wine processes of the prefix %s: %s" % (
                self.prefix, len(wine) or "none"))
            lines += ["  %d %s" % (pid, command[:150]) for pid, command in wine]
        logs = [log for _, _, log in self._processes]
        if self._display_holder is not None and self._display_holder.log:
            logs.append(self._display_holder.log)
        for log in logs:
            lines.append("last lines of %s:" % os.path.basename(log))
            lines += ["  " + line for line in last_lines(log)]
        if os.environ.get("KELVARO_E2E_KEEP"):
            lines.append("the logs stay in %s" % self.tmp)
        return "\n" + "\n".join(lines)

    def _ended(self, process=None):
        """Why nothing more will come: the display or the given process has ended; else None."""
        if self._display_holder is not None and self._display_holder.state() != "running":
            return "the display %s has ended" % self.display
        if process is not None and process.poll() is not None:
            return "its `wine explorer` has ended with exit code %d" % process.returncode
        return None

    # ----- waiting and reading --------------------------------------------------------------
    def wait_until(self, predicate, timeout=10.0, what="", interval=0.05):
        """Calls predicate until it returns something true and returns that."""
        return wait_until(predicate, timeout, what, interval)

    def wait_started(self, predicate, what, interval=0.05, while_running=None, failed=None):
        """Calls predicate until it returns something true and returns that, while the display
        (and the process while_running) runs, for at most START_BOUND seconds. failed: a function
        that returns why the start has failed, or None. An AssertionError says why and what the
        desktop's processes did."""
        start = time.time()
        while True:
            found = predicate()
            if found:
                return found
            reason = (failed and failed()) or self._ended(while_running)
            if reason:
                # What was on its way may have arrived meanwhile.
                found = predicate()
                if found:
                    return found
            elif time.time() - start >= START_BOUND:
                reason = "no sign of it after %.0f s" % START_BOUND
            if reason:
                raise AssertionError("waited %.1f s for %s: %s%s" % (
                    time.time() - start, what, reason, self.report()))
            time.sleep(interval)

    def query(self, *requests, timeout=15.0, while_running=None):
        """Asks the probe inside the desktop; returns {request: answer}. while_running: a
        process without which no answer can come (the wait then ends early with the reason)."""
        self._request += 1
        base = os.path.join(self.probe_dir, "q%06d" % self._request)
        with open(base + ".part", "w") as f:
            f.write("\n".join(requests) + "\n")
        os.rename(base + ".part", base + ".req")
        answer = base + ".json"
        deadline = time.time() + timeout
        while not os.path.exists(answer):
            reason = self._ended(while_running) if while_running is not None else None
            if reason and not os.path.exists(answer):
                raise AssertionError("the probe did not answer %r: %s%s"
                                     % (requests, reason, self.report()))
            if time.time() > deadline:
                raise AssertionError("the probe did not answer %r within %.0f s%s"
                                     % (requests, timeout, self.report()))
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
