// Drawing into the main window: clearing to a colour and transparent bitmaps. The scenarios
// draw through the runtime and read the pixels back from the memory DC (the backing bitmap)
// and from the window DC (what the window shows); the colour-key copy itself is also checked
// on plain memory DCs in the test process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/runtime.h"
#include "runtime/window/controls.h"
#include "runtime/window/drawing.h"
#include "runtime/window/main_window.h"
#include "tests/support/scenario.h"

namespace {

struct Area {
    int x, y, width, height;
    std::vector<COLORREF> pixels;
    COLORREF At(int px, int py) const { return pixels[(py - y) * width + (px - x)]; }
};

Area ReadArea(HDC dc, int x, int y, int width, int height) {
    Area area{x, y, width, height, {}};
    for (int py = y; py < y + height; ++py)
        for (int px = x; px < x + width; ++px) area.pixels.push_back(GetPixel(dc, px, py));
    return area;
}

// The pixels of a bitmap resource of this executable, row by row from the top.
Area BitmapPixels(const char* name) {
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    BITMAP info = {};
    GetObjectA(bitmap, sizeof info, &info);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    Area area = ReadArea(dc, 0, 0, info.bmWidth, info.bmHeight);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return area;
}

// Waits until every pixel of `points` in the DC has the colour; false after about 3 s.
bool WaitForColour(HDC dc, const std::vector<POINT>& points, COLORREF colour) {
    for (int i = 0; i < 150; ++i) {
        bool all = true;
        for (const POINT& p : points) all = all && GetPixel(dc, p.x, p.y) == colour;
        if (all)
            return true;
        Sleep(20);
    }
    return false;
}

::testing::AssertionResult WaitForResult(const ScenarioProcess& p, const char* key) {
    return p.WaitForResult(key, 8000);
}

// --- clearing -------------------------------------------------------------------------------

const COLORREF kFirstColour = RGB(0xC0, 0x40, 0x20);
const COLORREF kClearColour = RGB(0x20, 0x90, 0xD0);

// Points of the client area outside the child static.
std::vector<POINT> ClientPoints() {
    return {{2, 2}, {60, 40}, {250, 20}, {20, 150}, {270, 160}};
}

KELVARO_SCENARIO(clear_covered) {
    SetWindowOptions(0);  // no WS_CLIPCHILDREN: clearing paints over the child until it repaints
    PlaceMainWindow(60, 60, 300, 220);
    HWND main = MainWindow();
    HWND child = CreateStatic(main, "", 150, 100, 80, 40);
    const std::vector<POINT> childPoints = {{160, 110}, {225, 135}};
    // The child's own first painting is over before the window is cleared.
    Report("child_painted",
           WaitForColour(WindowDC(), childPoints, GetSysColor(COLOR_BTNFACE)) ? 1 : 0);

    ClearWindow(kFirstColour);
    HGDIOBJ firstBrush = GetCurrentObject(WindowDC(), OBJ_BRUSH);
    ClearWindow(kClearColour);
    HGDIOBJ secondBrush = GetCurrentObject(WindowDC(), OBJ_BRUSH);
    Report("first_brush_deleted", GetObjectType(firstBrush) == 0 ? 1 : 0);
    Report("second_brush_selected",
           secondBrush != firstBrush && GetObjectType(secondBrush) == OBJ_BRUSH ? 1 : 0);
    Report("memory_brush_valid",
           GetObjectType(GetCurrentObject(MemoryDC(), OBJ_BRUSH)) == OBJ_BRUSH ? 1 : 0);

    // The backing bitmap is filled as far as the screen reaches, not only the client area.
    std::vector<POINT> memoryPoints = ClientPoints();
    memoryPoints.push_back({160, 110});  // under the child
    memoryPoints.push_back({ScreenWidth() - 1, ScreenHeight() - 1});
    Report("memory_cleared", WaitForColour(MemoryDC(), memoryPoints, kClearColour) ? 1 : 0);
    Report("window_cleared", WaitForColour(WindowDC(), ClientPoints(), kClearColour) ? 1 : 0);
    // The child paints itself again over the new background.
    Report("child_repainted",
           WaitForColour(WindowDC(), childPoints, GetSysColor(COLOR_BTNFACE)) ? 1 : 0);
    Report("child_exists", IsWindow(child) ? 1 : 0);

    // What a covering window leaves on the screen: black in the window, nothing in the bitmap.
    PatBlt(WindowDC(), 0, 0, 300, 220, BLACKNESS);
    HWND cover = CreateControl("STATIC", "", WS_POPUP | WS_VISIBLE | SS_BLACKRECT, 40, 40, 340, 260,
                               nullptr, 0, RuntimeInstance(), 0);
    Sleep(100);
    SendMessageA(cover, WM_CLOSE, 0, 0);  // the interface thread destroys it
    Report("cover_closed", IsWindow(cover) ? 0 : 1);
    // Uncovering invalidates the window on Windows; here it is asked for in so many words.
    RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Report("window_restored", WaitForColour(WindowDC(), ClientPoints(), kClearColour) ? 1 : 0);
    Report("ready", 1);
    // Stay until the test has looked at the screen (or a few seconds have passed).
    for (int i = 0; i < 250 && !FindWindowA(nullptr, "clear_covered fertig"); ++i) Sleep(20);
}

TEST(Drawing, ClearWindowFillsWindowAndBackingBitmapAndSurvivesACover) {
    ScenarioProcess p("clear_covered");
    ASSERT_TRUE(WaitForResult(p, "ready"));
    ASSERT_EQ(p.Result("child_painted"), "1");
    EXPECT_EQ(p.Result("first_brush_deleted"), "1");
    EXPECT_EQ(p.Result("second_brush_selected"), "1");
    EXPECT_EQ(p.Result("memory_brush_valid"), "1");
    EXPECT_EQ(p.Result("memory_cleared"), "1");
    EXPECT_EQ(p.Result("window_cleared"), "1");
    EXPECT_EQ(p.Result("child_repainted"), "1");
    EXPECT_EQ(p.Result("cover_closed"), "1");
    EXPECT_EQ(p.Result("window_restored"), "1");

    // The screen as the user sees it.
    HWND main = WaitForWindow(p.ProcessId(), "FENSTER", nullptr, 2000);
    ASSERT_NE(main, nullptr);
    HDC screen = GetDC(nullptr);
    int same = 0;
    for (POINT point : ClientPoints()) {
        ClientToScreen(main, &point);
        if (GetPixel(screen, point.x, point.y) == kClearColour)
            ++same;
    }
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(same, static_cast<int>(ClientPoints().size()));

    HWND done = CreateWindowExA(0, "STATIC", "clear_covered fertig", WS_POPUP, 0, 0, 1, 1, nullptr,
                                nullptr, nullptr, nullptr);
    EXPECT_TRUE(EndsWithCode(p, 8000, 0));
    DestroyWindow(done);
}

// --- bitmaps --------------------------------------------------------------------------------

struct DrawRow {
    const char* name;
    int x, y;
};

// KEY_WHITE: top-left red, bottom-left white, white pixels inside. KEY_MAGENTA: bottom-left
// magenta, white pixels inside that must be drawn. The last row overlaps the first picture, so
// its key pixels must show that picture, not the background.
const DrawRow kDrawRows[] = {{"KEY_WHITE", 10, 20},
                             {"KEY_WHITE", 101, 37},
                             {"KEY_MAGENTA", 40, 61},
                             {"KEY_MAGENTA", 13, 22}};

const COLORREF kBackground = RGB(0x30, 0x60, 0x90);

KELVARO_SCENARIO(transparent_bitmap) {
    PlaceMainWindow(60, 60, 300, 220);
    ClearWindow(kBackground);
    for (size_t i = 0; i < sizeof kDrawRows / sizeof kDrawRows[0]; ++i) {
        const DrawRow& row = kDrawRows[i];
        Area source = BitmapPixels(row.name);
        COLORREF key = source.At(0, source.height - 1);
        // The picture's rectangle and a one-pixel frame around it.
        Area before =
            ReadArea(MemoryDC(), row.x - 1, row.y - 1, source.width + 2, source.height + 2);
        DrawBitmap(RuntimeInstance(), row.name, row.x, row.y);
        Area memory = ReadArea(MemoryDC(), before.x, before.y, before.width, before.height);
        Area window = ReadArea(WindowDC(), before.x, before.y, before.width, before.height);
        int keyed = 0, drawn = 0, memoryWrong = 0, windowWrong = 0;
        for (int py = before.y; py < before.y + before.height; ++py) {
            for (int px = before.x; px < before.x + before.width; ++px) {
                int sx = px - row.x, sy = py - row.y;
                COLORREF expected = before.At(px, py);
                if (sx >= 0 && sy >= 0 && sx < source.width && sy < source.height) {
                    COLORREF pixel = source.At(sx, sy);
                    if (pixel == key) {
                        ++keyed;
                    } else {
                        ++drawn;
                        expected = pixel;
                    }
                }
                if (memory.At(px, py) != expected)
                    ++memoryWrong;
                if (window.At(px, py) != expected)
                    ++windowWrong;
            }
        }
        std::string prefix = "row" + std::to_string(i) + "_";
        Report(prefix + "keyed", keyed);
        Report(prefix + "drawn", drawn);
        Report(prefix + "memory_wrong", memoryWrong);
        Report(prefix + "window_wrong", windowWrong);
    }
    // Every pass makes and releases the same objects: repeated drawing leaves no GDI object.
    DWORD objectsBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 50; ++i) DrawBitmap(RuntimeInstance(), "KEY_WHITE", 200, 100);
    DWORD objectsAfter = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    Report("gdi_objects", std::to_string(objectsBefore) + "," + std::to_string(objectsAfter));
}

