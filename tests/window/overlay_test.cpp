// The line over the screen. The drawing itself is checked in a bitmap of this process: a path
// drawn step by step looks exactly like the same path drawn at once, and the same calls in the
// colour key leave nothing behind (the moving scale line relies on that). The overlay window
// is checked in a scenario process that the test drives step by step, reading the screen and
// the overlay's windows from outside and pressing the mouse with SendInput, as a person would.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "runtime/core/runtime.h"
#include "runtime/window/controls.h"
#include "runtime/window/event_state.h"
#include "runtime/window/line_drawing.h"
#include "runtime/window/overlay.h"
#include "runtime/window/overlay_internal.h"
#include "tests/support/scenario.h"

namespace {

// --- the drawing ------------------------------------------------------------------------------

constexpr int kSide = 160;
constexpr COLORREF kKey = RGB(0, 255, 0);

// A 32-bit bitmap of kSide x kSide pixels in a memory DC, filled with the key colour.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ first = nullptr;
    DWORD* bits = nullptr;

    Canvas() {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kSide;
        info.bmiHeader.biHeight = -kSide;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* pixels = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<DWORD*>(pixels);
        first = SelectObject(dc, bitmap);
        HBRUSH key = CreateSolidBrush(kKey);
        RECT all = {0, 0, kSide, kSide};
        FillRect(dc, &all, key);
        DeleteObject(key);
    }
    ~Canvas() {
        SelectObject(dc, first);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const {
        GdiFlush();
        const DWORD bgr = bits[y * kSide + x];  // 0x00RRGGBB in a 32-bit DIB
        return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
    }
    bool Same(const Canvas& other) const {
        GdiFlush();
        for (int i = 0; i < kSide * kSide; ++i) {
            if (bits[i] != other.bits[i])
                return false;
        }
        return true;
    }
    int CountNot(COLORREF colour) const {
        int n = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) n += At(x, y) != colour;
        }
        return n;
    }
};

struct PathCase {
    const char* name;
    std::vector<POINT> points;
};

TEST(LineDrawing, StepsDrawTheWholePathAndTheKeyColourErasesIt) {
    const PathCase cases[] = {
        {"a start alone", {{80, 80}}},
        {"a straight stretch", {{20, 30}, {140, 30}}},
        {"a zig-zag that turns back on itself", {{20, 120}, {70, 40}, {120, 120}, {40, 100}}},
        {"a path crossing itself and its start", {{80, 80}, {140, 80}, {110, 20}, {50, 140}}},
        {"points beyond the bitmap", {{60, 60}, {-40, 60}, {200, 200}}},
    };
    LineStyle draw = MakeLineStyle(kLineColour, kStartRingColour);
    LineStyle erase = MakeLineStyle(kKey, kKey);
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        const POINT* points = c.points.data();
        const std::size_t count = c.points.size();
        Canvas steps, whole;
        for (std::size_t n = 1; n <= count; ++n) DrawPathStep(steps.dc, draw, points, n);
        DrawPath(whole.dc, draw, points, count);
        EXPECT_TRUE(steps.Same(whole)) << "the steps left another picture than the whole path";

        // The start dot with its light ring, the line in the middle of every segment.
        const POINT& start = points[0];
        EXPECT_EQ(steps.At(start.x, start.y), kLineColour);
        EXPECT_EQ(steps.At(start.x, start.y - kStartRingRadius), kStartRingColour);
        for (std::size_t i = 1; i < count; ++i) {
            const int x = (points[i - 1].x + points[i].x) / 2;
            const int y = (points[i - 1].y + points[i].y) / 2;
            if (x >= 0 && y >= 0 && x < kSide && y < kSide) {
                EXPECT_EQ(steps.At(x, y), kLineColour) << "segment " << i;
            }
        }
        EXPECT_GT(steps.CountNot(kKey), 0);

        DrawPath(steps.dc, erase, points, count);
        EXPECT_EQ(steps.CountNot(kKey), 0) << "drawing in the key colour left pixels behind";
    }
    // The line is 3 pixels wide: across the straight stretch, rows 29 to 31 and nothing else.
    Canvas straight;
    const POINT stretch[] = {{20, 30}, {140, 30}};
    DrawPath(straight.dc, draw, stretch, 2);
    EXPECT_EQ(straight.At(80, 28), kKey);
    EXPECT_EQ(straight.At(80, 29), kLineColour);
    EXPECT_EQ(straight.At(80, 31), kLineColour);
    EXPECT_EQ(straight.At(80, 32), kKey);
    DeleteLineStyle(&draw);
    DeleteLineStyle(&erase);
}

