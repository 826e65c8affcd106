// The overlay on the interface thread, and the program thread's requests to it.
//
// The overlay is a grid of square tiles over the virtual screen, each a popup window of class
// "LINIE", layered with a colour key: every pixel of the key colour shows what lies below, so
// only the line itself covers other windows. A tile is made the first time the line reaches
// it and is then only hidden and shown again; the tiles go at the window-system teardown.
// Tiles rather than one window over the whole screen, because the system looks at every
// pixel of a colour-keyed window each time it shows a change: a step of the line changes one
// or two small tiles, not the whole screen.
//
// Each tile is transparent to the mouse (WS_EX_LAYERED with WS_EX_TRANSPARENT: every press
// and release reaches the window below, also Kelvaro's own), never activated
// (WS_EX_NOACTIVATE, shown without activation), topmost, and a tool window without a title,
// so it is in neither the task bar nor Alt+Tab.
//
// Each tile keeps its picture in a bitmap of its own, as the main window does: a step of the
// line (one segment per point, runtime/window/line_drawing.h) is drawn into the bitmaps of the
// tiles it reaches, and WM_PAINT copies from the bitmap. So the overlay needs only the last few
// points of a path, however long it grows. A straight line that moves is erased by drawing it
// again in the key colour. Drawing happens here on the interface thread; the program thread
// sends one command per step.
//
// What the bitmaps gained reaches the screen every third step of a path or a moving line, and
// at once when the mouse rests (the program thread then sends the last point or line once
// more), when the line is kept and for the first dot. Each change of a colour-keyed window makes
// the system work out the window's new shape and repaint every piece the shape gained, so a
// line shown three steps at a time costs about a third as much; it trails the cursor by two
// samples (100 ms) at most.
//
// A kept line waits for the next mouse press anywhere. A low-level mouse hook, installed only
// while a kept line is shown, notes the press and posts MSG_OVERLAY_PRESS to a tile, which
// then clears the line and removes the hook; the hook always hands the press on unchanged. A
// button that was already down when the line was kept (the press that ended the measurement)
// counts only after its release.
#include "runtime/window/overlay.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "runtime/core/command_channel.h"
#include "runtime/core/ids.h"
#include "runtime/core/runtime.h"
#include "runtime/window/line_drawing.h"

