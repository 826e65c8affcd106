// The hand-over of window events to the program thread: the watch list, the three fields, the
// pulse and set signals and the wait, first in this process with plain threads standing in
// for the two runtime threads, then in scenario processes through the real main window.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/runtime.h"
#include "runtime/services/external_call.h"
#include "runtime/window/controls.h"
#include "runtime/window/event_state.h"
#include "runtime/window/main_window.h"
#include "tests/support/scenario.h"

namespace {

constexpr DWORD kBlockedMs = 250;  // how long a thread that should stay blocked is watched
constexpr DWORD kWakeMs = 3000;    // how long a thread that should wake may take

// A thread standing in for the program thread: one WaitForEvent, then it records the fields.
class Waiter {
  public:
    Waiter() { handle_ = CreateThread(nullptr, 0, &Run, this, 0, nullptr); }
    ~Waiter() {
        if (Blocked(0))
            SetInputEvent();  // never leave the thread behind
        WaitForSingleObject(handle_, kWakeMs);
        CloseHandle(handle_);
    }
    bool Woke(DWORD ms) { return WaitForSingleObject(handle_, ms) == WAIT_OBJECT_0; }
    bool Blocked(DWORD ms) { return WaitForSingleObject(handle_, ms) == WAIT_TIMEOUT; }
    std::uint32_t message = 0xFFFFFFFF;
    RtWord wParam = -1, lParam = -1;

