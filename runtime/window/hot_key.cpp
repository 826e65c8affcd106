// The hot key of the main window. RegisterHotKey must run on the thread that owns the window,
// so the program thread asks the interface thread through the command channel; WM_HOTKEY then
// arrives in the interface thread's queue for the main window, whose procedure hands it to
// CountHotKey. The program thread polls the count (it samples every few milliseconds anyway),
// so no event is signalled.
//
// On Windows a hot key belongs to the whole session: RegisterHotKey fails while any program
// has registered the same key (ERROR_HOTKEY_ALREADY_REGISTERED), and while it is registered
// the system takes each press out of the input before any window sees it, whichever program
// has the focus, and posts WM_HOTKEY to the registering window instead. MOD_NOREPEAT (Windows 7
// and later) leaves the auto-repeat of a held key out. Under Wine the server does the same for
// the programs of one desktop (the virtual desktop Kelvaro runs in). Destroying the window
// frees its hot keys as well; StopHotKey gives the key back explicitly before that.
#include "runtime/window/hot_key.h"

#include <atomic>

#include "runtime/core/command_channel.h"
#include "runtime/core/ids.h"
#include "runtime/core/runtime.h"

namespace {

// Written by the interface thread (WM_HOTKEY), read by the program thread.
std::atomic<std::uint32_t> g_presses{0};

// Interface thread only: the window the key is registered at, or 0.
HWND g_registeredAt = nullptr;

// Program thread only: whether the program asked for the key and has not given it back.
bool g_taken = false;

void Unregister() {
    if (g_registeredAt)
        UnregisterHotKey(g_registeredAt, HOT_KEY_ID);
    g_registeredAt = nullptr;
}

void OnTake(LPARAM record) {
    auto* command = reinterpret_cast<HotKeyCommand*>(record);
    if (!command)
        return;
    Unregister();
    const HWND window = MainWindow();
    command->taken =
        window && RegisterHotKey(window, HOT_KEY_ID, MOD_NOREPEAT, command->virtualKey);
    if (command->taken)
        g_registeredAt = window;
}

void OnRelease(LPARAM) {
    Unregister();
}

}  // namespace

bool TakeHotKey(UINT virtualKey) {
    HotKeyCommand command{virtualKey, FALSE};
    SendCommand(CMD_HOT_KEY_TAKE, reinterpret_cast<LPARAM>(&command));
    g_taken = command.taken != FALSE;
    return g_taken;
}

void ReleaseHotKey() {
    if (!g_taken)
        return;
    SendCommand(CMD_HOT_KEY_RELEASE, 0);
    g_taken = false;
}

std::uint32_t HotKeyPresses() {
    return g_presses.load();
}

void CountHotKey(WPARAM id) {
    if (id == static_cast<WPARAM>(HOT_KEY_ID) && g_registeredAt)
        g_presses.fetch_add(1);
}

void StartHotKey() {
    g_registeredAt = nullptr;
    g_taken = false;
    RegisterCommand(CMD_HOT_KEY_TAKE, OnTake);
    RegisterCommand(CMD_HOT_KEY_RELEASE, OnRelease);
}

void StopHotKey() {
    Unregister();
}