// --- the overlay window -----------------------------------------------------------------------

constexpr UINT kStep = WM_APP + 6;    // watched; wParam: the action
constexpr UINT kFinish = WM_APP + 7;  // watched: the scenario ends

enum Action : WPARAM {
    kPath = 1,    // a path (100,100) (300,100) (300,300), the mouse then rests
    kKeep,        // the line stays until the next press
    kReportHook,  // only reports whether the press hook is installed
    kClear,
    kSecondPath,     // (100,100) (200,300): the hidden tiles come back
    kLineAcross,     // the straight line (100,100) (400,100), then once more (at rest)
    kLineDown,       // the straight line (100,100) (100,400), then once more (at rest)
    kWholePath,      // WavyPath() as one path at once
    kDotOnly,        // a path of one point: (560,150)
    kNoPoints,       // a path of no points
    kNullPoints,     // no points, yet a count of 5
    kKeepReleasing,  // keeps the line; the left button goes up while the keep sets its hook up
};

// Three hundred points, a zig-zag from (320,250) to (619,251) between the rows 250 and 280.
std::vector<POINT> WavyPath() {
    std::vector<POINT> points;
    for (int i = 0; i < 300; ++i) {
        const int rise = (i / 30) % 2 == 0 ? i % 30 : 30 - i % 30;
        points.push_back({320 + i, 250 + rise});
    }
    return points;
}

// The interface thread's step between the two parts of setting up the kept line's hook: the
// button that ended the measurement goes up just then, as a quick hand's would.
void ReleaseLeftButton() {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
}

// In a scenario: the path (100,100) (300,100) (300,300), then the mouse rests.
void TracePath() {
    BeginOverlayPath({100, 100});
    AddOverlayPoint({300, 100});
    AddOverlayPoint({300, 300});
    AddOverlayPoint({300, 300});
}

KELVARO_SCENARIO(Overlay) {
    PlaceMainWindow(620, 420, 240, 140);
    Report("main", static_cast<long long>(reinterpret_cast<RtWord>(MainWindow())));
    WatchMessages({kStep, kFinish});
    const std::vector<POINT> wavy = WavyPath();
    const POINT dot = {560, 150};
    Report("ready", 1);
    for (;;) {
        WaitForEvent();
        if (WatchedMessage() == kFinish)
            return;
        if (WatchedMessage() != kStep)
            continue;
        const auto action = static_cast<Action>(WatchedWParam());
        switch (action) {
            case kPath:
                TracePath();
                break;
            case kKeep:
                KeepOverlayUntilPress();
                break;
            case kClear:
                ClearOverlay();
                break;
            case kSecondPath:
                BeginOverlayPath({100, 100});
                AddOverlayPoint({200, 300});
                AddOverlayPoint({200, 300});
                break;
            case kLineAcross:
                SetOverlayLine({100, 100}, {400, 100});
                SetOverlayLine({100, 100}, {400, 100});
                break;
            case kLineDown:
                SetOverlayLine({100, 100}, {100, 400});
                SetOverlayLine({100, 100}, {100, 400});
                break;
            case kReportHook:
                break;
            case kWholePath:
                ShowOverlayPath(wavy.data(), wavy.size());
                break;
            case kDotOnly:
                ShowOverlayPath(&dot, 1);
                break;
            case kNoPoints:
                ShowOverlayPath(wavy.data(), 0);
                break;
            case kNullPoints:
                ShowOverlayPath(nullptr, 5);
                break;
            case kKeepReleasing:
                overlay::SetKeepSetupStep(ReleaseLeftButton);
                KeepOverlayUntilPress();
                overlay::SetKeepSetupStep(nullptr);
                break;
        }
        Report("hook" + std::to_string(action), OverlayHookInstalled() ? 1 : 0);
        Report("done" + std::to_string(action), 1);
        Report("step" + std::to_string(WatchedLParam()), 1);
    }
}

