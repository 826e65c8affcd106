// Dragging the picture with the right mouse button held, as if sliding a sheet of paper: the
// picture point under the pointer stays under it. The left button does nothing in the viewer,
// so clicks that another program watches for (Kelvaro's measuring clicks) change nothing here.
#pragma once
#include <windows.h>

// WM_RBUTTONDOWN, WM_MOUSEMOVE, WM_RBUTTONUP, WM_CAPTURECHANGED and WM_SETCURSOR; false for a
// message it leaves to the default handling.
bool HandlePanMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
