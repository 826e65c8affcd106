// Controls, fonts and window placement, seen from outside: scenarios build windows through
// the runtime on the program thread and report what the system made of them (ids, styles,
// fonts, positions, z-order); the tests press the warning and error boxes as a person would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/core/errors.h"
#include "runtime/core/runtime.h"
#include "runtime/window/controls.h"
#include "runtime/window/fonts.h"
#include "runtime/window/main_window.h"
#include "tests/support/scenario.h"

namespace {

// The title of the box the runtime shows for a negative coordinate, matched byte for byte. The
// literal is split after the hex escapes because a hex escape takes every hex digit that follows
// it, so an "e" written straight after the last escape would be read as part of that escape.
const char kNegativeTitle[] =
    "Negative Fenstergr\xF6\xDF"
    "e!";
// The title of the fatal box that SetTextFont shows when no main window exists. AnswerBox compares
// it exactly, so its spelling must match the runtime's text as it stands.
const char kNeedsWindowTitle[] = "Der Befehl setzt ein Fenster vorraus!";

// Polls until the window's rectangle is the given one (placement from the program thread is
// asynchronous: SWP_ASYNCWINDOWPOS posts it to the interface thread).
bool WaitForRect(HWND window, int x, int y, int width, int height) {
    // 150 tries of 20 ms each give the placement about 3 seconds to arrive.
    for (int i = 0; i < 150; ++i) {
        RECT r = {};
        GetWindowRect(window, &r);
        // Width and height come from the rectangle's edges. For example, a window placed at 40,50
        // with size 300x200 has a rectangle of 40,50,340,250, which matches.
        if (r.left == x && r.top == y && r.right - r.left == width && r.bottom - r.top == height)
            return true;
        Sleep(20);
    }
    return false;
}

// Formats the window's screen rectangle as "left,top,width,height", for example "40,50,300,200".
// This is the form the tests compare against.
std::string RectText(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top);
}

// True when `upper` comes before `lower` in the z-order of top-level windows.
bool IsAbove(HWND upper, HWND lower) {
    // Walks down from `upper` through its siblings. Reaching `lower` means `upper` is higher. If
    // `lower` is above `upper`, or is not a sibling, the walk ends at null. The zorder scenario
    // uses it on the children of the main window.
    for (HWND w = GetWindow(upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == lower)
            return true;
    }
    return false;
}

// Turns a handle into a number Report can print, so a null handle reads back as "0". The tests
// check this for the failed control and for the missing font.
long long Word(HANDLE handle) {
    return static_cast<long long>(reinterpret_cast<RtWord>(handle));
}

// Describes a font as "face/height/weight/italic/underline", for example "Arial/-19/700/0/0".
std::string FontText(HFONT font) {
    // A null font means the control draws with the system font.
    if (!font)
        return "none";
    LOGFONTA lf = {};
    // GetObjectA returns the number of bytes it copied. Anything short of a full LOGFONTA, for
    // example a deleted font, is reported as "invalid".
    if (GetObjectA(font, sizeof lf, &lf) != sizeof lf)
        return "invalid";
    return std::string(lf.lfFaceName) + "/" + std::to_string(lf.lfHeight) + "/" +
           std::to_string(lf.lfWeight) + "/" + std::to_string(lf.lfItalic) + "/" +
           std::to_string(lf.lfUnderline);
}

// WM_GETFONT gives the font last set with WM_SETFONT, or null while the control uses the system
// font.
HFONT FontOf(HWND window) {
    return reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
}

// Waits for a visible box of the process with that title, presses the button and waits until
// the box is gone, so the next search cannot find it again.
bool AnswerBox(const ScenarioProcess& p, const char* title, int button) {
    // "#32770" is the dialog class that message boxes use. The box must appear within 5 seconds.
    HWND box = WaitForWindow(p.ProcessId(), "#32770", title, 5000);
    if (!box || !PressDialogButton(box, button))
        return false;
    // Allows up to 250 × 20 ms, about 5 seconds, for the pressed box to be destroyed.
    for (int i = 0; i < 250 && IsWindow(box); ++i) Sleep(20);
    return !IsWindow(box);
}

