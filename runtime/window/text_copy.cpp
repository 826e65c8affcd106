// Copying a control's text on the interface thread. The message loop shows every message to
// WatchCopyKey before its dialog handling; a Ctrl+C key press for the copy source's window (or
// one of its children other than an edit field) copies, and the message then goes on exactly
// as before. The right-click menu is opened from the main window's WM_RBUTTONUP (static
// controls let the mouse through to their parent) after that message's own handling; it
// returns the chosen item instead of sending WM_COMMAND, which the program thread watches.
// The copy itself, which may have to wait for the clipboard, is runtime/window/clipboard_text.h.
#include "runtime/window/text_copy.h"

#include <windowsx.h>

#include <string>

#include "runtime/core/command_channel.h"
#include "runtime/core/ids.h"
#include "runtime/core/runtime.h"
#include "runtime/window/clipboard_text.h"

namespace {

// Interface thread only: written by CMD_COPY_SOURCE, read by the watcher and the menu.
HWND g_window = nullptr;
HWND g_control = nullptr;
std::string g_menuText;

bool IsEditField(HWND window) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    return lstrcmpiA(name, "Edit") == 0;
}

bool IsCopyKey(const MSG& msg) {
    constexpr LPARAM kRepeatBit = 1 << 30;  // the key was already down: auto-repeat
    return msg.message == WM_KEYDOWN && msg.wParam == 'C' && (msg.lParam & kRepeatBit) == 0 &&
           GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;  // Ctrl+Alt is AltGr
}

void OnCopySourceCommand(LPARAM record) {
    const auto* source = reinterpret_cast<const CopySourceCommand*>(record);
    if (!source)
        return;
    g_window = source->window;
    g_control = source->control;
    g_menuText = source->menuText ? source->menuText : "";
}

}  // namespace

void SetCopySource(HWND window, HWND control, RtString menuText) {
    CopySourceCommand record{window, control, menuText.Data()};
    SendCommand(CMD_COPY_SOURCE, reinterpret_cast<LPARAM>(&record));
}

void WatchCopyKey(const MSG& msg) {
    if (!g_control || !IsCopyKey(msg))
        return;
    if (msg.hwnd != g_window && !IsChild(g_window, msg.hwnd))
        return;
    if (IsEditField(msg.hwnd))
        return;  // the field copies its own selection
    CopyWhenFree(g_window, g_control);
}

void OfferCopyMenu(HWND window, LPARAM clientPoint) {
    if (!g_control || window != g_window || !IsWindowVisible(g_control))
        return;
    POINT point = {GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
    RECT area = {};
    GetWindowRect(g_control, &area);
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&area), 2);
    if (!PtInRect(&area, point))
        return;
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    AppendMenuA(menu, MF_STRING, COPY_MENU_ITEM_ID, g_menuText.c_str());
    ClientToScreen(window, &point);
    const UINT flags =
        TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN;
    const auto chosen =
        static_cast<UINT>(TrackPopupMenu(menu, flags, point.x, point.y, 0, window, nullptr));
    DestroyMenu(menu);
    if (chosen == COPY_MENU_ITEM_ID)
        CopyWhenFree(window, g_control);
}

void StartTextCopy() {
    g_window = nullptr;
    g_control = nullptr;
    g_menuText.clear();
    RegisterCommand(CMD_COPY_SOURCE, OnCopySourceCommand);
    StartClipboardText();
    SetMessageWatcher(WatchCopyKey);
}

void StopTextCopy() {
    SetMessageWatcher(nullptr);
    StopClipboardText();
    g_window = nullptr;
    g_control = nullptr;
    g_menuText.clear();
}