namespace {

constexpr const char* kClassName = "LINIE";
constexpr COLORREF kColourKey = RGB(0, 255, 0);  // never a colour of the line
static_assert(kColourKey != kLineColour && kColourKey != kStartRingColour,
              "the line's colours must differ from the colour key");
constexpr DWORD kOverlayExStyle =
    WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
constexpr int kTileSize = 128;
// How far a drawing reaches beyond its points: half the line's width, the start ring.
constexpr int kLineReach = kLineWidth / 2 + 1;
constexpr int kDotReach = kStartRingRadius + 1;

// The mouse buttons whose presses dismiss a kept line.
enum Button { kLeft, kRight, kMiddle, kExtra1, kExtra2, kButtonCount };

struct Tile {
    HWND window = nullptr;
    RECT area = {};  // in virtual-screen coordinates
    bool shown = false;
    HDC memory = nullptr;  // holds the tile's picture; its coordinates are screen coordinates
    HBITMAP bitmap = nullptr;
    HGDIOBJ firstBitmap = nullptr;  // the one CreateCompatibleDC gave the memory DC
    RECT unshown = {};              // drawn into the bitmap, not yet copied to the window
};

// The points a path's next step needs: its start (for the dot), its last point and the new one.
constexpr std::size_t kKeptPoints = 3;
constexpr int kStepsPerShow = 3;  // a path reaches the screen every third step

// Interface thread only.
bool g_classRegistered = false;
RECT g_screen = {};         // the virtual screen the grid covers
int g_columns = 0;          // of the grid
int g_rows = 0;             //
std::vector<Tile> g_tiles;  // row by row; a tile's window is made when the line first reaches it
bool g_shown = false;       // a line is shown (some of its tiles are)
// What is shown, in virtual-screen coordinates: a path's start and its last points (at most
// kKeptPoints), or a straight line's two ends.
POINT g_points[kKeptPoints] = {};
std::size_t g_pointCount = 0;
int g_unshownSteps = 0;  // steps of the path drawn since the bitmaps were last shown
LineStyle g_draw;
LineStyle g_erase;  // the same shapes in the key colour
HBRUSH g_keyBrush = nullptr;
HHOOK g_pressHook = nullptr;
bool g_heldAtKeep[kButtonCount] = {};  // down when the line was kept, not released since
bool g_pressSeen = false;              // the hook posted MSG_OVERLAY_PRESS for this line

// Written by the interface thread when it installs or removes the hook; read by anyone.
std::atomic<bool> g_hookInstalled{false};

// Program thread only: what it last asked for, so that a step that would change nothing
// costs no command (a resting mouse sends no segment every sample).
bool g_sentPath = false;
POINT g_sentPoint = {};
bool g_restSent = false;  // the last point went twice: the interface thread knows the mouse rests
bool g_sentLine = false;
OverlayLineCommand g_sentLineEnds = {};

bool SamePoint(const POINT& a, const POINT& b) {
    return a.x == b.x && a.y == b.y;
}

RECT VirtualScreen() {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// --- the tiles -----------------------------------------------------------------------------

void DestroyTiles() {
    for (Tile& tile : g_tiles) {
        if (tile.window)
            DestroyWindow(tile.window);
        if (tile.memory) {
            SelectObject(tile.memory, tile.firstBitmap);
            DeleteObject(tile.bitmap);
            DeleteDC(tile.memory);
        }
    }
    g_tiles.clear();
    g_columns = g_rows = 0;
}

// A grid over the virtual screen as it is now; a changed screen (a monitor added or moved)
// gets a new grid.
void FitGrid() {
    const RECT screen = VirtualScreen();
    if (!g_tiles.empty() && EqualRect(&screen, &g_screen))
        return;
    DestroyTiles();
    g_screen = screen;
    const int width = std::max(0L, screen.right - screen.left);
    const int height = std::max(0L, screen.bottom - screen.top);
    g_columns = (width + kTileSize - 1) / kTileSize;
    g_rows = (height + kTileSize - 1) / kTileSize;
    g_tiles.resize(static_cast<std::size_t>(g_columns) * static_cast<std::size_t>(g_rows));
    for (int row = 0; row < g_rows; ++row) {
        for (int column = 0; column < g_columns; ++column) {
            const LONG left = screen.left + column * kTileSize;
            const LONG top = screen.top + row * kTileSize;
            g_tiles[static_cast<std::size_t>(row * g_columns + column)].area = {
                left, top, std::min(left + kTileSize, screen.right),
                std::min(top + kTileSize, screen.bottom)};
        }
    }
}

RECT TileRect(const Tile& tile) {
    return {0, 0, tile.area.right - tile.area.left, tile.area.bottom - tile.area.top};
}

// The tile's window and its bitmap. False when either cannot be made: then that part of the
// line is not shown, and nothing else changes.
bool MakeTile(Tile& tile) {
    const RECT size = TileRect(tile);
    tile.window =
        CreateWindowExA(kOverlayExStyle, kClassName, "", WS_POPUP, tile.area.left, tile.area.top,
                        size.right, size.bottom, nullptr, nullptr, RuntimeInstance(), nullptr);
    if (!tile.window)
        return false;
    SetLayeredWindowAttributes(tile.window, kColourKey, 0, LWA_COLORKEY);
    HDC dc = GetDC(tile.window);
    tile.memory = CreateCompatibleDC(dc);
    tile.bitmap = CreateCompatibleBitmap(dc, size.right, size.bottom);
    ReleaseDC(tile.window, dc);
    if (!tile.memory || !tile.bitmap) {
        if (tile.bitmap)
            DeleteObject(tile.bitmap);
        if (tile.memory)
            DeleteDC(tile.memory);
        DestroyWindow(tile.window);
        tile = Tile{nullptr, tile.area};
        return false;
    }
    tile.firstBitmap = SelectObject(tile.memory, tile.bitmap);
    SetWindowOrgEx(tile.memory, tile.area.left, tile.area.top, nullptr);  // screen coordinates
    return true;
}

// Copies `part` (screen coordinates, inside the tile) from the tile's bitmap to its window.
void CopyToWindow(const Tile& tile, const RECT& part, HDC dc) {
    BitBlt(dc, part.left - tile.area.left, part.top - tile.area.top, part.right - part.left,
           part.bottom - part.top, tile.memory, part.left, part.top, SRCCOPY);
}

// Shows the tile, empty: its bitmap filled with the key colour, on top of every window.
bool ShowTile(Tile& tile) {
    if (tile.shown)
        return true;
    if (!tile.window && !MakeTile(tile))
        return false;
    FillRect(tile.memory, &tile.area, g_keyBrush);
    SetRectEmpty(&tile.unshown);
    SetWindowPos(tile.window, HWND_TOPMOST, tile.area.left, tile.area.top,
                 tile.area.right - tile.area.left, tile.area.bottom - tile.area.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    HDC dc = GetDC(tile.window);
    CopyToWindow(tile, tile.area, dc);
    ReleaseDC(tile.window, dc);
    tile.shown = true;
    return true;
}

// What a drawing covers: the segment from `from` to `to` (a dot when they are equal) widened
// by `reach` pixels on every side.
struct Shape {
    POINT from;
    POINT to;
    int reach;
};

RECT ShapeBox(const Shape& shape) {
    return {std::min(shape.from.x, shape.to.x) - shape.reach,
            std::min(shape.from.y, shape.to.y) - shape.reach,
            std::max(shape.from.x, shape.to.x) + shape.reach + 1,
            std::max(shape.from.y, shape.to.y) + shape.reach + 1};
}

// Whether the shape reaches into `area` (clipping the segment against the area widened by the
// shape's reach, after Liang and Barsky).
bool Reaches(const Shape& shape, RECT area) {
    InflateRect(&area, shape.reach, shape.reach);
    const double dx = shape.to.x - shape.from.x;
    const double dy = shape.to.y - shape.from.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(shape.from.x - area.left),
                         static_cast<double>(area.right - 1 - shape.from.x),
                         static_cast<double>(shape.from.y - area.top),
                         static_cast<double>(area.bottom - 1 - shape.from.y)};
    double enter = 0.0, leave = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;  // parallel to this edge and outside it
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter > leave)
            return false;
    }
    return true;
}

