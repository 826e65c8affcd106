// The command window's procedure. The program thread sends MSG_COMMAND
// to the message-only window "CW"; SendMessageA runs this procedure on the interface thread
// and returns only afterwards, so a command's record and the call-argument array are never
// used by both threads at once. CMD_CALL hands its words to CallWithWords (call_shapes.h).
//
// Every process on the desktop can find a message-only window by its class name and send it
// messages, so the procedure acts only on the one command the program itself is sending right
// now: SendCommand notes the id and lParam in the pending slot before it sends, and the
// procedure carries out a MSG_COMMAND only when it matches the slot, taking the slot back in
// the same step. Anything else, a foreign sender's lParam above all, is never read. A foreign
// message that copies the pending command exactly can only make that very command run once
// (its record is complete before the slot is filled, and the sender's own message then finds
// the slot empty), which is what the program asked for anyway.
//
// What a command does is looked up in a small table that the layers fill at start-up: the
// core registers CMD_CALL and CMD_SLEEP here, the window system its two window commands.
#include "runtime/core/command_channel.h"

#include <atomic>
#include <map>

#include "runtime/core/runtime.h"

namespace {

// Written by the program thread before it sends CMD_CALL; read by the interface thread while
// the sender is blocked in SendMessageA.
RtWord g_callArguments[kMaxCallArguments] = {};

// Written on the interface thread during start-up (before the program thread exists), read by
// the command-window procedure on the interface thread.
std::map<unsigned, CommandHandler> g_handlers;

// The pending slot. Written by the sender (the program thread, or the interface thread itself
// while it carries out a command and the program thread waits): it withdraws the ticket, fills
// id and lParam, then publishes a fresh ticket, and after the send withdraws its ticket again.
// Read by the command-window procedure on the interface thread, which takes the ticket back
// with a compare-exchange, so a ticket that changed under it (a new command) is never taken
// with another command's id or lParam.
std::atomic<std::uint32_t> g_pendingTicket{0};  // 0: nothing pending
std::atomic<WPARAM> g_pendingId{0};
std::atomic<LPARAM> g_pendingParam{0};
std::atomic<std::uint32_t> g_lastTicket{0};  // counted up by the senders

// A ticket that is not 0 ("nothing pending") and differs from the previous one.
std::uint32_t NextTicket() {
    std::uint32_t ticket = g_lastTicket.fetch_add(1) + 1;
    if (ticket == 0)
        ticket = g_lastTicket.fetch_add(1) + 1;
    return ticket;
}

// True exactly once for the pending command; a foreign or repeated message gets false.
bool TakePending(WPARAM id, LPARAM lParam) {
    std::uint32_t ticket = g_pendingTicket.load();
    if (ticket == 0 || g_pendingId.load() != id || g_pendingParam.load() != lParam)
        return false;
    return g_pendingTicket.compare_exchange_strong(ticket, 0);
}

void OnCall(LPARAM record) {
    auto* call = reinterpret_cast<CallCommand*>(record);
    if (call)
        call->result = CallWithWords(call->function, call->count, g_callArguments);
}

// The time is a signed 32-bit count of milliseconds in the low half of lParam (on x86_64 the
// sender's int32 arrives sign-extended or zero-extended, the upper half means nothing). A
// negative count would reach Sleep as INFINITE or close to it and freeze every window for
// good: it sleeps 0 instead.
void OnSleep(LPARAM lParam) {
    const auto milliseconds =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uintptr_t>(lParam)));
    Sleep(milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds));
}

}  // namespace

RtWord* CallArguments() {
    return g_callArguments;
}

void StartCommandChannel() {
    g_handlers.clear();
    g_pendingTicket.store(0);
    RegisterCommand(CMD_CALL, OnCall);
    RegisterCommand(CMD_SLEEP, OnSleep);
}

void RegisterCommand(CommandId id, CommandHandler handler) {
    g_handlers[id] = handler;
}

void SendCommand(CommandId id, LPARAM record) {
    g_pendingTicket.store(0);
    g_pendingId.store(static_cast<WPARAM>(id));
    g_pendingParam.store(record);
    std::uint32_t ticket = NextTicket();
    g_pendingTicket.store(ticket);
    SendMessageA(CommandWindow(), MSG_COMMAND, static_cast<WPARAM>(id), record);
    // Normally taken by the procedure already; a send that never arrived leaves nothing behind
    // that a later foreign message could match.
    g_pendingTicket.compare_exchange_strong(ticket, 0);
}

LRESULT CALLBACK CommandWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != MSG_COMMAND)
        return DefWindowProcA(window, message, wParam, lParam);
    if (!TakePending(wParam, lParam))
        return 0;  // not the command the program is sending: lParam is not looked at
    auto entry = g_handlers.find(static_cast<unsigned>(wParam));
    if (entry != g_handlers.end() && entry->second)
        entry->second(lParam);
    return 0;  // an id without a handler is not a command of this runtime: nothing happens
}
