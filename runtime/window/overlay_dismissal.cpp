// A kept line goes at the next mouse press anywhere. A low-level mouse hook, installed only
// while a kept line is shown, notes the press and posts MSG_OVERLAY_PRESS to a tile, which
// then clears the line and removes the hook; the hook always hands the press on unchanged. A
// button that was already down when the line was kept (the press that ended the measurement)
// counts only after its release.
//
// The dismissal depends on the order in which the interface thread takes its messages. The
// program thread's commands are sent messages, which a thread takes before posted ones, so a
// new line may begin between the hook's post and its arrival: beginning, clearing and keeping
// a line reset g_pressSeen, and MSG_OVERLAY_PRESS counts only while it is set, so a message
// posted for an earlier line changes nothing. The hook posts before the press itself goes on
// to its window's queue as input, and posted messages come before input: the line is gone
// before Kelvaro's own windows handle that press.
//
// The hook is called on the interface thread from its message loop, and a mouse event that
// comes once the hook is installed waits for it before it goes on (and before it counts in the
// buttons' state that GetAsyncKeyState reads). So the hook is installed first and the buttons
// are read after it: a release from then on reaches the hook, which notes it. Read before the
// install, a release in between would reach neither, the button would count as held, and its
// next press would not take the line away.
#include <atomic>

#include "runtime/core/ids.h"
#include "runtime/core/runtime.h"
#include "runtime/window/overlay.h"
#include "runtime/window/overlay_internal.h"

namespace overlay {
namespace {

// The mouse buttons whose presses dismiss a kept line.
enum Button { kLeft, kRight, kMiddle, kExtra1, kExtra2, kButtonCount };

// Interface thread only.
HHOOK g_pressHook = nullptr;
bool g_heldAtKeep[kButtonCount] = {};  // down when the line was kept, not released since
bool g_pressSeen = false;              // the hook posted MSG_OVERLAY_PRESS for this line

// Written by the interface thread when it installs or removes the hook; read by anyone.
std::atomic<bool> g_hookInstalled{false};
// Written by a test's program thread before it sends the keep; read by the interface thread.
std::atomic<KeepSetupStep> g_keepSetupStep{nullptr};

void NoteButton(UINT message, WORD extraButton) {
    int button = -1;
    bool down = false;
    switch (message) {
        case WM_LBUTTONDOWN:
            down = true;
            [[fallthrough]];
        case WM_LBUTTONUP:
            button = kLeft;
            break;
        case WM_RBUTTONDOWN:
            down = true;
            [[fallthrough]];
        case WM_RBUTTONUP:
            button = kRight;
            break;
        case WM_MBUTTONDOWN:
            down = true;
            [[fallthrough]];
        case WM_MBUTTONUP:
            button = kMiddle;
            break;
        case WM_XBUTTONDOWN:
            down = true;
            [[fallthrough]];
        case WM_XBUTTONUP:
            button = extraButton == XBUTTON2 ? kExtra2 : kExtra1;
            break;
        default:
            return;  // moves and wheel turns are no press
    }
    if (!down) {
        g_heldAtKeep[button] = false;
        return;
    }
    if (g_heldAtKeep[button] || g_pressSeen)
        return;
    g_pressSeen = true;
    PostMessageA(AnyShownTile(), MSG_OVERLAY_PRESS, 0, 0);
}

// Sees every mouse event of the desktop while a kept line waits; changes none of them.
LRESULT CALLBACK PressHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        NoteButton(static_cast<UINT>(wParam), event ? HIWORD(event->mouseData) : 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void InstallPressHook() {
    if (g_pressHook)
        return;
    for (bool& held : g_heldAtKeep) held = false;
    g_pressSeen = false;
    // Without the hook the line stays until the next line or the end of the program.
    g_pressHook = SetWindowsHookExA(WH_MOUSE_LL, PressHook, RuntimeInstance(), 0);
    g_hookInstalled.store(g_pressHook != nullptr);
    if (!g_pressHook)
        return;
    if (const KeepSetupStep step = g_keepSetupStep.load())
        step();
    const int keys[kButtonCount] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};
    for (int i = 0; i < kButtonCount; ++i) g_heldAtKeep[i] = GetAsyncKeyState(keys[i]) < 0;
}

void SetKeepSetupStep(KeepSetupStep step) {
    g_keepSetupStep.store(step);
}

void RemovePressHook() {
    if (g_pressHook) {
        UnhookWindowsHookEx(g_pressHook);
        g_pressHook = nullptr;
        g_hookInstalled.store(false);
    }
    g_pressSeen = false;
}

void OnPressMessage() {
    if (g_pressSeen)  // a message the hook did not post for this line changes nothing
        ClearShown();
}

void ResetPressHook() {
    g_pressHook = nullptr;
    g_hookInstalled.store(false);
}

}  // namespace overlay

bool OverlayHookInstalled() {
    return overlay::g_hookInstalled.load();
}