// Posts the action (with `step` as lParam) until the scenario has reported `key`: a pulse
// counts only while it waits.
bool PostUntil(const ScenarioProcess& p, HWND main, Action action, int step,
               const std::string& key) {
    for (int i = 0; i < 25; ++i) {
        PostMessageA(main, kStep, action, step);
        if (p.WaitForResult(key, 200))
            return true;
    }
    return false;
}

// Posts the action until the scenario has carried it out.
bool Do(const ScenarioProcess& p, HWND main, Action action) {
    return PostUntil(p, main, action, 0, "done" + std::to_string(action));
}

// The same for an action that may come more than once: each has a step number of its own.
bool DoStep(const ScenarioProcess& p, HWND main, Action action, int step) {
    return PostUntil(p, main, action, step, "step" + std::to_string(step));
}

// Counts the presses and releases that reach it; lies under the path, where the line is drawn.
int g_downs = 0;
int g_ups = 0;
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN)
        ++g_downs;
    if (message == WM_LBUTTONUP)
        ++g_ups;
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeCountingWindow(int x, int y, int width, int height) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "KelvaroTestBelowTheLine";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, x, y, width,
                                  height, nullptr, nullptr, wc.hInstance, nullptr);
    UpdateWindow(window);
    return window;
}

COLORREF ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
}

// Waits until the screen pixel has the colour (the overlay's updates are asynchronous to us).
::testing::AssertionResult PixelBecomes(int x, int y, COLORREF colour) {
    COLORREF seen = 0;
    for (int i = 0; i < 50; ++i) {
        Pump(40);
        seen = ScreenPixel(x, y);
        if (seen == colour)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "pixel (" << x << "," << y << ") is " << std::hex << seen << ", expected " << colour;
}

std::vector<HWND> Tiles(DWORD processId) {
    std::vector<HWND> tiles;
    for (HWND window : TopWindowsOf(processId)) {
        if (ClassNameOf(window) == "LINIE")
            tiles.push_back(window);
    }
    return tiles;
}

HWND VisibleTileAt(DWORD processId, int x, int y) {
    for (HWND tile : Tiles(processId)) {
        RECT r = {};
        GetWindowRect(tile, &r);
        POINT at = {x, y};
        if (IsWindowVisible(tile) && PtInRect(&r, at))
            return tile;
    }
    return nullptr;
}

void Press(bool down) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    Pump(150);
}

