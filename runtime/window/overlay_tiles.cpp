// The overlay's windows: a grid of square tiles over the virtual screen, each a popup window of
// class "LINIE", layered with a colour key: every pixel of the key colour shows what lies
// below, so only the line itself covers other windows. A tile is made the first time the line
// reaches it and is then only hidden and shown again; the tiles go at the window-system
// teardown. Tiles rather than one window over the whole screen, because the system looks at
// every pixel of a colour-keyed window each time it shows a change: a step of the line changes
// one or two small tiles, not the whole screen.
//
// Each tile is transparent to the mouse (WS_EX_LAYERED with WS_EX_TRANSPARENT: every press
// and release reaches the window below, also Kelvaro's own), never activated
// (WS_EX_NOACTIVATE, shown without activation), topmost, and a tool window without a title,
// so it is in neither the task bar nor Alt+Tab.
//
// Each tile keeps its picture in a bitmap of its own, as the main window does: what is drawn
// goes into the bitmaps of the tiles it reaches, and WM_PAINT copies from the bitmap. Which
// parts a bitmap gained is noted per tile until they are copied to the window.
#include <algorithm>
#include <vector>

#include "runtime/core/ids.h"
#include "runtime/core/runtime.h"
#include "runtime/window/overlay_internal.h"

namespace overlay {
namespace {

constexpr const char* kClassName = "LINIE";
constexpr DWORD kOverlayExStyle =
    WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
constexpr int kTileSize = 128;

struct Tile {
    HWND window = nullptr;
    RECT area = {};  // in virtual-screen coordinates
    bool shown = false;
    HDC memory = nullptr;  // holds the tile's picture; its coordinates are screen coordinates
    HBITMAP bitmap = nullptr;
    HGDIOBJ firstBitmap = nullptr;  // the one CreateCompatibleDC gave the memory DC
    RECT unshown = {};              // drawn into the bitmap, not yet copied to the window
};

// Interface thread only.
bool g_classRegistered = false;
RECT g_screen = {};         // the virtual screen the grid covers
int g_columns = 0;          // of the grid
int g_rows = 0;             //
std::vector<Tile> g_tiles;  // row by row; a tile's window is made when the line first reaches it
HBRUSH g_keyBrush = nullptr;

RECT VirtualScreen() {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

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
            OnPressMessage();
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

bool PrepareTiles() {
    if (!g_classRegistered) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = OverlayProc;
        windowClass.hInstance = RuntimeInstance();
        windowClass.hbrBackground = nullptr;
        windowClass.lpszClassName = kClassName;
        if (!RegisterClassA(&windowClass))
            return false;
        g_classRegistered = true;
        g_keyBrush = CreateSolidBrush(kColourKey);
    }
    FitGrid();
    return true;
}

void DrawIntoTiles(const RECT& box, const std::function<bool(const RECT& area)>& reaches,
                   const std::function<void(HDC dc)>& draw) {
    if (g_columns == 0 || g_rows == 0)
        return;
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
            if (!reaches(tile.area) || !ShowTile(tile))
                continue;
            draw(tile.memory);
            UnionRect(&tile.unshown, &tile.unshown, &part);
        }
    }
}

void ShowTilesDrawn() {
    for (Tile& tile : g_tiles) {
        if (!tile.shown || IsRectEmpty(&tile.unshown))
            continue;
        HDC dc = GetDC(tile.window);
        CopyToWindow(tile, tile.unshown, dc);
        ReleaseDC(tile.window, dc);
        SetRectEmpty(&tile.unshown);
    }
}

void HideTiles() {
    for (Tile& tile : g_tiles) {
        if (tile.shown) {
            ShowWindow(tile.window, SW_HIDE);
            tile.shown = false;
        }
    }
}

HWND AnyShownTile() {
    for (const Tile& tile : g_tiles) {
        if (tile.shown)
            return tile.window;
    }
    return nullptr;
}

void RaiseShownTiles() {
    for (const Tile& tile : g_tiles) {
        if (tile.shown) {
            SetWindowPos(tile.window, HWND_TOPMOST, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
}

void ResetTiles() {
    g_classRegistered = false;
    g_tiles.clear();
    g_columns = g_rows = 0;
}

void ReleaseTiles() {
    DestroyTiles();
    if (g_keyBrush) {
        DeleteObject(g_keyBrush);
        g_keyBrush = nullptr;
    }
    if (g_classRegistered) {
        UnregisterClassA(kClassName, RuntimeInstance());
        g_classRegistered = false;
    }
}

}  // namespace overlay
