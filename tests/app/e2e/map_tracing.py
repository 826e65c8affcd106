"""Measuring a road of the sample map the way a person does, on a running kelvaro_e2e.Session:
the map viewer shows the picture in Kelvaro's desktop, Kelvaro is dragged aside by its
caption, the scale is taken from the map's own scale bar with "Maßstab setzen" (a click at
each end), and a road is traced with "Messung starten!" (a click at its start, the pointer
carried along its centre line by a hand, a click at its end). The end-to-end accuracy test and
the run command's demonstration both work through this module.

The hand. A person tracing a road moves briskly where it runs straight and slows down in
bends: the speed of a drawing hand goes with the cube root of the bend's radius (the
two-thirds power law of hand movement), and it speeds up and slows down gradually. Here the
hand moves 30 px per 50 ms on the straight, at most BEND_SPEED * r^(1/3) px/s in a bend of
radius r px (2.5 px per 50 ms in the sample map's tightest hairpin, whose radius over the span
the hand looks ahead is 5 px; 15 px per 50 ms in a bend of a thousand pixels), and changes
speed by at most ACCELERATION. Kelvaro samples the cursor
every 50 ms (plus the time of its calls) and adds up straight segments between the samples,
so what it measures on a winding road depends on this pace: a hand that kept up 30 px per
sample through the hairpins of the mountain road cut their tips and measured it 8 to 15 %
short. The pointer follows the hand every TICK seconds, all moves of one road in one
xdotool process, so no process start per move disturbs the timing.

The sloppy hand (sloppy_points, seeded) keeps the same pace but does not keep to the centre
line: it rounds every bend over SLOPPY_SMOOTHING px of road, cutting inside by at most
SLOPPY_CUT px (the tips of the hairpins), and wobbles across the road by up to SLOPPY_WOBBLE px
in two waves of seeded length and phase. The clicks at both ends stay on the road.

    record = read_record(path)                 # wanderkarte.txt (tools/sample_map/map_record.py)
    s, origin = start_on_map(test, picture)    # a Session; the screen point of the picture's
                                               # pixel (0, 0)
    move_aside(s)                              # Kelvaro dragged to the desktop's right edge
    set_scale_from_bar(s, origin, record)      # (pixel text, metre text) afterwards
    result = measure_road(s, origin, record["roads"]["K7"])   # a Measurement
    result = measure_road(s, origin, road, sloppy=7)          # the sloppy hand, seed 7
    make_room(s, picture)                      # the viewer narrowed to leave Kelvaro in view
    view = map_view(s, picture)                # the part of the screen where the map shows
    scrolls = round_walk_scrolls(record["roads"]["RW"]["points"], view)
    legs = measure_in_legs(s, origin, view, record["roads"]["RW"], scrolls)   # LegMeasurement

A route longer than the screen is measured in legs (measure_in_legs): the hand traces what the
viewer shows, presses the space bar (Kelvaro pauses), drags the map with the right button from
the point where it stopped until the route's next stretch is in view (the viewer moves the map
one to one, so the pointer is still on that point of the route), presses the space bar again
and traces on.
"""
import collections
import math
import os
import random
import sys

from kelvaro_e2e import SCREEN, WINE_ENV, Session, windows_path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(WINE_ENV)), "tools", "sample_map"))
from map_record import read_record  # noqa: E402,F401  (re-exported for the callers)

VIEWER_TITLE = "Karte - "  # followed by the picture file's name
SCALE_START = "Meldung: Linksklick zum wählen des Startpunktes!"
SCALE_END = "Meldung: Linksklick zum wählen des Endpunktes!"
SCALE_DONE = "Meldung: Pixel für den Maßstab gesetzt!"
MEASURE_START = "Meldung: Linksklick zum starten!"
MEASURE_STOP = "Meldung: Linksklick zum beenden!"
MEASURE_DONE = "Meldung: Messung beendet!"
MEASURE_PAUSED = "Meldung: Pause - Leertaste setzt fort"
ROAD_DONE = "Meldung: Straße gefolgt!"  # the stop found the road under the trace

