// The second switch of the system menu: a scenario adds both switches to its main window, the
// test chooses them the way the system menu does and the scenario reports what its program
// thread learns of each and what the menu shows. The second item comes right after the first,
// without a separator of its own, and each switch tells only its own flips.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "runtime/core/ids.h"
#include "runtime/core/runtime.h"
#include "runtime/window/controls.h"
#include "runtime/window/event_state.h"
#include "runtime/window/menu_switch.h"
#include "tests/support/scenario.h"

namespace {

constexpr UINT kStep = WM_APP + 8;    // watched; wParam: the index of the case
constexpr UINT kFinish = WM_APP + 9;  // watched: the scenario ends

struct SwitchCase {
    const char* name;
    WPARAM command;        // WM_SYSCOMMAND posted before the step (0: none)
    const char* reported;  // "first changed,checked,menu / second changed,checked,menu"
};

const SwitchCase kCases[] = {
    {"at first the first is checked, the second not", 0, "0,1,1/0,0,0"},
    {"choosing the second checks it alone", WAYPOINT_SWITCH_ITEM_ID, "0,1,1/1,1,1"},
    {"choosing the first leaves the second", MENU_SWITCH_ITEM_ID, "1,0,0/0,1,1"},
    {"the second's low four bits are the system's", WAYPOINT_SWITCH_ITEM_ID | 0x2, "0,0,0/1,0,0"},
};

std::string State(bool changed, bool checked, HMENU menu, UINT item) {
    const bool shown = (GetMenuState(menu, item, MF_BYCOMMAND) & MF_CHECKED) != 0;
    return std::to_string(changed) + "," + std::to_string(checked) + "," + std::to_string(shown);
}

KELVARO_SCENARIO(MenuSecondSwitch) {
    SetWindowOptions(0x21A);  // as the measuring window: system menu, dialog mode
    PlaceMainWindow(100, 100, 320, 200);
    HWND main = MainWindow();
    AddWindowMenuSwitch(main, "Erster", true);
    AddWindowMenuSecondSwitch(main, "Zweiter", false);
    HMENU menu = GetSystemMenu(main, FALSE);
    const int count = GetMenuItemCount(menu);
    std::string items;
    for (int i = count - 3; i < count; ++i) {
        char text[64] = {};
        GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        const bool separator = (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) != 0;
        items +=
            (separator ? std::string("-") : std::to_string(GetMenuItemID(menu, i)) + ":" + text) +
            ";";
    }
    Report("items", items);
    WatchMessages({kStep, kFinish});
    Report("main", static_cast<long long>(reinterpret_cast<RtWord>(main)));
    Report("ready", 1);
    std::size_t next = 0;  // the test repeats a step until it is reported: each counts once
    for (;;) {
        WaitForEvent();
        if (WatchedMessage() == kFinish)
            return;
        if (WatchedMessage() != kStep || static_cast<std::size_t>(WatchedWParam()) != next)
            continue;
        ++next;
        bool first = false, second = false;
        const bool firstChanged = TakeMenuSwitchChange(first);
        const bool secondChanged = TakeMenuSecondSwitchChange(second);
        Report("step" + std::to_string(WatchedWParam()),
               State(firstChanged, first, menu, MENU_SWITCH_ITEM_ID) + "/" +
                   State(secondChanged, second, menu, WAYPOINT_SWITCH_ITEM_ID));
    }
}

TEST(MenuSecondSwitch, FollowsTheFirstAndFlipsByItself) {
    ScenarioProcess p("MenuSecondSwitch");
    ASSERT_TRUE(p.WaitForResult("ready", 10000));
    EXPECT_EQ(p.Result("items"), "-;" + std::to_string(MENU_SWITCH_ITEM_ID) + ":Erster;" +
                                     std::to_string(WAYPOINT_SWITCH_ITEM_ID) + ":Zweiter;");
    HWND main = reinterpret_cast<HWND>(std::stoll(p.Result("main")));
    for (std::size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        const SwitchCase& c = kCases[i];
        SCOPED_TRACE(c.name);
        if (c.command)
            PostMessageA(main, WM_SYSCOMMAND, c.command, 0);
        const std::string key = "step" + std::to_string(i);
        bool done = false;
        for (int attempt = 0; attempt < 25 && !done; ++attempt) {
            PostMessageA(main, kStep, i, 0);  // a pulse counts only while the scenario waits
            done = p.WaitForResult(key, 400);
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(p.Result(key), c.reported);
    }
    EXPECT_TRUE(FinishWith(p, main, kFinish));
}

}  // namespace