TEST(Overlay, ThePathShowsOverOtherWindowsTakesNoClickAndGoesAtTheNextPress) {
    // Under the path's first stretch: a window of this process that counts the clicks on it.
    HWND below = MakeCountingWindow(150, 60, 100, 80);
    ASSERT_TRUE(below);
    Pump(200);
    const COLORREF belowColour = ScreenPixel(200, 120);
    const COLORREF besideColour = ScreenPixel(200, 200);
    ASSERT_NE(belowColour, kLineColour);

    ScenarioProcess p("Overlay");
    ASSERT_TRUE(p.WaitForResult("ready", 10000));
    HWND main = reinterpret_cast<HWND>(std::stoll(p.Result("main")));
    const HWND foreground = GetForegroundWindow();

    ASSERT_TRUE(Do(p, main, kPath));
    EXPECT_EQ(p.Result("hook1"), "0") << "no hook while the line is being drawn";
    EXPECT_TRUE(PixelBecomes(200, 100, kLineColour)) << "the line over another window";
    EXPECT_TRUE(PixelBecomes(300, 200, kLineColour));
    EXPECT_TRUE(PixelBecomes(100, 100, kLineColour)) << "the start dot";
    EXPECT_EQ(ScreenPixel(200, 120), belowColour) << "beside the line the window below shows";
    EXPECT_EQ(ScreenPixel(200, 200), besideColour);

    // The overlay's windows: colour-keyed, transparent to the mouse, never activated, no title,
    // not in the task bar; only where the line is.
    const std::vector<HWND> tiles = Tiles(p.ProcessId());
    ASSERT_FALSE(tiles.empty());
    for (HWND tile : tiles) {
        const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(tile, GWL_EXSTYLE));
        const DWORD wanted =
            WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
        EXPECT_EQ(exStyle & wanted, wanted) << std::hex << exStyle;
        EXPECT_TRUE(GetWindowLongA(tile, GWL_STYLE) & WS_POPUP);
        EXPECT_EQ(WindowText(tile), "");
        COLORREF key = 0;
        DWORD flags = 0;
        EXPECT_TRUE(GetLayeredWindowAttributes(tile, &key, nullptr, &flags));
        EXPECT_EQ(flags & LWA_COLORKEY, static_cast<DWORD>(LWA_COLORKEY));
        EXPECT_NE(key, kLineColour);
        EXPECT_NE(GetForegroundWindow(), tile) << "the overlay took the activation";
    }
    const HWND startTile = VisibleTileAt(p.ProcessId(), 100, 100);
    EXPECT_TRUE(startTile);
    EXPECT_TRUE(VisibleTileAt(p.ProcessId(), 200, 100));
    EXPECT_FALSE(VisibleTileAt(p.ProcessId(), 600, 100)) << "a tile where no line is";
    EXPECT_EQ(GetForegroundWindow(), foreground) << "the overlay took the activation";

    // The press that ends a measurement is still down when the line is kept: it does not count.
    SetCursorPos(200, 100);
    Press(true);
    ASSERT_TRUE(Do(p, main, kKeep));
    EXPECT_EQ(p.Result("hook2"), "1") << "the kept line waits for a press";
    Press(false);
    Pump(300);
    EXPECT_EQ(ScreenPixel(200, 100), kLineColour) << "the release took the line away";

    // The next press, on the line itself: it reaches the window below, and the line goes.
    Press(true);
    Press(false);
    EXPECT_TRUE(PixelBecomes(200, 100, belowColour)) << "the line stayed after the press";
    EXPECT_EQ(g_downs, 2) << "a press did not reach the window below the line";
    EXPECT_EQ(g_ups, 2);
    ASSERT_TRUE(Do(p, main, kReportHook));
    EXPECT_EQ(p.Result("hook3"), "0") << "the hook stays after the line went";
    for (HWND tile : tiles) {
        EXPECT_TRUE(IsWindow(tile)) << "hidden, not destroyed";
        EXPECT_FALSE(IsWindowVisible(tile));
    }

    // A new path shows the same windows again; clearing hides them.
    ASSERT_TRUE(Do(p, main, kSecondPath));
    EXPECT_TRUE(PixelBecomes(150, 200, kLineColour));
    EXPECT_EQ(ScreenPixel(200, 100), belowColour) << "the first path came back";
    EXPECT_EQ(VisibleTileAt(p.ProcessId(), 100, 100), startTile)
        << "a tile made anew instead of shown again";
    ASSERT_TRUE(Do(p, main, kClear));
    EXPECT_TRUE(PixelBecomes(150, 200, besideColour));

    // A straight line that moves leaves nothing where it was.
    const COLORREF across = ScreenPixel(250, 100);
    const COLORREF down = ScreenPixel(100, 250);
    ASSERT_TRUE(Do(p, main, kLineAcross));
    EXPECT_TRUE(PixelBecomes(250, 100, kLineColour));
    ASSERT_TRUE(Do(p, main, kLineDown));
    EXPECT_TRUE(PixelBecomes(100, 250, kLineColour));
    EXPECT_TRUE(PixelBecomes(250, 100, across)) << "the old line stayed";
    EXPECT_NE(across, kLineColour);
    EXPECT_NE(down, kLineColour);

    EXPECT_TRUE(FinishWith(p, main, kFinish));
    DestroyWindow(below);
}

// --- a release while the line is being kept ----------------------------------------------------

