"""The harness itself: a session whose start cannot succeed fails as soon as that is certain,
and its error says why, with what the desktop's processes did and Wine's own messages, instead
of waiting out its bound and saying only what did not come."""
import os
import signal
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


if __name__ == "__main__":
    unittest.main()
