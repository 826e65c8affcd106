// The command channel: the generic call with 0 to 32 words, and the commands as the program
// thread sends them to the command window of a running process.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/core/command_channel.h"
#include "runtime/core/runtime.h"
#include "tests/support/scenario.h"

namespace {

// A word for argument i with bits set in every byte (on x86_64 also in the upper half), so a
// truncated or shifted argument shows.
RtWord PatternWord(int i) {
    return static_cast<RtWord>(static_cast<std::uintptr_t>(0x9E3779B97F4A7C15ull) *
                               static_cast<std::uintptr_t>(i + 1));
}

// All 32 arguments arrive in order: returns a full-width marker; otherwise 1 + the index of
// the first wrong argument.
const RtWord kAllMatch = static_cast<RtWord>(~static_cast<std::uintptr_t>(0) - 0x1234);

RtWord WINAPI ThirtyTwoWords(RtWord w0, RtWord w1, RtWord w2, RtWord w3, RtWord w4, RtWord w5,
                             RtWord w6, RtWord w7, RtWord w8, RtWord w9, RtWord w10, RtWord w11,
                             RtWord w12, RtWord w13, RtWord w14, RtWord w15, RtWord w16, RtWord w17,
                             RtWord w18, RtWord w19, RtWord w20, RtWord w21, RtWord w22, RtWord w23,
                             RtWord w24, RtWord w25, RtWord w26, RtWord w27, RtWord w28, RtWord w29,
                             RtWord w30, RtWord w31) {
    const RtWord got[32] = {w0,  w1,  w2,  w3,  w4,  w5,  w6,  w7,  w8,  w9,  w10,
                            w11, w12, w13, w14, w15, w16, w17, w18, w19, w20, w21,
                            w22, w23, w24, w25, w26, w27, w28, w29, w30, w31};
    for (int i = 0; i < 32; ++i) {
        if (got[i] != PatternWord(i))
            return i + 1;
    }
    return kAllMatch;
}

// Tells the order of two arguments apart.
RtWord WINAPI TenTimesFirstPlusSecond(RtWord first, RtWord second) {
    return first * 10 + second;
}

// Writes through the pointer it is given.
RtWord WINAPI WriteThrough(RtWord address, RtWord value) {
    *reinterpret_cast<RtWord*>(address) = value;
    return 1;
}

// Counts its calls and notes the thread it ran on.
volatile LONG g_calls = 0;
volatile DWORD g_callThread = 0;
RtWord WINAPI NoteCall() {
    InterlockedIncrement(&g_calls);
    g_callThread = GetCurrentThreadId();
    return 77;
}

// Interface thread: the automatic control id it hands out.
RtWord WINAPI TakeControlId() {
    return TakeNextControlId();
}

template <typename F>
RtWord Fn(F* function) {
    return reinterpret_cast<RtWord>(function);
}

TEST(CallWithWords, PassesEveryWordInOrderAndReturnsTheWholeResult) {
    RtWord words[kMaxCallArguments];
    for (int i = 0; i < kMaxCallArguments; ++i) words[i] = PatternWord(i);
    EXPECT_EQ(CallWithWords(Fn(&ThirtyTwoWords), 32, words), kAllMatch);

    RtWord two[2] = {3, 4};
    EXPECT_EQ(CallWithWords(Fn(&TenTimesFirstPlusSecond), 2, two), 34);
}

TEST(CallWithWords, ZeroWordsCallsWithoutArguments) {
    LONG before = g_calls;
    RtWord none[1] = {};
    EXPECT_EQ(CallWithWords(Fn(&NoteCall), 0, none), 77);
    EXPECT_EQ(g_calls, before + 1);
}

TEST(CallWithWords, CalleeWritesThroughAPointerArgument) {
    RtWord target = 0;
    RtWord args[2] = {reinterpret_cast<RtWord>(&target), PatternWord(5)};
    EXPECT_EQ(CallWithWords(Fn(&WriteThrough), 2, args), 1);
    EXPECT_EQ(target, PatternWord(5));
}

TEST(CallWithWords, BadRequestsMakeNoCall) {
    struct Case {
        const char* what;
        RtWord function;
        std::int32_t count;
        bool nullWords;
    };
    const Case cases[] = {
        {"count 33", Fn(&NoteCall), 33, false},
        {"count -1", Fn(&NoteCall), -1, false},
        {"count INT32_MIN", Fn(&NoteCall), INT32_MIN, false},
        {"count INT32_MAX", Fn(&NoteCall), INT32_MAX, false},
        {"null function", 0, 0, false},
        {"null words", Fn(&NoteCall), 0, true},
    };
    RtWord words[kMaxCallArguments] = {};
    for (const Case& c : cases) {
        LONG before = g_calls;
        EXPECT_EQ(CallWithWords(c.function, c.count, c.nullWords ? nullptr : words), -1) << c.what;
        EXPECT_EQ(g_calls, before) << c.what;
    }
}

// ---- The commands in a running process --------------------------------------------------

void SendCall(CallCommand& call) {
    SendCommand(CMD_CALL, reinterpret_cast<LPARAM>(&call));
}

KELVARO_SCENARIO(call_commands) {
    Report("program_thread", GetCurrentThreadId());
    Report("interface_thread", InterfaceThreadId());

    CallCommand none{Fn(&NoteCall), 0, -5};
    SendCall(none);
    Report("none_result", none.result);
    Report("none_thread", g_callThread);

    RtWord* words = CallArguments();
    for (int i = 0; i < kMaxCallArguments; ++i) words[i] = PatternWord(i);
    CallCommand many{Fn(&ThirtyTwoWords), 32, 0};
    SendCall(many);
    Report("many_matched", many.result == kAllMatch ? 1 : 0);

    RtWord target = 0;
    words[0] = reinterpret_cast<RtWord>(&target);
    words[1] = 4711;
    CallCommand pointer{Fn(&WriteThrough), 2, 0};
    SendCall(pointer);
    Report("pointer_result", pointer.result);
    Report("pointer_target", target);

    for (std::int32_t count : {33, -1}) {
        LONG before = g_calls;
        CallCommand bad{Fn(&NoteCall), count, 5};
        SendCall(bad);
        Report("bad_result_" + std::to_string(count), bad.result);
        Report("bad_calls_" + std::to_string(count), g_calls - before);
    }
}

TEST(CommandChannel, CallsRunOnTheInterfaceThreadWithTheirWords) {
    ScenarioProcess p("call_commands");
    ASSERT_TRUE(EndsWithCode(p, 10000, 0));

    EXPECT_EQ(p.Result("none_result"), "77");
    EXPECT_EQ(p.Result("none_thread"), p.Result("interface_thread"));
    EXPECT_NE(p.Result("none_thread"), p.Result("program_thread"));
    EXPECT_EQ(p.Result("many_matched"), "1");
    EXPECT_EQ(p.Result("pointer_result"), "1");
    EXPECT_EQ(p.Result("pointer_target"), "4711");
    for (const char* count : {"33", "-1"}) {
        EXPECT_EQ(p.Result(std::string("bad_result_") + count), "-1") << count;
        EXPECT_EQ(p.Result(std::string("bad_calls_") + count), "0") << count;
    }
}

KELVARO_SCENARIO(sleep_and_unknown_commands) {
    Report("sleep_0", SendMessageA(CommandWindow(), MSG_COMMAND, CMD_SLEEP, 0));
    Report("sleep_negative", SendMessageA(CommandWindow(), MSG_COMMAND, CMD_SLEEP, -1));

    // An unknown id touches neither its record nor the runtime's state: the next automatic
    // control id is still the one after the last taken.
    CallCommand first{Fn(&TakeControlId), 0, 0};
    SendCall(first);
    Report("id_before", first.result);

    int unknown = 0;
    for (WPARAM id : {WPARAM(0), WPARAM(0xA003), WPARAM(0xA00C), WPARAM(0xFFFFFFFF)}) {
        LONG before = g_calls;
        CallCommand record{Fn(&NoteCall), 0, 12345};
        LRESULT r =
            SendMessageA(CommandWindow(), MSG_COMMAND, id, reinterpret_cast<LPARAM>(&record));
        bool untouched = r == 0 && record.function == Fn(&NoteCall) && record.count == 0 &&
                         record.result == 12345 && g_calls == before;
        if (untouched)
            ++unknown;
    }
    Report("unknown_untouched", unknown);
    Report("main_window", reinterpret_cast<RtWord>(MainWindow()));

    CallCommand second{Fn(&TakeControlId), 0, 0};
    SendCall(second);
    Report("id_after", second.result);
}

TEST(CommandChannel, SleepZeroAndUnknownIdsReturnZeroAndChangeNothing) {
    ScenarioProcess p("sleep_and_unknown_commands");
    ASSERT_TRUE(EndsWithCode(p, 10000, 0));
    EXPECT_EQ(p.Result("sleep_0"), "0");
    EXPECT_EQ(p.Result("sleep_negative"), "0");  // a negative time does not freeze the windows
    EXPECT_EQ(p.Result("id_before"), "1000");
    EXPECT_EQ(p.Result("unknown_untouched"), "4");
    EXPECT_EQ(p.Result("main_window"), "0");
    EXPECT_EQ(p.Result("id_after"), "1001");
}

}  // namespace
