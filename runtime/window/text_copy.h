// Copying a control's text to the clipboard: Ctrl+C in a window (as long as no edit field has
// the focus: edit fields keep their own Ctrl+C) and a one-item context menu on the control,
// opened by a right-click on it. Both run on the interface thread and leave every message to
// the window as before, so the program thread sees nothing more of them than it always did.
#pragma once
#include <windows.h>

#include "runtime/values/rt_string.h"

// CMD_COPY_SOURCE: owned by the sender; the interface thread keeps a copy of the text.
struct CopySourceCommand {
    HWND window;           // Ctrl+C in it or in one of its children copies
    HWND control;          // whose text is copied; the menu opens over it
    const char* menuText;  // the menu item
};

// Program thread: makes `control` the copy source of `window`, with `menuText` as the menu
// item. A later call replaces the earlier one; a control 0 turns copying off.
void SetCopySource(HWND window, HWND control, RtString menuText);

// Any thread: the window's text exactly as it shows it, put on the clipboard as
// CF_UNICODETEXT and, converted to the system code page, as CF_TEXT. False when the
// clipboard could not be opened (another program holds it) or the text not stored.
bool CopyWindowText(HWND owner, HWND window);

// Interface thread. The message loop's watcher: Ctrl+C for the copy source's window.
void WatchCopyKey(const MSG& msg);
// The main window's right-button release at a client point (the lParam of WM_RBUTTONUP):
// over the copy source the menu opens, and its item copies. Returns when the menu is closed.
void OfferCopyMenu(HWND window, LPARAM clientPoint);

// Window-system start-up (the command, the watcher) and teardown.
void StartTextCopy();
void StopTextCopy();
