// The command window's procedure. The program thread sends MSG_COMMAND
// to the message-only window "CW"; SendMessageA runs this procedure on the interface thread
// and returns only afterwards, so a command's record and the call-argument array are never
// used by both threads at once. CMD_CALL hands its words to CallWithWords (call_shapes.h).
//
// What a command does is looked up in a small table that the layers fill at start-up: the
// core registers CMD_CALL and CMD_SLEEP here, the window system its two window commands.
#include "runtime/core/command_channel.h"

#include <map>

#include "runtime/core/runtime.h"

namespace {

// Written by the program thread before it sends CMD_CALL; read by the interface thread while
// the sender is blocked in SendMessageA.
RtWord g_callArguments[kMaxCallArguments] = {};

// Written on the interface thread during start-up (before the program thread exists), read by
// the command-window procedure on the interface thread.
std::map<unsigned, CommandHandler> g_handlers;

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

void StartCommandChannel() {
    g_handlers.clear();
    RegisterCommand(CMD_CALL, OnCall);
    RegisterCommand(CMD_SLEEP, OnSleep);
}

void RegisterCommand(CommandId id, CommandHandler handler) {
    g_handlers[id] = handler;
}

void SendCommand(CommandId id, LPARAM record) {
    SendMessageA(CommandWindow(), MSG_COMMAND, static_cast<WPARAM>(id), record);
}

LRESULT CALLBACK CommandWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != MSG_COMMAND)
        return DefWindowProcA(window, message, wParam, lParam);
    auto entry = g_handlers.find(static_cast<unsigned>(wParam));
    if (entry != g_handlers.end() && entry->second)
        entry->second(lParam);
    return 0;  // an id without a handler is not a command of this runtime: nothing happens
}
