// The measuring application's small procedures run in a real process on the program thread:
// the style-bit change and its re-placement with the runtime's reports silenced, the wait of
// at most one timer tick, the sleep that blocks the interface thread, and the end of the
// program. The same executable links Kelvaro's resource script, so the window class icon,
// the menu "LEER", the logo bitmap, the version block and the absence of a manifest are
// checked on the resources Kelvaro.exe is built with.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_state.h"
#include "app/procedures.h"
#include "runtime/core/areas.h"
#include "runtime/core/errors.h"
#include "runtime/core/ids.h"
#include "runtime/core/runtime.h"
#include "runtime/window/controls.h"
#include "runtime/window/event_state.h"
#include "tests/support/scenario.h"

namespace {

constexpr UINT kPoke = WM_APP + 21;    // watched: the test's input during WaitOneTick
constexpr UINT kFinish = WM_APP + 22;  // watched: the test ends the scenario

long long Number(const std::string& text) {
    return text.empty() ? -1 : std::stoll(text);
}

long long MicrosecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return (now.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart;
}

LARGE_INTEGER Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

std::string RectText(const RECT& r) {
    char text[64];
    std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
    return text;
}

long long ExStyle(HWND window) {
    return static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
}

void WaitForWatched(UINT message) {
    for (;;) {
        WaitForEvent();
        if (WatchedMessage() == message)
            return;
    }
}

bool VisibleBoxOf(DWORD processId) {
    for (HWND window : TopWindowsOf(processId)) {
        if (ClassNameOf(window) == "#32770" && IsWindowVisible(window))
            return true;
    }
    return false;
}

// --- AddExStyleBits ----------------------------------------------------------------------

// Argument "bits x y width height level". The placements are asynchronous: the final
// rectangle is read once the interface thread has carried both out (or after 3 s).
KELVARO_SCENARIO(ex_style_bits) {
    int bits = 0, x = 0, y = 0, width = 0, height = 0, level = 0;
    std::sscanf(ScenarioArgument().c_str(), "%i %d %d %d %d %d", &bits, &x, &y, &width, &height,
                &level);
    PlaceMainWindow(100, 100, 300, 200);
    HWND main = MainWindow();
    WatchMessages({kFinish});
    Report("before", ExStyle(main));
    SetErrorLevel(level);
    AddExStyleBits(main, x, y, width, height, bits);
    Report("level", ErrorLevel());
    Report("after", ExStyle(main));
    const RECT wanted = {x, y, x + width, y + height};
    RECT now = {};
    for (DWORD start = GetTickCount(); GetTickCount() - start < 3000; Sleep(10)) {
        GetWindowRect(main, &now);
        if (EqualRect(&now, &wanted))
            break;
    }
    Report("rect", RectText(now));
    Report("done", 1);
    WaitForWatched(kFinish);
}

struct ExStyleRow {
    const char* what;
    int bits, x, y, width, height, level;
};

// Level 2 would end the program at a warning, level 1 would ask in a box: neither may happen
// for the negative coordinates, because the procedure silences reports while it works.
const ExStyleRow kExStyleRows[] = {
    {"no bits", 0, 30, 40, 250, 160, 2},
    {"tool window, negative place, warnings fatal", 0x80, -30, -20, 200, 120, 2},
    {"tool window, negative place, warnings asked", 0x80, -40, 10, 180, 100, 1},
    {"no bits, negative place, warnings asked", 0, 15, -25, 220, 90, 1},
};

TEST(AddExStyleBits, OrsTheBitsPlacesTheWindowAndLeavesTheErrorLevel) {
    for (const ExStyleRow& row : kExStyleRows) {
        SCOPED_TRACE(row.what);
        char argument[96];
        std::snprintf(argument, sizeof argument, "%d %d %d %d %d %d", row.bits, row.x, row.y,
                      row.width, row.height, row.level);
        ScenarioProcess p("ex_style_bits", argument);
        ASSERT_TRUE(p.Started());
        const ::testing::AssertionResult done = p.WaitForResult("done", 8000);
        EXPECT_FALSE(VisibleBoxOf(p.ProcessId())) << "a report box showed";
        ASSERT_TRUE(done);
        const long long before = Number(p.Result("before"));
        EXPECT_EQ(before & row.bits, 0) << "the bits were set before: the case shows nothing";
        EXPECT_EQ(Number(p.Result("after")), before | row.bits);
        EXPECT_EQ(Number(p.Result("level")), row.level);
        const RECT wanted = {row.x, row.y, row.x + row.width, row.y + row.height};
        EXPECT_EQ(p.Result("rect"), RectText(wanted));
        EXPECT_TRUE(FinishWith(p, WaitForWindow(p.ProcessId(), "FENSTER", nullptr, 3000), kFinish));
    }
}

// The same negative placement without AddExStyleBits, at level 1: the warning box shows, so
// the check for boxes above does see one when a report is not silenced.
KELVARO_SCENARIO(negative_place_reported) {
    PlaceMainWindow(100, 100, 300, 200);
    WatchMessages({kFinish});
    SetErrorLevel(1);
    PlaceWindow(MainWindow(), -30, -20, 200, 120, 0);
    Report("done", 1);
    WaitForWatched(kFinish);
}

TEST(AddExStyleBits, TheBoxCheckSeesAnUnsilencedWarning) {
    ScenarioProcess p("negative_place_reported");
    ASSERT_TRUE(p.Started());
    HWND box = WaitForWindow(p.ProcessId(), "#32770", nullptr, 8000);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(VisibleBoxOf(p.ProcessId()));
    EXPECT_TRUE(PressDialogButton(box, IDOK));
    EXPECT_TRUE(p.WaitForResult("done", 5000));
    EXPECT_TRUE(FinishWith(p, WaitForWindow(p.ProcessId(), "FENSTER", nullptr, 3000), kFinish));
}

// --- WaitOneTick -------------------------------------------------------------------------

// Nothing is sent to the window: the timer tick alone ends the wait, and the timer is gone
// afterwards (KillTimer on it fails).
KELVARO_SCENARIO(one_tick_quiet) {
    PlaceMainWindow(100, 100, 300, 200);
    WatchMessages({kPoke});
    const LARGE_INTEGER start = Now();
    WaitOneTick();
    Report("elapsed_us", MicrosecondsSince(start));
    Report("message", static_cast<long long>(WatchedMessage()));
    Report("wparam", static_cast<long long>(WatchedWParam()));
    Report("lparam", static_cast<long long>(WatchedLParam()));
    Report("timer_left", KillTimer(MainWindow(), TICK_TIMER_ID) ? 1 : 0);
}

TEST(WaitOneTick, ReturnsWithoutInputWithEmptyFieldsAndStopsTheTimer) {
    ScenarioProcess p("one_tick_quiet");
    ASSERT_TRUE(EndsWithCode(p, 10000, 0)) << "WaitOneTick did not return";
    ASSERT_NE(p.Result("elapsed_us"), "");
    EXPECT_LT(Number(p.Result("elapsed_us")), 2000000);  // a hang guard, not a speed check
    EXPECT_EQ(p.Result("message"), "0");
    EXPECT_EQ(p.Result("wparam"), "0");
    EXPECT_EQ(p.Result("lparam"), "0");
    EXPECT_EQ(p.Result("timer_left"), "0");
}

// Ticks until the test's watched message comes through (at most 5 s).
KELVARO_SCENARIO(one_tick_watched) {
    PlaceMainWindow(100, 100, 300, 200);
    WatchMessages({kPoke});
    Report("ready", 1);
    int ticks = 0;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; ++ticks) {
        WaitOneTick();
        if (WatchedMessage() == kPoke)
            break;
    }
    Report("message", static_cast<long long>(WatchedMessage()));
    Report("wparam", static_cast<long long>(WatchedWParam()));
    Report("lparam", static_cast<long long>(WatchedLParam()));
    Report("timer_left", KillTimer(MainWindow(), TICK_TIMER_ID) ? 1 : 0);
}