// Calls draw(dc) with the bitmap of every tile that one of the shapes reaches and notes the
// part of the shapes' box inside the tile for ShowDrawn. Hidden tiles are shown first.
template <typename Draw>
void DrawInto(const Shape* shapes, std::size_t count, Draw draw) {
    if (g_columns == 0 || g_rows == 0 || count == 0)
        return;
    RECT box = ShapeBox(shapes[0]);
    for (std::size_t i = 1; i < count; ++i) {
        const RECT more = ShapeBox(shapes[i]);
        UnionRect(&box, &box, &more);
    }
    const auto cell = [](LONG offset, int cells) {
        return std::min(cells - 1, std::max(0, static_cast<int>(offset / kTileSize)));
    };
    const int first = cell(box.left - g_screen.left, g_columns);
    const int last = cell(box.right - g_screen.left, g_columns);
    const int top = cell(box.top - g_screen.top, g_rows);
    const int bottom = cell(box.bottom - g_screen.top, g_rows);
    for (int row = top; row <= bottom; ++row) {
        for (int column = first; column <= last; ++column) {
            Tile& tile = g_tiles[static_cast<std::size_t>(row * g_columns + column)];
            RECT part = {};
            if (!IntersectRect(&part, &box, &tile.area))
                continue;
            bool reached = false;
            for (std::size_t i = 0; i < count && !reached; ++i)
                reached = Reaches(shapes[i], tile.area);
            if (!reached || !ShowTile(tile))
                continue;
            draw(tile.memory);
            UnionRect(&tile.unshown, &tile.unshown, &part);
        }
    }
}

