// What the overlay shows and when it reaches the screen. The overlay keeps only what the next
// step needs: a path's start (for the dot) and its last points, or a straight line's two ends.
// Each step is drawn into the tiles' bitmaps at once; what the bitmaps gained reaches the
// screen every third step of a path or of a moving line, at once when the mouse rests, when
// the line is kept and for the first dot. Each change of a colour-keyed window makes the
// system work out the window's new shape and repaint every piece the shape gained, so a line
// shown three steps at a time costs about a third as much.
//
// The same point sent twice means the mouse rests, so the line is shown now. The program thread
// hands the overlay a sample of the cursor at a steady rate; a sample equal to the last one goes
// on once (overlay_requests.cpp drops the later ones), and that repeat shows everything drawn.
// This ties the sample rate to how far the line trails the cursor: while the mouse moves, the
// screen is at most two samples behind (100 ms at the measuring's 50 ms), and a slower rate
// makes it trail further. The same holds for the same straight line sent twice.
#include "runtime/window/overlay_internal.h"

namespace overlay {
namespace {

// The points a path's next step needs: its start (for the dot), its last point and the new one.
constexpr std::size_t kKeptPoints = 3;
constexpr int kStepsPerShow = 3;  // a path reaches the screen every third step

// Interface thread only.
bool g_shown = false;  // a line is shown (some of its tiles are)
// What is shown, in virtual-screen coordinates: a path's start and its last points (at most
// kKeptPoints), or a straight line's two ends.
POINT g_points[kKeptPoints] = {};
std::size_t g_pointCount = 0;
int g_unshownSteps = 0;  // steps of the path drawn since the bitmaps were last shown

// Copies to the windows what the bitmaps gained since the last time.
void ShowDrawn() {
    ShowTilesDrawn();
    g_unshownSteps = 0;
}

// The tiles and the drawing objects, made with the first line.
bool Prepare() {
    if (!PrepareTiles())
        return false;
    PrepareLineStyles();
    return true;
}

}  // namespace

void ClearShown() {
    RemovePressHook();
    HideTiles();
    g_shown = false;
    g_pointCount = 0;
    g_unshownSteps = 0;
}

void BeginShownPath(const POINT& start) {
    ClearShown();
    if (!Prepare())
        return;
    g_points[0] = start;
    g_pointCount = 1;
    g_shown = true;
    DrawNewestStep(g_points, g_pointCount);
    ShowDrawn();
}

// A point equal to the last one means the mouse rests: what is drawn is shown.
void AddShownPoint(const POINT& next) {
    if (!g_shown || g_pointCount == 0)
        return;
    if (SamePoint(next, g_points[g_pointCount - 1])) {
        ShowDrawn();
        return;
    }
    if (g_pointCount == kKeptPoints) {  // the start stays; the oldest of the others goes
        g_points[1] = g_points[2];
        --g_pointCount;
    }
    g_points[g_pointCount++] = next;
    DrawNewestStep(g_points, g_pointCount);
    if (++g_unshownSteps >= kStepsPerShow)
        ShowDrawn();
}

// The line replaces what was shown: where the old line was, the same shapes are drawn in the
// key colour, then the new line. Like a path, a line that keeps moving reaches the screen every
// third time; the same line again means the mouse rests, and it is shown.
void ShowStraightLine(const POINT& start, const POINT& end) {
    const bool wasLine = g_shown && g_pointCount == 2;
    if (wasLine && SamePoint(g_points[0], start) && SamePoint(g_points[1], end)) {
        ShowDrawn();
        return;
    }
    const POINT old[2] = {g_points[0], g_points[1]};
    if (!wasLine) {
        ClearShown();  // a path, if one was shown
        if (!Prepare())
            return;
    }
    g_points[0] = start;
    g_points[1] = end;
    g_pointCount = 2;
    g_shown = true;
    DrawStraightLine(wasLine ? old : nullptr, g_points);
    if (!wasLine || ++g_unshownSteps >= kStepsPerShow)
        ShowDrawn();
}

// A whole path replaces what was shown and is shown at once. The overlay keeps its start and its
// last points, as if it had been traced, so it can be kept or continued.
void ShowWholePath(const POINT* points, std::size_t count) {
    ClearShown();
    if (count == 0 || !Prepare())
        return;
    DrawWholePath(points, count);
    g_points[0] = points[0];
    g_pointCount = 1;
    for (std::size_t n = count > kKeptPoints ? count - (kKeptPoints - 1) : 1; n < count; ++n)
        g_points[g_pointCount++] = points[n];
    g_shown = true;
    ShowDrawn();
}

void KeepShown() {
    if (!g_shown || !AnyShownTile())
        return;  // nothing on the screen that a press would have to take away
    ShowDrawn();
    // A click on another topmost window since the line was shown may have raised it above.
    RaiseShownTiles();
    InstallPressHook();
}

void ResetShown() {
    g_shown = false;
    g_pointCount = 0;
}

}  // namespace overlay