TEST(WaitOneTick, EndsOnAWatchedMessageWithItsFields) {
    ScenarioProcess p("one_tick_watched");
    ASSERT_TRUE(p.Started());
    ASSERT_TRUE(p.WaitForResult("ready", 5000));
    HWND main = WaitForWindow(p.ProcessId(), "FENSTER", nullptr, 3000);
    ASSERT_NE(main, nullptr);
    // A message that arrives between two waits is cleared by the next one: post until seen.
    for (int i = 0; i < 50 && !p.WaitForResult("message", 50); ++i) {
        PostMessageA(main, kPoke, 0x1234, 0x5678);
    }
    ASSERT_TRUE(EndsWithCode(p, 5000, 0));
    EXPECT_EQ(Number(p.Result("message")), static_cast<long long>(kPoke));
    EXPECT_EQ(p.Result("wparam"), std::to_string(0x1234));
    EXPECT_EQ(p.Result("lparam"), std::to_string(0x5678));
    EXPECT_EQ(p.Result("timer_left"), "0");
}

// --- InterfaceSleep ----------------------------------------------------------------------

// A helper thread keeps sending WM_NULL to the command window. Whatever the interface thread
// sleeps, no send completes meanwhile, so the largest gap between two completed sends is at
// least the sleep; had the program thread slept instead, the sends would go on.
struct InterfaceProbe {
    std::atomic<bool> started{false};  // written by the helper, read by the program thread
    std::atomic<bool> stop{false};     // written by the program thread, read by the helper
    long long largestGapUs = 0;        // helper only until it has ended
};