STRAIGHT_SPEED = 600.0  # px/s: 30 px per 50 ms sample
BEND_SPEED = 30.0  # px^(2/3)/s: the hand's speed in a bend of radius r px is at most this * r^(1/3)
ACCELERATION = 3000.0  # px/s², speeding up and slowing down
BEND_SPAN = 8.0  # px: a bend's radius is that of the circle through the points this far apart
TICK = 0.01  # s between pointer moves
REST = 0.3  # s the hand rests at the end of a road before the stop click (several samples)
VIEW_MARGIN = 24  # px: a leg keeps this far from the edges of what the viewer shows
DRAG_STEPS = 20  # pointer moves of a right-button drag of the map
SLOPPY_SMOOTHING = 8.0  # px: the sloppy hand rounds bends like a Gaussian of this width
SLOPPY_CUT = 6.0  # px: how far inside a bend it cuts at most
SLOPPY_WOBBLE = 4.0  # px: how far across the road it wobbles at most

Measurement = collections.namedtuple(
    "Measurement", "name text metres true_metres difference seconds pace message hand_text")
Measurement.__doc__ = """One traced road: its name, Kelvaro's distance text, the metres it
means, the road's true length in metres, the difference in per cent of the true length, the
seconds the hand took, its average pace in pixels per 50 ms, Kelvaro's message at the stop
(MEASURE_DONE, or ROAD_DONE when it followed the road) and the distance text just before the
stop, the hand's own length."""

LegMeasurement = collections.namedtuple("LegMeasurement", "texts legs total")
LegMeasurement.__doc__ = """A route measured in legs: the distance texts Kelvaro showed at each
pause and after the stop (each the total so far), the legs' picture points, and the whole route
as a Measurement."""


# ----- the hand -------------------------------------------------------------------------------
def _circle_radius(a, b, c):
    """The radius of the circle through three points (infinite when they lie on a line)."""
    cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    if abs(cross) < 1e-9:
        return math.inf
    return math.dist(a, b) * math.dist(b, c) * math.dist(a, c) / (2 * abs(cross))


def hand_times(points):
    """The time in seconds at which the hand passes each point of a polyline, starting and
    ending at rest."""
    n = len(points)
    steps = [math.dist(a, b) for a, b in zip(points, points[1:])]
    if n < 2 or sum(steps) == 0:
        return [0.0] * n
    reach = max(1, round(BEND_SPAN * (n - 1) / sum(steps)))  # points per BEND_SPAN
    speed = [min(STRAIGHT_SPEED,
                 BEND_SPEED * _circle_radius(points[max(0, i - reach)], points[i],
                                             points[min(n - 1, i + reach)]) ** (1 / 3))
             for i in range(n)]
    speed[0] = speed[-1] = 0.0
    for i in range(1, n):  # speeding up takes distance
        speed[i] = min(speed[i], math.sqrt(speed[i - 1] ** 2 + 2 * ACCELERATION * steps[i - 1]))
    for i in range(n - 2, -1, -1):  # and so does slowing down before a bend
        speed[i] = min(speed[i], math.sqrt(speed[i + 1] ** 2 + 2 * ACCELERATION * steps[i]))
    times = [0.0]
    for i, step in enumerate(steps):
        both = speed[i] + speed[i + 1]
        times.append(times[-1] + (2 * step / both if both > 0 else 0.0))
    return times


def hand_positions(points, times, tick=TICK):
    """Where the hand is every tick seconds, the last point included."""
    positions, j, t = [], 0, tick
    while t < times[-1]:
        while times[j + 1] < t:
            j += 1
        span = times[j + 1] - times[j]
        f = (t - times[j]) / span if span > 0 else 1.0
        (ax, ay), (bx, by) = points[j], points[j + 1]
        positions.append((ax + f * (bx - ax), ay + f * (by - ay)))
        t += tick
    positions.append(points[-1])
    return positions


