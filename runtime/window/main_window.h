// The main window: class "FENSTER", its window procedure and the backing bitmap from which
// WM_PAINT repaints without the program thread's help. Dialog mode runs the window like a
// modeless dialog (Tab, Enter, Esc through IsDialogMessageA in the message loop).
#pragma once
#include <windows.h>

#include <cstdint>

#include "runtime/core/command_channel.h"
#include "runtime/values/rt_string.h"

// Main-window settings: written by the program thread before the main window exists, read by
// the interface thread in CMD_MAIN_WINDOW and WM_CREATE while the program thread waits.
struct MainWindowSettings {
    DWORD style = 0x14CF2000;
    DWORD exStyle = 0x00000100;
    RtString title = "Quendor-Fenster";
    std::int32_t noMenu = 0;
    std::int32_t dialogMode = 0;
};
MainWindowSettings& WindowSettings();

// Start-up also registers the window commands (CMD_MAIN_WINDOW, CMD_CREATE_WINDOW) with the
// command channel.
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
