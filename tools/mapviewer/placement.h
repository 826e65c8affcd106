// Where the viewer's window opens: in the top-left corner of the desktop's work area, as large
// as the picture at one screen pixel per picture pixel, or the work area, whichever is
// smaller; a window smaller than its picture makes room for the scroll bars it will need.
#pragma once
#include <windows.h>

// The window rectangle (screen coordinates) for a picture of this size and a window of this
// style.
RECT WindowPlace(int pictureWidth, int pictureHeight, DWORD style, DWORD exStyle);