// --- window options ----------------------------------------------------------------------

struct OptionRow {
    // The argument passed to SetWindowOptions, starting from default settings.
    std::uint32_t options;
    // The style word that SettingsText should then report.
    DWORD style;
    // The expected noMenu flag, which the 0x010 bit sets.
    int noMenu;
    // The expected dialogMode flag, which the 0x200 bit sets.
    int dialogMode;
};

// Each row starts from the default settings.
const OptionRow kOptionRows[] = {
    {0x000, 0x00002000, 0, 0}, {0x002, 0x00022000, 0, 0}, {0x008, 0x00082000, 0, 0},
    {0x010, 0x00002000, 1, 0}, {0x200, 0x00002000, 0, 1}, {0x21A, 0x000A2000, 1, 1},
    {0x1E5, 0x00002000, 0, 0},  // bits the system does not use change nothing but the style
};

// Prints the style in hex without a prefix, followed by the two flags, for example "a2000,1,1".
// The test builds its expected text with the same format.
std::string SettingsText() {
    const MainWindowSettings& s = WindowSettings();
    char text[64];
    std::snprintf(text, sizeof text, "%lx,%d,%d", static_cast<unsigned long>(s.style), s.noMenu,
                  s.dialogMode);
    return text;
}

KELVARO_SCENARIO(options_table) {
    for (size_t i = 0; i < sizeof kOptionRows / sizeof kOptionRows[0]; ++i) {
        // Each row starts again from the defaults, because the flags are sticky and would
        // otherwise carry over from the row before.
        WindowSettings() = MainWindowSettings();
        SetWindowOptions(kOptionRows[i].options);
        Report("row" + std::to_string(i), SettingsText());
    }
    // The flags are only ever set: a later call without them keeps them.
    WindowSettings() = MainWindowSettings();
    // 0x210 sets noMenu (0x010) and dialogMode (0x200) but adds no style bits.
    SetWindowOptions(0x210);
    // 0x00A adds 0x20000 (from 0x002) and 0x80000 (from 0x008) to 0x2000, giving a style of
    // 0xA2000. The two flags stay 1.
    SetWindowOptions(0x00A);
    Report("sticky", SettingsText());
}

TEST(WindowOptions, SetTheMainWindowSettingsByTheOptionBits) {
    ScenarioProcess p("options_table");
    ASSERT_TRUE(EndsWithCode(p, 10000, 0));
    for (size_t i = 0; i < sizeof kOptionRows / sizeof kOptionRows[0]; ++i) {
        const OptionRow& row = kOptionRows[i];
        char expected[64];
        std::snprintf(expected, sizeof expected, "%lx,%d,%d", static_cast<unsigned long>(row.style),
                      row.noMenu, row.dialogMode);
        EXPECT_EQ(p.Result("row" + std::to_string(i)), expected)
            << "options 0x" << std::hex << row.options;
    }
    // The same result as the 0x21A row, which is 0x210 and 0x00A given in one call.
    EXPECT_EQ(p.Result("sticky"), "a2000,1,1");
}

// The main window as the system made it after SetWindowOptions(argument, hex).
KELVARO_SCENARIO(main_window_style) {
    // The argument is read as hex, so "21A" becomes 0x21A. Text that does not parse gives 0.
    SetWindowOptions(std::strtoul(ScenarioArgument().c_str(), nullptr, 16));
    SetWindowTitle("Titel eins");
    PlaceMainWindow(40, 50, 300, 200);
    HWND main = MainWindow();
    // Cast to DWORD first, because GetWindowLongA returns a signed LONG. A style with its top bit
    // set would otherwise print as negative, and std::stoul in the test could not read it back as
    // the style.
    Report("style", static_cast<long long>(static_cast<DWORD>(GetWindowLongA(main, GWL_STYLE))));
    Report("menu", GetMenu(main) ? 1 : 0);
    Report("rect", RectText(main));
    // Read from the window itself, so this shows the title reached the system window and not only
    // the settings.
    Report("title1", GetText(main).Data());
    SetWindowTitle("Titel zwei");
    Report("title2", GetText(main).Data());
    Report("setting", WindowSettings().title.Data());
}

