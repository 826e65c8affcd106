// The runtime core: its start-up and shutdown, the interface thread's message loop, the
// program thread and the two ways the program ends. The interface thread (the process's first
// thread) owns every window; the program thread runs the application's main routine and gets
// window work done through the command channel. The process start-up that ties the core to
// the layers above it is RuntimeMain (runtime/startup).
#pragma once
#include <windows.h>

#include <cstdint>

using ProgramMain = DWORD(WINAPI*)(void*);

void SetRuntimeInstance(HINSTANCE instance);  // the first step of the process start-up
int InitRuntime();  // ExitProcess(1) when the command window cannot be made
int RunInterfaceThread(ProgramMain programMain);
void ShutdownRuntime();

// Program thread: the first statements of every application main routine.
void ProgramThreadPrologue();
// Program thread: asks the interface thread to quit and ends the calling thread.
[[noreturn]] void EndProgram();

// Runtime core state. Written on the interface thread during start-up, before the program
// thread exists, except where noted.
HINSTANCE RuntimeInstance();
DWORD InterfaceThreadId();
HWND CommandWindow();
HANDLE ProgramThread();
std::int32_t ScreenWidth();
std::int32_t ScreenHeight();
// Written once by the interface thread while the program thread waits for CMD_MAIN_WINDOW.
HWND MainWindow();
void SetMainWindow(HWND window);
// Interface thread only: the next automatic control id, then counts up.
std::int32_t TakeNextControlId();
// Interface thread only: the window the message loop hands to IsDialogMessageA, or 0. The
// window system sets it (a main window in dialog mode while it is active).
HWND CurrentDialogWindow();
void SetCurrentDialogWindow(HWND window);
// Interface thread only: a function that sees every message the loop takes, before the
// dialog handling, translation and dispatch; it can neither change nor swallow the message.
// A layer sets it during start-up (the window system: Ctrl+C); 0 when none.
using MessageWatcher = void (*)(const MSG& msg);
void SetMessageWatcher(MessageWatcher watcher);
