// Scroll positions and scroll bars. The bars show the picture's size as their range and the
// client's size as their page, so Windows hides a bar whose page holds the whole picture;
// showing or hiding one bar changes the client area, and so the other bar's page, which is
// why FitScrollBars settles in a few rounds.
#include "tools/mapviewer/scrolling.h"

#include <initializer_list>

namespace {

ScrollAxis gAxes[2];         // [SB_HORZ], [SB_VERT]
int gWheelRest[2] = {0, 0};  // wheel movement not yet scrolled, in WHEEL_DELTA units
bool gFitting = false;       // FitScrollBars is running: the WM_SIZE its bars cause is its own

void ShowAxis(HWND window, int bar) {
    const ScrollAxis& axis = gAxes[bar];
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = axis.content - 1;
    info.nPage = static_cast<UINT>(axis.page);
    info.nPos = axis.position;
    SetScrollInfo(window, bar, &info, TRUE);
}

// A scroll-bar message's new position for one bar.
long long BarTarget(HWND window, int bar, int code) {
    const ScrollAxis& axis = gAxes[bar];
    switch (code) {
        case SB_LINEUP:
            return axis.position - kLineStep;
        case SB_LINEDOWN:
            return axis.position + kLineStep;
        case SB_PAGEUP:
            return axis.position - axis.page;
        case SB_PAGEDOWN:
            return axis.position + axis.page;
        case SB_TOP:
            return 0;
        case SB_BOTTOM:
            return axis.content;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The 32-bit track position; the message itself carries only 16 bits.
            SCROLLINFO info = {};
            info.cbSize = sizeof info;
            info.fMask = SIF_TRACKPOS;
            return GetScrollInfo(window, bar, &info) ? info.nTrackPos : axis.position;
        }
        default:
            return axis.position;
    }
}

// Whole wheel notches scrolled so far along one bar, as pixels; forward (away from the user)
// is negative for the vertical wheel and positive for the tilt wheel, as Windows sends them.
long long WheelPixels(int bar, int delta) {
    gWheelRest[bar] += delta;
    int notches = gWheelRest[bar] / WHEEL_DELTA;
    gWheelRest[bar] -= notches * WHEEL_DELTA;
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    if (lines == WHEEL_PAGESCROLL)
        return static_cast<long long>(notches) * gAxes[bar].page;
    return static_cast<long long>(notches) * static_cast<int>(lines) * kLineStep;
}

}  // namespace

int ClampedPosition(const ScrollAxis& axis, long long wanted) {
    long long last = axis.content > axis.page ? axis.content - axis.page : 0;
    if (wanted < 0)
        return 0;
    return static_cast<int>(wanted > last ? last : wanted);
}

void SetPictureSize(int width, int height) {
    gAxes[SB_HORZ] = ScrollAxis{width, 0, 0};
    gAxes[SB_VERT] = ScrollAxis{height, 0, 0};
}

void FitScrollBars(HWND window) {
    if (gFitting)
        return;
    gFitting = true;
    for (int round = 0; round < 4; ++round) {
        RECT before;
        GetClientRect(window, &before);
        gAxes[SB_HORZ].page = before.right;
        gAxes[SB_VERT].page = before.bottom;
        for (int bar : {SB_HORZ, SB_VERT}) {
            gAxes[bar].position = ClampedPosition(gAxes[bar], gAxes[bar].position);
            ShowAxis(window, bar);
        }
        RECT after;
        GetClientRect(window, &after);
        if (EqualRect(&before, &after))
            break;
    }
    gFitting = false;
    InvalidateRect(window, nullptr, FALSE);
}

void ScrollTo(HWND window, long long x, long long y) {
    int newX = ClampedPosition(gAxes[SB_HORZ], x);
    int newY = ClampedPosition(gAxes[SB_VERT], y);
    if (newX == gAxes[SB_HORZ].position && newY == gAxes[SB_VERT].position)
        return;
    gAxes[SB_HORZ].position = newX;
    gAxes[SB_VERT].position = newY;
    ShowAxis(window, SB_HORZ);
    ShowAxis(window, SB_VERT);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

POINT ScrollPosition() {
    return POINT{gAxes[SB_HORZ].position, gAxes[SB_VERT].position};
}

bool HandleScrollMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    const long long x = gAxes[SB_HORZ].position;
    const long long y = gAxes[SB_VERT].position;
    switch (message) {
        case WM_HSCROLL:
            ScrollTo(window, BarTarget(window, SB_HORZ, LOWORD(wParam)), y);
            return true;
        case WM_VSCROLL:
            ScrollTo(window, x, BarTarget(window, SB_VERT, LOWORD(wParam)));
            return true;
        case WM_MOUSEWHEEL: {
            int delta = GET_WHEEL_DELTA_WPARAM(wParam);
            if (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT)
                ScrollTo(window, x - WheelPixels(SB_HORZ, delta), y);
            else
                ScrollTo(window, x, y - WheelPixels(SB_VERT, delta));
            return true;
        }
        case WM_MOUSEHWHEEL:
            ScrollTo(window, x + WheelPixels(SB_HORZ, GET_WHEEL_DELTA_WPARAM(wParam)), y);
            return true;
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_LEFT:
                    ScrollTo(window, x - kLineStep, y);
                    return true;
                case VK_RIGHT:
                    ScrollTo(window, x + kLineStep, y);
                    return true;
                case VK_UP:
                    ScrollTo(window, x, y - kLineStep);
                    return true;
                case VK_DOWN:
                    ScrollTo(window, x, y + kLineStep);
                    return true;
                case VK_PRIOR:
                    ScrollTo(window, x, y - gAxes[SB_VERT].page);
                    return true;
                case VK_NEXT:
                    ScrollTo(window, x, y + gAxes[SB_VERT].page);
                    return true;
                case VK_HOME:  // the picture's top-left corner
                    ScrollTo(window, 0, 0);
                    return true;
                case VK_END:  // its bottom-right corner
                    ScrollTo(window, gAxes[SB_HORZ].content, gAxes[SB_VERT].content);
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}
