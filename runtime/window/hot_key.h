// A key taken for the whole desktop while the program needs it, as a hot key of the main
// window. While it is taken no other program sees the key, nor do the program's own controls;
// the main window counts its presses instead, and the program thread reads the count. At
// every other moment the key is left alone.
#pragma once
#include <windows.h>

#include <cstdint>

// CMD_HOT_KEY_TAKE: owned by the sender.
struct HotKeyCommand {
    UINT virtualKey;
    BOOL taken;  // out: the key is now the main window's
};

// Program thread. Takes the key (without auto-repeat: a held key counts once) and answers
// whether it is now the program's: false when another program holds it or there is no main
// window yet. A key taken before is given back first.
bool TakeHotKey(UINT virtualKey);
// Program thread: gives the taken key back at once; no command when none is taken.
void ReleaseHotKey();
// Any thread: presses of a taken key since start-up (counts up, wraps around).
std::uint32_t HotKeyPresses();

// Interface thread: the main window's WM_HOTKEY.
void CountHotKey(WPARAM id);

// Window-system start-up (the commands) and teardown (a key still taken is given back).
void StartHotKey();
void StopHotKey();
