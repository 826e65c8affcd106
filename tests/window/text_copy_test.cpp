// Copying a window's text. The copy itself runs in this process: both text formats carry the
// text exactly as the window shows it, and a clipboard that another thread holds gives a clean
// failure without touching what it holds. Which keys copy is checked through the real message
// loop of a scenario: the program thread sets the keyboard state it shares with the interface
// thread and posts the key press, as the keyboard would, and the test reads the clipboard.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "runtime/core/runtime.h"
#include "runtime/window/controls.h"
#include "runtime/window/event_state.h"
#include "runtime/window/text_copy.h"
#include "tests/support/scenario.h"

namespace {

// Puts a text on the clipboard as CF_TEXT only, as another program's copy would.
bool PutText(const std::string& text) {
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    char* bytes = static_cast<char*>(GlobalLock(memory));
    std::memcpy(bytes, text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    const bool ok = SetClipboardData(CF_TEXT, memory) != nullptr;
    CloseClipboard();
    return ok;
}

std::string ClipboardText() {
    std::string text = "(none)";
    if (!OpenClipboard(nullptr))
        return "(busy)";
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

std::wstring ClipboardUnicode() {
    std::wstring text = L"(none)";
    if (!OpenClipboard(nullptr))
        return L"(busy)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

TEST(TextCopy, TheTextGoesToTheClipboardAsShownInBothFormats) {
    struct Case {
        const char* name;
        const char* ansi;  // Windows-1252, set with SetWindowTextA
        const wchar_t* unicode;
    };
    const Case cases[] = {
        {"a distance", "1,234 km", L"1,234 km"},
        {"a negative distance", "-1,-500 km", L"-1,-500 km"},
        {"letters of Windows-1252 beyond ASCII", "Ma\xDF \xE4\xF6\xFC \x80 \xBD",
         L"Ma\u00DF \u00E4\u00F6\u00FC \u20AC \u00BD"},
        {"no text", "", L""},
    };
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PutText("vorher"));
        SetWindowTextA(window, c.ansi);
        ASSERT_TRUE(CopyWindowText(window, window));
        EXPECT_EQ(ClipboardText(), c.ansi);
        EXPECT_TRUE(ClipboardUnicode() == c.unicode) << "CF_UNICODETEXT differs";
    }
    DestroyWindow(window);
}

DWORD WINAPI HoldClipboard(void* release) {
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof "gehalten");
        std::memcpy(GlobalLock(memory), "gehalten", sizeof "gehalten");
        GlobalUnlock(memory);
        SetClipboardData(CF_TEXT, memory);
        WaitForSingleObject(static_cast<HANDLE>(release), 10000);
        CloseClipboard();
    }
    return 0;
}

