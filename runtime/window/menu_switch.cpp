// The system-menu switch on the interface thread. The item is appended with MF_STRING and its
// check state; choosing it sends WM_SYSCOMMAND with the item's id, which the main window
// procedure hands here. The new state is stored for the program thread, and the input event
// is set (not pulsed), so a change made while the program thread is busy still wakes its next
// wait instead of being dropped.
#include "runtime/window/menu_switch.h"

#include <atomic>

#include "runtime/core/command_channel.h"
#include "runtime/core/ids.h"
#include "runtime/window/event_state.h"

namespace {

// Interface thread only: the window whose system menu holds the item.
HWND g_window = nullptr;

// The switch's state: written by the interface thread (the command, each flip), read by the
// program thread in TakeMenuSwitchChange.
std::atomic<std::int32_t> g_checked{0};
// 1 after a flip: set by the interface thread, taken back to 0 by the program thread.
std::atomic<std::int32_t> g_changed{0};

// WM_SYSCOMMAND: the system uses the low four bits of wParam itself.
constexpr WPARAM kSystemCommandMask = 0xFFF0;

UINT CheckFlag(bool checked) {
    return checked ? MF_CHECKED : MF_UNCHECKED;
}

void OnMenuSwitch(LPARAM record) {
    const auto* command = reinterpret_cast<const MenuSwitchCommand*>(record);
    if (!command)
        return;
    HMENU menu = GetSystemMenu(command->window, FALSE);
    if (!menu)
        return;
    const bool checked = command->checked != 0;
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | CheckFlag(checked), MENU_SWITCH_ITEM_ID,
                command->text ? command->text : "");
    g_window = command->window;
    g_checked.store(checked ? 1 : 0);
    g_changed.store(0);
}

}  // namespace

void AddWindowMenuSwitch(HWND window, const char* text, bool checked) {
    MenuSwitchCommand record{window, text, checked ? 1 : 0};
    SendCommand(CMD_MENU_SWITCH, reinterpret_cast<LPARAM>(&record));
}

bool TakeMenuSwitchChange(bool& checked) {
    const bool changed = g_changed.exchange(0) != 0;
    checked = g_checked.load() != 0;
    return changed;
}

bool TakeMenuSwitchCommand(HWND window, WPARAM command) {
    if (!g_window || window != g_window || (command & kSystemCommandMask) != MENU_SWITCH_ITEM_ID)
        return false;
    const bool checked = g_checked.load() == 0;
    CheckMenuItem(GetSystemMenu(window, FALSE), MENU_SWITCH_ITEM_ID,
                  MF_BYCOMMAND | CheckFlag(checked));
    g_checked.store(checked ? 1 : 0);
    g_changed.store(1);
    SetInputEvent();
    return true;
}

void StartMenuSwitch() {
    g_window = nullptr;
    g_checked.store(0);
    g_changed.store(0);
    RegisterCommand(CMD_MENU_SWITCH, OnMenuSwitch);
}

void StopMenuSwitch() {
    g_window = nullptr;
}
