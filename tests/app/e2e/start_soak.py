"""Many session starts of the end-to-end harness in a row while other processes keep the CPUs
busy (run by scripts/soak-start.sh; a check of how the harness starts, not a test).

Each round is what every end-to-end test does first and last: Session.start (a display, the
desktop with the probe answering, Kelvaro.exe started and its window centred) and close (every
Wine process of the prefix, the display and the temporary folder gone). The load is
`stress-ng --cpu N` in a process group of its own, ended by its own time limit at the latest
and stopped when the rounds are done. A round that fails prints its error (which says what the
desktop and its processes did) and the rounds go on; the exit code is 1 if any failed.

    python3 start_soak.py [--rounds 100] [--load 2] [--prefix DIR] [--keep-failed]

--prefix: the Wine prefix to use (default: <build>/wineprefix-soak, so a soak does not touch
the tests' prefix); --keep-failed leaves the temporary folder of a failed round in place.
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import time
import traceback

from kelvaro_e2e import Session, build_dir


def start_load(workers, limit_seconds):
    """stress-ng with that many CPU workers in a session of its own; None for no load."""
    if workers <= 0:
        return None
    return subprocess.Popen(["stress-ng", "--cpu", str(workers), "--timeout",
                             "%ds" % limit_seconds, "--quiet"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)


def stop_load(load):
    if load is None:
        return
    try:
        os.killpg(load.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        load.wait(timeout=30)
    except subprocess.TimeoutExpired:
        os.killpg(load.pid, signal.SIGKILL)
        load.wait()


def summary(name, values):
    if not values:
        return "%s: none" % name
    return "%s: min %.2f s, median %.2f s, max %.2f s" % (
        name, min(values), statistics.median(values), max(values))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=100)
    parser.add_argument("--load", type=int, default=2, help="CPU workers of stress-ng")
    parser.add_argument("--prefix", default=os.path.join(build_dir(), "wineprefix-soak"))
    parser.add_argument("--keep-failed", action="store_true")
    options = parser.parse_args()

    # A bound for the load in case this process is killed: far more than the rounds need.
    load = start_load(options.load, 60 + 120 * options.rounds)
    starts, closes, failures = [], [], []
    began = time.time()
    try:
        for n in range(1, options.rounds + 1):
            t0 = time.time()
            s = None
            try:
                if options.keep_failed:
                    os.environ["KELVARO_E2E_KEEP"] = "1"
                s = Session.start(None, prefix=options.prefix)
                t1 = time.time()
                starts.append(t1 - t0)
                os.environ.pop("KELVARO_E2E_KEEP", None)
                s.close()
                closes.append(time.time() - t1)
                print("round %3d: start %.2f s, close %.2f s" % (n, starts[-1], closes[-1]),
                      flush=True)
            except Exception:
                failures.append(n)
                print("round %3d FAILED after %.1f s:" % (n, time.time() - t0), flush=True)
                traceback.print_exc(file=sys.stdout)
                sys.stdout.flush()
            finally:
                os.environ.pop("KELVARO_E2E_KEEP", None)
    finally:
        alive = load is not None and load.poll() is None
        stop_load(load)
    print()
    print("%d rounds in %.0f s, %d failed%s; load: %d CPU workers of stress-ng%s" % (
        options.rounds, time.time() - began, len(failures),
        " (rounds %s)" % ", ".join(map(str, failures)) if failures else "", options.load,
        "" if options.load <= 0 or alive else " (ENDED BEFORE THE ROUNDS)"))
    print(summary("start", starts))
    print(summary("close", closes))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