  private:
    static DWORD WINAPI Run(void* self) {
        auto* w = static_cast<Waiter*>(self);
        WaitForEvent();
        w->message = WatchedMessage();
        w->wParam = WatchedWParam();
        w->lParam = WatchedLParam();
        return 0;
    }
    HANDLE handle_;
};

class EventStateTest : public testing::Test {
  protected:
    void SetUp() override { StartEventState(); }
    void TearDown() override { StopEventState(); }
};

bool Watched(std::uint32_t message) {
    return TakeWatchedMessage(message, 0, 0);
}

struct WatchCase {
    const char* name;
    std::vector<std::vector<std::uint32_t>> calls;
    std::vector<std::int32_t> previousFlags;  // what each call returns
    std::vector<std::uint32_t> watched, unwatched;
};

TEST_F(EventStateTest, WatchListFollowsZeroAsEmptyHere) {
    const WatchCase cases[] = {
        {"zero in the middle", {{16, 0, 273}}, {0}, {273}, {16, 0}},
        {"zero alone empties", {{16, 273}, {0}, {}}, {0, 1, 0}, {}, {16, 273}},
        {"duplicates once", {{273, 273, 16}, {0, 16}}, {0, 1}, {16}, {273}},
        {"adding keeps", {{16}, {273}}, {0, 1}, {16, 273}, {15, 17, 272}},
        {"empty call", {{}}, {0}, {}, {0, 16}},
    };
    for (const WatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        StopEventState();
        StartEventState();
        for (size_t i = 0; i < c.calls.size(); ++i) {
            std::vector<std::uint32_t> call = c.calls[i];
            std::int32_t previous = 0;
            switch (call.size()) {  // the list is an initializer_list: spell the counts out
                case 0:
                    previous = WatchMessages({});
                    break;
                case 1:
                    previous = WatchMessages({call[0]});
                    break;
                case 2:
                    previous = WatchMessages({call[0], call[1]});
                    break;
                case 3:
                    previous = WatchMessages({call[0], call[1], call[2]});
                    break;
                default:
                    FAIL() << "case too long";
            }
            EXPECT_EQ(previous, c.previousFlags[i]) << "call " << i;
        }
        for (std::uint32_t m : c.watched) EXPECT_TRUE(Watched(m)) << m;
        for (std::uint32_t m : c.unwatched) EXPECT_FALSE(Watched(m)) << m;
    }
}

TEST_F(EventStateTest, WatchedMessageIsStoredRawAndUnwatchedLeavesFields) {
    WatchMessages({16, 273});
    const RtWord handle = sizeof(RtWord) == 8 ? static_cast<RtWord>(0x123456789AB0LL) : 0x9AB0;
    EXPECT_TRUE(TakeWatchedMessage(273, MAKEWPARAM(1001, BN_CLICKED), handle));
    EXPECT_EQ(WatchedMessage(), 273u);
    EXPECT_EQ(WatchedWParam(), MAKEWPARAM(1001, BN_CLICKED));
    EXPECT_EQ(WatchedLParam(), handle);
    EXPECT_FALSE(TakeWatchedMessage(WM_PAINT, 5, 6));
    EXPECT_EQ(WatchedMessage(), 273u);
    EXPECT_EQ(WatchedLParam(), handle);
}

// A pulse while nobody waits wakes nothing, and its fields stay until the next wait clears them.
TEST_F(EventStateTest, PulseWithoutWaiterIsDroppedButFieldsStay) {
    WatchMessages({273});
    ASSERT_TRUE(TakeWatchedMessage(273, 7, 8));
    EXPECT_EQ(WatchedMessage(), 273u);
    EXPECT_EQ(WatchedWParam(), 7);
    Waiter waiter;
    EXPECT_TRUE(waiter.Blocked(kBlockedMs)) << "a dropped pulse released a later wait";
    EXPECT_EQ(WatchedMessage(), 0u) << "the wait clears the fields before it blocks";
    EXPECT_EQ(WatchedWParam(), 0);
    EXPECT_EQ(WatchedLParam(), 0);
    PulseInputEvent();
    EXPECT_TRUE(waiter.Woke(kWakeMs)) << "a pulse did not release the waiting thread";
}

TEST_F(EventStateTest, WatchedMessageWakesWaiterWithItsFields) {
    WatchMessages({16});
    Waiter waiter;
    // The pulse only counts while the thread waits: repeat it until the thread is released.
    bool woke = false;
    for (int i = 0; i < 100 && !woke; ++i) {
        TakeWatchedMessage(16, 3, 4);
        woke = waiter.Woke(20);
    }
    ASSERT_TRUE(woke);
    EXPECT_EQ(waiter.message, 16u);
    EXPECT_EQ(waiter.wParam, 3);
    EXPECT_EQ(waiter.lParam, 4);
}

// A set stays until one wait takes it; two sets before a wait are still one signal.
TEST_F(EventStateTest, SetStaysSignalledForOneWait) {
    SetInputEvent();
    SetInputEvent();
    {
        Waiter first;
        EXPECT_TRUE(first.Woke(kWakeMs));
        EXPECT_EQ(first.message, 0u);
    }
    Waiter second;
    EXPECT_TRUE(second.Blocked(kBlockedMs));
    SetInputEvent();
    EXPECT_TRUE(second.Woke(kWakeMs));
}

// A pulse that meets a wait already released by a set must not leave a signal behind for the
// following wait (it would return at once with nothing to read). The pulses hammer the wait
// while it takes the set, so some of them land between its start and its end.
TEST_F(EventStateTest, PulseRacingASetLeavesNoSignalBehind) {
    int stale = 0;
    for (int i = 0; i < 60; ++i) {
        SetInputEvent();
        {
            Waiter waiter;
            DWORD start = GetTickCount();
            while (!waiter.Woke(0) && GetTickCount() - start < kWakeMs) PulseInputEvent();
            ASSERT_TRUE(waiter.Woke(0)) << "round " << i;
        }
        Waiter next;
        if (!next.Blocked(30))
            ++stale;  // else the destructor releases it with a set
    }
    EXPECT_EQ(stale, 0) << "rounds in which a stale signal released the next wait";
}

// The interface thread looks messages up while the program thread changes the list.
TEST_F(EventStateTest, LookupsWhileTheListChanges) {
    std::atomic<bool> stop{false};
    std::atomic<int> wrongHits{0};
    std::thread reader([&] {
        while (!stop.load()) {
            if (TakeWatchedMessage(999, 0, 0))
                wrongHits.fetch_add(1);
            TakeWatchedMessage(273, 0, 0);
        }
    });
    for (int i = 0; i < 3000; ++i) {
        WatchMessages({273, 16});
        WatchMessages({0, 273});
        WatchMessages({0});
    }
    stop.store(true);
    reader.join();
    EXPECT_EQ(wrongHits.load(), 0);
    EXPECT_EQ(WatchMessages({}), 0);
}

// --- through the main window ---------------------------------------------------------------

constexpr UINT kFinish = WM_APP + 5;  // a watched message the tests use to end a scenario
constexpr int kButtonId = 77;

std::uint32_t WaitForWatched() {
    for (;;) {
        WaitForEvent();
        if (WatchedMessage() != 0)
            return WatchedMessage();
    }
}

void ReportFields(const std::string& prefix) {
    Report(prefix + "message", static_cast<long long>(WatchedMessage()));
    Report(prefix + "wparam", static_cast<long long>(WatchedWParam()));
    Report(prefix + "lparam", static_cast<long long>(WatchedLParam()));
}

HWND MakeWindowWithButton() {
    PlaceMainWindow(60, 60, 320, 200);
    HWND button = CreateControl("BUTTON", "Knopf", 0x54010000, 10, 10, 120, 30, MainWindow(),
                                kButtonId, RuntimeInstance(), 0x20000);
    Report("main", reinterpret_cast<long long>(MainWindow()));
    Report("button", reinterpret_cast<long long>(button));
    return button;
}

KELVARO_SCENARIO(ButtonAndClose) {
    MakeWindowWithButton();
    Report("previous", WatchMessages({16, 273, kFinish}));
    WaitForWatched();
    ReportFields("click_");
    WaitForWatched();
    ReportFields("close_");
    while (WaitForWatched() != kFinish) {
    }
}

KELVARO_SCENARIO(Ticks) {
    PlaceMainWindow(60, 60, 200, 100);
    Report("main", reinterpret_cast<long long>(MainWindow()));
    WatchMessages({kFinish});
    PostMessageA(MainWindow(), kFinish, 1, 2);  // fields non-zero before the timed wait
    Sleep(100);
    Report("before", static_cast<long long>(WatchedMessage()));
    CallExternal("user32.dll", "SetTimer", 4,
                 {reinterpret_cast<RtWord>(MainWindow()), TICK_TIMER_ID, 1, 0});
    WaitForEvent();
    CallExternal("user32.dll", "KillTimer", 2,
                 {reinterpret_cast<RtWord>(MainWindow()), TICK_TIMER_ID});
    ReportFields("tick_");
    // Another timer id wakes nothing: the test posts id 2 and then id 1.
    Report("waiting", 1);
    WaitForEvent();
    ReportFields("second_");
}

// The program thread is busy (not waiting) while the test clicks the button.
KELVARO_SCENARIO(BusyClick) {
    MakeWindowWithButton();
    WatchMessages({273});
    Report("busy", 1);
    DWORD start = GetTickCount();
    while (WatchedMessage() == 0 && GetTickCount() - start < 5000) Sleep(10);
    Sleep(300);  // the click's pulse is long gone
    ReportFields("busy_");
    Report("waiting", 1);
    WaitForEvent();  // the dropped pulse must not release this; the test's tick does
    ReportFields("after_");
}

// Which messages wake a waiting program thread. A helper thread of the scenario sends each
// message to the main window (so WM_NOTIFY can carry a pointer) while the program thread waits
// in a loop and counts its wakes; steps run in order, so a WM_CHAR sees the WM_KEYDOWN before.
struct SignalStep {
    const char* name;
    UINT message;
    WPARAM wParam;
    int notifyCode;  // WM_NOTIFY only
    LPARAM lParam;
    bool wakes;
};
const SignalStep kSignalSteps[] = {
    {"notify -1249", WM_NOTIFY, 0, -1249, 0, false},
    {"notify -600 (no manifest)", WM_NOTIFY, 0, -600, 0, true},
    {"notify -12 (no manifest)", WM_NOTIFY, 0, -12, 0, true},
    {"notify -551", WM_NOTIFY, 0, -551, 0, true},
    {"help", WM_HELP, 0, 0, 0, true},
    {"keydown", WM_KEYDOWN, 'A', 0, 0x1E0001, true},
    {"char of that key", WM_CHAR, 'a', 0, 0x1E0001, false},
    {"char without key", WM_CHAR, 'a', 0, 0x1E0001, true},
    {"keydown again", WM_KEYDOWN, 'A', 0, 0x1E0001, true},
    {"char with lParam 0", WM_CHAR, 'a', 0, 0, true},
    {"defid without Enter", WM_USER, 0, 0, 0, false},
    {"left button down", WM_LBUTTONDOWN, 0, 0, 0, true},
    {"left button up", WM_LBUTTONUP, 0, 0, 0, false},
    {"right button down", WM_RBUTTONDOWN, 0, 0, 0, true},
    {"middle button down", WM_MBUTTONDOWN, 0, 0, 0, true},
    {"timer 1", WM_TIMER, 1, 0, 0, true},
    {"timer 7", WM_TIMER, 7, 0, 0, false},
    {"size restored", WM_SIZE, SIZE_RESTORED, 0, MAKELPARAM(200, 100), true},
    {"size maxhide", WM_SIZE, SIZE_MAXHIDE, 0, MAKELPARAM(200, 100), false},
    {"mouse move", WM_MOUSEMOVE, 0, 0, 0, false},
};

volatile LONG g_wakes = 0;  // counted by the program thread after each wait

DWORD WINAPI SendSignalSteps(void*) {
    HWND main = MainWindow();
    for (const SignalStep& step : kSignalSteps) {
        Sleep(60);  // the program thread is back in its wait
        LONG before = g_wakes;
        NMHDR header = {main, 0, static_cast<UINT>(step.notifyCode)};
        LPARAM lParam = step.message == WM_NOTIFY ? reinterpret_cast<LPARAM>(&header) : step.lParam;
        LRESULT result = SendMessageA(main, step.message, step.wParam, lParam);
        DWORD start = GetTickCount();
        while (g_wakes == before && GetTickCount() - start < 300) Sleep(5);
        bool woke = g_wakes != before;
        std::string verdict = woke == step.wakes ? "ok" : (woke ? "woke" : "did not wake");
        if (step.message != WM_SIZE && result != 0)
            verdict += ", result " + std::to_string(result);
        Report(step.name, verdict);
    }
    Report("done", 1);
    PostMessageA(main, WM_CLOSE, 0, 0);  // not watched: ends the program
    return 0;
}

KELVARO_SCENARIO(SignalTable) {
    PlaceMainWindow(60, 60, 200, 100);
    Sleep(200);  // let the new window's own messages pass
    CloseHandle(CreateThread(nullptr, 0, SendSignalSteps, nullptr, 0, nullptr));
    for (;;) {
        WaitForEvent();
        InterlockedIncrement(&g_wakes);
    }
}

TEST(MainWindowEvents, MessagesWakeTheWaitingProgramThreadByTheTable) {
    ScenarioProcess p("SignalTable");
    ASSERT_TRUE(p.WaitForResult("done", 20000));
    for (const SignalStep& step : kSignalSteps) EXPECT_EQ(p.Result(step.name), "ok") << step.name;
    ASSERT_TRUE(EndsWithCode(p, 5000, 0));
}

HWND HandleResult(const ScenarioProcess& p, const char* key) {
    return reinterpret_cast<HWND>(static_cast<RtWord>(std::stoll(p.Result(key))));
}

// Repeats `poke` until the scenario reports `key`: a pulse counts only while it waits. The
// scenario writes a group of fields as separate lines, so callers wait for the group's last.
template <typename Poke>
bool PokeUntil(const ScenarioProcess& p, const std::string& key, Poke poke) {
    for (int i = 0; i < 25; ++i) {
        poke();
        if (p.WaitForResult(key, 200))
            return true;
    }
    return false;
}

TEST(MainWindowEvents, ButtonClickFillsFieldsAndWatchedCloseKeepsWindow) {
    ScenarioProcess p("ButtonAndClose");
    ASSERT_TRUE(p.WaitForResult("previous", 10000));
    EXPECT_EQ(p.Result("previous"), "0");
    HWND main = HandleResult(p, "main");
    HWND button = HandleResult(p, "button");
    ASSERT_TRUE(IsWindow(button));

    ASSERT_TRUE(PokeUntil(p, "click_lparam", [&] {
        DWORD_PTR r;
        SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 2000, &r);
    }));
    EXPECT_EQ(p.Result("click_message"), "273");
    EXPECT_EQ(p.Result("click_wparam"), std::to_string(MAKEWPARAM(kButtonId, BN_CLICKED)));
    EXPECT_EQ(p.Result("click_lparam"), std::to_string(reinterpret_cast<RtWord>(button)));

