// The drag keeps the mouse captured from the right button's press to its release, so moves
// outside the window still pan, and remembers where it started: the new scroll position is
// the starting one minus the pointer's way since then (no drift from adding up small steps).
#include "tools/mapviewer/panning.h"

#include <windowsx.h>

#include "tools/mapviewer/scrolling.h"

namespace {

bool gDragging = false;  // the window's own thread only
POINT gGrabbedAt = {};   // client coordinates of the press
POINT gStartPosition = {};

HCURSOR DragCursor() {
    return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZEALL));
}

}  // namespace

bool HandlePanMessage(HWND window, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_RBUTTONDOWN:
            gGrabbedAt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            gStartPosition = ScrollPosition();
            gDragging = true;
            SetCapture(window);
            SetCursor(DragCursor());
            return true;
        case WM_MOUSEMOVE:
            if (!gDragging)
                return false;
            ScrollTo(
                window,
                static_cast<long long>(gStartPosition.x) - (GET_X_LPARAM(lParam) - gGrabbedAt.x),
                static_cast<long long>(gStartPosition.y) - (GET_Y_LPARAM(lParam) - gGrabbedAt.y));
            return true;
        case WM_RBUTTONUP:
            // Handled here, so no context menu request follows the drag.
            if (gDragging)
                ReleaseCapture();  // sends WM_CAPTURECHANGED, which ends the drag
            return true;
        case WM_CAPTURECHANGED:
            gDragging = false;
            return false;
        case WM_SETCURSOR:
            if (!gDragging)
                return false;
            SetCursor(DragCursor());
            return true;
        default:
            return false;
    }
}