TEST(Overlay, AReleaseWhileTheLineIsBeingKeptIsNotMissed) {
    HWND below = MakeCountingWindow(150, 60, 100, 80);
    ASSERT_TRUE(below);
    Pump(200);
    const COLORREF belowColour = ScreenPixel(200, 100);
    ASSERT_NE(belowColour, kLineColour);

    ScenarioProcess p("Overlay");
    ASSERT_TRUE(p.WaitForResult("ready", 10000));
    HWND main = reinterpret_cast<HWND>(std::stoll(p.Result("main")));
    ASSERT_TRUE(Do(p, main, kPath));
    EXPECT_TRUE(PixelBecomes(200, 100, kLineColour));

    // The press that ends the measurement is down when the keep starts and up before it ends.
    SetCursorPos(200, 100);
    Press(true);
    ASSERT_TRUE(Do(p, main, kKeepReleasing));
    EXPECT_EQ(p.Result("hook" + std::to_string(kKeepReleasing)), "1");
    EXPECT_GE(GetAsyncKeyState(VK_LBUTTON), 0) << "the button is still down";
    Pump(300);
    EXPECT_EQ(ScreenPixel(200, 100), kLineColour) << "the release took the line away";

    // So the next press is a new one, and the line goes.
    Press(true);
    Press(false);
    EXPECT_TRUE(PixelBecomes(200, 100, belowColour)) << "the next press was taken for the held one";

    EXPECT_TRUE(FinishWith(p, main, kFinish));
    DestroyWindow(below);
}

// --- a whole path at once ---------------------------------------------------------------------

TEST(Overlay, AWholePathReplacesWhatWasShownAtOnceAndIsKeptLikeATracedOne) {
    // Where presses land: a window of this process, away from the lines.
    HWND below = MakeCountingWindow(700, 100, 100, 80);
    ASSERT_TRUE(below);
    Pump(200);
    const std::vector<POINT> wavy = WavyPath();
    const POINT checks[] = {{200, 100}, {300, 200}, wavy[0], wavy[150], wavy[299], {560, 150}};
    COLORREF under[6] = {};
    for (int i = 0; i < 6; ++i) {
        under[i] = ScreenPixel(checks[i].x, checks[i].y);
        ASSERT_NE(under[i], kLineColour) << i;
    }
    const auto shows = [&](int i) { return PixelBecomes(checks[i].x, checks[i].y, kLineColour); };
    const auto bare = [&](int i) { return PixelBecomes(checks[i].x, checks[i].y, under[i]); };

    ScenarioProcess p("Overlay");
    ASSERT_TRUE(p.WaitForResult("ready", 10000));
    HWND main = reinterpret_cast<HWND>(std::stoll(p.Result("main")));
    int step = 0;
    const auto act = [&](Action action) { return DoStep(p, main, action, ++step); };

    // A traced path, then the whole path in its place: its start, its middle and its end show,
    // the traced path is gone.
    ASSERT_TRUE(act(kPath));
    EXPECT_TRUE(shows(0));
    ASSERT_TRUE(act(kWholePath));
    EXPECT_TRUE(shows(2)) << "the start dot";
    EXPECT_TRUE(shows(3));
    EXPECT_TRUE(shows(4)) << "the last point";
    EXPECT_TRUE(bare(0)) << "the traced path stayed";
    EXPECT_TRUE(bare(1));
    EXPECT_EQ(p.Result("hook" + std::to_string(kWholePath)), "0");

    // Kept, it goes at the next press, as a traced path does.
    ASSERT_TRUE(act(kKeep));
    EXPECT_EQ(p.Result("hook" + std::to_string(kKeep)), "1");
    SetCursorPos(750, 140);
    Press(true);
    Press(false);
    EXPECT_TRUE(bare(3)) << "the kept path stayed after a press";
    EXPECT_TRUE(bare(2));

    // One point is the dot alone, in place of the path; no points, or none given, clear.
    struct Case {
        const char* name;
        Action action;
    };
    const Case clearing[] = {{"a count of 0", kNoPoints}, {"no points", kNullPoints}};
    for (const Case& c : clearing) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(act(kWholePath));
        EXPECT_TRUE(shows(3));
        ASSERT_TRUE(act(kDotOnly));
        EXPECT_TRUE(shows(5)) << "the dot";
        EXPECT_TRUE(bare(3)) << "the path stayed beside the dot";
        ASSERT_TRUE(act(c.action));
        EXPECT_TRUE(bare(5)) << "the dot stayed";
    }

    EXPECT_TRUE(FinishWith(p, main, kFinish));
    DestroyWindow(below);
}

}  // namespace
