"""The run command's demonstration (scripts/run.sh without a display): on a virtual screen of
its own, the sample hiking map in the map viewer and Kelvaro in front of it. Kelvaro is dragged
aside by its caption, the scale is taken from the map's scale bar with "Maßstab setzen" and the
mountain road K 7 is traced by a sloppy hand with "Messung starten!" (map_tracing, as in the
end-to-end road test: it wobbles across the road and cuts the hairpins); the hand's length,
the length Kelvaro gives at the stop when it follows the road and the road's true length are
printed, and a screenshot of the screen as the measurement ends is written. Then the second
sample map, larger than the screen, is opened beside Kelvaro and its round walk measured in
three legs, the map dragged with the right mouse button during the pauses (the space bar); each
leg, the total and the true length are printed, and a second screenshot is written beside the
first.

    python3 demonstration.py SCREENSHOT        (KELVARO_BUILD_DIR names the win64 build)

It runs in a Wine prefix of its own, <build>/wineprefix-demo, so the user's saved scale and the
tests' prefix stay untouched, and it stops everything it started. Exit code 0 when it ran
through, 1 with the reason on stderr otherwise.
"""
import os
import shutil
import subprocess
import sys

import map_tracing
from kelvaro_e2e import build_dir

ROAD = "K7"
SEED = 7  # the sloppy hand's
LONG_MAP = "rundweg"
WALK = "RW"


def say(text):
    print("run: " + text, flush=True)


def demonstrate(screenshot):
    build = build_dir()
    tools = os.path.join(build, "tools")
    record = map_tracing.read_record(os.path.join(tools, "wanderkarte.txt"))
    s, origin = map_tracing.start_on_map(None, os.path.join(tools, "wanderkarte.png"),
                                         prefix=os.path.join(build, "wineprefix-demo"))
    try:
        map_tracing.move_aside(s)
        pixels, metres = map_tracing.set_scale_from_bar(s, origin, record)
        say("scale from the map's scale bar: %s px correspond to %s m" % (pixels, metres))
        road = record["roads"][ROAD]
        say("tracing %s sloppily by hand ..." % road["name"])
        say(map_tracing.describe_followed(map_tracing.measure_road(s, origin, road, SEED)))
        os.makedirs(os.path.dirname(os.path.abspath(screenshot)), exist_ok=True)
        shutil.move(s.screenshot("run-demo"), screenshot)
        say("screenshot of the demonstration: %s" % screenshot)
        second = "%s-%s.png" % (os.path.splitext(screenshot)[0], LONG_MAP)
        shutil.move(measure_long_walk(s, tools), second)
        say("screenshot of the round walk: %s" % second)
    finally:
        s.close()


def measure_long_walk(s, tools):
    """The round walk of the second map in three legs; returns the path of a screenshot."""
    picture = os.path.join(tools, LONG_MAP + ".png")
    record = map_tracing.read_record(os.path.join(tools, LONG_MAP + ".txt"))
    origin = map_tracing.open_map(s, picture)
    map_tracing.make_room(s, picture)
    map_tracing.set_scale_from_bar(s, origin, record)
    view = map_tracing.map_view(s, picture)
    walk = record["roads"][WALK]
    say("measuring %s (a map larger than the screen) in three legs, the map dragged with the "
        "right mouse button while the space bar pauses ..." % walk["name"])
    result = map_tracing.measure_in_legs(s, origin, view, walk,
                                         map_tracing.round_walk_scrolls(walk["points"], view))
    for line in map_tracing.describe_legs(result, record["metres_per_pixel"]).splitlines():
        say(line)
    return s.screenshot("run-demo-" + LONG_MAP)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: demonstration.py SCREENSHOT\n")
        return 2
    try:
        demonstrate(argv[1])
    except (AssertionError, RuntimeError, OSError, subprocess.SubprocessError) as e:
        sys.stderr.write("run: the demonstration failed: %s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
