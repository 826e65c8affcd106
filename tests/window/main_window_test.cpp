// The main window as a person meets it: closing it ends the program whatever the program
// thread is doing, covering and uncovering it restores what was drawn, dialog mode moves the
// focus with Tab and turns Esc into a watched WM_COMMAND, and moving it freezes the program
// thread. Each case runs the whole runtime in a scenario process; the test acts on the window
// from outside, as another program or the user would.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "runtime/core/runtime.h"
#include "runtime/window/controls.h"
#include "runtime/window/event_state.h"
#include "runtime/window/main_window.h"
#include "tests/support/scenario.h"

namespace {

constexpr UINT kStep = WM_APP + 6;    // watched: the test tells the scenario to go on
constexpr UINT kFinish = WM_APP + 7;  // watched: the test ends the scenario

RtWord Number(const std::string& text) {
    return text.empty() ? 0 : static_cast<RtWord>(std::stoll(text));
}
HWND HandleResult(const ScenarioProcess& p, const char* key) {
    return reinterpret_cast<HWND>(Number(p.Result(key)));
}
void ReportHandle(const char* key, HWND window) {
    Report(key, static_cast<long long>(reinterpret_cast<RtWord>(window)));
}

std::uint32_t WaitForWatched() {
    for (;;) {
        WaitForEvent();
        if (WatchedMessage() != 0)
            return WatchedMessage();
    }
}

// Posts `message` until the scenario reports `key` (a pulse counts only while it waits).
bool PostUntil(const ScenarioProcess& p, HWND window, UINT message, const std::string& key) {
    for (int i = 0; i < 25; ++i) {
        PostMessageA(window, message, 0, 0);
        if (p.WaitForResult(key, 200))
            return true;
    }
    return false;
}

// --- closing ---------------------------------------------------------------------------------

KELVARO_SCENARIO(CloseWhileWaiting) {
    PlaceMainWindow(50, 50, 240, 140);
    ReportHandle("main", MainWindow());
    Report("waiting", 1);
    for (;;) WaitForEvent();
}

KELVARO_SCENARIO(CloseWhileBusy) {
    PlaceMainWindow(50, 50, 240, 140);
    ReportHandle("main", MainWindow());
    Report("waiting", 1);
    for (;;) Sleep(5);
}

// Nothing watches WM_CLOSE, so the default handling destroys the window; that stops the
// program thread and ends the message loop with exit code 0.
TEST(MainWindow, DestroyingTheWindowEndsTheProgramWithZero) {
    for (const char* scenario : {"CloseWhileWaiting", "CloseWhileBusy"}) {
        SCOPED_TRACE(scenario);
        ScenarioProcess p(scenario);
        ASSERT_TRUE(p.WaitForResult("waiting", 10000));
        HWND main = HandleResult(p, "main");
        ASSERT_TRUE(IsWindow(main));
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_TRUE(EndsWithCode(p, 5000, 0)) << "no end with exit code 0 after the window closed";
    }
}

// --- a main window that cannot be made ------------------------------------------------------

// Refuses every window of class "FENSTER" the interface thread is about to create.
LRESULT CALLBACK RefuseMainWindow(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && ClassNameOf(reinterpret_cast<HWND>(wParam)) == "FENSTER")
        return 1;  // a non-zero answer cancels the creation
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

KELVARO_SCENARIO(MainWindowRefused) {
    HHOOK hook = SetWindowsHookExA(WH_CBT, RefuseMainWindow, nullptr, InterfaceThreadId());
    Report("hooked", hook != nullptr ? 1 : 0);
    PlaceMainWindow(50, 50, 240, 140);
    Report("placed", 1);
}

TEST(MainWindow, AMainWindowThatCannotBeMadeEndsTheProcessWithCodeOne) {
    ScenarioProcess p("MainWindowRefused");
    ASSERT_TRUE(EndsWithCode(p, 10000, 1));
    EXPECT_EQ(p.Result("hooked"), "1");
    EXPECT_EQ(p.Result("placed"), "");  // the placement never returned
}

// --- repainting from the backing bitmap ----------------------------------------------------

struct Patch {
    int x, y;
    COLORREF colour;
};
constexpr Patch kBoth = {10, 10, RGB(200, 0, 0)};           // drawn into both DCs before covering
constexpr Patch kMemoryOnly = {60, 10, RGB(0, 0, 200)};     // only in the backing bitmap
constexpr Patch kCovered = {110, 10, RGB(0, 160, 0)};       // drawn while covered, both DCs
constexpr Patch kWindowOnly = {160, 10, RGB(220, 220, 0)};  // only in the window DC
constexpr int kPatchSize = 40;

void Paint(HDC dc, const Patch& patch) {
    HBRUSH brush = CreateSolidBrush(patch.colour);
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, patch.x, patch.y, kPatchSize, kPatchSize, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(brush);
}

KELVARO_SCENARIO(Repaint) {
    PlaceMainWindow(100, 100, 300, 200);
    ReportHandle("main", MainWindow());
    WatchMessages({kStep, kFinish});
    Report("same_target", DrawingTarget() == WindowDC() ? 1 : 0);
    Paint(WindowDC(), kBoth);
    Paint(MemoryDC(), kBoth);
    Paint(MemoryDC(), kMemoryOnly);
    Paint(WindowDC(), kWindowOnly);
    GdiFlush();
    Report("drawn", 1);
    while (WaitForWatched() != kStep) {
    }
    Paint(WindowDC(), kCovered);
    Paint(MemoryDC(), kCovered);
    GdiFlush();
    Report("drawn_covered", 1);
    while (WaitForWatched() != kFinish) {
    }
}

COLORREF ScreenPixel(HWND window, int x, int y) {
    POINT at = {x, y};
    ClientToScreen(window, &at);
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    return c;
}

COLORREF PatchPixel(HWND window, const Patch& patch) {
    return ScreenPixel(window, patch.x + kPatchSize / 2, patch.y + kPatchSize / 2);
}

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeCover(HWND over) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CoverProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "KelvaroTestCover";
    RegisterClassA(&wc);
    RECT r;
    GetWindowRect(over, &r);
    HWND cover =
        CreateWindowExA(WS_EX_TOPMOST, "KelvaroTestCover", "", WS_POPUP | WS_VISIBLE, r.left - 10,
                        r.top - 10, r.right - r.left + 20, r.bottom - r.top + 20, nullptr, nullptr,
                        GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(cover);
    return cover;
}

TEST(MainWindow, UncoveringRestoresWhatWasDrawnAlsoWhileCovered) {
    ScenarioProcess p("Repaint");
    ASSERT_TRUE(p.WaitForResult("drawn", 10000));
    EXPECT_EQ(p.Result("same_target"), "1");
    HWND main = HandleResult(p, "main");
    PostMessageA(main, WM_NULL, 0, 0);
    Pump(300);
    EXPECT_EQ(PatchPixel(main, kBoth), kBoth.colour) << "drawing into the window DC not seen";
    EXPECT_EQ(PatchPixel(main, kWindowOnly), kWindowOnly.colour);

    HWND cover = MakeCover(main);
    ASSERT_TRUE(cover);
    Pump(300);
    EXPECT_EQ(PatchPixel(main, kBoth), RGB(0, 0, 0)) << "the cover does not cover";
    ASSERT_TRUE(PostUntil(p, main, kStep, "drawn_covered"));

    DestroyWindow(cover);
    Pump(500);
    EXPECT_EQ(PatchPixel(main, kBoth), kBoth.colour);
    EXPECT_EQ(PatchPixel(main, kCovered), kCovered.colour) << "drawing done while covered lost";

    // Wine keeps each window's pixels and puts them back itself when a cover goes away; Windows
    // without composition invalidates the uncovered part instead. Do that here: the repaint
    // must come from the backing bitmap alone (the memory-only patch appears, the window DC's
    // own pixels are replaced) and must not involve the program thread, which is waiting.
    RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    Pump(400);
    EXPECT_EQ(PatchPixel(main, kMemoryOnly), kMemoryOnly.colour)
        << "the repaint did not copy the backing bitmap";
    EXPECT_EQ(PatchPixel(main, kBoth), kBoth.colour);
    EXPECT_EQ(PatchPixel(main, kCovered), kCovered.colour);
    EXPECT_EQ(PatchPixel(main, kWindowOnly), RGB(255, 255, 255));
    EXPECT_EQ(ScreenPixel(main, 5, 150), RGB(255, 255, 255)) << "the bitmap starts white";

    EXPECT_TRUE(FinishWith(p, main, kFinish));
}

// --- dialog mode ------------------------------------------------------------------------------

// Every wake is reported as wake<n>_message/_wparam/_lparam and "wakes" = n.
KELVARO_SCENARIO(DialogMode) {
    SetWindowOptions(0x21A);  // as the measuring window: system menu, no menu, dialog mode
    PlaceMainWindow(100, 100, 320, 200);
    ReportHandle("main", MainWindow());
    HWND first = CreateControl("BUTTON", "Eins", 0x54010000, 10, 10, 100, 30, MainWindow(), 11,
                               RuntimeInstance(), 0x20000);
    HWND edit = CreateEdit(MainWindow(), "", 10, 50, 100, 24);
    HWND second = CreateControl("BUTTON", "Zwei", 0x54010000, 10, 90, 100, 30, MainWindow(), 12,
                                RuntimeInstance(), 0x20000);
    CreateStatic(MainWindow(), "kein Tabstopp", 150, 10, 100, 20);
    ReportHandle("first", first);
    ReportHandle("edit", edit);
    ReportHandle("second", second);
    WatchMessages({16, 273, kFinish});
    SetFocusTo(first);
    Report("ready", 1);
    for (int n = 1;; ++n) {
        WaitForEvent();
        std::string key = "wake" + std::to_string(n) + "_";
        Report(key + "message", static_cast<long long>(WatchedMessage()));
        Report(key + "wparam", static_cast<long long>(WatchedWParam()));
        Report(key + "lparam", static_cast<long long>(WatchedLParam()));
        Report("wakes", n);
        if (WatchedMessage() == kFinish)
            return;
    }
}

DWORD InterfaceThreadOf(HWND window) {
    return GetWindowThreadProcessId(window, nullptr);
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(InterfaceThreadOf(window), &info);
    return info.hwndFocus;
}

HWND WaitForFocus(HWND window, HWND expected) {
    HWND focus = nullptr;
    for (int i = 0; i < 50 && (focus = FocusOf(window)) != expected; ++i) Sleep(20);
    return focus;
}

void PressKey(WORD key) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

// Finds the wake with this watched message and wParam among those reported so far (the
// controls report their own notifications too, e.g. EN_SETFOCUS when Tab reaches the edit).
int FindWake(const ScenarioProcess& p, UINT message, WPARAM wParam) {
    auto results = p.Results();
    int wakes = results.count("wakes") ? std::stoi(results["wakes"]) : 0;
    for (int n = 1; n <= wakes; ++n) {
        std::string key = "wake" + std::to_string(n) + "_";
        if (results[key + "message"] == std::to_string(message) &&
            results[key + "wparam"] == std::to_string(wParam))
            return n;
    }
    return 0;
}

TEST(MainWindow, DialogModeTabMovesFocusAndEscIsAWatchedCommand) {
    ScenarioProcess p("DialogMode");
    ASSERT_TRUE(p.WaitForResult("ready", 10000));
    HWND main = HandleResult(p, "main");
    HWND first = HandleResult(p, "first");
    HWND edit = HandleResult(p, "edit");
    HWND second = HandleResult(p, "second");
    SetForegroundWindow(main);
    ASSERT_EQ(WaitForFocus(main, first), first);

    // Tab runs through the WS_TABSTOP controls in creation order and wraps around.
    for (HWND next : {edit, second, first}) {
        PressKey(VK_TAB);
        EXPECT_EQ(WaitForFocus(main, next), next);
    }

    PressKey(VK_ESCAPE);
    int n = 0;
    for (int i = 0; i < 50 && (n = FindWake(p, WM_COMMAND, IDCANCEL)) == 0; ++i) Sleep(20);
    ASSERT_NE(n, 0) << "Esc gave no watched WM_COMMAND";
    EXPECT_EQ(p.Result("wake" + std::to_string(n) + "_lparam"), "0");

    // Enter in the edit field: the dialog manager asks for the default button, and the window
    // answers by moving the focus on to the next window and waking the program thread.
    PressKey(VK_TAB);
    ASSERT_EQ(WaitForFocus(main, edit), edit);
    std::string beforeEnter = p.Result("wakes");
    PressKey(VK_RETURN);
    EXPECT_EQ(WaitForFocus(main, second), second) << "Enter did not move the focus on";
    for (int i = 0; i < 50 && p.Result("wakes") == beforeEnter; ++i) Sleep(20);
    EXPECT_NE(p.Result("wakes"), beforeEnter) << "Enter did not wake the program thread";

    // A click into the client area outside the controls takes the focus and wakes the program.
    std::string before = p.Result("wakes");
    PostMessageA(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 150));
    PostMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(250, 150));
    EXPECT_EQ(WaitForFocus(main, main), main);
    for (int i = 0; i < 50 && p.Result("wakes") == before; ++i) Sleep(20);
    EXPECT_NE(p.Result("wakes"), before) << "the click did not wake the program thread";

    EXPECT_TRUE(FinishWith(p, main, kFinish));
}

