// Putting a window's text on the clipboard. The text is read once, as UTF-16 exactly as the
// window shows it, and stored in both forms: CF_UNICODETEXT as read, CF_TEXT converted to the
// system code page, in which the program's texts are written (Windows-1252 for the German
// texts).
//
// Another program may hold the clipboard open. A copy by key or menu then keeps the text it
// read and a thread timer tries again every kCopyRetryPause ms, from the message loop, so the
// window goes on answering meanwhile; after kCopyWaitTime without the clipboard, or when the
// text cannot be stored, the failure notice shows. A newer copy replaces one that waits.
#include "runtime/window/clipboard_text.h"

#include <cstring>
#include <string>
#include <utility>

#include "runtime/core/ansi_text.h"
#include "runtime/core/command_channel.h"
#include "runtime/core/ids.h"

namespace {

constexpr int kOpenAttempts = 10;  // another program may hold the clipboard for a moment
constexpr DWORD kOpenPause = 10;   // milliseconds between attempts

// Interface thread only: written by CMD_COPY_FAILURE, read when a copy fails.
HWND g_failureControl = nullptr;
std::string g_failureText;

// A text in both clipboard forms.
struct ClipText {
    std::wstring wide;
    std::string narrow;
};

// Interface thread only: the copy that waits for the clipboard (timer 0: none).
struct WaitingCopy {
    UINT_PTR timer = 0;
    HWND owner = nullptr;
    ClipText text;
    DWORD since = 0;  // GetTickCount of the first attempt
};
WaitingCopy g_waiting;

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

ClipText ReadText(HWND window) {
    ClipText text;
    text.wide = WindowTextW(window);
    text.narrow = AnsiFromWide(text.wide.data(), text.wide.size());
    return text;
}

// Stores the text in the open clipboard and closes it.
bool StoreAndClose(const ClipText& text) {
    bool stored = EmptyClipboard() != FALSE;
    stored =
        stored && Put(CF_UNICODETEXT, text.wide.c_str(), (text.wide.size() + 1) * sizeof(wchar_t));
    stored = stored && Put(CF_TEXT, text.narrow.c_str(), text.narrow.size() + 1);
    CloseClipboard();
    return stored;
}

void ShowFailure() {
    if (g_failureControl)
        SetWindowTextA(g_failureControl, g_failureText.c_str());
}

void StopWaiting() {
    if (g_waiting.timer)
        KillTimer(nullptr, g_waiting.timer);
    g_waiting = WaitingCopy();
}

void CALLBACK RetryCopy(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!g_waiting.timer || timer != g_waiting.timer)
        return;  // a WM_TIMER still queued when its copy ended
    if (OpenClipboard(g_waiting.owner)) {
        const ClipText text = g_waiting.text;
        StopWaiting();
        if (!StoreAndClose(text))
            ShowFailure();
        return;
    }
    if (GetTickCount() - g_waiting.since >= kCopyWaitTime) {
        StopWaiting();
        ShowFailure();
    }
}

void OnCopyFailureCommand(LPARAM record) {
    const auto* notice = reinterpret_cast<const CopyFailureCommand*>(record);
    if (!notice)
        return;
    g_failureControl = notice->control;
    g_failureText = notice->text ? notice->text : "";
}

}  // namespace

void SetCopyFailureNotice(HWND control, RtString text) {
    CopyFailureCommand record{control, text.Data()};
    SendCommand(CMD_COPY_FAILURE, reinterpret_cast<LPARAM>(&record));
}

bool CopyWindowText(HWND owner, HWND window) {
    const ClipText text = ReadText(window);
    if (!OpenClipboardPatiently(owner))
        return false;
    return StoreAndClose(text);
}

void CopyWhenFree(HWND owner, HWND window) {
    StopWaiting();
    ClipText text = ReadText(window);
    if (OpenClipboard(owner)) {
        if (!StoreAndClose(text))
            ShowFailure();
        return;
    }
    g_waiting.timer = SetTimer(nullptr, 0, kCopyRetryPause, RetryCopy);
    if (!g_waiting.timer) {
        ShowFailure();
        return;
    }
    g_waiting.owner = owner;
    g_waiting.text = std::move(text);
    g_waiting.since = GetTickCount();
}

void StartClipboardText() {
    g_failureControl = nullptr;
    g_failureText.clear();
    g_waiting = WaitingCopy();
    RegisterCommand(CMD_COPY_FAILURE, OnCopyFailureCommand);
}

void StopClipboardText() {
    StopWaiting();
    g_failureControl = nullptr;
    g_failureText.clear();
}