TEST(Drawing, DrawBitmapLeavesOutThePixelsOfTheBottomLeftColour) {
    ScenarioProcess p("transparent_bitmap");
    ASSERT_TRUE(EndsWithCode(p, 15000, 0));
    for (size_t i = 0; i < sizeof kDrawRows / sizeof kDrawRows[0]; ++i) {
        std::string prefix = "row" + std::to_string(i) + "_";
        // Both kinds of pixel occur, so the check below covers keyed and drawn ones.
        EXPECT_GT(std::atoi(p.Result(prefix + "keyed").c_str()), 0) << kDrawRows[i].name;
        EXPECT_GT(std::atoi(p.Result(prefix + "drawn").c_str()), 0) << kDrawRows[i].name;
        EXPECT_EQ(p.Result(prefix + "memory_wrong"), "0") << kDrawRows[i].name;
        EXPECT_EQ(p.Result(prefix + "window_wrong"), "0") << kDrawRows[i].name;
    }
    std::string objects = p.Result("gdi_objects");
    size_t comma = objects.find(',');
    ASSERT_NE(comma, std::string::npos);
    if (objects.substr(0, comma) == "0") {
        std::printf("GetGuiResources counts no GDI objects here: leak check not possible\n");
    } else {
        EXPECT_EQ(objects.substr(0, comma), objects.substr(comma + 1));
    }
}

