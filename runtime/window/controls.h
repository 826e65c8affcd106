// Building the user interface from the program thread: main-window options and title, the
// placement that creates the main window, static texts, edit fields and controls of any
// class (created on the interface thread through CMD_CREATE_WINDOW), reading a window's
// text and moving the focus.
#pragma once
#include <windows.h>

#include <cstdint>

#include "runtime/core/command_channel.h"
#include "runtime/values/rt_string.h"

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
