// The overlay: a line drawn over every window of the screen, for the path the program is
// measuring or the stretch it is taking as its scale. It is a second top-level window, owned
// and drawn by the interface thread like every window; the program thread asks for each step
// through the command channel. The overlay never takes a click, the focus or the activation,
// and is in neither the task bar nor Alt+Tab.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// CMD_OVERLAY_BEGIN and CMD_OVERLAY_ADD: a point in virtual-screen coordinates (those of
// GetCursorPos). Owned by the sender.
struct OverlayPointCommand {
    std::int32_t x, y;
};
// CMD_OVERLAY_LINE: the straight line from (x0, y0) to (x1, y1). Owned by the sender.
struct OverlayLineCommand {
    std::int32_t x0, y0, x1, y1;
};
// CMD_OVERLAY_PATH: the path through points[0..count), virtual-screen coordinates. Owned by
// the sender, the points too; count 0 (or no points) clears.
struct OverlayPathCommand {
    const POINT* points;
    std::uint32_t count;
};

// Program thread. Each call is one synchronous command, except where it would change nothing.
// Hides whatever is shown and starts a new path at `start`: the dot at the start point.
void BeginOverlayPath(POINT start);
// One more point of the path: draws the segment from the path's last point to `next`. The
// screen shows it with the next step at the latest. A point equal to the last one draws
// nothing; the first such point shows everything drawn, later ones cost no command.
void AddOverlayPoint(POINT next);
// Replaces whatever is shown by the straight line from `start` to `end`, with the dot at
// `start`. The screen shows a line that keeps changing every third time; the first repeat of
// the same line shows it, later repeats cost no command.
void SetOverlayLine(POINT start, POINT end);
// Replaces whatever is shown by the path through points[0..count), screen coordinates, with the
// start dot at points[0], and shows it at once. One command however many points. Count 0 (or no
// points) clears as ClearOverlay does; count 1 shows the dot alone. Afterwards the path is kept
// (KeepOverlayUntilPress) or continued (AddOverlayPoint) as a traced one. More than 2^32 - 1
// points: the first 2^32 - 1 are shown.
void ShowOverlayPath(const POINT* points, std::size_t count);
// What is shown stays until the next mouse press anywhere (which reaches its window as
// always), then goes by itself. Until then a mouse hook watches the presses; it goes with it.
void KeepOverlayUntilPress();
// Hides the line and forgets it. The window stays, hidden, for the next line.
void ClearOverlay();

// Window-system start-up (registers the commands) and teardown (the window, its class, the
// hook and the drawing objects go). Interface thread.
void StartOverlay();
void StopOverlay();

// Any thread: whether the press hook is installed right now (it never is while no line waits
// for a press, so an idle program costs nothing).
bool OverlayHookInstalled();