// Copies to the windows what the bitmaps gained since the last time.
void ShowDrawn() {
    for (Tile& tile : g_tiles) {
        if (!tile.shown || IsRectEmpty(&tile.unshown))
            continue;
        HDC dc = GetDC(tile.window);
        CopyToWindow(tile, tile.unshown, dc);
        ReleaseDC(tile.window, dc);
        SetRectEmpty(&tile.unshown);
    }
    g_unshownSteps = 0;
}

bool Overlap(const Shape& a, const Shape& b) {
    RECT boxA = ShapeBox(a), boxB = ShapeBox(b), both = {};
    return IntersectRect(&both, &boxA, &boxB) != FALSE;
}

// What the newest step of a path draws on: its new segment, and the start dot where the
// segment may have covered it. Returns the count.
std::size_t StepShapes(const POINT* points, std::size_t count, Shape* shapes) {
    const Shape dot = {points[0], points[0], kDotReach};
    if (count < 2) {
        shapes[0] = dot;
        return 1;
    }
    shapes[0] = {points[count - 2], points[count - 1], kLineReach};
    if (!Overlap(shapes[0], dot))
        return 1;
    shapes[1] = dot;
    return 2;
}

void DrawNewestStep() {
    Shape shapes[2];
    const std::size_t count = StepShapes(g_points, g_pointCount, shapes);
    DrawInto(shapes, count, [](HDC dc) { DrawPathStep(dc, g_draw, g_points, g_pointCount); });
}

// --- dismissal at the next press -------------------------------------------------------------

HWND AnyShownTile() {
    for (const Tile& tile : g_tiles) {
        if (tile.shown)
            return tile.window;
    }
    return nullptr;
}

void NoteButton(UINT message, WORD extraButton) {
    int button = -1;
    bool down = false;
    switch (message) {
        case WM_LBUTTONDOWN:
            down = true;
            [[fallthrough]];
        case WM_LBUTTONUP:
            button = kLeft;
            break;
        case WM_RBUTTONDOWN:
            down = true;
            [[fallthrough]];
        case WM_RBUTTONUP:
            button = kRight;
            break;
        case WM_MBUTTONDOWN:
            down = true;
            [[fallthrough]];
        case WM_MBUTTONUP:
            button = kMiddle;
            break;
        case WM_XBUTTONDOWN:
            down = true;
            [[fallthrough]];
        case WM_XBUTTONUP:
            button = extraButton == XBUTTON2 ? kExtra2 : kExtra1;
            break;
        default:
            return;  // moves and wheel turns are no press
    }
    if (!down) {
        g_heldAtKeep[button] = false;
        return;
    }
    if (g_heldAtKeep[button] || g_pressSeen)
        return;
    g_pressSeen = true;
    PostMessageA(AnyShownTile(), MSG_OVERLAY_PRESS, 0, 0);
}

// Sees every mouse event of the desktop while a kept line waits; changes none of them.
LRESULT CALLBACK PressHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        NoteButton(static_cast<UINT>(wParam), event ? HIWORD(event->mouseData) : 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void InstallHook() {
    if (g_pressHook)
        return;
    const int keys[kButtonCount] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};
    for (int i = 0; i < kButtonCount; ++i) g_heldAtKeep[i] = GetAsyncKeyState(keys[i]) < 0;
    g_pressSeen = false;
    // Without the hook the line stays until the next line or the end of the program.
    g_pressHook = SetWindowsHookExA(WH_MOUSE_LL, PressHook, RuntimeInstance(), 0);
    g_hookInstalled.store(g_pressHook != nullptr);
}

