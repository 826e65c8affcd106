// Enter and Backspace as further hot keys of the main window (runtime/window/hot_key.h),
// counted as the space bar is by app/pause_key.cpp.
#include "app/waypoint_keys.h"

#include <windows.h>

#include <cstdint>

#include "runtime/core/ids.h"
#include "runtime/window/hot_key.h"

namespace {

// Program thread only: the presses already taken, per key.
std::uint32_t g_takenEnter = 0;
std::uint32_t g_takenBackspace = 0;

bool Pressed(int id, std::uint32_t& taken) {
    if (HotKeyPressesOf(id) == taken)
        return false;
    ++taken;
    return true;
}

}  // namespace

void TakeWaypointKeys() {
    g_takenEnter = HotKeyPressesOf(ENTER_HOT_KEY_ID);
    g_takenBackspace = HotKeyPressesOf(BACKSPACE_HOT_KEY_ID);
    TakeHotKeyAs(ENTER_HOT_KEY_ID, VK_RETURN);
    TakeHotKeyAs(BACKSPACE_HOT_KEY_ID, VK_BACK);
}

bool EnterPressed() {
    return Pressed(ENTER_HOT_KEY_ID, g_takenEnter);
}

bool BackspacePressed() {
    return Pressed(BACKSPACE_HOT_KEY_ID, g_takenBackspace);
}
