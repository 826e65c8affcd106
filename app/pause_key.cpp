// The space bar as the runtime's hot key (runtime/window/hot_key.h): the interface thread
// counts its presses, the program thread compares the count with the presses it has taken.
// Registering it happens only after the starting press, so a press that came before the
// measurement can never count.
#include "app/pause_key.h"

#include <windows.h>

#include <cstdint>

#include "runtime/window/hot_key.h"

namespace {

// Program thread only: the presses already taken by PauseKeyPressed.
std::uint32_t g_taken = 0;

}  // namespace

bool TakePauseKey() {
    g_taken = HotKeyPresses();
    return TakeHotKey(VK_SPACE);
}

void ReleasePauseKey() {
    ReleaseHotKey();
}

bool PauseKeyPressed() {
    if (HotKeyPresses() == g_taken)
        return false;
    ++g_taken;
    return true;
}
