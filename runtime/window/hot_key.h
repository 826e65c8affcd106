// Keys taken for the whole desktop while the program needs them, as hot keys of the main
// window (each under its own id of runtime/core/ids.h). While it is taken no other program sees the
// key, nor do the program's own controls; the main window counts its presses instead, and the
// program thread reads the count. At every other moment the key is left alone.
#pragma once
#include <windows.h>

#include <cstdint>

#include "runtime/core/ids.h"

// CMD_HOT_KEY_TAKE: owned by the sender.
struct HotKeyCommand {
    UINT virtualKey;
    BOOL taken;           // out: the key is now the main window's
    int id = HOT_KEY_ID;  // the hot key's id: HOT_KEY_ID, ENTER_HOT_KEY_ID or BACKSPACE_HOT_KEY_ID
};

// Program thread. Takes the key (without auto-repeat: a held key counts once) and answers
// whether it is now the program's: false when another program holds it or there is no main
// window yet. A key taken before is given back first.
bool TakeHotKey(UINT virtualKey);
// The same for one of the further ids: a key taken before under that id is given back first.
bool TakeHotKeyAs(int id, UINT virtualKey);
// Program thread: gives every taken key back at once; no command when none is taken.
void ReleaseHotKey();
// Any thread: presses of the key taken under HOT_KEY_ID, or under `id`, since start-up
// (counts up, wraps around).
std::uint32_t HotKeyPresses();
std::uint32_t HotKeyPressesOf(int id);

// Interface thread: the main window's WM_HOTKEY.
void CountHotKey(WPARAM id);

// Window-system start-up (the commands) and teardown (a key still taken is given back).
void StartHotKey();
void StopHotKey();