// The bits of the style word that the option table controls, and the bits of the default
// style word 0x14CF2000 that the options drop.
constexpr DWORD kControlledBits = WS_MINIMIZEBOX | WS_SYSMENU;
// WS_MAXIMIZEBOX, WS_THICKFRAME and WS_CLIPCHILDREN are part of the default style word, but none
// of the option rows produces them.
constexpr DWORD kDroppedBits = WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CLIPCHILDREN;

TEST(WindowOptions, ZeroGivesTheStyleWordAloneAndTheTitleFollows) {
    ScenarioProcess p("main_window_style", "0");
    ASSERT_TRUE(EndsWithCode(p, 10000, 0));
    DWORD style = static_cast<DWORD>(std::stoul(p.Result("style")));
    // Only masked bits are compared. The rest of the style word is left to the system and is not
    // checked.
    EXPECT_EQ(style & 0xFFFF, 0x2000u);
    EXPECT_EQ(style & kControlledBits, 0u);
    EXPECT_EQ(style & kDroppedBits, 0u);
    // The reported rectangle is in screen coordinates and equals the outer size passed to
    // PlaceMainWindow.
    EXPECT_EQ(p.Result("rect"), "40,50,300,200");
    EXPECT_EQ(p.Result("title1"), "Titel eins");
    EXPECT_EQ(p.Result("title2"), "Titel zwei");
    // The stored setting follows the second title as well, not only the window.
    EXPECT_EQ(p.Result("setting"), "Titel zwei");
}

TEST(WindowOptions, ApplicationOptionsGiveMinimizeBoxSystemMenuAndNoMenu) {
    ScenarioProcess p("main_window_style", "21A");
    ASSERT_TRUE(EndsWithCode(p, 10000, 0));
    DWORD style = static_cast<DWORD>(std::stoul(p.Result("style")));
    EXPECT_EQ(style & 0xFFFF, 0x2000u);
    EXPECT_EQ(style & kControlledBits, kControlledBits);
    EXPECT_EQ(style & kDroppedBits, 0u);
    // 0x21A contains the 0x010 bit, so the window has no menu.
    EXPECT_EQ(p.Result("menu"), "0");
}

// --- control ids and records ---------------------------------------------------------------

KELVARO_SCENARIO(control_ids) {
    PlaceMainWindow(40, 40, 320, 240);
    HWND main = MainWindow();
    // kernel32's module handle serves as an instance different from the runtime's, to show that
    // CreateControl stores the instance it is given.
    HINSTANCE other = GetModuleHandleA("kernel32.dll");
    HWND first = CreateStatic(main, "eins", 5, 5, 80, 20);
    HWND second = CreateEdit(main, "zwei", 5, 30, 80, 20);
    HWND button = CreateControl("BUTTON", "Knopf", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 5, 60, 80,
                                24, main, 4711, other, WS_EX_STATICEDGE);
    HWND third = CreateStatic(main, "drei", 5, 90, 80, 20);
    // The class is not registered, so creation fails and returns null. Its explicit id 5 is never
    // used.
    HWND missing = CreateControl("KEINE_KLASSE", "", WS_CHILD, 0, 0, 10, 10, main, 5, other, 0);
    HWND fourth = CreateEdit(main, "", 5, 120, 80, 20);
    Report("ids", std::to_string(GetDlgCtrlID(first)) + "," + std::to_string(GetDlgCtrlID(second)) +
                      "," + std::to_string(GetDlgCtrlID(button)) + "," +
                      std::to_string(GetDlgCtrlID(third)) + "," +
                      std::to_string(GetDlgCtrlID(fourth)));
    Report("missing", Word(missing));
    Report("parents", (GetParent(first) == main && GetParent(second) == main &&
                       GetParent(button) == main && GetParent(third) == main)
                          ? 1
                          : 0);
    // Reads the instance that the system recorded for each control.
    auto instance = [](HWND w) {
        return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE));
    };
    Report("static_module", instance(first) == RuntimeInstance() ? 1 : 0);
    Report("button_module", instance(button) == other ? 1 : 0);
    Report("classes", ClassNameOf(first) + "," + ClassNameOf(second) + "," + ClassNameOf(button));
    Report("static_style",
           static_cast<long long>(static_cast<DWORD>(GetWindowLongA(first, GWL_STYLE))));
    Report("edit_style",
           static_cast<long long>(static_cast<DWORD>(GetWindowLongA(second, GWL_STYLE))));
    Report("edit_exstyle",
           static_cast<long long>(static_cast<DWORD>(GetWindowLongA(second, GWL_EXSTYLE))));
    Report("button_exstyle",
           static_cast<long long>(static_cast<DWORD>(GetWindowLongA(button, GWL_EXSTYLE))));
    // The button's screen rectangle is converted to the main window's client coordinates. Its two
    // corners are mapped as two POINTs, so the result should equal the position and size passed
    // in.
    Report("rect", [&] {
        RECT r = {};
        GetWindowRect(button, &r);
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top);
    }());
}

