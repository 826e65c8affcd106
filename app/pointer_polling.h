// Polling the left mouse button and the global cursor, and sleeping on the interface thread,
// all through calls by name. The measuring actions use these instead of mouse messages, so
// a click anywhere on the screen counts, also on other programs' windows.
#pragma once
#include <cstdint>

#include "app/distance.h"

// True while the left mouse button is down ("User32" GetAsyncKeyState(1)).
bool LeftButtonDown();
// The cursor position in screen pixels, read through the cursor buffer.
ScreenPoint ReadCursor();
// "KERNEL32" Sleep, carried out on the interface thread.
void SleepExternal(std::int32_t milliseconds);