void RemoveHook() {
    if (g_pressHook) {
        UnhookWindowsHookEx(g_pressHook);
        g_pressHook = nullptr;
        g_hookInstalled.store(false);
    }
    g_pressSeen = false;
}

// --- the overlay's actions -------------------------------------------------------------------

void Clear() {
    RemoveHook();
    for (Tile& tile : g_tiles) {
        if (tile.shown) {
            ShowWindow(tile.window, SW_HIDE);
            tile.shown = false;
        }
    }
    g_shown = false;
    g_pointCount = 0;
    g_unshownSteps = 0;
}

void OnPaint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    for (const Tile& tile : g_tiles) {
        if (tile.window == window && tile.memory) {
            RECT part = paint.rcPaint;
            OffsetRect(&part, tile.area.left, tile.area.top);
            CopyToWindow(tile, part, dc);
        }
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK OverlayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT copies the whole picture
        case WM_PAINT:
            OnPaint(window);
            return 0;
        case MSG_OVERLAY_PRESS:
            if (g_pressSeen)  // a message the hook did not post for this line changes nothing
                Clear();
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The class and the drawing objects, made with the first line. False when the class cannot be
// registered: then no line is shown, and nothing else changes.
bool Prepare() {
    if (!g_classRegistered) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = OverlayProc;
        windowClass.hInstance = RuntimeInstance();
        windowClass.hbrBackground = nullptr;
        windowClass.lpszClassName = kClassName;
        if (!RegisterClassA(&windowClass))
            return false;
        g_classRegistered = true;
        g_draw = MakeLineStyle(kLineColour, kStartRingColour);
        g_erase = MakeLineStyle(kColourKey, kColourKey);
        g_keyBrush = CreateSolidBrush(kColourKey);
    }
    FitGrid();
    return true;
}

void Begin(const POINT& start) {
    Clear();
    if (!Prepare())
        return;
    g_points[0] = start;
    g_pointCount = 1;
    g_shown = true;
    DrawNewestStep();
    ShowDrawn();
}

// A point equal to the last one means the mouse rests: what is drawn is shown.
void Add(const POINT& next) {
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
    DrawNewestStep();
    if (++g_unshownSteps >= kStepsPerShow)
        ShowDrawn();
}

// The line replaces what was shown: where the old line was, the same shapes are drawn in the
// key colour, then the new line. Like a path, a line that keeps moving reaches the screen every
// third time; the same line again means the mouse rests, and it is shown.
void Line(const POINT& start, const POINT& end) {
    const bool wasLine = g_shown && g_pointCount == 2;
    if (wasLine && SamePoint(g_points[0], start) && SamePoint(g_points[1], end)) {
        ShowDrawn();
        return;
    }
    const POINT old[2] = {g_points[0], g_points[1]};
    if (!wasLine) {
        Clear();  // a path, if one was shown
        if (!Prepare())
            return;
    }
    g_points[0] = start;
    g_points[1] = end;
    g_pointCount = 2;
    g_shown = true;
    const Shape shapes[4] = {{start, end, kLineReach},
                             {start, start, kDotReach},
                             {old[0], old[1], kLineReach},
                             {old[0], old[0], kDotReach}};
    DrawInto(shapes, wasLine ? 4 : 2, [&](HDC dc) {
        if (wasLine)
            DrawPath(dc, g_erase, old, 2);
        DrawPath(dc, g_draw, g_points, 2);
    });
    if (!wasLine || ++g_unshownSteps >= kStepsPerShow)
        ShowDrawn();
}

