// The core's start-up and shutdown and the two threads. The process's first thread becomes
// the interface thread: it prepares the core, makes the hidden command window "CW" (a
// message-only window: it needs no place on the desktop and receives no broadcasts), starts
// the program thread and runs the only message loop until WM_QUIT. The program thread ends
// the program by posting WM_QUIT to the interface thread and exiting; the interface thread
// then waits for it. The core is started first and released last (runtime/startup).
#include "runtime/core/runtime.h"

#include <objbase.h>

#include "runtime/core/areas.h"
#include "runtime/core/command_channel.h"
#include "runtime/core/errors.h"
#include "runtime/values/number_text.h"

namespace {

// Written by the interface thread during start-up, before the program thread exists; read by
// both threads afterwards.
HINSTANCE g_instance = nullptr;
DWORD g_interfaceThreadId = 0;
HWND g_commandWindow = nullptr;
std::int32_t g_screenWidth = 0;
std::int32_t g_screenHeight = 0;

// Written by the interface thread in RunInterfaceThread right after CreateThread; read by the
// interface thread (the main window procedure suspends, resumes and stops the program thread
// through it). The program thread itself never reads it.
HANDLE g_programThread = nullptr;

// Written once by the interface thread (CMD_MAIN_WINDOW) while the program thread is blocked
// in SendMessageA for that very command; read by both threads afterwards. One aligned word.
HWND g_mainWindow = nullptr;

// Interface thread only: the id the next control created with an automatic id gets.
std::int32_t g_nextControlId = FIRST_CONTROL_ID;

// Interface thread only: written by the window system (start-up, the main window's
// WM_ACTIVATE), read by the message loop.
HWND g_currentDialog = nullptr;

// Interface thread only: written by a layer's start-up, read by the message loop.
MessageWatcher g_messageWatcher = nullptr;

const char kCommandClass[] = "CW";

}  // namespace

HINSTANCE RuntimeInstance() {
    return g_instance;
}
DWORD InterfaceThreadId() {
    return g_interfaceThreadId;
}
HWND CommandWindow() {
    return g_commandWindow;
}
HANDLE ProgramThread() {
    return g_programThread;
}
std::int32_t ScreenWidth() {
    return g_screenWidth;
}
std::int32_t ScreenHeight() {
    return g_screenHeight;
}
HWND MainWindow() {
    return g_mainWindow;
}
void SetMainWindow(HWND window) {
    g_mainWindow = window;
}
std::int32_t TakeNextControlId() {
    return g_nextControlId++;
}
HWND CurrentDialogWindow() {
    return g_currentDialog;
}
void SetCurrentDialogWindow(HWND window) {
    g_currentDialog = window;
}

void SetMessageWatcher(MessageWatcher watcher) {
    g_messageWatcher = watcher;
}

void SetRuntimeInstance(HINSTANCE instance) {
    g_instance = instance;
}

int InitRuntime() {
    g_interfaceThreadId = GetCurrentThreadId();
    g_nextControlId = FIRST_CONTROL_ID;
    g_messageWatcher = nullptr;
    g_screenWidth = GetSystemMetrics(SM_CXSCREEN);
    g_screenHeight = GetSystemMetrics(SM_CYSCREEN);
    SetDecimals(6);
    SetErrorLevel(1);
    CoInitialize(nullptr);  // the result does not matter: COM is a convenience for services

    StartCommandChannel();  // the layers above register their commands when they start
    WNDCLASSA windowClass = {};
    windowClass.style = 0;
    windowClass.lpfnWndProc = CommandWindowProc;
    windowClass.hInstance = g_instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    windowClass.lpszClassName = kCommandClass;
    if (!RegisterClassA(&windowClass))
        ExitProcess(1);

    g_commandWindow = CreateWindowExA(0, kCommandClass, kCommandClass, 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, g_instance, nullptr);
    if (!g_commandWindow)
        ExitProcess(1);
    return 0;
}

int RunInterfaceThread(ProgramMain programMain) {
    g_programThread = CreateThread(nullptr, 0, programMain, nullptr, 0, nullptr);
    // Without a program thread nobody could ever end the loop: a start-up failure, exit code 1.
    if (!g_programThread)
        return 1;

    MSG msg = {};
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (g_messageWatcher)
            g_messageWatcher(msg);
        HWND dialog = CurrentDialogWindow();
        if (dialog && IsDialogMessageA(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }

    WaitForSingleObject(g_programThread, INFINITE);
    CloseHandle(g_programThread);
    g_programThread = nullptr;
    return static_cast<int>(msg.wParam);
}

void ShutdownRuntime() {
    CoUninitialize();
    ClearAreaRegistry();
}

void ProgramThreadPrologue() {
    // The interface thread may not have its message queue yet; the post succeeds once it has.
    while (!PostThreadMessageA(g_interfaceThreadId, WM_NULL, 0, 0)) Sleep(0);
    AttachThreadInput(GetCurrentThreadId(), g_interfaceThreadId, TRUE);
}

void EndProgram() {
    PostThreadMessageA(g_interfaceThreadId, WM_QUIT, 0, 0);
    ExitThread(0);
}