TEST(Controls, AutomaticIdsCountFrom1000AndExplicitIdsLeaveTheCounter) {
    ScenarioProcess p("control_ids");
    ASSERT_TRUE(EndsWithCode(p, 10000, 0));
    // The automatic ids are 1000 and 1001. The explicit 4711 and the failed creation leave the
    // counter alone, so the next automatic ids are 1002 and 1003.
    EXPECT_EQ(p.Result("ids"), "1000,1001,4711,1002,1003");
    EXPECT_EQ(p.Result("missing"), "0");
    EXPECT_EQ(p.Result("parents"), "1");
    EXPECT_EQ(p.Result("static_module"), "1");
    EXPECT_EQ(p.Result("button_module"), "1");
    EXPECT_EQ(p.Result("classes"), "Static,Edit,Button");
    DWORD staticStyle = static_cast<DWORD>(std::stoul(p.Result("static_style")));
    DWORD editStyle = static_cast<DWORD>(std::stoul(p.Result("edit_style")));
    // 0x50000000 is WS_CHILD | WS_VISIBLE. Only the upper word is checked for the static control.
    EXPECT_EQ(staticStyle & 0xFFFF0000, 0x50000000u);
    // The mask is WS_CHILD | WS_VISIBLE | WS_TABSTOP (0x10000) | ES_AUTOHSCROLL (0x80). All of
    // these must be present on an edit made by CreateEdit.
    EXPECT_EQ(editStyle & 0x50010080, 0x50010080u);
    // CreateEdit adds a client edge. The button keeps the WS_EX_STATICEDGE that was passed to
    // CreateControl.
    EXPECT_NE(std::stoul(p.Result("edit_exstyle")) & WS_EX_CLIENTEDGE, 0u);
    EXPECT_NE(std::stoul(p.Result("button_exstyle")) & WS_EX_STATICEDGE, 0u);
    EXPECT_EQ(p.Result("rect"), "5,60,80,24");
}

// --- text and focus ------------------------------------------------------------------------

