// Drawing into the main window from the program thread: every operation paints the window DC
// and repeats itself in the memory DC, so the backing bitmap keeps what the window shows.
#pragma once
#include <windows.h>

#include <cstdint>

#include "runtime/values/rt_string.h"

void ClearWindow(COLORREF colour);
void DrawBitmap(HINSTANCE module, RtString name, std::int32_t x, std::int32_t y);
// Copies w x h from source (sx, sy) to destination (x, y), leaving out every pixel of the
// colour of the source rectangle's bottom-left pixel.
void TransparentCopy(HDC destination, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height, HDC source, std::int32_t sx, std::int32_t sy);