KELVARO_SCENARIO(missing_bitmap) {
    PlaceMainWindow(60, 60, 300, 220);
    ClearWindow(kBackground);
    DrawBitmap(RuntimeInstance(), "FEHLT", 10, 10);
    Report("after", GetPixel(MemoryDC(), 12, 12) == kBackground ? 1 : 0);
}

TEST(Drawing, AMissingBitmapWarnsWithItsNameAndTheProgramGoesOn) {
    ScenarioProcess p("missing_bitmap");
    HWND box = WaitForWindow(p.ProcessId(), "#32770", "Bitmap nicht ladbar: FEHLT", 8000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(p.Result("after"), "");  // the program waits for the answer
    ASSERT_TRUE(PressDialogButton(box, IDOK));
    ASSERT_TRUE(WaitForResult(p, "after"));
    EXPECT_EQ(p.Result("after"), "1");  // nothing was drawn
    ASSERT_TRUE(EndsWithCode(p, 5000, 0));
}

// Wine's EnumChildWindows with no parent walks no window, Windows' walks every top-level
// window: there a clearing that asked the children of "no main window" to repaint would reach
// every program on the desktop. The scenario gives the runtime Windows' answer by pointing its
// import of EnumChildWindows at a stand-in, so that fault shows under Wine as well.
using EnumChildWindowsFunction = BOOL(WINAPI*)(HWND, WNDENUMPROC, LPARAM);
EnumChildWindowsFunction g_enumChildWindows = nullptr;  // the system's, set before the swap

BOOL WINAPI EnumChildWindowsAsOnWindows(HWND parent, WNDENUMPROC callback, LPARAM data) {
    return parent ? g_enumChildWindows(parent, callback, data) : EnumWindows(callback, data);
}

// Points this executable's import of user32's EnumChildWindows at the stand-in.
bool EnumerateChildrenAsOnWindows() {
    g_enumChildWindows = reinterpret_cast<EnumChildWindowsFunction>(
        GetProcAddress(GetModuleHandleA("user32.dll"), "EnumChildWindows"));
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
    for (; g_enumChildWindows && library->Name; ++library) {
        if (_stricmp(reinterpret_cast<const char*>(base + library->Name), "user32.dll") != 0)
            continue;
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; slot->u1.Function; ++slot) {
            if (slot->u1.Function != reinterpret_cast<ULONG_PTR>(g_enumChildWindows))
                continue;
            DWORD protection = 0;
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE,
                           &protection);
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(&EnumChildWindowsAsOnWindows);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
            return true;
        }
    }
    return false;
}

