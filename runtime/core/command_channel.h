// The command channel: the program thread has the interface thread do window work by sending
// MSG_COMMAND to the hidden command window with SendMessageA. The send returns only after the
// interface thread has carried the command out, so the records need no lock. The window acts
// only on the command SendCommand is sending at that moment; MSG_COMMAND from anywhere else
// (another process finds the window by its class name) is ignored.
#pragma once
#include <windows.h>

#include <cstdint>

#include "runtime/core/call_shapes.h"
#include "runtime/core/ids.h"
#include "runtime/core/word.h"

static_assert(MSG_COMMAND == WM_APP + 1, "the command message is WM_APP + 1");

// CMD_MAIN_WINDOW: allocated with new by the sender, deleted by the interface thread.
struct MainWindowCommand {
    std::int32_t x, y, width, height;
};

// CMD_CREATE_WINDOW: owned by the sender.
struct CreateWindowCommand {
    std::int32_t explicitId;  // 0: next automatic id and the runtime's instance
    DWORD style;
    DWORD exStyle;
    const char* className;
    const char* text;
    std::int32_t x, y, width, height;
    HWND parent;
    std::int32_t id;   // used when explicitId is 1
    HINSTANCE module;  // used when explicitId is 1
    HWND window;       // out
};

// CMD_CALL: owned by the sender. The arguments are the first `count` words of CallArguments().
struct CallCommand {
    RtWord function;
    std::int32_t count;  // 0 to kMaxCallArguments; any other count makes no call
    RtWord result;       // out
};

// The process-wide call-argument array. Written by the program thread before it sends
// CMD_CALL, read by the interface thread while the sender is blocked in SendMessageA.
RtWord* CallArguments();

// Program thread: SendMessageA(command window, MSG_COMMAND, id, record), accepted by the
// command window as this one command. (The interface thread may send too, but only while it
// carries out a command, when the program thread is blocked in its own send.)
void SendCommand(CommandId id, LPARAM record);

// What the interface thread does for a command id; lParam is the sender's record or number.
using CommandHandler = void (*)(LPARAM lParam);

// Interface thread, start-up, before the program thread exists: an empty handler table with
// the core's own commands (CMD_CALL, CMD_SLEEP), then each layer registers its commands.
void StartCommandChannel();
void RegisterCommand(CommandId id, CommandHandler handler);  // replaces an earlier handler

// The command window's procedure (class "CW").
LRESULT CALLBACK CommandWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
