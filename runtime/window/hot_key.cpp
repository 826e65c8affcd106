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

constexpr int kKeys = 3;  // ids 1..3

bool Known(int id) {
    return id >= 1 && id <= kKeys;
}

// Written by the interface thread (WM_HOTKEY), read by the program thread; one per id.
std::atomic<std::uint32_t> g_presses[kKeys];

// Interface thread only: the window each key is registered at, or 0.
HWND g_registeredAt[kKeys] = {};

// Program thread only: whether the program asked for the key and has not given it back.
bool g_taken[kKeys] = {};

void Unregister(int id) {
    if (g_registeredAt[id - 1])
        UnregisterHotKey(g_registeredAt[id - 1], id);
    g_registeredAt[id - 1] = nullptr;
}

void OnTake(LPARAM record) {
    auto* command = reinterpret_cast<HotKeyCommand*>(record);
    if (!command || !Known(command->id))
        return;
    Unregister(command->id);
    const HWND window = MainWindow();
    command->taken =
        window && RegisterHotKey(window, command->id, MOD_NOREPEAT, command->virtualKey);
    if (command->taken)
        g_registeredAt[command->id - 1] = window;
}

void OnRelease(LPARAM) {
    for (int id = 1; id <= kKeys; ++id) Unregister(id);
}

}  // namespace

bool TakeHotKeyAs(int id, UINT virtualKey) {
    if (!Known(id))
        return false;
    HotKeyCommand command{virtualKey, FALSE, id};
    SendCommand(CMD_HOT_KEY_TAKE, reinterpret_cast<LPARAM>(&command));
    g_taken[id - 1] = command.taken != FALSE;
    return g_taken[id - 1];
}

bool TakeHotKey(UINT virtualKey) {
    return TakeHotKeyAs(HOT_KEY_ID, virtualKey);
}

void ReleaseHotKey() {
    bool any = false;
    for (bool& taken : g_taken) {
        any = any || taken;
        taken = false;
    }
    if (any)
        SendCommand(CMD_HOT_KEY_RELEASE, 0);
}

std::uint32_t HotKeyPresses() {
    return HotKeyPressesOf(HOT_KEY_ID);
}

std::uint32_t HotKeyPressesOf(int id) {
    return Known(id) ? g_presses[id - 1].load() : 0;
}

void CountHotKey(WPARAM id) {
    const int key = static_cast<int>(id);
    if (id <= static_cast<WPARAM>(kKeys) && Known(key) && g_registeredAt[key - 1])
        g_presses[key - 1].fetch_add(1);
}

void StartHotKey() {
    for (int id = 1; id <= kKeys; ++id) {
        g_registeredAt[id - 1] = nullptr;
        g_taken[id - 1] = false;
    }
    RegisterCommand(CMD_HOT_KEY_TAKE, OnTake);
    RegisterCommand(CMD_HOT_KEY_RELEASE, OnRelease);
}

void StopHotKey() {
    OnRelease(0);
}
