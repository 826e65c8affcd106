// The picture of the screen: a scenario paints known pixels into its main window, takes the
// picture through the command and looks them up at their screen points. A wrong row order,
// channel order, origin or an off-by-one shows as a wrong colour at one of the points.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "runtime/core/runtime.h"
#include "runtime/window/controls.h"
#include "runtime/window/drawing.h"
#include "runtime/window/main_window.h"
#include "runtime/window/screen_picture.h"
#include "tests/support/scenario.h"

namespace {

constexpr COLORREF kBackground = RGB(12, 34, 56);

struct Mark {
    int x, y;  // client point of the main window
    COLORREF colour;
};
// Two single pixels of their own colour, one near the client's top-left and one further in.
const Mark kMarks[] = {{3, 2, RGB(200, 10, 30)}, {61, 47, RGB(10, 220, 40)}};

std::uint32_t Word(COLORREF colour) {
    return static_cast<std::uint32_t>(GetRValue(colour)) << 16 | GetGValue(colour) << 8 |
           GetBValue(colour);
}

std::uint32_t At(const ScreenPicture& picture, POINT screen) {
    const int x = screen.x - picture.left, y = screen.y - picture.top;
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
        return 0xFFFFFFFF;  // outside: no pixel word has a high byte
    return picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
}

KELVARO_SCENARIO(ScreenPicture) {
    SetWindowOptions(0x21A);
    PlaceMainWindow(140, 90, 200, 150);
    HWND main = MainWindow();
    ClearWindow(kBackground);
    for (const Mark& m : kMarks) SetPixel(WindowDC(), m.x, m.y, m.colour);
    // The display shows what another thread drew into a window once the window's own thread
    // takes its next message.
    GdiFlush();
    SendMessageA(main, WM_NULL, 0, 0);
    Sleep(300);

    ScreenPicture picture;
    Report("taken", TakeScreenPicture(picture) ? 1 : 0);
    Report("frame", std::to_string(picture.left) + "," + std::to_string(picture.top) + "," +
                        std::to_string(picture.width) + "," + std::to_string(picture.height));
    Report("pixels", static_cast<long long>(picture.pixels.size()));
    for (std::size_t i = 0; i < sizeof kMarks / sizeof kMarks[0]; ++i) {
        const Mark& m = kMarks[i];
        POINT p = {m.x, m.y};
        ClientToScreen(main, &p);
        const std::string n = std::to_string(i);
        Report("mark" + n, At(picture, p) == Word(m.colour) ? 1 : 0);
        // The four neighbours show the background: the mark is at its place and only there.
        const POINT around[] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
        int background = 0;
        for (const POINT& q : around) background += At(picture, q) == Word(kBackground) ? 1 : 0;
        Report("around" + n, background);
    }
}

TEST(ScreenPicture, KnownPixelsAreFoundAtTheirScreenPoints) {
    ScenarioProcess p("ScreenPicture");
    ASSERT_TRUE(p.WaitForResult("around1", 20000));
    EXPECT_EQ(p.Result("taken"), "1");
    const std::string frame = std::to_string(GetSystemMetrics(SM_XVIRTUALSCREEN)) + "," +
                              std::to_string(GetSystemMetrics(SM_YVIRTUALSCREEN)) + "," +
                              std::to_string(GetSystemMetrics(SM_CXVIRTUALSCREEN)) + "," +
                              std::to_string(GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_EQ(p.Result("frame"), frame);
    EXPECT_EQ(p.Result("pixels"),
              std::to_string(static_cast<long long>(GetSystemMetrics(SM_CXVIRTUALSCREEN)) *
                             GetSystemMetrics(SM_CYVIRTUALSCREEN)));
    for (const char* n : {"0", "1"}) {
        SCOPED_TRACE(std::string("mark ") + n);
        EXPECT_EQ(p.Result(std::string("mark") + n), "1");
        EXPECT_EQ(p.Result(std::string("around") + n), "4");
    }
    DWORD code = 0;
    EXPECT_TRUE(p.WaitExit(10000, &code));
    EXPECT_EQ(code, 0u);
}

}  // namespace
