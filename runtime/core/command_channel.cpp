// The command window's procedure. The program thread sends MSG_COMMAND
// to the message-only window "CW"; SendMessageA runs this procedure on the interface thread
// and returns only afterwards, so a command's record and the call-argument array are never
// used by both threads at once. CMD_CALL hands its words to CallWithWords (call_shapes.h).
#include "runtime/core/command_channel.h"

#include "runtime/core/runtime.h"
#include "runtime/window/controls.h"
#include "runtime/window/main_window.h"

namespace {

// Written by the program thread before it sends CMD_CALL; read by the interface thread while
// the sender is blocked in SendMessageA.
RtWord g_callArguments[kMaxCallArguments] = {};

void OnMainWindow(LPARAM record) {
    if (record)
        ExecuteMainWindowCommand(reinterpret_cast<MainWindowCommand*>(record));
}

void OnCreateWindow(LPARAM record) {
    if (record)
        ExecuteCreateWindow(reinterpret_cast<CreateWindowCommand*>(record));
}

void OnCall(LPARAM record) {
    auto* call = reinterpret_cast<CallCommand*>(record);
    if (call)
        call->result = CallWithWords(call->function, call->count, g_callArguments);
}

void OnSleep(LPARAM lParam) {
    // The time is a 32-bit count of milliseconds. A negative one would reach Sleep as
    // INFINITE or close to it and freeze every window for good: it sleeps 0 instead.
    long long milliseconds = lParam;
    if (milliseconds < 0)
        milliseconds = 0;
    if (milliseconds > 0x7FFFFFFF)
        milliseconds = 0x7FFFFFFF;
    Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace

RtWord* CallArguments() {
    return g_callArguments;
}

void SendCommand(CommandId id, LPARAM record) {
    SendMessageA(CommandWindow(), MSG_COMMAND, static_cast<WPARAM>(id), record);
}

LRESULT CALLBACK CommandWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != MSG_COMMAND)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (wParam) {
        case CMD_MAIN_WINDOW:
            OnMainWindow(lParam);
            break;
        case CMD_CREATE_WINDOW:
            OnCreateWindow(lParam);
            break;
        case CMD_CALL:
            OnCall(lParam);
            break;
        case CMD_SLEEP:
            OnSleep(lParam);
            break;
        default:
            break;  // not a command of this runtime: nothing happens
    }
    return 0;
}