DWORD WINAPI ProbeInterfaceThread(void* data) {
    auto* probe = static_cast<InterfaceProbe*>(data);
    LARGE_INTEGER last = Now();
    while (!probe->stop.load()) {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(CommandWindow(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
        const long long gap = MicrosecondsSince(last);
        last = Now();
        if (gap > probe->largestGapUs)
            probe->largestGapUs = gap;
        probe->started.store(true);
        Sleep(1);
    }
    return 0;
}

KELVARO_SCENARIO(interface_sleep) {
    const LARGE_INTEGER start = Now();
    InterfaceSleep(2);
    Report("short_us", MicrosecondsSince(start));

    InterfaceProbe probe;
    HANDLE helper = CreateThread(nullptr, 0, ProbeInterfaceThread, &probe, 0, nullptr);
    while (!probe.started.load()) Sleep(1);
    InterfaceSleep(300);
    probe.stop.store(true);
    WaitForSingleObject(helper, 10000);
    CloseHandle(helper);
    Report("blocked_us", probe.largestGapUs);
}

TEST(InterfaceSleep, DelaysTheProgramThreadAndBlocksTheInterfaceThread) {
    ScenarioProcess p("interface_sleep");
    ASSERT_TRUE(EndsWithCode(p, 10000, 0));
    ASSERT_NE(p.Result("short_us"), "");
    EXPECT_GE(Number(p.Result("short_us")), 2000);
    ASSERT_NE(p.Result("blocked_us"), "");
    // The gap spans the whole 300 ms sleep; 250 ms leaves room for clock rounding only.
    EXPECT_GE(Number(p.Result("blocked_us")), 250000);
}

// --- EndMeasuring ------------------------------------------------------------------------

// Read when the process exits (after the program thread has ended and the runtime is down).
void ReportCursorBufferAtExit() {
    Report("buffer_at_exit", static_cast<long long>(Measuring().cursorBuffer));
}

KELVARO_SCENARIO(end_measuring) {
    AllocArea(&Measuring().cursorBuffer, 8);
    Report("buffer_made", Measuring().cursorBuffer != 0 ? 1 : 0);
    std::atexit(ReportCursorBufferAtExit);
    // Called through a pointer that hides its [[noreturn]], so that code after it would
    // really run if it came back.
    void (*volatile end)() = &EndMeasuring;
    end();
    Report("after_end", 1);
}

TEST(EndMeasuring, FreesTheCursorBufferAndEndsWithExitCodeZero) {
    ScenarioProcess p("end_measuring");
    ASSERT_TRUE(EndsWithCode(p, 10000, 0));
    EXPECT_EQ(p.Result("buffer_made"), "1");
    EXPECT_EQ(p.Result("buffer_at_exit"), "0");
    EXPECT_EQ(p.Result("after_end"), "");
}

// --- resources ---------------------------------------------------------------------------

// Argument: the window options in hex. Reports the class icon and the menu of the main window.
KELVARO_SCENARIO(main_window_resources) {
    SetWindowOptions(std::strtoul(ScenarioArgument().c_str(), nullptr, 16));
    PlaceMainWindow(20, 20, 300, 200);
    HWND main = MainWindow();
    const HICON classIcon = reinterpret_cast<HICON>(GetClassLongPtrA(main, GCLP_HICON));
    Report("class", ClassNameOf(main));
    Report("class_icon", classIcon != nullptr ? 1 : 0);
    Report("icon_is_quendor", classIcon == LoadIconA(GetModuleHandleA(nullptr), "QUENDOR") ? 1 : 0);
    HMENU menu = GetMenu(main);
    Report("menu", menu != nullptr ? 1 : 0);
    if (menu) {
        char text[32] = {};
        GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
        Report("items", GetMenuItemCount(menu));
        Report("item_id", static_cast<long long>(GetMenuItemID(menu, 0)));
        Report("item_text", text);
    }
}

TEST(Resources, TheIconGroupExists) {
    EXPECT_NE(FindResourceA(nullptr, "QUENDOR", RT_GROUP_ICON), nullptr);
}

TEST(Resources, MainWindowHasTheClassIconAndTheMenuUnlessTheOptionsSayNoMenu) {
    struct Row {
        const char* options;
        bool menu;
    };
    // Kelvaro's own options (0x21a) and the same without the no-menu bit.
    for (const Row& row : {Row{"20a", true}, Row{"21a", false}}) {
        SCOPED_TRACE(row.options);
        ScenarioProcess p("main_window_resources", row.options);
        ASSERT_TRUE(EndsWithCode(p, 10000, 0));
        EXPECT_EQ(p.Result("class"), "FENSTER");
        EXPECT_EQ(p.Result("class_icon"), "1");
        EXPECT_EQ(p.Result("icon_is_quendor"), "1");
        EXPECT_EQ(p.Result("menu"), row.menu ? "1" : "0");
        if (row.menu) {
            EXPECT_EQ(p.Result("items"), "1");
            EXPECT_EQ(p.Result("item_id"), "32767");
            EXPECT_EQ(p.Result("item_text"), "\xA9");
        }
    }
}

TEST(Resources, TheLogoIs92By74At24BitsPerPixel) {
    HANDLE image =
        LoadImageA(GetModuleHandleA(nullptr), "KELVARO", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_NE(image, nullptr);
    DIBSECTION section = {};
    ASSERT_EQ(GetObjectA(image, sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmWidth, 92);
    EXPECT_EQ(section.dsBm.bmHeight, 74);
    EXPECT_EQ(section.dsBmih.biBitCount, 24);
    DeleteObject(image);
}

TEST(Resources, ThereIsNoManifest) {
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(1), RT_MANIFEST), nullptr);
}

TEST(Resources, TheVersionIs102WithAGermanStringBlock) {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(exe, &ignored);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoA(exe, 0, size, &block[0]));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00020000u);  // .2.0
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00020000u);

    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    ASSERT_GE(length, 4u);
    const auto* translation = static_cast<const WORD*>(value);
    EXPECT_EQ(translation[0], 0x0407);  // German
    EXPECT_EQ(translation[1], 1252);

    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040704e4\\ProductVersion", &value,
                               &length));
    EXPECT_STREQ(static_cast<const char*>(value), "1.02");
}

}  // namespace