// --- moving and sizing ------------------------------------------------------------------------

// Shared with the test through the scenario's memory (Read/WriteProcessMemory): the program
// thread only counts and sleeps, so wherever it is suspended it holds no lock.
volatile LONG g_count = 0;  // counted up by the program thread
volatile LONG g_go = 0;     // set by the test: go on and wait

KELVARO_SCENARIO(Moving) {
    PlaceMainWindow(100, 100, 300, 200);
    ReportHandle("main", MainWindow());
    Report("count_at", reinterpret_cast<long long>(&g_count));
    Report("go_at", reinterpret_cast<long long>(&g_go));
    while (g_go == 0) {
        InterlockedIncrement(&g_count);
        Sleep(1);
    }
    Report("waiting", 1);
    WaitForEvent();
    Report("woke", 1);
    for (;;) WaitForEvent();  // the test closes the window
}

class MovingWindow {
  public:
    MovingWindow() : p("Moving"), started(p.WaitForResult("go_at", 10000)) {
        if (!started)
            return;
        main = HandleResult(p, "main");
        count = reinterpret_cast<void*>(Number(p.Result("count_at")));
        go = reinterpret_cast<void*>(Number(p.Result("go_at")));
        process = OpenProcess(PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION, FALSE,
                              p.ProcessId());
    }
    ~MovingWindow() {
        if (main)
            PostMessageA(main, WM_CLOSE, 0, 0);
        p.WaitExit(5000, nullptr);
        if (process)
            CloseHandle(process);
    }
    LONG Count() {
        LONG value = -1;
        ReadProcessMemory(process, count, &value, sizeof value, nullptr);
        return value;
    }
    bool Counting(DWORD ms) {
        LONG before = Count();
        Sleep(ms);
        return Count() != before;
    }
    // True once the count stands still for `ms` (within a few seconds).
    bool Frozen(DWORD ms) {
        for (int i = 0; i < 20; ++i) {
            if (!Counting(ms))
                return true;
        }
        return false;
    }
    void Go() {
        LONG one = 1;
        WriteProcessMemory(process, go, &one, sizeof one, nullptr);
    }
    ScenarioProcess p;
    ::testing::AssertionResult started;
    HWND main = nullptr;
    void* count = nullptr;
    void* go = nullptr;
    HANDLE process = nullptr;
};

