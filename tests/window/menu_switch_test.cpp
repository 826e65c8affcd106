// The switch of the system menu: a scenario adds it to its main window, the test chooses it the
// way the system menu does (WM_SYSCOMMAND with the item's id, posted to the window) and the
// scenario reports what its program thread learns and what the menu shows.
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

constexpr UINT kStep = WM_APP + 6;    // watched; wParam: the index of the case
constexpr UINT kFinish = WM_APP + 7;  // watched: the scenario ends

struct SwitchCase {
    const char* name;
    WPARAM commands[2];    // WM_SYSCOMMAND posted before the step (0: none)
    const char* reported;  // "changed,checked,menu check" as the program thread sees them
};

const SwitchCase kCases[] = {
    {"at first the item is checked and nothing changed", {0, 0}, "0,1,1"},
    {"choosing it unchecks it and tells the program", {MENU_SWITCH_ITEM_ID, 0}, "1,0,0"},
    {"the change is told once", {0, 0}, "0,0,0"},
    {"the low four bits are the system's", {MENU_SWITCH_ITEM_ID | 0x3, 0}, "1,1,1"},
    {"another system command is not the switch", {MENU_SWITCH_ITEM_ID + 0x10, 0}, "0,1,1"},
    {"two choices before the program looks: changed, back as before",
     {MENU_SWITCH_ITEM_ID, MENU_SWITCH_ITEM_ID},
     "1,1,1"},
};

KELVARO_SCENARIO(MenuSwitch) {
    SetWindowOptions(0x21A);  // as the measuring window: system menu, dialog mode
    PlaceMainWindow(100, 100, 320, 200);
    HWND main = MainWindow();
    AddWindowMenuSwitch(main,
                        "Stra\xDF"
                        "e folgen",
                        true);
    HMENU menu = GetSystemMenu(main, FALSE);
    const int count = GetMenuItemCount(menu);
    char text[64] = {};
    GetMenuStringA(menu, count - 1, text, sizeof text, MF_BYPOSITION);
    Report("last", std::to_string(GetMenuItemID(menu, count - 1)) + ":" + text);
    Report("separator", (GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR) ? 1 : 0);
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
        bool checked = false;
        const bool changed = TakeMenuSwitchChange(checked);
        const bool menuChecked =
            (GetMenuState(menu, MENU_SWITCH_ITEM_ID, MF_BYCOMMAND) & MF_CHECKED) != 0;
        Report("step" + std::to_string(WatchedWParam()), std::to_string(changed) + "," +
                                                             std::to_string(checked) + "," +
                                                             std::to_string(menuChecked));
    }
}

TEST(MenuSwitch, ChoosingTheItemFlipsItsCheckAndTellsTheProgramOnce) {
    ScenarioProcess p("MenuSwitch");
    ASSERT_TRUE(p.WaitForResult("ready", 10000));
    EXPECT_EQ(p.Result("last"), std::to_string(MENU_SWITCH_ITEM_ID) +
                                    ":Stra\xDF"
                                    "e folgen");
    EXPECT_EQ(p.Result("separator"), "1");
    HWND main = reinterpret_cast<HWND>(std::stoll(p.Result("main")));
    for (std::size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        const SwitchCase& c = kCases[i];
        SCOPED_TRACE(c.name);
        for (WPARAM command : c.commands)
            if (command)
                PostMessageA(main, WM_SYSCOMMAND, command, 0);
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
