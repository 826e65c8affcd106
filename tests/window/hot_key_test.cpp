// The key the program takes for the desktop. A scenario process takes and gives back the space
// bar step by step; the test presses it with SendInput, as a person would, over a window of its
// own in the foreground, and sees which of the two gets the press.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "runtime/core/runtime.h"
#include "runtime/window/controls.h"
#include "runtime/window/event_state.h"
#include "runtime/window/hot_key.h"
#include "tests/support/scenario.h"

namespace {

constexpr UINT kStep = WM_APP + 40;  // wParam: the action
constexpr UINT kFinish = WM_APP + 41;

enum Action : WPARAM { kTake = 1, kRelease, kCount };

KELVARO_SCENARIO(HotKey) {
    PlaceMainWindow(600, 400, 200, 120);
    Report("main", static_cast<long long>(reinterpret_cast<RtWord>(MainWindow())));
    WatchMessages({kStep, kFinish});
    Report("ready", 1);
    int step = 0;
    for (;;) {
        WaitForEvent();
        if (WatchedMessage() == kFinish)
            return;
        if (WatchedMessage() != kStep)
            continue;
        ++step;
        switch (static_cast<Action>(WatchedWParam())) {
            case kTake:
                Report("taken" + std::to_string(step), TakeHotKey(VK_SPACE) ? 1 : 0);
                break;
            case kRelease:
                ReleaseHotKey();
                break;
            case kCount:
                break;
        }
        Report("presses" + std::to_string(step), static_cast<long long>(HotKeyPresses()));
    }
}

// Counts the space bar presses that reach it.
int g_spaces = 0;
LRESULT CALLBACK KeyCountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == VK_SPACE)
        ++g_spaces;
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeFocusedWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = KeyCountingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KelvaroTestKeyCounter";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, wc.lpszClassName, "Tasten", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  50, 50, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
    SetForegroundWindow(window);
    SetFocus(window);
    Pump(200);
    return window;
}

void PressSpace() {
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_SPACE;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof keys[0]);
    Pump(200);
}

class HotKeyTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(process_.WaitForResult("ready", 10000));
        main_ = reinterpret_cast<HWND>(std::stoll(process_.Result("main")));
        focused_ = MakeFocusedWindow();
    }
    void TearDown() override {
        EXPECT_TRUE(FinishWith(process_, main_, kFinish));
        DestroyWindow(focused_);
    }
    // Carries out one step and answers its key's report ("taken" or "presses").
    std::string Step(Action action, const char* key) {
        ++step_;
        const std::string done = "presses" + std::to_string(step_);
        for (int i = 0; i < 25 && process_.Result(done).empty(); ++i) {
            PostMessageA(main_, kStep, action, 0);
            process_.WaitForResult(done, 200);
        }
        return process_.Result(key + std::to_string(step_));
    }
    ScenarioProcess process_{"HotKey"};
    HWND main_ = nullptr;
    HWND focused_ = nullptr;
    int step_ = 0;
};

TEST_F(HotKeyTest, WhileTakenThePressesAreCountedAndReachNoWindowAfterwardsTheyDo) {
    ASSERT_EQ(Step(kTake, "taken"), "1");
    g_spaces = 0;
    PressSpace();
    PressSpace();
    EXPECT_EQ(Step(kCount, "presses"), "2");
    EXPECT_EQ(g_spaces, 0) << "the focused window saw the taken key";

    Step(kRelease, "presses");
    PressSpace();
    EXPECT_EQ(Step(kCount, "presses"), "2") << "a press counted after the key was given back";
    EXPECT_EQ(g_spaces, 1) << "the focused window did not get the key back";
}

TEST_F(HotKeyTest, AKeyAnotherProgramHoldsIsNotTaken) {
    ASSERT_TRUE(RegisterHotKey(nullptr, 7, MOD_NOREPEAT, VK_SPACE));
    EXPECT_EQ(Step(kTake, "taken"), "0");
    UnregisterHotKey(nullptr, 7);
    EXPECT_EQ(Step(kTake, "taken"), "1") << "free again";
    // Held by the scenario now: nobody else gets it.
    EXPECT_FALSE(RegisterHotKey(nullptr, 7, MOD_NOREPEAT, VK_SPACE));
}

}  // namespace