KELVARO_SCENARIO(get_text) {
    PlaceMainWindow(40, 40, 320, 240);
    HWND main = MainWindow();
    // A 300-character text checks that the whole text comes back, not a prefix of it.
    const std::string longText(300, 'x');
    struct Row {
        const char* key;
        std::string text;
    } rows[] = {{"empty", ""},
                {"plain", "Hallo Welt"},
                {"long", longText},
                {"ansi",
                 "Ma\xDF"
                 "stab:"}};
    // Each text gets its own edit. The "ansi" row contains a byte above 0x7F and checks that such
    // text passes through unchanged.
    for (const Row& row : rows) {
        HWND edit = CreateEdit(main, row.text.c_str(), 5, 5, 200, 20);
        RtString text = GetText(edit);
        // Reports 1 only when both the size and the content equal the text passed in.
        Report(row.key, text.Size() == row.text.size() && text == row.text.c_str() ? 1 : 0);
    }
    HWND edit = CreateEdit(main, "vorher", 5, 30, 200, 20);
    SetWindowTextA(edit, "");
    Report("cleared_size", GetText(edit).Size());
    // A null window yields an empty text rather than failing.
    Report("no_window_size", GetText(nullptr).Size());
    HWND gone = CreateEdit(main, "weg", 5, 55, 200, 20);
    // SendMessageA returns only after the window's thread has handled WM_CLOSE. IsWindow then
    // tells whether the destroy happened, and -1 marks the case where it did not.
    SendMessageA(gone, WM_CLOSE, 0, 0);  // the interface thread destroys it
    Report("destroyed_size", IsWindow(gone) ? -1 : static_cast<long long>(GetText(gone).Size()));
}

TEST(Controls, GetTextReturnsTheWholeTextAndEmptyForAnEmptyWindow) {
    ScenarioProcess p("get_text");
    ASSERT_TRUE(EndsWithCode(p, 10000, 0));
    for (const char* key : {"empty", "plain", "long", "ansi"}) EXPECT_EQ(p.Result(key), "1") << key;
    EXPECT_EQ(p.Result("cleared_size"), "0");
    EXPECT_EQ(p.Result("no_window_size"), "0");
    EXPECT_EQ(p.Result("destroyed_size"), "0");
}

KELVARO_SCENARIO(focus) {
    PlaceMainWindow(40, 40, 320, 240);
    HWND main = MainWindow();
    HWND first = CreateEdit(main, "a", 5, 5, 100, 20);
    HWND second = CreateEdit(main, "b", 5, 30, 100, 20);
    SetFocusTo(first);
    Report("first", GetFocus() == first ? 1 : 0);
    // SetFocusTo returns the window that had the focus before the call.
    Report("previous", SetFocusTo(second) == first ? 1 : 0);
    Report("second", GetFocus() == second ? 1 : 0);
    // Passing null removes the focus and still returns the previous holder.
    Report("previous0", SetFocusTo(nullptr) == second ? 1 : 0);
    Report("none", GetFocus() == nullptr ? 1 : 0);
}

TEST(Controls, SetFocusToMovesTheFocusAndReturnsThePreviousWindow) {
    ScenarioProcess p("focus");
    ASSERT_TRUE(EndsWithCode(p, 10000, 0));
    for (const char* key : {"first", "previous", "second", "previous0", "none"})
        EXPECT_EQ(p.Result(key), "1") << key;
}

// --- placement ----------------------------------------------------------------------------

// Screen rectangle of a child placed at (x, y) of its parent's client area.
bool WaitForChildRect(HWND child, int x, int y, int width, int height) {
    // GetWindowRect works in screen coordinates, so the child's client-area position is converted
    // through its parent first.
    POINT origin = {x, y};
    ClientToScreen(GetParent(child), &origin);
    return WaitForRect(child, origin.x, origin.y, width, height);
}

