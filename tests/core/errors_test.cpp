// Error reports as the user meets them: real message boxes of a running process, answered by
// pressing their buttons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/core/command_channel.h"
#include "runtime/core/errors.h"
#include "runtime/core/runtime.h"
#include "tests/support/scenario.h"

namespace {

const char kBoxText[] =
    "Zeilennummer nicht verf\xFC"
    "gbar.";

// Argument "kind|level|code|detail": sets the level, makes one report and tells whether it
// returned. kind is "warning" or "error"; "owned-warning" first creates the main window.
KELVARO_SCENARIO(report) {
    std::string arg = ScenarioArgument();
    std::string parts[4];
    for (int i = 0; i < 3; ++i) {
        size_t bar = arg.find('|');
        parts[i] = arg.substr(0, bar);
        arg = bar == std::string::npos ? std::string() : arg.substr(bar + 1);
    }
    parts[3] = arg;
    const std::string& kind = parts[0];
    if (kind == "owned-warning") {
        SendCommand(CMD_MAIN_WINDOW,
                    reinterpret_cast<LPARAM>(new MainWindowCommand{10, 10, 200, 100}));
        Report("main_window", reinterpret_cast<RtWord>(MainWindow()));
    }
    SetErrorLevel(std::atoi(parts[1].c_str()));
    std::int32_t code = std::atoi(parts[2].c_str());
    RtString detail = parts[3].c_str();
    Report("reporting", 1);
    if (kind == "error") {
        ReportError(code, detail);
    } else {
        ReportWarning(code, detail);
    }
    Report("returned", ErrorLevel());  // the level is unchanged by a report
}

bool HasButton(HWND box, int id) {
    HWND button = GetDlgItem(box, id);
    return button && IsWindowVisible(button);
}

// A box the process is expected to show, and the button the user presses.
struct Box {
    const char* title;
    bool cancel;  // has a Cancel button besides OK
    int press;
};

struct ReportCase {
    const char* name;
    const char* argument;
    Box first;     // title null: nothing is shown
    Box second;    // title null: no second box
    bool returns;  // the report returns and the program goes on
};

const Box kNone{nullptr, false, 0};
const Box kAborted{"Programm abgebrochen!", false, IDOK};

const ReportCase kCases[] = {
    {"warning_ok",
     "warning|1|303|C:\\a.ini",
     {"Fehler beim Schreiben: C:\\a.ini", true, IDOK},
     kNone,
     true},
    {"warning_cancel",
     "warning|1|303|C:\\a.ini",
     {"Fehler beim Schreiben: C:\\a.ini", true, IDCANCEL},
     kAborted,
     false},
    {"warning_other_level",
     "warning|5|228|logo",
     {"Bitmap nicht ladbar: logo", true, IDOK},
     kNone,
     true},
    {"warning_unknown_code",
     "warning|1|999|nur das Detail",
     {"nur das Detail", true, IDOK},
     kNone,
     true},
    {"warning_level_2",
     "warning|2|223|",
     {"Negative Fenstergr\xF6\xDF"
      "e!",
      false, IDOK},
     kNone,
     false},
    {"warning_level_0", "warning|0|303|C:\\a.ini", kNone, kNone, true},
    {"warning_level_minus_1", "warning|-1|303|C:\\a.ini", kNone, kNone, true},
    {"warning_level_minus_5", "warning|-5|303|C:\\a.ini", kNone, kNone, true},
    {"error_level_1",
     "error|1|248|GetFoo",
     {"Funktion in DLL nicht vohanden: GetFoo", false, IDOK},
     kNone,
     false},
    {"error_level_0",
     "error|0|247|foo.dll",
     {"Fehler beim Laden der DLL: foo.dll", false, IDOK},
     kNone,
     false},
    {"error_level_2",
     "error|2|237|",
     {"Der Befehl setzt ein Fenster vorraus!", false, IDOK},
     kNone,
     false},
    {"error_level_minus_2",
     "error|-2|247|foo.dll",
     {"Fehler beim Laden der DLL: foo.dll", false, IDOK},
     kNone,
     false},
    {"error_level_minus_1", "error|-1|247|foo.dll", kNone, kNone, true},
};

void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class ReportTest : public testing::TestWithParam<ReportCase> {};

// Finds the box, checks its text, buttons and owner, and presses the button.
void Answer(const ScenarioProcess& p, const Box& box, HWND owner) {
    HWND window = WaitForWindow(p.ProcessId(), "#32770", box.title, 5000);
    ASSERT_NE(window, nullptr) << "no box titled " << box.title;
    EXPECT_EQ(DialogText(window), kBoxText);
    EXPECT_TRUE(HasButton(window, IDOK));
    EXPECT_EQ(HasButton(window, IDCANCEL), box.cancel);
    EXPECT_EQ(GetWindow(window, GW_OWNER), owner);
    EXPECT_TRUE(PressDialogButton(window, box.press));
}

TEST_P(ReportTest, ShowsWhatTheLevelAsksForAndEndsOrGoesOn) {
    const ReportCase& c = GetParam();
    ScenarioProcess p("report", c.argument);
    ASSERT_TRUE(p.Started());
    ASSERT_TRUE(p.WaitForResult("reporting", 5000));
    if (c.first.title) {
        Answer(p, c.first, nullptr);
        if (HasFatalFailure())
            return;
    }
    if (c.second.title) {
        Answer(p, c.second, nullptr);
        if (HasFatalFailure())
            return;
    }
    ASSERT_TRUE(EndsWithCode(p, 5000, 0));
    if (c.returns) {
        // Nothing else was shown on the way: a box would have kept the report from returning.
        std::string level = c.argument;
        level = level.substr(level.find('|') + 1);
        level = level.substr(0, level.find('|'));
        EXPECT_EQ(p.Result("returned"), level);
    } else {
        EXPECT_EQ(p.Result("returned"), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ReportTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReportCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Report, TheMainWindowOwnsTheBox) {
    ScenarioProcess p("report", "owned-warning|1|303|x");
    ASSERT_TRUE(p.Started());
    ASSERT_TRUE(p.WaitForResult("reporting", 5000));
    HWND main = reinterpret_cast<HWND>(std::strtoll(p.Result("main_window").c_str(), nullptr, 10));
    ASSERT_NE(main, nullptr);
    Answer(p, {"Fehler beim Schreiben: x", true, IDOK}, main);
    ASSERT_TRUE(EndsWithCode(p, 5000, 0));
    EXPECT_EQ(p.Result("returned"), "1");
}

TEST(Report, ALongDetailMakesTheWholeTitle) {
    const std::string detail(3000, 'x');
    ScenarioProcess p("report", "warning|1|303|" + detail);
    ASSERT_TRUE(p.Started());
    ASSERT_TRUE(p.WaitForResult("reporting", 5000));
    HWND box = WaitForWindow(p.ProcessId(), "#32770", nullptr, 5000);
    ASSERT_NE(box, nullptr);
    const std::string title = "Fehler beim Schreiben: " + detail;
    std::string shown(title.size() + 16, '\0');
    shown.resize(GetWindowTextA(box, &shown[0], static_cast<int>(shown.size())));
    EXPECT_EQ(shown, title);
    EXPECT_TRUE(PressDialogButton(box, IDOK));
    ASSERT_TRUE(EndsWithCode(p, 5000, 0));
    EXPECT_EQ(p.Result("returned"), "1");
}

// The icon a box shows, told from its pixels: the handle that STM_GETICON gives belongs to
// the box's process and Wine refuses it to every other one (GetIconInfo fails), so the test
// draws the system's icons itself over the box's background and compares them with what the
// screen shows where the box's icon control is.
enum class Icon { Hand, Exclamation, Other };

const char* IconName(Icon icon) {
    return icon == Icon::Hand ? "hand" : icon == Icon::Exclamation ? "exclamation" : "other";
}

HWND IconControl(HWND box) {
    for (HWND child : ChildWindowsOf(box)) {
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            return child;
    }
    return nullptr;
}

// The pixels of a w x h area of a DC, row by row.
std::vector<COLORREF> Pixels(HDC dc, int x, int y, int w, int h) {
    std::vector<COLORREF> pixels;
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px) pixels.push_back(GetPixel(dc, px, py));
    return pixels;
}

// A w x h picture made by draw(dc) on a memory DC, read back pixel by pixel.
template <typename Draw>
std::vector<COLORREF> Picture(int w, int h, Draw draw) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(dc, bitmap);
    draw(dc, screen);
    std::vector<COLORREF> pixels = Pixels(dc, 0, 0, w, h);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// The system icon as a w x h icon control shows it over a background colour.
std::vector<COLORREF> DrawnIcon(LPCSTR id, int w, int h, COLORREF background) {
    return Picture(w, h, [&](HDC dc, HDC) {
        HBRUSH brush = CreateSolidBrush(background);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        DrawIconEx(dc, 0, 0, LoadIconA(nullptr, id), w, h, 0, nullptr, DI_NORMAL);
    });
}

// Waits (up to 3 s, while the box paints) until the screen shows one of the two icons.
Icon ShownIcon(HWND box) {
    HWND control = IconControl(box);
    if (!control)
        return Icon::Other;
    RECT r;
    GetWindowRect(control, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    for (int i = 0; i < 150; ++i, Sleep(20)) {
        // The box's own background, just left of the icon control, and the control's area.
        COLORREF background = Picture(1, 1, [&](HDC dc, HDC screen) {
            BitBlt(dc, 0, 0, 1, 1, screen, r.left - 2, r.top, SRCCOPY);
        })[0];
        std::vector<COLORREF> seen = Picture(w, h, [&](HDC dc, HDC screen) {
            BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
        });
        if (seen == DrawnIcon(IDI_HAND, w, h, background))
            return Icon::Hand;
        if (seen == DrawnIcon(IDI_EXCLAMATION, w, h, background))
            return Icon::Exclamation;
    }
    return Icon::Other;
}

TEST(Report, FatalBoxesShowTheHandAndWarningsTheExclamationMark) {
    struct IconBox {
        const char* title;
        Icon icon;
        int press;
    };
    const struct {
        const char* argument;
        IconBox boxes[2];  // title null: no further box
    } cases[] = {
        {"warning|1|303|w", {{"Fehler beim Schreiben: w", Icon::Exclamation, IDOK}, {}}},
        {"warning|1|303|c",
         {{"Fehler beim Schreiben: c", Icon::Exclamation, IDCANCEL},
          {"Programm abgebrochen!", Icon::Hand, IDOK}}},
        {"warning|2|303|z", {{"Fehler beim Schreiben: z", Icon::Hand, IDOK}, {}}},
        {"error|1|247|e", {{"Fehler beim Laden der DLL: e", Icon::Hand, IDOK}, {}}},
    };
    // Both icons must look different for the comparison to tell them apart.
    ASSERT_NE(DrawnIcon(IDI_HAND, 32, 32, RGB(1, 2, 3)),
              DrawnIcon(IDI_EXCLAMATION, 32, 32, RGB(1, 2, 3)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        ScenarioProcess p("report", c.argument);
        ASSERT_TRUE(p.Started());
        for (const IconBox& expected : c.boxes) {
            if (!expected.title)
                break;
            HWND box = WaitForWindow(p.ProcessId(), "#32770", expected.title, 5000);
            ASSERT_NE(box, nullptr) << "no box titled " << expected.title;
            EXPECT_STREQ(IconName(ShownIcon(box)), IconName(expected.icon)) << expected.title;
            ASSERT_TRUE(PressDialogButton(box, expected.press));
        }
        ASSERT_TRUE(EndsWithCode(p, 5000, 0));
    }
}

TEST(ErrorText, CodesOutsideTheTableHaveTheEmptyText) {
    for (std::int32_t code : {0, -1, 222, 224, 304, INT32_MIN, INT32_MAX}) {
        EXPECT_STREQ(ErrorText(code), "") << code;
    }
}

}  // namespace