    ASSERT_TRUE(PokeUntil(p, "close_lparam", [&] { PostMessageA(main, WM_CLOSE, 0, 0); }));
    EXPECT_EQ(p.Result("close_message"), "16");
    EXPECT_EQ(p.Result("close_lparam"), "0");
    Sleep(200);
    EXPECT_TRUE(IsWindow(main) && IsWindowVisible(main)) << "a watched WM_CLOSE closed the window";

    ASSERT_TRUE(FinishWith(p, main, kFinish));
}

TEST(MainWindowEvents, TickOfTimerOneWakesWithEmptyFieldsOtherIdsDoNot) {
    ScenarioProcess p("Ticks");
    ASSERT_TRUE(p.WaitForResult("tick_lparam", 10000)) << "timer 1 did not wake the wait";
    EXPECT_EQ(p.Result("before"), std::to_string(kFinish));
    EXPECT_EQ(p.Result("tick_message"), "0");
    EXPECT_EQ(p.Result("tick_wparam"), "0");
    EXPECT_EQ(p.Result("tick_lparam"), "0");

    ASSERT_TRUE(p.WaitForResult("waiting", 2000));
    HWND main = HandleResult(p, "main");
    for (int i = 0; i < 5; ++i) {
        PostMessageA(main, WM_TIMER, 2, 0);
        Sleep(50);
    }
    EXPECT_FALSE(p.WaitForResult("second_message", 300)) << "timer 2 woke the program thread";
    ASSERT_TRUE(PokeUntil(p, "second_message", [&] { PostMessageA(main, WM_TIMER, 1, 0); }));
    EXPECT_EQ(p.Result("second_message"), "0");
    ASSERT_TRUE(EndsWithCode(p, 5000, 0));
}

TEST(MainWindowEvents, ClickWhileBusyWakesNothingButStaysReadable) {
    ScenarioProcess p("BusyClick");
    ASSERT_TRUE(p.WaitForResult("busy", 10000));
    HWND main = HandleResult(p, "main");
    HWND button = HandleResult(p, "button");
    DWORD_PTR r;
    SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 2000, &r);
    ASSERT_TRUE(p.WaitForResult("waiting", 6000));
    EXPECT_EQ(p.Result("busy_message"), "273");
    EXPECT_EQ(p.Result("busy_lparam"), std::to_string(reinterpret_cast<RtWord>(button)));
    EXPECT_FALSE(p.WaitForResult("after_message", 400)) << "the dropped pulse released the wait";
    ASSERT_TRUE(PokeUntil(p, "after_message", [&] { PostMessageA(main, WM_TIMER, 1, 0); }));
    EXPECT_EQ(p.Result("after_message"), "0") << "the wait did not clear the old fields";
    ASSERT_TRUE(EndsWithCode(p, 5000, 0));
}

}  // namespace
