// The main window: class "FENSTER", its window procedure and the backing bitmap from which
// WM_PAINT repaints without the program thread's help. Dialog mode runs the window like a
// modeless dialog (Tab, Enter, Esc through IsDialogMessageA in the message loop).
#pragma once
#include <windows.h>

#include <cstdint>

#include "runtime/core/command_channel.h"
#include "runtime/values/rt_string.h"

// Bit 0x2000 of the main window's style word. It lies in the low word, whose bits belong to
// the window class, and "FENSTER" gives it no meaning: no WS_ flag names it. It is part of the
// default style and of the style every SetWindowOptions starts from.
constexpr DWORD kMainStyleClassBit = 0x00002000;
// The default main window: visible, overlapped with caption, system menu, sizing frame,
// minimise and maximise boxes, clipping its siblings.
constexpr DWORD kDefaultMainStyle =
    WS_VISIBLE | WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW | kMainStyleClassBit;
static_assert(kDefaultMainStyle == 0x14CF2000, "the main window's default style word");
constexpr DWORD kDefaultMainExStyle = WS_EX_WINDOWEDGE;
static_assert(kDefaultMainExStyle == 0x00000100, "the main window's default extended style");

// Main-window settings: written by the program thread (SetWindowOptions and SetWindowTitle
// before the main window exists; SetWindowTitle also later, when it sets the window's text as
// well); read by the interface thread only in CMD_MAIN_WINDOW and WM_CREATE, while the program
// thread waits for the command.
struct MainWindowSettings {
    DWORD style = kDefaultMainStyle;
    DWORD exStyle = kDefaultMainExStyle;
    RtString title = "Quendor-Fenster";
    std::int32_t noMenu = 0;
    std::int32_t dialogMode = 0;
};
MainWindowSettings& WindowSettings();

// Start-up also registers the window commands (CMD_MAIN_WINDOW, CMD_CREATE_WINDOW, those of
// the overlay, the copy source and the hot key) with the command channel and sets the message
// loop's watcher (Ctrl+C); teardown gives a taken hot key back and removes the overlay.
int StartWindowSystem();  // ExitProcess(1) when "FENSTER" cannot be registered
int StopWindowSystem();
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RedrawChildren(HWND window);

// Interface thread: carries out CMD_MAIN_WINDOW (ExitProcess(1) if creation fails).
void ExecuteMainWindowCommand(MainWindowCommand* record);

// Device contexts made at WM_CREATE; 0 before there is a main window. The program thread
// draws into the window DC and the memory DC alike (no lock: see the drawing operations).
HDC DrawingTarget();
HDC WindowDC();
HDC MemoryDC();
