"""A Wine virtual desktop on an Xvfb display of its own, for testing the project's tools (the
map viewer) the way a person uses them: programs start inside the desktop with arguments and
their exit codes are recorded, windows and screen pixels are read by kelvaro_probe.exe running
in the same desktop, and the mouse and keyboard are driven with xdotool.

It is a WineDesktop (tests/app/e2e/wine_desktop.py), as the end-to-end harness's Session of
Kelvaro is: the commands "prefix", "display" and "down" of scripts/wine-env.sh, kelvaro_probe.exe
--serve and kelvaro_launch.exe (which starts a program and records its exit code). The prefix is
a separate one of the build tree (wineprefix-tools), so nothing here touches Kelvaro's settings.

    d = Desktop.start()                       # ends with d.close()
    run = d.run(program, argument, ...)       # run.exit_code(timeout): None while it runs
    d.top_windows() / d.windows_titled(t) / d.children(hwnd) / d.window(hwnd)
    d.pixels([(x, y), ...])                   # screen colours as (r, g, b)
    d.send(hwnd, message)                     # the raw result of a message without arguments
    d.system_colour(index)                    # GetSysColor as (r, g, b)
    d.xdotool(...) / d.move(x, y) / d.click(x, y, button=1) / d.screenshot(name)
    d.wait_until(predicate, timeout, what)    # returns the predicate's first true answer
Window records are those of kelvaro_probe.exe (see tests/app/probe.cpp): hwnd, class, text,
rect, client, origin (the client's top-left on the screen), style, pid, ...; text and class
decoded from Windows-1252, the text's bytes in raw.

Environment: KELVARO_BUILD_DIR names the win64 build folder (CTest sets it); KELVARO_E2E_KEEP=1
leaves the desktop's temporary folder in place for a look after the run.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "app", "e2e"))
# Program, build_dir and windows_path: the map viewer's tests take them from here.
from wine_desktop import (Program, WineDesktop, assignments, build_dir,  # noqa: E402,F401
                          windows_path)

DESKTOP = "Werkzeuge"


class Desktop(WineDesktop):
    def __init__(self):
        super().__init__(DESKTOP, "kelvaro-tools-", os.path.join(build_dir(), "tool-shots"))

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
        self._bring_up(os.path.join(self.build, "wineprefix-tools"))
        self._start_probe()

    def run(self, program, *arguments):
        """Starts a program inside the desktop; returns once it runs."""
        return self.launch(program, *arguments)

    # ----- reading ----------------------------------------------------------------------------
    def windows_titled(self, title):
        """Visible top-level windows with exactly this title."""
        return [w for w in self.top_windows() if w["visible"] and w["text"] == title]

    def window(self, hwnd):
        return self.query("window:%d" % hwnd)["window:%d" % hwnd]

    def children(self, hwnd):
        return self.query("children:%d" % hwnd)["children:%d" % hwnd]

    def send(self, hwnd, message):
        return self.query("send:%d,%d" % (hwnd, message))["send:%d,%d" % (hwnd, message)]

    def system_colour(self, index):
        c = self.query("syscolor:%d" % index)["syscolor:%d" % index]
        return int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16)

    # ----- mouse ------------------------------------------------------------------------------
    def move(self, x, y):
        """Moves the pointer and waits until it is there (xdotool's --sync waits seconds for a
        move to where the pointer already is, so that one is left out)."""
        where = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.env,
                               check=True, stdout=subprocess.PIPE, text=True).stdout
        at = assignments(where.splitlines())
        if (at.get("X"), at.get("Y")) != (str(int(x)), str(int(y))):
            self.xdotool("mousemove", "--sync", int(x), int(y))

    def click(self, x, y, button=1):
        self.move(x, y)
        self.xdotool("click", button)