def points_along(points, step):
    """The polyline's points every `step` px of its length, both ends included."""
    out = [points[0]]
    carry = 0.0
    for a, b in zip(points, points[1:]):
        length = math.dist(a, b)
        t = step - carry
        while t <= length:
            out.append((a[0] + (b[0] - a[0]) * t / length, a[1] + (b[1] - a[1]) * t / length))
            t += step
        carry = length - (t - step)
    if out[-1] != tuple(points[-1]):
        out.append(tuple(points[-1]))
    return out


def sloppy_points(points, seed):
    """The sloppy hand along a centre line: (path, pace), two polylines of equal length. The
    hand is at path[i] when a careful hand would pass pace[i] (the rounded line without the
    wobble), so the wobble does not slow it down. Both begin and end at the line's ends."""
    rng = random.Random(seed)
    step = 0.5
    line = points_along(points, step)
    reach = int(3 * SLOPPY_SMOOTHING / step)
    weights = [math.exp(-0.5 * (k * step / SLOPPY_SMOOTHING) ** 2) for k in range(reach + 1)]
    rounded = []
    for i, (x, y) in enumerate(line):
        sx = sy = sw = 0.0
        for k in range(max(0, i - reach), min(len(line), i + reach + 1)):
            w = weights[abs(k - i)]
            sx += w * line[k][0]
            sy += w * line[k][1]
            sw += w
        dx, dy = sx / sw - x, sy / sw - y
        cut = math.hypot(dx, dy)
        if cut > SLOPPY_CUT:
            dx, dy = dx * SLOPPY_CUT / cut, dy * SLOPPY_CUT / cut
        rounded.append((x + dx, y + dy))
    long_wave, short_wave = rng.uniform(60, 160), rng.uniform(20, 50)
    phase1, phase2 = rng.uniform(0, 2 * math.pi), rng.uniform(0, 2 * math.pi)
    path = []
    for i, (x, y) in enumerate(rounded):
        a, b = rounded[max(0, i - 2)], rounded[min(len(rounded) - 1, i + 2)]
        tx, ty = b[0] - a[0], b[1] - a[1]
        tl = math.hypot(tx, ty) or 1.0
        s = i * step
        across = SLOPPY_WOBBLE * (0.6 * math.sin(2 * math.pi * s / long_wave + phase1) +
                                  0.4 * math.sin(2 * math.pi * s / short_wave + phase2))
        path.append((x - ty / tl * across, y + tx / tl * across))
    path[0], path[-1] = line[0], line[-1]
    rounded[0], rounded[-1] = line[0], line[-1]
    return path, rounded


def trace(s, screen_points, pace_points=None):
    """Carries the pointer along screen points (floats) at the hand's pace (that of
    pace_points, one for each screen point, when given); returns the seconds the hand took.
    The pointer is where the first point is already."""
    times = hand_times(pace_points or screen_points)
    moves, last = [], None
    for x, y in hand_positions(screen_points, times):
        pixel = (round(x), round(y))
        if pixel != last:
            moves += ["mousemove", pixel[0], pixel[1]]
            last = pixel
        moves += ["sleep", TICK]
    s.xdotool(*moves)
    return times[-1]


# ----- on the map -----------------------------------------------------------------------------
def viewer_path(build):
    return os.path.join(build, "tools", "Kartenansicht.exe")


def on_screen(origin, point):
    """The screen pixel of a point of the picture (whose pixel (0, 0) is at origin)."""
    return origin[0] + round(point[0]), origin[1] + round(point[1])


