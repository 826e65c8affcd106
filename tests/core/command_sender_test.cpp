// The command window acts only on the commands its own program sends. Another process can
// find the message-only window "CW" by its class name and send it MSG_COMMAND with any id and
// lParam: a long CMD_SLEEP would freeze every window of the program, and the record commands
// would read, call through or free whatever address it names. Such messages, and a replay of
// a command the program has already sent, must change nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "runtime/core/command_channel.h"
#include "runtime/core/runtime.h"
#include "runtime/window/controls.h"
#include "runtime/window/event_state.h"
#include "tests/support/scenario.h"

namespace {

volatile LONG g_calls = 0;
RtWord WINAPI NoteCall() {
    InterlockedIncrement(&g_calls);
    return 77;
}

RtWord Address(const void* p) {
    return reinterpret_cast<RtWord>(p);
}

const RtWord kNoteCall = reinterpret_cast<RtWord>(&NoteCall);

// Keeps records at addresses it reports for a foreign sender, checks afterwards that none of
// them was used, and shows that the program's own commands still work.
KELVARO_SCENARIO(foreign_commands) {
    PlaceMainWindow(10, 10, 240, 120);
    const HWND main = MainWindow();
    WatchMessages({WM_CLOSE});

    // One real command first, so the foreign sender can replay it exactly.
    CallCommand call{kNoteCall, 0, 0};
    SendCommand(CMD_CALL, reinterpret_cast<LPARAM>(&call));
    Report("own_call_result", call.result);
    call.result = 12345;

    auto* block = new MainWindowCommand{11, 22, 33, 44};  // what CMD_MAIN_WINDOW would free
    CreateWindowCommand create{};
    create.style = WS_CHILD | WS_VISIBLE;
    create.className = "STATIC";
    create.text = "fremd";
    create.width = 50;
    create.height = 20;
    create.parent = main;

    Report("call_record", Address(&call));
    Report("heap_block", Address(block));
    Report("create_record", Address(&create));
    Report("ready", 1);

    // The test sends its messages meanwhile and then closes the window.
    do {
        WaitForEvent();
    } while (WatchedMessage() != WM_CLOSE);

    Report("calls", g_calls);
    Report("call_untouched", call.function == kNoteCall && call.count == 0 && call.result == 12345);
    const bool sameMain = MainWindow() == main;
    Report("same_main_window", sameMain);
    // Only read when no second main window was made, which would have freed the block.
    Report("block_intact", sameMain && block->x == 11 && block->y == 22 && block->width == 33 &&
                               block->height == 44);
    Report("create_untouched", create.window == nullptr);
    Report("children", static_cast<long long>(ChildWindowsOf(main).size()));

    SendCommand(CMD_CALL, reinterpret_cast<LPARAM>(&call));
    Report("own_call_after", call.result);
    Report("calls_after", g_calls);
    Report("own_static", CreateStatic(main, "eigen", 0, 0, 50, 20) != nullptr);
    if (sameMain)
        delete block;
}

// The command window of a process: message-only windows are found under HWND_MESSAGE.
HWND CommandWindowOf(DWORD processId) {
    HWND window = nullptr;
    while ((window = FindWindowExA(HWND_MESSAGE, window, "CW", nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId)
            return window;
    }
    return nullptr;
}

// The window's thread answers a sent message within a second.
bool Responds(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result) != 0;
}

LPARAM ReportedAddress(const ScenarioProcess& p, const char* key) {
    return static_cast<LPARAM>(std::stoll(p.Result(key)));
}

TEST(CommandSender, ForeignAndReplayedCommandsChangeNothing) {
    ScenarioProcess p("foreign_commands");
    ASSERT_TRUE(p.WaitForResult("ready", 10000));
    EXPECT_EQ(p.Result("own_call_result"), "77");
    HWND command = CommandWindowOf(p.ProcessId());
    HWND main = WaitForWindow(p.ProcessId(), "FENSTER", nullptr, 2000);
    ASSERT_NE(command, nullptr);
    ASSERT_NE(main, nullptr);

    struct Send {
        const char* what;
        WPARAM id;
        LPARAM lParam;
    };
    const Send sends[] = {
        {"sleep 4000 ms", CMD_SLEEP, 4000},
        // Zero-extended on x86_64: a huge positive count, -1 in its low 32 bits.
        {"sleep 0xFFFFFFFF", CMD_SLEEP, static_cast<LPARAM>(0xFFFFFFFFu)},
        {"the program's call, replayed", CMD_CALL, ReportedAddress(p, "call_record")},
        {"main window from a heap block", CMD_MAIN_WINDOW, ReportedAddress(p, "heap_block")},
        {"a control", CMD_CREATE_WINDOW, ReportedAddress(p, "create_record")},
    };
    for (const Send& send : sends) {
        DWORD_PTR result = 99;
        EXPECT_NE(SendMessageTimeoutA(command, MSG_COMMAND, send.id, send.lParam, SMTO_NORMAL, 2000,
                                      &result),
                  0)
            << send.what;
        EXPECT_EQ(result, 0u) << send.what;
        EXPECT_TRUE(Responds(main)) << send.what << ": the windows froze";
    }

    ASSERT_TRUE(FinishWith(p, main, WM_CLOSE));
    const std::pair<const char*, const char*> expected[] = {
        {"calls", "1"},  // the program's own call only
        {"call_untouched", "1"}, {"same_main_window", "1"},
        {"block_intact", "1"},   {"create_untouched", "1"},
        {"children", "0"},       {"own_call_after", "77"},
        {"calls_after", "2"},    {"own_static", "1"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(p.Result(key), value) << key;
}

// The program's own CMD_SLEEP reads the low 32 bits of lParam as a signed count: each of these
// is negative there (whatever the upper half holds on x86_64) and sleeps 0, so the scenario
// ends at once instead of freezing for weeks.
KELVARO_SCENARIO(sleep_low_half) {
    const LPARAM counts[] = {
        static_cast<LPARAM>(-1),
        static_cast<LPARAM>(static_cast<std::uint64_t>(0xFFFFFFFFull)),
        static_cast<LPARAM>(static_cast<std::uint64_t>(0x180000000ull)),
    };
    int slept = 0;
    for (LPARAM count : counts) {
        SendCommand(CMD_SLEEP, count);
        ++slept;
    }
    Report("slept", slept);
}

TEST(CommandSender, SleepCountIsTheSignedLowHalf) {
    ScenarioProcess p("sleep_low_half");
    ASSERT_TRUE(EndsWithCode(p, 10000, 0));
    EXPECT_EQ(p.Result("slept"), "3");
}

}  // namespace
