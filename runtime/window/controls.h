// Building the user interface from the program thread: main-window options and title, the
// placement that creates the main window, static texts, edit fields and controls of any
// class (created on the interface thread through CMD_CREATE_WINDOW), reading a window's
// text and moving the focus.
#pragma once
#include <windows.h>

#include <cstdint>

#include "runtime/core/command_channel.h"
#include "runtime/values/rt_string.h"

// Bits of SetWindowOptions. Every call first sets the main window's style word to the bit
// 0x2000 alone (kMainStyleClassBit, main_window.h); the two flags are only ever set, never
// cleared.
enum WindowOption : std::uint32_t {
    OPTION_MINIMIZE_BOX = 0x002,  // the style gains WS_MINIMIZEBOX
    OPTION_SYSTEM_MENU = 0x008,   // the style gains WS_SYSMENU
    OPTION_NO_MENU = 0x010,       // the main window gets no "LEER" menu
    OPTION_DIALOG_MODE = 0x200,   // the main window runs like a modeless dialog
};

void SetWindowOptions(std::uint32_t options);
void SetWindowTitle(RtString title);
void PlaceMainWindow(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
// zorder 0 keeps the window's place in the z-order, -1 makes it topmost.
void PlaceWindow(HWND window, std::int32_t x, std::int32_t y, std::int32_t width,
                 std::int32_t height, std::int32_t zorder);
HWND CreateStatic(HWND parent, RtString text, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height);
HWND CreateEdit(HWND parent, RtString text, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height);
HWND CreateControl(RtString className, RtString text, DWORD style, std::int32_t x, std::int32_t y,
                   std::int32_t width, std::int32_t height, HWND parent, std::int32_t id,
                   HINSTANCE module, DWORD exStyle);
RtString GetText(HWND window);
HWND SetFocusTo(HWND window);

// Interface thread: carries out CMD_CREATE_WINDOW and applies the control font.
void ExecuteCreateWindow(CreateWindowCommand* record);