TEST(TextCopy, AClipboardHeldByAnotherGivesFalseAndKeepsItsContent) {
    HWND window = CreateWindowExA(0, "STATIC", "3,000 km", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE holder = CreateThread(nullptr, 0, HoldClipboard, release, 0, nullptr);
    Sleep(300);  // the holder has opened the clipboard
    EXPECT_FALSE(CopyWindowText(window, window));
    SetEvent(release);
    WaitForSingleObject(holder, 10000);
    EXPECT_EQ(ClipboardText(), "gehalten");
    CloseHandle(holder);
    CloseHandle(release);
    DestroyWindow(window);
}

// --- which keys copy ------------------------------------------------------------------------

constexpr UINT kStep = WM_APP + 6;    // watched; wParam: the index of the key case
constexpr UINT kFinish = WM_APP + 7;  // watched: the scenario ends

enum Target { kMainWindow, kButton, kEditWithSelection, kEditWithoutSelection };

struct KeyCase {
    const char* name;
    Target target;
    bool control;
    bool alt;
    bool repeat;
    const char* clipboard;  // what the clipboard holds afterwards ("vorher" before)
};

const KeyCase kKeyCases[] = {
    {"Ctrl+C in the window copies the distance", kMainWindow, true, false, false, "7,250 km"},
    {"Ctrl+C on a button copies the distance", kButton, true, false, false, "7,250 km"},
    {"Ctrl+C in an edit field copies its own selection", kEditWithSelection, true, false, false,
     "123"},
    {"Ctrl+C in an edit field with nothing selected copies nothing", kEditWithoutSelection, true,
     false, false, "vorher"},
    {"C alone copies nothing", kMainWindow, false, false, false, "vorher"},
    {"Ctrl+Alt+C (AltGr) copies nothing", kMainWindow, true, true, false, "vorher"},
    {"a key held down repeating copies nothing", kMainWindow, true, false, true, "vorher"},
};

void SetKey(BYTE* keys, int key, bool down) {
    keys[key] = down ? 0x80 : 0;
}

// In a scenario: the key press C for `target` with Ctrl (and Alt) down as given, posted as the
// keyboard would; returns once the interface thread has taken it from its queue.
void PressC(HWND target, bool control, bool alt, bool repeat) {
    // The program thread's input is attached to the interface thread's: one key state.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    SetKey(keys, VK_CONTROL, control);
    SetKey(keys, VK_LCONTROL, control);
    SetKey(keys, VK_MENU, alt);
    SetKey(keys, VK_LMENU, alt);
    SetKeyboardState(keys);
    const LPARAM repeatBit = repeat ? (1 << 30) : 0;
    PostMessageA(target, WM_KEYDOWN, 'C', 1 | repeatBit);
    Sleep(400);  // the interface thread takes the key from its queue meanwhile
    SetKey(keys, VK_CONTROL, false);
    SetKey(keys, VK_LCONTROL, false);
    SetKey(keys, VK_MENU, false);
    SetKey(keys, VK_LMENU, false);
    SetKeyboardState(keys);
}

KELVARO_SCENARIO(CopyKeys) {
    SetWindowOptions(0x21A);  // as the measuring window: dialog mode
    PlaceMainWindow(100, 100, 320, 200);
    HWND main = MainWindow();
    HWND display = CreateStatic(main, "7,250 km", 10, 10, 150, 20);
    HWND button = CreateControl("BUTTON", "Knopf", 0x54010000, 10, 40, 100, 24, main, 0,
                                RuntimeInstance(), 0x20000);
    HWND edit = CreateEdit(main, "123", 10, 80, 100, 24);
    SetCopySource(main, display, "Entfernung kopieren");
    WatchMessages({kStep, kFinish});
    Report("main", static_cast<long long>(reinterpret_cast<RtWord>(main)));
    Report("ready", 1);
    for (;;) {
        WaitForEvent();
        if (WatchedMessage() == kFinish)
            return;
        if (WatchedMessage() != kStep)
            continue;
        const std::size_t index = static_cast<std::size_t>(WatchedWParam());
        const KeyCase& c = kKeyCases[index];
        HWND target = c.target == kMainWindow ? main : c.target == kButton ? button : edit;
        if (c.target == kEditWithSelection)
            SendMessageA(edit, EM_SETSEL, 0, -1);
        if (c.target == kEditWithoutSelection)
            SendMessageA(edit, EM_SETSEL, 1, 1);
        PressC(target, c.control, c.alt, c.repeat);
        Report("done" + std::to_string(index), 1);
    }
}

TEST(TextCopy, CtrlCCopiesTheSourceUnlessAnEditFieldHasTheKey) {
    ScenarioProcess p("CopyKeys");
    ASSERT_TRUE(p.WaitForResult("ready", 10000));
    HWND main = reinterpret_cast<HWND>(std::stoll(p.Result("main")));
    for (std::size_t i = 0; i < sizeof kKeyCases / sizeof kKeyCases[0]; ++i) {
        const KeyCase& c = kKeyCases[i];
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PutText("vorher"));
        const std::string key = "done" + std::to_string(i);
        bool done = false;
        for (int attempt = 0; attempt < 25 && !done; ++attempt) {
            PostMessageA(main, kStep, i, 0);
            done = p.WaitForResult(key, 1000);
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(ClipboardText(), c.clipboard);
    }
    EXPECT_TRUE(FinishWith(p, main, kFinish));
}

// --- a clipboard that another program holds ---------------------------------------------------

constexpr const char* kNoMessage = "Meldung: keine Meldung";
constexpr const char* kFailed = "Meldung: Kopieren fehlgeschlagen!";

// Each step: the message line back to kNoMessage, then Ctrl+C in the window.
KELVARO_SCENARIO(CopyWaits) {
    SetWindowOptions(0x21A);
    PlaceMainWindow(100, 100, 320, 200);
    HWND main = MainWindow();
    HWND display = CreateStatic(main, "7,250 km", 10, 10, 150, 20);
    HWND message = CreateStatic(main, kNoMessage, 10, 40, 300, 20);
    SetCopySource(main, display, "Entfernung kopieren");
    SetCopyFailureNotice(message, kFailed);
    WatchMessages({kStep, kFinish});
    Report("main", static_cast<long long>(reinterpret_cast<RtWord>(main)));
    Report("message", static_cast<long long>(reinterpret_cast<RtWord>(message)));
    Report("ready", 1);
    for (;;) {
        WaitForEvent();
        if (WatchedMessage() == kFinish)
            return;
        if (WatchedMessage() != kStep)
            continue;
        SetWindowTextA(message, kNoMessage);
        PressC(main, true, false, false);
        Report("done" + std::to_string(WatchedWParam()), 1);
    }
}

// Whether the window answers a message within a second, as a window that is not hung does.
bool Answers(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result) != 0;
}

