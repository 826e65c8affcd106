// The left button and the cursor, polled through CallExternal so that the calls run on the
// interface thread, whose input state is the one the user drives. GetAsyncKeyState answers a
// 16-bit key state: 0 or 1 means up, anything else (the high bit set) means down. Only the
// low 16 bits of the call's result are its answer, so the test looks at those alone; the
// bits above may hold anything on x86_64. GetCursorPos writes into the 8-byte cursor buffer
// made at start-up, from which x and y are read.
#include "app/pointer_polling.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "runtime/services/external_call.h"

bool LeftButtonDown() {
    const std::int32_t result = CallExternal("User32", "GetAsyncKeyState", 1, {VK_LBUTTON});
    const std::int32_t keyState = static_cast<std::int16_t>(result & 0xFFFF);
    return std::abs(keyState) > 1;
}

ScreenPoint ReadCursor() {
    const RtWord buffer = Measuring().cursorBuffer;
    ScreenPoint point;
    if (buffer == 0) {
        return point;  // no buffer (its allocation failed): no position to read
    }
    CallExternal("USER32", "GetCursorPos", 1, {buffer});
    const char* bytes = reinterpret_cast<const char*>(buffer);
    std::memcpy(&point.x, bytes, 4);
    std::memcpy(&point.y, bytes + 4, 4);
    return point;
}

void SleepExternal(std::int32_t milliseconds) {
    CallExternal("KERNEL32", "Sleep", 1, {milliseconds});
}
