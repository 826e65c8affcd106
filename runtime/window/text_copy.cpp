// Copying a control's text on the interface thread. The message loop shows every message to
// WatchCopyKey before its dialog handling; a Ctrl+C key press for the copy source's window (or
// one of its children other than an edit field) copies, and the message then goes on exactly
// as before. The right-click menu is opened from the main window's WM_RBUTTONUP (static
// controls let the mouse through to their parent) after that message's own handling; it
// returns the chosen item instead of sending WM_COMMAND, which the program thread watches.
//
// The text is read once, as UTF-16 exactly as the control shows it, and stored in both forms:
// CF_UNICODETEXT as read, CF_TEXT converted to the system code page, in which the program's
// texts are written (Windows-1252 for the German texts).
#include "runtime/window/text_copy.h"

#include <windowsx.h>

#include <cstring>
#include <string>

#include "runtime/core/command_channel.h"
#include "runtime/core/ids.h"
#include "runtime/core/runtime.h"

namespace {

constexpr int kOpenAttempts = 10;  // another program may hold the clipboard for a moment
constexpr DWORD kOpenPause = 10;   // milliseconds between attempts

// Interface thread only: written by CMD_COPY_SOURCE, read by the watcher and the menu.
HWND g_window = nullptr;
HWND g_control = nullptr;
std::string g_menuText;

bool OpenClipboardPatiently(HWND owner) {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (OpenClipboard(owner))
            return true;
        Sleep(kOpenPause);
    }
    return false;
}

// Hands `size` bytes to the clipboard, which owns them once it took them.
bool Put(UINT format, const void* data, std::size_t size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return false;
    void* target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(target, data, size);
    GlobalUnlock(memory);
    if (!SetClipboardData(format, memory)) {
        GlobalFree(memory);
        return false;
    }
    return true;
}

std::wstring WindowTextW(HWND window) {
    const int length = GetWindowTextLengthW(window);  // may be more than the text, never less
    std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int copied = GetWindowTextW(window, &text[0], static_cast<int>(text.size()));
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

std::string SystemCodePage(const std::wstring& text) {
    if (text.empty())
        return std::string();
    const int size = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), size, &converted[0], bytes, nullptr, nullptr);
    return converted;
}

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

bool CopyWindowText(HWND owner, HWND window) {
    const std::wstring wide = WindowTextW(window);
    const std::string narrow = SystemCodePage(wide);
    if (!OpenClipboardPatiently(owner))
        return false;
    bool stored = EmptyClipboard() != FALSE;
    stored = stored && Put(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    stored = stored && Put(CF_TEXT, narrow.c_str(), narrow.size() + 1);
    CloseClipboard();
    return stored;
}

void WatchCopyKey(const MSG& msg) {
    if (!g_control || !IsCopyKey(msg))
        return;
    if (msg.hwnd != g_window && !IsChild(g_window, msg.hwnd))
        return;
    if (IsEditField(msg.hwnd))
        return;  // the field copies its own selection
    CopyWindowText(g_window, g_control);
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
        CopyWindowText(window, g_control);
}

void StartTextCopy() {
    g_window = nullptr;
    g_control = nullptr;
    g_menuText.clear();
    RegisterCommand(CMD_COPY_SOURCE, OnCopySourceCommand);
    SetMessageWatcher(WatchCopyKey);
}

void StopTextCopy() {
    SetMessageWatcher(nullptr);
    g_window = nullptr;
    g_control = nullptr;
    g_menuText.clear();
}