void Keep() {
    if (!g_shown || !AnyShownTile())
        return;  // nothing on the screen that a press would have to take away
    ShowDrawn();
    // A click on another topmost window since the line was shown may have raised it above.
    for (const Tile& tile : g_tiles) {
        if (tile.shown) {
            SetWindowPos(tile.window, HWND_TOPMOST, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    InstallHook();
}

// --- the commands as the command channel hands them over ----------------------------------

void OnBeginCommand(LPARAM record) {
    if (const auto* point = reinterpret_cast<const OverlayPointCommand*>(record))
        Begin({point->x, point->y});
}

void OnAddCommand(LPARAM record) {
    if (const auto* point = reinterpret_cast<const OverlayPointCommand*>(record))
        Add({point->x, point->y});
}

void OnLineCommand(LPARAM record) {
    if (const auto* line = reinterpret_cast<const OverlayLineCommand*>(record))
        Line({line->x0, line->y0}, {line->x1, line->y1});
}

void OnKeepCommand(LPARAM) {
    Keep();
}

void OnClearCommand(LPARAM) {
    Clear();
}

void SendPoint(CommandId id, const POINT& point) {
    OverlayPointCommand record{point.x, point.y};
    SendCommand(id, reinterpret_cast<LPARAM>(&record));
}

}  // namespace

void BeginOverlayPath(POINT start) {
    g_sentPath = true;
    g_sentPoint = start;
    g_restSent = true;
    g_sentLine = false;
    SendPoint(CMD_OVERLAY_BEGIN, start);
}

void AddOverlayPoint(POINT next) {
    if (g_sentPath && SamePoint(next, g_sentPoint)) {
        if (g_restSent)
            return;
        g_restSent = true;  // the first sample at rest: the interface thread shows the rest
    } else {
        g_sentPoint = next;
        g_restSent = false;
    }
    SendPoint(CMD_OVERLAY_ADD, next);
}

void SetOverlayLine(POINT start, POINT end) {
    OverlayLineCommand record{start.x, start.y, end.x, end.y};
    if (g_sentLine && g_sentLineEnds.x0 == record.x0 && g_sentLineEnds.y0 == record.y0 &&
        g_sentLineEnds.x1 == record.x1 && g_sentLineEnds.y1 == record.y1) {
        if (g_restSent)
            return;
        g_restSent = true;  // the first time at rest: the interface thread shows the line
    } else {
        g_restSent = false;
    }
    g_sentLine = true;
    g_sentLineEnds = record;
    g_sentPath = false;
    SendCommand(CMD_OVERLAY_LINE, reinterpret_cast<LPARAM>(&record));
}

void KeepOverlayUntilPress() {
    g_sentPath = g_sentLine = false;
    SendCommand(CMD_OVERLAY_KEEP, 0);
}

void ClearOverlay() {
    g_sentPath = g_sentLine = false;
    SendCommand(CMD_OVERLAY_CLEAR, 0);
}

void StartOverlay() {
    g_classRegistered = false;
    g_tiles.clear();
    g_columns = g_rows = 0;
    g_shown = false;
    g_pointCount = 0;
    g_pressHook = nullptr;
    g_hookInstalled.store(false);
    RegisterCommand(CMD_OVERLAY_BEGIN, OnBeginCommand);
    RegisterCommand(CMD_OVERLAY_ADD, OnAddCommand);
    RegisterCommand(CMD_OVERLAY_LINE, OnLineCommand);
    RegisterCommand(CMD_OVERLAY_KEEP, OnKeepCommand);
    RegisterCommand(CMD_OVERLAY_CLEAR, OnClearCommand);
}

void StopOverlay() {
    Clear();
    DestroyTiles();
    DeleteLineStyle(&g_draw);
    DeleteLineStyle(&g_erase);
    if (g_keyBrush) {
        DeleteObject(g_keyBrush);
        g_keyBrush = nullptr;
    }
    if (g_classRegistered) {
        UnregisterClassA(kClassName, RuntimeInstance());
        g_classRegistered = false;
    }
}

bool OverlayHookInstalled() {
    return g_hookInstalled.load();
}
