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

// One per switch item: [0] MENU_SWITCH_ITEM_ID, [1] WAYPOINT_SWITCH_ITEM_ID.
struct Switch {
    // Interface thread only: the window whose system menu holds the item.
    HWND window = nullptr;
    // The switch's state: written by the interface thread (the command, each flip), read by
    // the program thread in TakeMenuSwitchChange.
    std::atomic<std::int32_t> checked{0};
    // 1 after a flip: set by the interface thread, taken back to 0 by the program thread.
    std::atomic<std::int32_t> changed{0};
};
Switch g_switches[2];

Switch* SwitchOf(unsigned item) {
    return item == MENU_SWITCH_ITEM_ID       ? &g_switches[0]
           : item == WAYPOINT_SWITCH_ITEM_ID ? &g_switches[1]
                                             : nullptr;
}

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
    Switch* const item = SwitchOf(command->item);
    if (!item)
        return;
    const bool checked = command->checked != 0;
    if (item == &g_switches[0])
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | CheckFlag(checked), command->item,
                command->text ? command->text : "");
    item->window = command->window;
    item->checked.store(checked ? 1 : 0);
    item->changed.store(0);
}

bool TakeChange(Switch& item, bool& checked) {
    const bool changed = item.changed.exchange(0) != 0;
    checked = item.checked.load() != 0;
    return changed;
}

}  // namespace

void AddWindowMenuSwitch(HWND window, const char* text, bool checked) {
    MenuSwitchCommand record{window, text, checked ? 1 : 0, MENU_SWITCH_ITEM_ID};
    SendCommand(CMD_MENU_SWITCH, reinterpret_cast<LPARAM>(&record));
}

bool TakeMenuSwitchChange(bool& checked) {
    return TakeChange(g_switches[0], checked);
}

void AddWindowMenuSecondSwitch(HWND window, const char* text, bool checked) {
    MenuSwitchCommand record{window, text, checked ? 1 : 0, WAYPOINT_SWITCH_ITEM_ID};
    SendCommand(CMD_MENU_SWITCH, reinterpret_cast<LPARAM>(&record));
}

bool TakeMenuSecondSwitchChange(bool& checked) {
    return TakeChange(g_switches[1], checked);
}

bool TakeMenuSwitchCommand(HWND window, WPARAM command) {
    const unsigned id = static_cast<unsigned>(command & kSystemCommandMask);
    Switch* const item = SwitchOf(id);
    if (!item || !item->window || window != item->window)
        return false;
    const bool checked = item->checked.load() == 0;
    CheckMenuItem(GetSystemMenu(window, FALSE), id, MF_BYCOMMAND | CheckFlag(checked));
    item->checked.store(checked ? 1 : 0);
    item->changed.store(1);
    SetInputEvent();
    return true;
}

void StartMenuSwitch() {
    for (Switch& item : g_switches) {
        item.window = nullptr;
        item.checked.store(0);
        item.changed.store(0);
    }
    RegisterCommand(CMD_MENU_SWITCH, OnMenuSwitch);
}

void StopMenuSwitch() {
    for (Switch& item : g_switches) item.window = nullptr;
}
