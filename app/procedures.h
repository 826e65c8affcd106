// The measuring application's small procedures: window style bits with re-placement, a wait
// of at most one timer tick, a sleep of the interface thread and the end of the program.
// Arguments are passed directly in the order the callers have always used; every one is a
// plain integer (a window handle as a handle), and none has a result.
#pragma once
#include <windows.h>

#include <cstdint>

// ORs bits into the window's long value at index, then places the window at (x, y) with size
// (width + 1) x height and then width x height. Runtime reports are silenced meanwhile.
void SetWindowLongBits(HWND window, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height, std::int32_t bits, std::int32_t index);
// SetWindowLongBits on the extended window style (index GWL_EXSTYLE, -20).
void AddExStyleBits(HWND window, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height, std::int32_t bits);
// Waits for one event, or one tick of a 1 ms timer on the measuring window at most.
void WaitOneTick();
// The interface thread sleeps that many milliseconds; the caller waits for it.
void InterfaceSleep(std::int32_t milliseconds);
// Frees the cursor buffer and ends the program. Does not return.
[[noreturn]] void EndMeasuring();
// EndMeasuring when the last watched message is the close request (WM_CLOSE), which the
// interface thread may write at any time; every action checks it in each of its waits.
void EndIfCloseRequested();
