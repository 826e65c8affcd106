// Copying a control's text to the clipboard: Ctrl+C in a window (as long as no edit field has
// the focus: edit fields keep their own Ctrl+C) and a one-item context menu on the control,
// opened by a right-click on it. Both run on the interface thread and leave every message to
// the window as before, so the program thread sees nothing more of them than it always did.
// The copy itself, CopyWindowText and the notice of a failed copy: clipboard_text.h.
#pragma once
#include <windows.h>

#include "runtime/values/rt_string.h"
#include "runtime/window/clipboard_text.h"

// CMD_COPY_SOURCE: owned by the sender; the interface thread keeps a copy of the text.
struct CopySourceCommand {
    HWND window;           // Ctrl+C in it or in one of its children copies
    HWND control;          // whose text is copied; the menu opens over it
    const char* menuText;  // the menu item
};

// Program thread: makes `control` the copy source of `window`, with `menuText` as the menu
// item. A later call replaces the earlier one; a control 0 turns copying off.
void SetCopySource(HWND window, HWND control, RtString menuText);

// Interface thread. The message loop's watcher: Ctrl+C for the copy source's window.
void WatchCopyKey(const MSG& msg);
// The main window's right-button release at a client point (the lParam of WM_RBUTTONUP):
// over the copy source the menu opens, and its item copies. Returns when the menu is closed.
void OfferCopyMenu(HWND window, LPARAM clientPoint);

// Window-system start-up (the command, the watcher, and clipboard_text.h's start-up) and
// teardown.
void StartTextCopy();
void StopTextCopy();
