"""Speed and load of Kelvaro.exe under Wine (run by scripts/bench-app.sh; a benchmark, not a test).

Start-up: from the start of the program (the launcher inside the already running desktop)
until the probe sees the window centred, against a minimal Win32 program that opens one window
the same way; several rounds, alternating, medians.
CPU: user + system time of the program's Linux process over 10 s idle and over 10 s of
measuring while the mouse moves steadily.
The line over the screen: the same session with the line on (the default) and with "Linie=0"
in the settings, which leaves the program as it was before it drew any line; the figures of
both in the same run, alternating, and their ratios: CPU and samples per second while measuring
with the mouse moving right and moving diagonally (each row of pixels the line gains costs
Wine a little, so diagonal strokes cost more), CPU while a finished line waits for the next
press (its mouse hook installed, the mouse at rest), idle CPU after that press took the line
away, and CPU while setting the scale with the mouse moving.
Samples: changes of the distance display per second while measuring, counted by the probe
from outside (GetWindowTextA of another process's window reads the text the system keeps,
without a message to the program). The mouse moves a little every 10 ms, so every sample sees
a new position and, at 5 m per pixel, a new text: changes per second = samples per second.
Memory: peak resident set (VmHWM) of the program's Linux process against the minimal program.

With KELVARO_BENCH_OTHER naming another build of Kelvaro.exe (KELVARO_BENCH_OTHER_NAME says
what it lacks), only the comparison of the two runs, alternating in the same run: start-up,
CPU idle and while measuring, samples per second, peak memory and the size of the executable,
this build against the other, as ratios.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from kelvaro_e2e import Session, build_dir

ROUNDS = int(os.environ.get("KELVARO_BENCH_ROUNDS", "5"))
LINE_ROUNDS = int(os.environ.get("KELVARO_BENCH_LINE_ROUNDS", "2"))
LINE_OFF = "[Einstellung]\nLinie=0\n"
WINDOW_SECONDS = 10
PERIOD_MS = 50


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


def start_round(program=None, main_class="FENSTER"):
    s = Session.start(None, program=program, main_class=main_class)
    return s, s.centred_at - s.launched_at


def start_rounds(programs):
    """ROUNDS start-ups of each (name, program, main class), alternating: ({name: [seconds]},
    {name: [peak KiB shortly after the start]})."""
    times = {name: [] for name, _, _ in programs}
    peaks = {name: [] for name, _, _ in programs}
    for _ in range(ROUNDS):
        for name, program, cls in programs:
            s, seconds = start_round(program, cls)
            try:
                times[name].append(seconds)
                time.sleep(0.5)
                pid = s.unix_pid()
                if pid:
                    peaks[name].append(peak_kib(pid))
            finally:
                s.close()
    return times, peaks


def mover_chain(point, steps):
    """xdotool arguments that move the mouse to point(i) every 10 ms for i in range(steps)."""
    chain = []
    for i in range(steps):
        x, y = point(i)
        chain += ["mousemove", str(x), str(y), "sleep", "0.01"]
    return chain


def horizontal(i):
    """1 pixel to the right every 10 ms along rows 20 pixels apart."""
    return 100 + (i % 800), 400 + (i // 800) * 20


def diagonal(i):
    """1 pixel right and 1 down every 10 ms, on 400-pixel strokes side by side."""
    return 100 + (i % 400) + (i // 400) * 30, 150 + (i % 400)


def cpu_over(pid, seconds):
    before = cpu_seconds(pid)
    time.sleep(seconds)
    return cpu_seconds(pid) - before


def measured_stroke(s, pid, start, point):
    """Measures while the mouse moves by point(i) for WINDOW_SECONDS; stops with a click.
    Returns (CPU seconds, the probe's watch of the distance display)."""
    s.click_control("Messung starten!")
    s.wait_text("Meldung: Linksklick zum starten!")
    s.click(*start)
    s.wait_text("Meldung: Linksklick zum beenden!")
    display = [c for c in s.controls() if c["text"].endswith(" km")][0]
    # One xdotool process moves the mouse for the whole window.
    mover = subprocess.Popen(["xdotool"] + mover_chain(point, WINDOW_SECONDS * 100 + 200),
                             env=s.env)
    time.sleep(0.5)
    before = cpu_seconds(pid)
    request = "watch:%d,%d" % (display["hwnd"], WINDOW_SECONDS * 1000)
    watched = s.query(request, timeout=WINDOW_SECONDS + 30)[request]
    cpu = cpu_seconds(pid) - before
    mover.wait()
    s.click()
    s.wait_text("Meldung: Messung beendet!")
    return cpu, watched


def samples_per_second(watched):
    return watched["changes"] / (watched["elapsed"] / 1000.0)


def measuring_round(settings, program=None):
    """One session: idle CPU; CPU and samples over 10 s of measuring with the mouse moving
    right; CPU while the finished line waits for a press; idle CPU after a press elsewhere
    took the line away; the same measuring with the mouse moving diagonally; CPU over 6 s of
    setting the scale while the mouse moves."""
    s = Session.start(None, settings=settings, program=program)
    try:
        pid = s.unix_pid()
        time.sleep(1.0)
        idle_cpu = cpu_over(pid, WINDOW_SECONDS)
        measuring_cpu, watched = measured_stroke(s, pid, (100, 400), horizontal)
        peak_after = peak_kib(pid)
        time.sleep(1.0)
        kept_cpu = cpu_over(pid, WINDOW_SECONDS)
        s.click(1000, 740)  # a press away from everything takes the line away
        time.sleep(1.0)
        gone_cpu = cpu_over(pid, WINDOW_SECONDS)
        diagonal_cpu, diagonal_watched = measured_stroke(s, pid, (100, 150), diagonal)
        s.click(1000, 740)

        s.click_control("Maßstab setzen")
        s.wait_text("Meldung: Linksklick zum wählen des Startpunktes!")
        s.click(100, 100)
        s.wait_text("Meldung: Linksklick zum wählen des Endpunktes!")
        # Below and left of Kelvaro's window: the second press must not land on one of its
        # buttons, whose release would start something new.
        mover = subprocess.Popen(["xdotool"] + mover_chain(
            lambda i: (100 + i % 200, 500 + i % 200), 800), env=s.env)
        time.sleep(0.5)
        scale_cpu = cpu_over(pid, 6)
        mover.wait()
        s.click()
        s.wait_text("Meldung: Pixel für den Maßstab gesetzt!")
    finally:
        s.close()
    return {"idle": idle_cpu, "measuring": measuring_cpu, "watched": watched,
            "rate": samples_per_second(watched), "kept": kept_cpu, "gone": gone_cpu,
            "diagonal": diagonal_cpu, "diagonal rate": samples_per_second(diagonal_watched),
            "scale": scale_cpu, "peak": peak_after}


def print_line_figures(line_on, line_off):
    print("the line over the screen: on (default) against Linie=0 (no line, as before), "
          "median of %d sessions each:" % len(line_on))
    rows = [("CPU measuring, moving right", "measuring", "s"),
            ("samples per second, right", "rate", "/s"),
            ("CPU measuring, diagonal", "diagonal", "s"),
            ("samples per second, diagonal", "diagonal rate", "/s"),
            ("CPU 10 s, finished line waits", "kept", "s"),
            ("CPU 10 s idle, line gone", "gone", "s"),
            ("CPU 10 s idle before measuring", "idle", "s"),
            ("CPU 6 s setting the scale", "scale", "s")]
    for title, key, unit in rows:
        on = statistics.median(r[key] for r in line_on)
        off = statistics.median(r[key] for r in line_off)
        ratio = "%.2f" % (on / off) if off else ("1 (both 0)" if not on else "n/a (off: 0)")
        print("  %-31s on %7.3f %-2s off %7.3f %-2s ratio %-12s (on: %s; off: %s)"
              % (title, on, unit, off, unit, ratio,
                 ", ".join("%.3f" % r[key] for r in line_on),
                 ", ".join("%.3f" % r[key] for r in line_off)))


def compare_builds(other, other_name):
    """This build's Kelvaro.exe against another one, rounds alternating; prints medians and
    ratios (this / other)."""
    this = os.path.join(build_dir(), "bin", "Kelvaro.exe")
    programs = (("this", this), ("other", other))
    starts, peaks = start_rounds([(name, program, "FENSTER") for name, program in programs])
    rounds = {name: [] for name, _ in programs}
    for _ in range(LINE_ROUNDS):
        for name, program in programs:
            rounds[name].append(measuring_round(None, program))

    print("this build (%s) against the build without %s (%s); medians, ratio this / other:"
          % (this, other_name, other))
    rows = [("start-up to the centred window", starts, 1000, "ms"),
            ("peak working set (start-up)", peaks, 1, "KiB")]
    rows += [(title, {name: [r[key] for r in rounds[name]] for name, _ in programs}, 1, unit)
             for title, key, unit in (("CPU 10 s idle", "idle", "s"),
                                      ("CPU measuring, moving right", "measuring", "s"),
                                      ("samples per second, right", "rate", "/s"),
                                      ("CPU measuring, diagonal", "diagonal", "s"),
                                      ("CPU 6 s setting the scale", "scale", "s"),
                                      ("peak working set (measuring)", "peak", "KiB"))]
    for title, figures, scale, unit in rows:
        mine = statistics.median(figures["this"]) * scale
        theirs = statistics.median(figures["other"]) * scale
        ratio = "%.3f" % (mine / theirs) if theirs else "n/a"
        print("  %-31s %10.3f %-3s against %10.3f %-3s ratio %s   (this: %s; other: %s)"
              % (title, mine, unit, theirs, unit, ratio,
                 ", ".join("%.3f" % (v * scale) for v in figures["this"]),
                 ", ".join("%.3f" % (v * scale) for v in figures["other"])))
    # The executables as shipped: without their debug information.
    sizes = []
    with tempfile.TemporaryDirectory() as folder:
        for name, program in programs:
            stripped = os.path.join(folder, name + ".exe")
            subprocess.run(["x86_64-w64-mingw32-objcopy", "--strip-all", program, stripped],
                           check=True)
            sizes.append(os.path.getsize(stripped))
    print("  %-31s %10d B   against %10d B   ratio %.3f"
          % ("size of Kelvaro.exe, stripped", sizes[0], sizes[1], sizes[0] / sizes[1]))
    return 0


def main():
    other = os.environ.get("KELVARO_BENCH_OTHER")
    if other:
        return compare_builds(other, os.environ.get("KELVARO_BENCH_OTHER_NAME", "a change"))
    minimal = os.path.join(build_dir(), "tests", "app", "bin", "minimal_window.exe")
    times, peaks = start_rounds([("Kelvaro", None, "FENSTER"), ("minimal", minimal, "MINIMAL")])

    line_on, line_off = [], []
    for _ in range(LINE_ROUNDS):
        line_on.append(measuring_round(None))
        line_off.append(measuring_round(LINE_OFF))
    first = line_on[0]
    idle_cpu, measuring_cpu, watched = first["idle"], first["measuring"], first["watched"]
    peak_after = first["peak"]

    k_start = statistics.median(times["Kelvaro"])
    m_start = statistics.median(times["minimal"])
    rate = first["rate"]
    k_peak = max(p for p in peaks["Kelvaro"] if p)
    m_peak = max(p for p in peaks["minimal"] if p)
    print("start-up to the centred window (median of %d, from program start):" % ROUNDS)
    print("  Kelvaro   %6.0f ms   (all: %s)" % (k_start * 1000, ", ".join("%.0f" % (t * 1000) for t in times["Kelvaro"])))
    print("  minimal   %6.0f ms   (all: %s)" % (m_start * 1000, ", ".join("%.0f" % (t * 1000) for t in times["minimal"])))
    print("  ratio     %6.2f" % (k_start / m_start))
    print("CPU time of the Kelvaro process:")
    print("  idle      %6.3f s over %d s  (%.1f %% of one core)" % (idle_cpu, WINDOW_SECONDS, idle_cpu / WINDOW_SECONDS * 100))
    print("  measuring %6.3f s over %d s  (%.1f %% of one core)" % (measuring_cpu, WINDOW_SECONDS, measuring_cpu / WINDOW_SECONDS * 100))
    print("samples while measuring (distance display changes, mouse moving every 10 ms):")
    print("  %d changes in %.1f s = %.1f per second; a %d ms period allows %.0f; ratio %.2f"
          % (watched["changes"], watched["elapsed"] / 1000.0, rate, PERIOD_MS, 1000.0 / PERIOD_MS,
             rate / (1000.0 / PERIOD_MS)))
    print("  probe polls: %d, last display text %r" % (watched["polls"], watched["last"]))
    print("peak working set (VmHWM of the Linux process):")
    print("  Kelvaro   %6d KiB (start-up rounds), %d KiB (after 10 s of measuring)" % (k_peak, peak_after))
    print("  minimal   %6d KiB" % m_peak)
    print("  ratio     %6.2f" % (k_peak / m_peak))
    print_line_figures(line_on, line_off)
    return 0


if __name__ == "__main__":
    sys.exit(main())
