// The parts of the overlay and what they ask of each other, all on the interface thread:
// the tiles with their windows and bitmaps (overlay_tiles.cpp), the shapes of the line drawn
// into them (overlay_shapes.cpp), what is shown and when it reaches the screen
// (overlay_showing.cpp), the dismissal at the next press (overlay_dismissal.cpp) and the
// program thread's requests (overlay_requests.cpp). Each part keeps its state to itself.
// Not for use outside the overlay (but for the test step at the end): the rest of the program
// uses runtime/window/overlay.h.
#pragma once
#include <windows.h>

#include <cstddef>
#include <functional>

namespace overlay {

// Every pixel of this colour in a tile shows what lies below; never a colour of the line.
constexpr COLORREF kColourKey = RGB(0, 255, 0);

inline bool SamePoint(const POINT& a, const POINT& b) {
    return a.x == b.x && a.y == b.y;
}

// --- the tiles (overlay_tiles.cpp) ------------------------------------------------------------

// The window class and the key brush, made with the first line, and a grid over the virtual
// screen as it is now. False when the class cannot be registered: then no line is shown, and
// nothing else changes.
bool PrepareTiles();
// Calls draw(dc) with the bitmap of every tile that `box` (virtual-screen coordinates) touches
// and `reaches` accepts (given the tile's area), and notes the part of `box` inside the tile for
// ShowTilesDrawn. Hidden tiles are shown first, empty. The bitmaps' coordinates are those of
// the screen.
void DrawIntoTiles(const RECT& box, const std::function<bool(const RECT& area)>& reaches,
                   const std::function<void(HDC dc)>& draw);
// Copies to the windows what the bitmaps gained since the last time.
void ShowTilesDrawn();
// Hides every shown tile; the windows stay for the next line.
void HideTiles();
// A shown tile's window, or null when none is shown.
HWND AnyShownTile();
// Puts every shown tile on top of the topmost windows again.
void RaiseShownTiles();
// Start-up: no grid, no class. Teardown: the windows, their bitmaps, the brush and the class go.
void ResetTiles();
void ReleaseTiles();

// --- the shapes (overlay_shapes.cpp) ----------------------------------------------------------

// The pens and brushes of the line and of its erasing, made once.
void PrepareLineStyles();
void DeleteLineStyles();
// Draws the newest step of a path of `count` points (count >= 1): the segment that ends at the
// last point, and the start dot where the segment may have covered it.
void DrawNewestStep(const POINT* points, std::size_t count);
// Draws the straight line line[0] to line[1] with its dot; with `old` (the two ends of the line
// shown until now) it first erases that line by drawing it in the key colour.
void DrawStraightLine(const POINT* old, const POINT* line);
// Draws the whole path of `count` points (count >= 1): each tile gets the segments that reach
// it, then the dot.
void DrawWholePath(const POINT* points, std::size_t count);

// --- what is shown (overlay_showing.cpp) ------------------------------------------------------

void BeginShownPath(const POINT& start);
void AddShownPoint(const POINT& next);
void ShowStraightLine(const POINT& start, const POINT& end);
void ShowWholePath(const POINT* points, std::size_t count);
void KeepShown();
// Hides the line, forgets it and removes the press hook.
void ClearShown();
void ResetShown();  // start-up

// --- the dismissal (overlay_dismissal.cpp) ----------------------------------------------------

// Installs the press hook for the line now shown (once), removes it.
void InstallPressHook();
void RemovePressHook();
// A tile received MSG_OVERLAY_PRESS.
void OnPressMessage();
void ResetPressHook();  // start-up
// For tests: a step the interface thread runs while it sets up a kept line's hook, between
// installing the hook and reading which buttons are down (null: none, as normally). Program
// thread, before KeepOverlayUntilPress.
using KeepSetupStep = void (*)();
void SetKeepSetupStep(KeepSetupStep step);

}  // namespace overlay
