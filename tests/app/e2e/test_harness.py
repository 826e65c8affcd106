"""The harness itself: a session whose start cannot succeed fails as soon as that is certain,
and its error says why, with what the desktop's processes did and Wine's own messages, instead
of waiting out its bound and saying only what did not come. Every Wine process of a session
runs with the address layout fixed (wine-env.sh says why)."""
import os
import platform
import signal
import subprocess
import time
import unittest

from kelvaro_e2e import Session
from wine_desktop import prefix_processes, process_state


class WithoutDisplay(Session):
    """The desktop's programs are given a display that does not exist."""

    def _bring_up(self, *args, **kwargs):
        FailedStart.session = self
        super()._bring_up(*args, **kwargs)
        self.xvfb_pid = self._display_holder.pid
        self.env["DISPLAY"] = ":987"


class DisplayGone(Session):
    """The display ends before the desktop starts."""

    def _bring_up(self, *args, **kwargs):
        FailedStart.session = self
        super()._bring_up(*args, **kwargs)
        pid = self.xvfb_pid = self._display_holder.pid
        os.kill(pid, signal.SIGTERM)
        deadline = time.time() + 60
        while process_state(pid) == "running" and time.time() < deadline:
            time.sleep(0.05)


class FailedStart(unittest.TestCase):
    session = None  # the session being started

    def test_a_start_that_cannot_succeed_says_why(self):
        # (session class, what the error names besides the processes' states)
        cases = [
            (WithoutDisplay, ["the program has ended with exit code",
                              # Wine's own message, from the log of a program in the desktop
                              "nodrv_CreateWindow"]),
            (DisplayGone, ["Xvfb (pid {pid}) ended"]),
        ]
        for session_class, wanted in cases:
            with self.subTest(session_class.__name__):
                with self.assertRaises(AssertionError) as raised:
                    session_class.start(None).close()
                message = str(raised.exception)
                s = FailedStart.session
                for text in wanted:
                    self.assertIn(text.format(pid=s.xvfb_pid), message)
                self.assertIn("program 1 in the desktop, kelvaro_probe.exe --serve", message)
                self.assertIn("Wine processes of the prefix %s:" % s.prefix, message)
                self.assertIn("last lines of xvfb.log:", message)
                self.assertNotIn("no sign of it after", message)
                # The failed start has left nothing behind.
                self.assertEqual(prefix_processes(s.prefix), [])
                if not os.environ.get("KELVARO_E2E_KEEP"):
                    self.assertFalse(os.path.exists(s.tmp))


ADDR_NO_RANDOMIZE = 0x0040000  # Linux personality flag


def personality(pid):
    with open("/proc/%d/personality" % pid) as f:
        return int(f.read(), 16)


class FixedLayout(unittest.TestCase):
    def test_every_wine_process_of_a_session_runs_with_the_address_layout_fixed(self):
        if subprocess.run(["setarch", platform.machine(), "-R", "true"],
                          stderr=subprocess.DEVNULL).returncode != 0:
            self.skipTest("the kernel refuses a fixed address layout here")
        s = Session.start(self)
        processes = prefix_processes(s.prefix)
        commands = " ".join(command for _, command in processes)
        # The desktop's programs, the programs they started and the wineserver.
        for name in ("explorer", "kelvaro_probe.exe", "Kelvaro.exe", "wineserver"):
            self.assertIn(name, commands)
        for pid, command in processes:
            try:
                flags = personality(pid)
            except OSError:
                continue  # ended meanwhile
            self.assertTrue(flags & ADDR_NO_RANDOMIZE, "%d %s: personality %#x"
                            % (pid, command, flags))


if __name__ == "__main__":
    unittest.main()
