// The application procedures. Style bits go through GetWindowLongA/SetWindowLongA called by
// name on the interface thread, with the error level at -1 so that a missing function gives
// -1 quietly; the re-placement is asynchronous. WaitOneTick arms timer 1 on the measuring
// window, whose ticks pulse the input event, so the wait ends at the next event or tick.
#include "app/procedures.h"

#include "app/app_state.h"
#include "app/pause_key.h"
#include "runtime/core/areas.h"
#include "runtime/core/command_channel.h"
#include "runtime/core/errors.h"
#include "runtime/core/ids.h"
#include "runtime/core/runtime.h"
#include "runtime/services/external_call.h"
#include "runtime/window/controls.h"
#include "runtime/window/event_state.h"

void SetWindowLongBits(HWND window, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height, std::int32_t bits, std::int32_t index) {
    const std::int32_t level = ErrorLevel();
    SetErrorLevel(-1);
    const RtWord handle = reinterpret_cast<RtWord>(window);
    std::int32_t value = CallExternal("USER32", "GetWindowLongA", 2, {handle, index});
    value |= bits;
    CallExternal("USER32", "SetWindowLongA", 3, {handle, index, value});
    PlaceWindow(window, x, y, width + 1, height, 0);
    PlaceWindow(window, x, y, width, height, 0);
    SetErrorLevel(level);
}

void AddExStyleBits(HWND window, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height, std::int32_t bits) {
    SetWindowLongBits(window, x, y, width, height, bits, GWL_EXSTYLE);
}

void WaitOneTick() {
    SetTimer(MainWindow(), TICK_TIMER_ID, 1, nullptr);
    // The interface thread's window procedure pulses the input event on each tick; a tick
    // that comes before the wait has begun wakes nothing, the next one does.
    WaitForEvent();
    KillTimer(MainWindow(), TICK_TIMER_ID);
}

void InterfaceSleep(std::int32_t milliseconds) {
    SendCommand(CMD_SLEEP, static_cast<LPARAM>(milliseconds));
    Sleep(0);
}

void EndMeasuring() {
    ReleasePauseKey();  // a measurement ended by the close request gives the space bar back
    FreeArea(&Measuring().cursorBuffer);
    EndProgram();
}

void EndIfCloseRequested() {
    // watchedMessage is written by the interface thread's window procedure.
    if (WatchedMessage() == WM_CLOSE)
        EndMeasuring();
}