::testing::AssertionResult TextBecomes(HWND window, const std::string& expected, DWORD ms) {
    std::string seen;
    for (DWORD waited = 0;; waited += 50) {
        seen = WindowText(window);
        if (seen == expected)
            return ::testing::AssertionSuccess();
        if (waited >= ms)
            break;
        Sleep(50);
    }
    return ::testing::AssertionFailure() << "the text is \"" << seen << "\"";
}

TEST(TextCopy, ACopyWaitsForAClipboardAnotherProgramHoldsAndSaysWhenItGivesUp) {
    struct Case {
        const char* name;
        bool released;          // let go a second after the key, well within the copy's wait
        const char* clipboard;  // once the holder has let go
        const char* message;
    };
    const Case cases[] = {
        {"held for a second", true, "7,250 km", kNoMessage},
        {"held longer than the copy waits", false, "gehalten", kFailed},
    };
    ScenarioProcess p("CopyWaits");
    ASSERT_TRUE(p.WaitForResult("ready", 10000));
    HWND main = reinterpret_cast<HWND>(std::stoll(p.Result("main")));
    HWND message = reinterpret_cast<HWND>(std::stoll(p.Result("message")));
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // The holder opens the clipboard and puts its text there. (Here, not opening it
        // ourselves: Wine lets another thread of this process open it too, and close it.)
        const DWORD before = GetClipboardSequenceNumber();
        HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HANDLE holder = CreateThread(nullptr, 0, HoldClipboard, release, 0, nullptr);
        ASSERT_TRUE(holder);
        for (int wait = 0; wait < 50 && GetClipboardSequenceNumber() == before; ++wait) Sleep(100);
        ASSERT_NE(GetClipboardSequenceNumber(), before)
            << "the holder has not opened the clipboard";
        Sleep(100);

        const std::string key = "done" + std::to_string(i);
        PostMessageA(main, kStep, i, 0);
        ASSERT_TRUE(p.WaitForResult(key, 10000));  // the key has been handled
        EXPECT_TRUE(Answers(main)) << "the window hangs while the copy waits";
        if (c.released) {
            Sleep(600);
            EXPECT_EQ(WindowText(message), kNoMessage) << "a failure before the copy gave up";
        } else {
            EXPECT_TRUE(TextBecomes(message, kFailed, kCopyWaitTime + 3000));
            EXPECT_TRUE(Answers(main));
        }
        SetEvent(release);
        WaitForSingleObject(holder, 10000);
        CloseHandle(holder);
        CloseHandle(release);

        // A copy that waits ends within a few of its attempts after the release; a copy that
        // gave up does not come back.
        Sleep(10 * kCopyRetryPause);
        std::string clipboard;
        for (int wait = 0; wait < 50 && (clipboard = ClipboardText()) != c.clipboard; ++wait)
            Sleep(100);
        EXPECT_EQ(clipboard, c.clipboard);
        EXPECT_EQ(WindowText(message), c.message);
    }
    EXPECT_TRUE(FinishWith(p, main, kFinish));
}

}  // namespace
