// The viewer's one window: the picture at one screen pixel per picture pixel, scrolled with
// the scroll bars, the keyboard, the mouse wheel or a right-button drag; the grey of the
// application workspace where the client area reaches past the picture.
#pragma once
#include <windows.h>

#include "tools/mapviewer/picture.h"

// Makes and shows the window, placed by WindowPlace; nullptr if it cannot be made. The picture
// must outlive the window.
HWND CreateViewWindow(HINSTANCE instance, const Picture& picture, const wchar_t* title, int show);