// Before the main window exists there is nothing to draw into: clearing and drawing do
// nothing (clearing must not reach other windows through RedrawChildren(0)), and the window
// made afterwards starts white.
KELVARO_SCENARIO(draw_without_window) {
    Report("enumeration_as_on_windows", EnumerateChildrenAsOnWindows() ? 1 : 0);
    ClearWindow(kBackground);
    DrawBitmap(RuntimeInstance(), "KEY_WHITE", 10, 10);
    Report("went_on", 1);
    PlaceMainWindow(60, 60, 300, 220);
    Report("memory_white", GetPixel(MemoryDC(), 12, 12) == RGB(255, 255, 255) &&
                                   GetPixel(MemoryDC(), 100, 100) == RGB(255, 255, 255)
                               ? 1
                               : 0);
}

int g_paints = 0;  // WM_PAINT messages of the test's own window

LRESULT CALLBACK CountPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        ++g_paints;
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

TEST(Drawing, ClearingAndDrawingBeforeTheMainWindowDoNothing) {
    // A window of another program, away from where the scenario's window will be.
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = CountPaints;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KelvaroPaintCounter";
    RegisterClassA(&windowClass);
    HWND other = CreateWindowExA(0, "KelvaroPaintCounter", "andere", WS_POPUP | WS_VISIBLE, 600,
                                 500, 60, 40, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    UpdateWindow(other);
    PumpMessages();
    g_paints = 0;

    ScenarioProcess p("draw_without_window");
    DWORD code = 1;
    bool ended = false;
    for (int i = 0; i < 500 && !ended; ++i) {
        PumpMessages();
        ended = p.WaitExit(20, &code);
    }
    PumpMessages();
    DestroyWindow(other);
    ASSERT_TRUE(ended);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(p.Result("went_on"), "1");
    EXPECT_EQ(p.Result("memory_white"), "1");
    // The clearing did not invalidate other programs' windows (with the enumeration of
    // Windows, which the scenario put in place).
    ASSERT_EQ(p.Result("enumeration_as_on_windows"), "1");
    EXPECT_EQ(g_paints, 0);
}

// --- the colour-key copy on plain memory DCs -------------------------------------------------

// A memory DC with a 32-bit w x h DIB section, filled by fill(x, y).
struct TestDC {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    template <typename Fill>
    TestDC(int w, int h, Fill fill) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) SetPixel(dc, x, y, fill(x, y));
    }
    ~TestDC() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

COLORREF SourceColour(int x, int y) {
    static const COLORREF palette[] = {RGB(255, 255, 255), RGB(200, 0, 0), RGB(0, 0, 200),
                                       RGB(0, 120, 0)};
    return palette[(x * 3 + y * 5) % 4];
}
COLORREF DestinationColour(int x, int y) {
    return RGB(10 + x, 20 + y, 99);
}

struct CopyRow {
    int x, y, width, height, sx, sy;
};

// The key is the bottom-left pixel of the source rectangle, wherever that rectangle starts.
const CopyRow kCopyRows[] = {
    {0, 0, 8, 6, 0, 0},  {5, 3, 7, 4, 2, 1}, {9, 1, 3, 9, 5, 0},
    {2, 2, 1, 1, 4, 4},  {3, 3, 0, 5, 0, 0},  // an empty rectangle copies nothing
    {3, 3, 5, -2, 0, 0},
};

TEST(Drawing, TransparentCopyKeepsTheDestinationWhereTheSourceHasTheKeyColour) {
    for (const CopyRow& row : kCopyRows) {
        TestDC source(16, 12, SourceColour);
        TestDC destination(16, 12, DestinationColour);
        TransparentCopy(destination.dc, row.x, row.y, row.width, row.height, source.dc, row.sx,
                        row.sy);
        const bool empty = row.width <= 0 || row.height <= 0;
        COLORREF key = empty ? 0 : SourceColour(row.sx, row.sy + row.height - 1);
        int wrong = 0;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 16; ++x) {
                COLORREF expected = DestinationColour(x, y);
                int sx = x - row.x + row.sx, sy = y - row.y + row.sy;
                if (!empty && x >= row.x && y >= row.y && x < row.x + row.width &&
                    y < row.y + row.height && SourceColour(sx, sy) != key)
                    expected = SourceColour(sx, sy);
                if (GetPixel(destination.dc, x, y) != expected)
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "at " << row.x << "," << row.y << " size " << row.width << "x"
                            << row.height << " from " << row.sx << "," << row.sy;
    }
}

}  // namespace