KELVARO_SCENARIO(zorder) {
    PlaceMainWindow(100, 100, 300, 200);
    HWND main = MainWindow();
    // Two overlapping children: a new child goes below its older siblings.
    HWND upper = CreateStatic(main, "oben", 10, 10, 100, 60);
    // Created later and overlapping the first child, so it starts below `upper`.
    HWND lower = CreateStatic(main, "unten", 50, 30, 100, 60);
    Report("upper_above", IsAbove(upper, lower) ? 1 : 0);
    // The last argument 0 moves and resizes the window without changing its place in the z-order.
    PlaceWindow(lower, 40, 25, 110, 70, 0);
    Report("moved0", WaitForChildRect(lower, 40, 25, 110, 70) ? 1 : 0);
    Report("upper_above0", IsAbove(upper, lower) ? 1 : 0);
    Report("topmost0", (GetWindowLongA(main, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0);
    // The last argument -1 makes the main window topmost while it moves.
    PlaceWindow(main, 130, 115, 220, 170, -1);
    Report("moved1", WaitForRect(main, 130, 115, 220, 170) ? 1 : 0);
    Report("topmost1", (GetWindowLongA(main, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0);
    // A later placement with 0 leaves the topmost window topmost.
    PlaceWindow(main, 140, 120, 220, 170, 0);
    Report("moved2", WaitForRect(main, 140, 120, 220, 170) ? 1 : 0);
    Report("topmost2", (GetWindowLongA(main, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0);
}

TEST(Placement, ZeroKeepsTheZOrderAndMinusOneMakesTheWindowTopmost) {
    ScenarioProcess p("zorder");
    // The timeout is longer than the others because the scenario can wait up to about 3 seconds in
    // each of its three rectangle polls.
    ASSERT_TRUE(EndsWithCode(p, 15000, 0));
    // ASSERT rather than EXPECT, because the later z-order results mean nothing if the starting
    // order is wrong.
    ASSERT_EQ(p.Result("upper_above"), "1");
    EXPECT_EQ(p.Result("moved0"), "1");
    EXPECT_EQ(p.Result("upper_above0"), "1");
    EXPECT_EQ(p.Result("topmost0"), "0");
    EXPECT_EQ(p.Result("moved1"), "1");
    EXPECT_EQ(p.Result("topmost1"), "1");
    EXPECT_EQ(p.Result("moved2"), "1");
    EXPECT_EQ(p.Result("topmost2"), "1");
}

KELVARO_SCENARIO(negative_place) {
    // Each warning blocks the scenario until the test presses OK, so the results below appear only
    // after the answers.
    PlaceMainWindow(-5, 10, 200, 100);  // warning, then the window is made there
    Report("placed1", RectText(MainWindow()));
    PlaceWindow(MainWindow(), 30, -7, 210, 110, 0);  // warning, then the move
    Report("placed2", WaitForRect(MainWindow(), 30, -7, 210, 110) ? 1 : 0);
    PlaceMainWindow(-3, 20, 220, 120);  // an existing window: two warnings
    Report("placed3", WaitForRect(MainWindow(), -3, 20, 220, 120) ? 1 : 0);
}

TEST(Placement, NegativeCoordinatesWarnAndStillPlaceTheWindow) {
    ScenarioProcess p("negative_place");
    ASSERT_TRUE(AnswerBox(p, kNegativeTitle, IDOK));
    ASSERT_TRUE(p.WaitForResult("placed1", 5000));
    EXPECT_EQ(p.Result("placed1"), "-5,10,200,100");
    ASSERT_TRUE(AnswerBox(p, kNegativeTitle, IDOK));
    ASSERT_TRUE(p.WaitForResult("placed2", 5000));
    EXPECT_EQ(p.Result("placed2"), "1");
    // PlaceMainWindow on an existing window warns itself and once more through PlaceWindow.
    ASSERT_TRUE(AnswerBox(p, kNegativeTitle, IDOK));
    // An empty result after the first of the two warnings shows that the scenario is still held by
    // the second one.
    EXPECT_EQ(p.Result("placed3"), "");
    ASSERT_TRUE(AnswerBox(p, kNegativeTitle, IDOK));
    ASSERT_TRUE(p.WaitForResult("placed3", 5000));
    EXPECT_EQ(p.Result("placed3"), "1");
    // The warnings are not fatal, so after the last answer the program ends with exit code 0.
    ASSERT_TRUE(EndsWithCode(p, 5000, 0));
}

// --- fonts --------------------------------------------------------------------------------

struct FontRow {
    // The face name passed to MakeFont.
    const char* face;
    // The size and style values passed to MakeFont.
    std::int32_t height, width, bold, italic, underline;
    // The face expected back in the LOGFONT.
    const char* expectedFace;
    // The weight expected in the LOGFONT.
    LONG weight;
    // The italic and underline bytes expected in the LOGFONT.
    BYTE italicByte, underlineByte;
};

// The LOGFONT face field holds 32 characters including the terminator, so the 40 characters here
// must come back as their first 31.
const char kFace40[] = "Eine sehr lange Schriftbezeichnung 12345";  // 40 characters
// The third row shows how MakeFont treats its arguments. Any nonzero bold, even -5, gives FW_BOLD.
// Italic 0x101 keeps its low byte, 1, and underline 0x200 keeps its low byte, 0. An empty face
// name stays empty.
const FontRow kFontRows[] = {
    {"Arial", 12, 0, 0, 0, 0, "Arial", FW_NORMAL, 0, 0},
    {"Verdana", -16, 7, 1, 1, 1, "Verdana", FW_BOLD, 1, 1},
    {"Verdana", 14, 0, -5, 0x101, 0x200, "Verdana", FW_BOLD, 1, 0},  // low bytes only
    {"", 10, 0, 0, 0, 0, "", FW_NORMAL, 0, 0},
    {"0123456789012345678901234567890", 10, 0, 0, 0, 0,  // exactly 31: kept
     "0123456789012345678901234567890", FW_NORMAL, 0, 0},
    {kFace40, 10, 0, 0, 0, 0, "Eine sehr lange Schriftbezeichn", FW_NORMAL, 0, 0},  // cut to 31
};

// MakeFont touches no runtime state: it runs in the test process itself.
TEST(Fonts, MakeFontFillsTheLogFontAndCutsLongFaceNamesTo31Characters) {
    for (const FontRow& row : kFontRows) {
        HFONT font = MakeFont(row.face, row.height, row.width, row.bold, row.italic, row.underline);
        ASSERT_NE(font, nullptr) << row.face;
        LOGFONTA lf = {};
        // GetObjectA returns the number of bytes it filled, which must be the whole structure.
        ASSERT_EQ(GetObjectA(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
        EXPECT_STREQ(lf.lfFaceName, row.expectedFace);
        EXPECT_EQ(lf.lfHeight, row.height) << row.face;
        EXPECT_EQ(lf.lfWidth, row.width) << row.face;
        EXPECT_EQ(lf.lfWeight, row.weight) << row.face;
        EXPECT_EQ(lf.lfItalic, row.italicByte) << row.face;
        EXPECT_EQ(lf.lfUnderline, row.underlineByte) << row.face;
        EXPECT_EQ(lf.lfStrikeOut, 0);
        EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
        EXPECT_EQ(lf.lfEscapement, 0);
        // These fonts belong to the test process itself, so each one is freed here.
        DeleteObject(font);
    }
}

KELVARO_SCENARIO(control_fonts) {
    PlaceMainWindow(40, 40, 320, 300);
    HWND main = MainWindow();
    // The control font setting is on, but no runtime font exists yet, so a new control gets none.
    SetControlFont(1);
    HWND noRuntimeFont = CreateStatic(main, "a", 5, 5, 100, 20);
    Report("font_none", FontText(FontOf(noRuntimeFont)));

    // Bold 1 gives weight 700, and the height of -19 is kept as given.
    SetTextFont("Arial", -19, 0, 1, 0, 0);
    HFONT first = RuntimeFont();
    Report("runtime1", FontText(first));
    // SetTextFont selects the new font into both of the runtime's DCs.
    Report("window_dc1", GetCurrentObject(WindowDC(), OBJ_FONT) == first ? 1 : 0);
    Report("memory_dc1", GetCurrentObject(MemoryDC(), OBJ_FONT) == first ? 1 : 0);
    HWND edit = CreateEdit(main, "b", 5, 30, 100, 20);
    Report("edit_font", FontOf(edit) == first ? 1 : 0);
    Report("edit_font_text", FontText(FontOf(edit)));

    // The second call replaces the first font: the old handle is deleted, and the 40-character
    // face is cut to 31.
    SetTextFont(kFace40, 15, 0, 0, 1, 1);
    HFONT second = RuntimeFont();
    Report("runtime2", FontText(second));
    // GetObjectType returns 0 for a handle that no longer names an object.
    Report("first_deleted", GetObjectType(first) == 0 ? 1 : 0);
    Report("window_dc2", GetCurrentObject(WindowDC(), OBJ_FONT) == second ? 1 : 0);
    Report("memory_dc2", GetCurrentObject(MemoryDC(), OBJ_FONT) == second ? 1 : 0);
    // Controls made through CreateControl receive the runtime font too, not only those made by the
    // Create helpers.
    HWND button = CreateControl("BUTTON", "c", WS_CHILD | WS_VISIBLE, 5, 60, 100, 24, main, 77,
                                RuntimeInstance(), 0);
    Report("button_font", FontOf(button) == second ? 1 : 0);

    // Switching the setting off stops new controls from getting the font but keeps the runtime
    // font as it is.
    SetControlFont(0);
    HWND plain = CreateStatic(main, "d", 5, 90, 100, 20);
    Report("plain_font", FontText(FontOf(plain)));
    Report("runtime_kept", RuntimeFont() == second ? 1 : 0);
}

TEST(Fonts, ControlsGetTheRuntimeFontAsTheControlFontSettingSays) {
    ScenarioProcess p("control_fonts");
    ASSERT_TRUE(EndsWithCode(p, 10000, 0));
    EXPECT_EQ(p.Result("font_none"), "none");  // WM_SETFONT with 0: the system font
    EXPECT_EQ(p.Result("runtime1"), "Arial/-19/700/0/0");
    EXPECT_EQ(p.Result("window_dc1"), "1");
    EXPECT_EQ(p.Result("memory_dc1"), "1");
    EXPECT_EQ(p.Result("edit_font"), "1");
    EXPECT_EQ(p.Result("edit_font_text"), "Arial/-19/700/0/0");
    // Bold 0 gives weight 400, and italic and underline are 1 as passed.
    EXPECT_EQ(p.Result("runtime2"), "Eine sehr lange Schriftbezeichn/15/400/1/1");
    EXPECT_EQ(p.Result("first_deleted"), "1");
    EXPECT_EQ(p.Result("window_dc2"), "1");
    EXPECT_EQ(p.Result("memory_dc2"), "1");
    EXPECT_EQ(p.Result("button_font"), "1");
    EXPECT_EQ(p.Result("plain_font"), "none");
    EXPECT_EQ(p.Result("runtime_kept"), "1");
}

// The argument is the error level to run at.
KELVARO_SCENARIO(text_font_without_window) {
    // The argument is the error level as a decimal number: the tests use "1" and "-1".
    SetErrorLevel(std::atoi(ScenarioArgument().c_str()));
    // This result shows the scenario reached the call, so the test can then wait for the box.
    Report("before", 1);
    SetTextFont("Arial", 12, 0, 0, 0, 0);
    // This is reported only if SetTextFont returns. A null runtime font prints as "0".
    Report("after", Word(RuntimeFont()));
}

TEST(Fonts, SetTextFontWithoutAMainWindowIsFatal) {
    ScenarioProcess p("text_font_without_window", "1");
    ASSERT_TRUE(p.WaitForResult("before", 5000));
    // At error level 1 the box is fatal: after OK the program ends with code 0, and "after" is
    // never reported.
    ASSERT_TRUE(AnswerBox(p, kNeedsWindowTitle, IDOK));
    ASSERT_TRUE(EndsWithCode(p, 5000, 0));
    EXPECT_EQ(p.Result("after"), "");
}

TEST(Fonts, SetTextFontWithoutAMainWindowAtLevelMinusOneMakesNoFont) {
    ScenarioProcess p("text_font_without_window", "-1");
    ASSERT_TRUE(EndsWithCode(p, 5000, 0));
    // At error level -1 no box appears, SetTextFont returns without making a font, and RuntimeFont
    // stays null.
    EXPECT_EQ(p.Result("after"), "0");
}

}  // namespace