void PostKey(HWND window, WPARAM key) {
    PostMessageA(window, WM_KEYDOWN, key, 0);
}

// The system's own move loop, driven with the keyboard: SC_MOVE, arrows, Enter.
TEST(MainWindow, MovingTheWindowFreezesTheProgramThreadUntilTheMoveEnds) {
    MovingWindow w;
    ASSERT_TRUE(w.started);
    ASSERT_TRUE(w.process);
    ASSERT_TRUE(w.Counting(200)) << "the program thread does not run";
    RECT before;
    GetWindowRect(w.main, &before);

    PostMessageA(w.main, WM_SYSCOMMAND, SC_MOVE, 0);
    ASSERT_TRUE(w.Frozen(150)) << "the move loop did not suspend the program thread";
    for (int i = 0; i < 3; ++i) PostKey(w.main, VK_RIGHT);
    EXPECT_FALSE(w.Counting(300)) << "the program thread ran during the move";
    PostKey(w.main, VK_RETURN);
    EXPECT_TRUE(w.Counting(300)) << "the program thread did not resume after the move";
    RECT after;
    GetWindowRect(w.main, &after);
    EXPECT_NE(after.left, before.left) << "the window did not move";
    EXPECT_EQ(after.right - after.left, before.right - before.left);
}

// The end of a move signals with SetEvent only when the size changed: the suspended program
// thread was not waiting, so the pulses of the size change were dropped. The move loop's
// start and end are sent directly here, around a SetWindowPos that moves or sizes the window
// (Wine's keyboard sizing loop did not change the size under Xvfb).
TEST(MainWindow, EndOfAMoveWakesTheNextWaitOnlyWhenTheSizeChanged) {
    struct Case {
        const char* name;
        int dx, dw;
        bool wakes;
    };
    for (const Case& c : {Case{"moved", 30, 0, false}, Case{"sized", 0, 40, true}}) {
        SCOPED_TRACE(c.name);
        MovingWindow w;
        ASSERT_TRUE(w.started);
        ASSERT_TRUE(w.process);
        RECT r;
        GetWindowRect(w.main, &r);
        SendMessageA(w.main, WM_ENTERSIZEMOVE, 0, 0);
        ASSERT_TRUE(w.Frozen(150));
        SetWindowPos(w.main, nullptr, r.left + c.dx, r.top, r.right - r.left + c.dw,
                     r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageA(w.main, WM_EXITSIZEMOVE, 0, 0);
        ASSERT_TRUE(w.Counting(300)) << "the program thread did not resume";
        w.Go();
        ASSERT_TRUE(w.p.WaitForResult("waiting", 3000));
        EXPECT_EQ(static_cast<bool>(w.p.WaitForResult("woke", 400)), c.wakes);
    }
}

}  // namespace
