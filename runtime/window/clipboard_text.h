// Putting a window's text on the clipboard, at once or, while another program holds the
// clipboard, as soon as it lets go without stopping the interface thread; and the notice the
// program chose for a copy that fails for good.
#pragma once
#include <windows.h>

#include "runtime/values/rt_string.h"

// CMD_COPY_FAILURE: owned by the sender; the interface thread keeps a copy of the text.
struct CopyFailureCommand {
    HWND control;  // shows `text` when a copy fails
    const char* text;
};

// Program thread: when a copy by key or menu fails for good (the clipboard stayed held for
// kCopyWaitTime, or the text could not be stored), `control` gets `text` as its window text.
// A later call replaces the earlier one; a control 0 (the default) shows nothing.
void SetCopyFailureNotice(HWND control, RtString text);

// How long a copy by key or menu waits for a clipboard that another program holds, trying
// again every kCopyRetryPause; the interface thread's messages go on meanwhile. Milliseconds.
constexpr unsigned kCopyWaitTime = 2500;
constexpr unsigned kCopyRetryPause = 50;

// Any thread: the window's text exactly as it shows it, put on the clipboard as
// CF_UNICODETEXT and, converted to the system code page, as CF_TEXT. False when the
// clipboard could not be opened within about 100 ms (another program holds it) or the text
// not stored.
bool CopyWindowText(HWND owner, HWND window);

// Interface thread: copies the window's text as it shows it now, at once, or while another
// program holds the clipboard, from a timer within kCopyWaitTime; else the failure notice
// shows. A newer copy replaces one that still waits.
void CopyWhenFree(HWND owner, HWND window);

// Window-system start-up (the command) and teardown (a copy that still waits goes).
void StartClipboardText();
void StopClipboardText();