def open_map(s, picture):
    """Shows a picture in the map viewer inside the session's desktop; returns the screen point
    of the picture's pixel (0, 0), the viewer's client origin."""
    s.start_program(viewer_path(s.build), windows_path(picture))
    title = VIEWER_TITLE + os.path.basename(picture)
    viewer = s.wait_until(lambda: [w for w in s.windows_titled(title) if w["text"] == title],
                          timeout=60, what="the map viewer's window %r" % title)[0]
    return tuple(viewer["origin"])


def start_on_map(test, picture, **options):
    """Starts a Session (options as Session.start) whose desktop shows the picture in the map
    viewer, opened before Kelvaro as the run command does: Wine's virtual desktop puts a window
    opened or clicked later above Kelvaro on screen, topmost or not, so the viewer must come
    first and Kelvaro must be moved off the map before the map is clicked. Returns the session
    and the screen point of the picture's pixel (0, 0)."""
    origin = []
    s = Session.start(test, before=lambda s: origin.append(open_map(s, picture)), **options)
    return s, origin[0]


def move_aside(s, margin=4):
    """Drags the measuring window by its caption, as a person would, to the right edge of the
    desktop, where it hides no part of a map shown from the top-left corner."""
    w = s.window()
    left, top, right, _ = w["rect"]
    target = SCREEN[0] - (right - left) - margin
    grab_x, grab_y = left + 40, (top + w["origin"][1]) // 2  # on the caption, clear of its box
    s.move(grab_x, grab_y)
    s.press()
    moves = []
    for k in range(1, 11):
        moves += ["mousemove", grab_x + (target - left) * k // 10, grab_y, "sleep", 0.03]
    s.xdotool(*moves)
    s.release()
    s.wait_until(lambda: s.window()["rect"][0] == target, what="the measuring window at x %d"
                 % target)


def _replace_field_text(s, field, text):
    s.click_control(field)
    s.key("End", "shift+Home")
    s.type_text(text)
    s.wait_text(text, control=field)


def _number(text):
    try:
        return float(text.replace(",", "."))
    except ValueError:
        return None


def set_scale_from_bar(s, origin, record):
    """Takes the scale from the map's scale bar: "Maßstab setzen", a click at one end tick, a
    click at the other. Kelvaro puts the pixels between them into the pixel field; the bar's
    metres are typed into the metre field when the field says otherwise. Returns the texts of
    the pixel and the metre field."""
    x0, y0, x1, y1, metres = record["scale_bar"]
    s.click_control("Maßstab setzen")
    s.wait_text(SCALE_START)
    s.click(*on_screen(origin, (x0, y0)))
    s.wait_text(SCALE_END)
    s.click(*on_screen(origin, (x1, y1)))
    s.wait_text(SCALE_DONE)
    pixel, metre = s.edits()
    if _number(s.control_text(metre)) != metres:
        _replace_field_text(s, metre, "%d" % metres)
    return s.control_text(pixel), s.control_text(metre)


def distance_display(s):
    """The control that shows a distance ("... km")."""
    for c in s.controls():
        if c["text"].endswith(" km"):
            return c
    raise AssertionError("no distance display among the measuring window's controls")


def text_metres(text):
    """The metres a distance text such as "1,707 km" stands for."""
    return round(float(text.split()[0].replace(",", ".")) * 1000)


def wait_for_stop(s):
    """Waits until the message line says the measurement ended, either way; returns it."""
    def stop_message():
        text = s.control_text(None)
        return text if text in (MEASURE_DONE, ROAD_DONE) else None

    return s.wait_until(stop_message, what="the message at the stop")


def measure_road(s, origin, road, sloppy=None):
    """Measures one road: "Messung starten!", a click at the road's start, the hand along its
    centre line (the sloppy hand with that seed when sloppy is a number), a rest at its end and
    the stop press there. Kelvaro ends with either message, MEASURE_DONE or ROAD_DONE."""
    display = distance_display(s)
    points = [(origin[0] + x, origin[1] + y) for x, y in road["points"]]
    pace = None
    if sloppy is not None:
        points, pace = sloppy_points(points, sloppy)
    s.click_control("Messung starten!")
    s.wait_text(MEASURE_START)
    s.click(*on_screen(origin, road["points"][0]))
    s.wait_text(MEASURE_STOP)
    seconds = trace(s, points, pace)
    s.pause(REST)
    hand_text = s.control_text(display)
    s.press()
    message = wait_for_stop(s)
    s.release()
    text = s.control_text(display)
    metres = text_metres(text)
    true_metres = road["length_m"]
    return Measurement(road["name"], text, metres, true_metres,
                       100.0 * (metres - true_metres) / true_metres, seconds,
                       road["length_px"] / seconds * 0.05, message, hand_text)


def difference(text, true_metres):
    """A distance text's difference from the true length in per cent."""
    return 100.0 * (text_metres(text) - true_metres) / true_metres


def describe_followed(m):
    """The hand's length, the length Kelvaro gave at the stop and the true length."""
    return ("%s: the hand traced %s (%+.2f %%), Kelvaro %s %s (%+.2f %%), true length %.3f km"
            % (m.name, m.hand_text, difference(m.hand_text, m.true_metres),
               "followed the road:" if m.message == ROAD_DONE else "kept the hand's length:",
               m.text, m.difference, m.true_metres / 1000))


def describe(m):
    """One line of figures for a person to read."""
    return ("%s: measured %s, true length %.3f km, difference %+.2f %% (traced in %.1f s, "
            "%.0f px per 50 ms on average)" % (m.name, m.text, m.true_metres / 1000,
                                                 m.difference, m.seconds, m.pace))


# ----- a route longer than the screen -----------------------------------------------------------
def _viewer(s, picture):
    title = VIEWER_TITLE + os.path.basename(picture)
    return [w for w in s.windows_titled(title) if w["text"] == title][0]


def make_room(s, picture, gap=4):
    """Drags the right edge of the viewer's frame, as a person would, to just left of Kelvaro's
    window (moved aside before): a viewer as large as the desktop would cover Kelvaro as soon as
    the map is clicked, since the desktop raises a clicked window above it."""
    left, top, right, bottom = _viewer(s, picture)["rect"]
    target = s.window()["rect"][0] - gap
    grab = (right - 2, (top + bottom) // 2)
    s.move(*grab)
    s.xdotool("mousedown", 1)
    moves = []
    for k in range(1, 11):
        moves += ["mousemove", grab[0] + (target - grab[0]) * k // 10, grab[1], "sleep", 0.03]
    s.xdotool(*moves)
    s.release()
    s.wait_until(lambda: _viewer(s, picture)["rect"][2] <= target + 2,
                 what="the map viewer's right edge at x %d" % target)


def map_view(s, picture):
    """The part of the viewer's client area that Kelvaro's window does not cover, in client
    coordinates (left, top, right, bottom)."""
    viewer = _viewer(s, picture)
    left, top, right, bottom = viewer["client"]
    covered_from = s.window()["rect"][0] - viewer["origin"][0]
    return left, top, min(right, covered_from), bottom


def round_walk_scrolls(points, view, margin=VIEW_MARGIN):
    """Where the map is while each of three legs of a round walk wider than the view is traced:
    as opened, moved left until the walk's east end is in view, and back."""
    east = max(x for x, _ in points) + margin - view[2]
    return [(0, 0), (max(0, math.ceil(east)), 0), (0, 0)]


def plan_legs(points, view, scrolls, margin=VIEW_MARGIN):
    """Splits a route (picture points) into one leg per scroll position (the picture point at
    the client area's top-left corner while that leg is traced): each leg ends at the last point
    before the route leaves the view, the last one takes the rest. AssertionError when a leg
    does not begin in its view or the rest does not fit into the last one."""
    def inside(point, scroll):
        x, y = point[0] - scroll[0], point[1] - scroll[1]
        return (view[0] + margin <= x <= view[2] - margin and
                view[1] + margin <= y <= view[3] - margin)

    legs, start = [], 0
    for k, scroll in enumerate(scrolls):
        if not inside(points[start], scroll):
            raise AssertionError("leg %d does not begin in view at %r" % (k + 1, scroll))
        end = start
        while end + 1 < len(points) and inside(points[end + 1], scroll):
            end += 1
        if k == len(scrolls) - 1 and end != len(points) - 1:
            raise AssertionError("the last leg leaves the view at %r" % (scroll,))
        legs.append(points[start:end + 1])
        start = end
    return legs


def right_drag(s, start, end):
    """Drags with the right button held from the pointer's place `start` to `end` (screen)."""
    moves = ["mousedown", 3]
    for k in range(1, DRAG_STEPS + 1):
        moves += ["mousemove", start[0] + (end[0] - start[0]) * k // DRAG_STEPS,
                  start[1] + (end[1] - start[1]) * k // DRAG_STEPS, "sleep", 0.03]
    s.xdotool(*moves + ["mouseup", 3])
    s.pause()


def measure_in_legs(s, origin, view, road, scrolls, between=None):
    """Measures a route in legs, one per scroll position (plan_legs): the start click, each leg
    traced by the hand, then the space bar, a right-button drag of the map to the next scroll
    position and the space bar again; the stop press at the end of the last leg. The map is at
    scrolls[0] when called. between(s, k), if given, runs during the k-th pause (from 1), after
    the drag. Kelvaro ends with either message, MEASURE_DONE or ROAD_DONE (every leg followed).
    Returns a LegMeasurement."""
    display = distance_display(s)
    legs = plan_legs(road["points"], view, scrolls)

    def screen(point, scroll):
        return (origin[0] + point[0] - scroll[0], origin[1] + point[1] - scroll[1])

    s.click_control("Messung starten!")
    s.wait_text(MEASURE_START)
    s.click(*map(round, screen(legs[0][0], scrolls[0])))
    s.wait_text(MEASURE_STOP)
    texts, seconds = [], 0.0
    for k, (leg, scroll) in enumerate(zip(legs, scrolls)):
        if k > 0:
            s.key("space")
            s.wait_text(MEASURE_STOP)
        seconds += trace(s, [screen(p, scroll) for p in leg])
        s.pause(REST)
        if k == len(legs) - 1:
            break
        s.key("space")
        s.wait_text(MEASURE_PAUSED)
        texts.append(s.control_text(display))
        here = screen(leg[-1], scroll)
        there = screen(leg[-1], scrolls[k + 1])
        right_drag(s, tuple(map(round, here)), tuple(map(round, there)))
        if between is not None:
            between(s, k + 1)
    hand_text = s.control_text(display)
    s.press()
    message = wait_for_stop(s)
    s.release()
    texts.append(s.control_text(display))
    metres = text_metres(texts[-1])
    true_metres = road["length_m"]
    whole = Measurement(road["name"], texts[-1], metres, true_metres,
                        100.0 * (metres - true_metres) / true_metres, seconds,
                        road["length_px"] / seconds * 0.05, message, hand_text)
    return LegMeasurement(texts, legs, whole)


def describe_legs(result, metres_per_pixel):
    """A line per leg (what Kelvaro added, the leg's true length) and the total."""
    lines, before = [], 0
    for k, (text, leg) in enumerate(zip(result.texts, result.legs)):
        metres = text_metres(text)
        true = sum(math.dist(a, b) for a, b in zip(leg, leg[1:])) * metres_per_pixel
        lines.append("leg %d: %+.3f km (display %s), true %.3f km"
                     % (k + 1, (metres - before) / 1000, text, true / 1000))
        before = metres
    lines.append(describe(result.total))
    lines.append("message at the stop: %s" % result.total.message)
    return "\n".join(lines)
