// Which part of the picture the window shows: one scroll position per direction, kept within
// the picture and mirrored in the window's scroll bars. Scroll-bar clicks, arrow keys, Page Up
// and Page Down, Home and End and the mouse wheel all end in ScrollTo. Used on the window's
// own thread only.
#pragma once
#include <windows.h>

// One direction: how far the picture reaches, how much of it the client area shows, and the
// picture coordinate at the client's first column (or row).
struct ScrollAxis {
    int content = 0;
    int page = 0;
    int position = 0;
};

// The wanted position kept within 0 .. content - page (always 0 when the picture fits).
int ClampedPosition(const ScrollAxis& axis, long long wanted);

// Pixels per arrow key and per scroll-bar arrow; a wheel notch scrolls the system's number of
// wheel lines (3 unless the user changed it) of this many pixels.
constexpr int kLineStep = 40;

void SetPictureSize(int width, int height);  // before the window is made
// After the client area changed: new page sizes, positions kept within the picture, scroll
// bars shown where the picture does not fit.
void FitScrollBars(HWND window);
// Moves the view so that picture pixel (x, y) is at the client's top-left, as far as the
// picture allows, and repaints.
void ScrollTo(HWND window, long long x, long long y);
POINT ScrollPosition();
// WM_HSCROLL, WM_VSCROLL, WM_KEYDOWN, WM_MOUSEWHEEL and WM_MOUSEHWHEEL; false for a message
// (or key) it leaves to the default handling.
bool HandleScrollMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
