// The command window's procedure and the generic call. The program thread sends MSG_COMMAND
// to the message-only window "CW"; SendMessageA runs this procedure on the interface thread
// and returns only afterwards, so a command's record and the call-argument array are never
// used by both threads at once.
//
// A call with n words goes through a table of call shapes made at compile time: entry n casts
// the function address to a stdcall function of n word parameters and passes words 0..n-1.
// On i686 a shape keeps a frame pointer and a dynamic stack allocation, so its epilogue
// restores the stack pointer from the frame: a callee that removes more or fewer argument
// bytes than were pushed cannot corrupt the caller's stack.
#include "runtime/core/command_channel.h"

#include <array>
#include <cstddef>
#include <utility>

#include "runtime/core/runtime.h"
#include "runtime/window/controls.h"
#include "runtime/window/main_window.h"

namespace {

// Written by the program thread before it sends CMD_CALL; read by the interface thread while
// the sender is blocked in SendMessageA.
RtWord g_callArguments[kMaxCallArguments] = {};

using CallShape = RtWord (*)(RtWord function, const RtWord* args);

template <std::size_t>
using Word = RtWord;

#if defined(__i386__)
#define KELVARO_CALL_FRAME __attribute__((noinline, optimize("no-omit-frame-pointer")))
#else
#define KELVARO_CALL_FRAME __attribute__((noinline))
#endif

template <std::size_t... I>
KELVARO_CALL_FRAME RtWord CallShapeWith(RtWord function, const RtWord* args,
                                        std::index_sequence<I...>) {
    using Function = RtWord(WINAPI*)(Word<I>...);
#if defined(__i386__)
    // A dynamic allocation makes the compiler restore the stack pointer from the frame.
    volatile char* anchor = static_cast<char*>(__builtin_alloca(4));
    anchor[0] = 0;
#endif
    (void)args;
    return reinterpret_cast<Function>(function)(args[I]...);
}

template <std::size_t N>
RtWord CallShapeOf(RtWord function, const RtWord* args) {
    return CallShapeWith(function, args, std::make_index_sequence<N>{});
}

template <std::size_t... N>
constexpr std::array<CallShape, sizeof...(N)> MakeCallShapes(std::index_sequence<N...>) {
    return {{&CallShapeOf<N>...}};
}

constexpr std::array<CallShape, kMaxCallArguments + 1> kCallShapes =
    MakeCallShapes(std::make_index_sequence<kMaxCallArguments + 1>{});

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

RtWord CallWithWords(RtWord function, std::int32_t count, const RtWord* args) {
    if (function == 0 || !args || count < 0 || count > kMaxCallArguments)
        return -1;
    return kCallShapes[static_cast<std::size_t>(count)](function, args);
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
