"""Speed and load of Kelvaro.exe under Wine (run by scripts/bench-app.sh; a benchmark, not a test).

Start-up: from the start of the program (the launcher inside the already running desktop)
until the probe sees the window centred, against a minimal Win32 program that opens one window
the same way; several rounds, alternating, medians.
CPU: user + system time of the program's Linux process over 10 s idle and over 10 s of
measuring while the mouse moves steadily.
Samples: changes of the distance display per second while measuring, counted by the probe
from outside (GetWindowTextA of another process's window reads the text the system keeps,
without a message to the program). The mouse moves a little every 10 ms, so every sample sees
a new position and, at 5 m per pixel, a new text: changes per second = samples per second.
Memory: peak resident set (VmHWM) of the program's Linux process against the minimal program.
"""
import os
import statistics
import subprocess
import sys
import time

from kelvaro_e2e import Session, build_dir

ROUNDS = int(os.environ.get("KELVARO_BENCH_ROUNDS", "5"))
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


def main():
    minimal = os.path.join(build_dir(), "tests", "app", "bin", "minimal_window.exe")
    times = {"Kelvaro": [], "minimal": []}
    peaks = {"Kelvaro": [], "minimal": []}
    for _ in range(ROUNDS):
        for name, program, cls in (("Kelvaro", None, "FENSTER"), ("minimal", minimal, "MINIMAL")):
            s, seconds = start_round(program, cls)
            try:
                times[name].append(seconds)
                time.sleep(0.5)
                pid = s.unix_pid()
                if pid:
                    peaks[name].append(peak_kib(pid))
            finally:
                s.close()

    s = Session.start(None)
    try:
        pid = s.unix_pid()
        time.sleep(1.0)
        before = cpu_seconds(pid)
        time.sleep(WINDOW_SECONDS)
        idle_cpu = cpu_seconds(pid) - before

        s.click_control("Messung starten!")
        s.wait_text("Meldung: Linksklick zum starten!")
        s.click(100, 400)
        s.wait_text("Meldung: Linksklick zum beenden!")
        display = [c for c in s.controls() if c["text"].endswith(" km")][0]
        # One xdotool process moves the mouse 1 pixel every 10 ms for the whole window.
        steps = WINDOW_SECONDS * 100 + 200
        chain = []
        for i in range(steps):
            x = 100 + (i % 800)
            chain += ["mousemove", str(x), str(400 + (i // 800) * 20), "sleep", "0.01"]
        mover = subprocess.Popen(["xdotool"] + chain, env=s.env)
        time.sleep(0.5)
        before = cpu_seconds(pid)
        request = "watch:%d,%d" % (display["hwnd"], WINDOW_SECONDS * 1000)
        watched = s.query(request, timeout=WINDOW_SECONDS + 30)[request]
        measuring_cpu = cpu_seconds(pid) - before
        mover.wait()
        s.click()
        s.wait_text("Meldung: Messung beendet!")
        peak_after = peak_kib(pid)
    finally:
        s.close()

    k_start = statistics.median(times["Kelvaro"])
    m_start = statistics.median(times["minimal"])
    rate = watched["changes"] / (watched["elapsed"] / 1000.0)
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
    return 0


if __name__ == "__main__":
    sys.exit(main())
