// A switch in the main window's system menu (the window menu of its caption): one checkable
// item that the user turns on and off. The interface thread flips the check mark when the item
// is chosen and tells the program thread, which learns of the change after its next wake-up.
#pragma once
#include <windows.h>

#include <cstdint>

// CMD_MENU_SWITCH: owned by the sender.
struct MenuSwitchCommand {
    HWND window;           // whose system menu gets the item
    const char* text;      // the item's text
    std::int32_t checked;  // 1: checked at first
};

// Program thread: appends a separator and the switch item (id MENU_SWITCH_ITEM_ID) to the
// window's system menu. One switch per program: a later call goes to the same item of the new
// window. Nothing happens when the window has no system menu.
void AddWindowMenuSwitch(HWND window, const char* text, bool checked);

// Program thread: true once for each time the user flipped the switch since the last call
// (flips in between are folded into one); `checked` receives the state it has now.
bool TakeMenuSwitchChange(bool& checked);

// Interface thread, from the main window procedure's WM_SYSCOMMAND: true when the command was
// the switch item, which is then handled (the check flips, the program thread is woken).
bool TakeMenuSwitchCommand(HWND window, WPARAM command);

// Window-system start-up (registers the command) and teardown.
void StartMenuSwitch();
void StopMenuSwitch();
