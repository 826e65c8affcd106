// Window search by title prefix and document launch through the shell. The search runs on
// the test's own windows in this process; one scenario checks that the program thread finds
// a window of the interface thread.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <tlhelp32.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/services/external_call.h"
#include "runtime/services/shell.h"
#include "tests/services/service_files.h"
#include "tests/support/scenario.h"

namespace {

// A hidden top-level window of this thread with the given title; destroyed with the object.
struct TestWindow {
    HWND handle;
    explicit TestWindow(const std::string& title)
        : handle(CreateWindowExA(0, "STATIC", title.c_str(), WS_POPUP, 0, 0, 20, 20, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr)) {}
    ~TestWindow() { DestroyWindow(handle); }
};

BOOL CALLBACK TakeFirst(HWND window, LPARAM data) {
    *reinterpret_cast<HWND*>(data) = window;
    return FALSE;
}

// Ends every process this process started (by id) and returns how many there were.
int EndChildProcesses() {
    int ended = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID != GetCurrentProcessId())
            continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (!process)
            continue;
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
        ++ended;
    }
    CloseHandle(snapshot);
    return ended;
}

const std::string kHelpTitle = "Kelvaro - Hilfe Datei";

}  // namespace

// The program thread searches while the interface thread owns the window.
KELVARO_SCENARIO(search_own_window) {
    const char* title = "KELVARO - HILFE DATEI (eigenes Fenster)";
    std::int32_t window =
        CallExternal("USER32", "CreateWindowExA", 12,
                     {0, reinterpret_cast<RtWord>("STATIC"), reinterpret_cast<RtWord>(title),
                      static_cast<RtWord>(WS_POPUP), 0, 0, 20, 20, 0, 0, 0, 0});
    Report("created", window != 0);
    HWND found = FindWindowByTitle(kHelpTitle.c_str());
    Report("found", found != nullptr &&
                        static_cast<std::int32_t>(reinterpret_cast<RtWord>(found)) == window);
    CallExternal("USER32", "DestroyWindow", 1, {static_cast<RtWord>(window)});
}

TEST(FindWindowByTitle, MatchesTheBeginningOfTheTitleWithoutRegardToCase) {
    const std::string longPrefix = "kv-long-" + std::string(280, 'L');
    // Windows are made in order, so the last one is first in the enumeration.
    const struct {
        std::vector<std::string> titles;
        std::string prefix;
        int expected;  // index into titles, -1 for none
    } cases[] = {
        {{"KELVARO - HILFE DATEI und mehr"}, kHelpTitle, 0},
        {{"Kelvaro - Hilfe Datei"}, kHelpTitle, 0},
        {{"Kelvaro"}, kHelpTitle, -1},
        {{"Kelvaro - Hilfe Date"}, kHelpTitle, -1},
        {{"Die Kelvaro - Hilfe Datei"}, kHelpTitle, -1},
        {{"Kelvaro - Hilfe Datei 1", "Kelvaro - Hilfe Datei 2"}, kHelpTitle, 1},
        {{"kv-leer-test", ""}, "kv-leer", 0},  // the empty title first is passed over
        {{longPrefix + "z"}, longPrefix, 0},   // a title longer than 256 characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix + " / first title: " + c.titles.front());
        std::vector<std::unique_ptr<TestWindow>> windows;
        for (const std::string& title : c.titles) {
            windows.push_back(std::make_unique<TestWindow>(title));
            ASSERT_NE(windows.back()->handle, nullptr);
        }
        HWND expected = c.expected < 0 ? nullptr : windows[c.expected]->handle;
        EXPECT_EQ(FindWindowByTitle(c.prefix.c_str()), expected);
    }
}

TEST(FindWindowByTitle, EmptyPrefixGivesTheFirstWindowOfTheEnumeration) {
    TestWindow untitled("");
    ASSERT_NE(untitled.handle, nullptr);
    HWND first = nullptr;
    EnumWindows(TakeFirst, reinterpret_cast<LPARAM>(&first));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, GetTopWindow(nullptr));
    EXPECT_EQ(FindWindowByTitle(""), first);
    EXPECT_EQ(FindWindowByTitle(""), untitled.handle);  // the newest window is on top

    // The untitled window matches no other prefix, not even a single blank.
    for (const char* prefix : {" ", "a", "kv-no-such-window-title"}) {
        EXPECT_NE(FindWindowByTitle(prefix), untitled.handle) << "[" << prefix << "]";
    }
    EXPECT_EQ(FindWindowByTitle("kv-no-such-window-title"), nullptr);
}

TEST(FindWindowByTitle, TheProgramThreadFindsTheInterfaceThreadsWindow) {
    ScenarioProcess p("search_own_window");
    ASSERT_TRUE(EndsWithCode(p, 10000, 0));
    ASSERT_EQ(p.Result("created"), "1");
    EXPECT_EQ(p.Result("found"), "1");
}

TEST(RunDocument, ReturnsWhatTheShellReturned) {
    std::string folder = MakeTestDirectory("kvdoc");
    std::string text = folder + "\\kelvaro-notiz.ini";
    HANDLE file = CreateFileA(text.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "[Kelvaro]\r\n", 11, &written, nullptr);
    CloseHandle(file);

    EXPECT_LE(RunDocument((folder + "\\no-such-file.ini").c_str(), "", SW_SHOWNORMAL), 32);

    RtWord result = RunDocument(text.c_str(), "", SW_SHOWNORMAL);
    EXPECT_GT(result, 32);
    // The viewer the shell started is ended again.
    int ended = 0;
    for (int i = 0; i < 50 && ended == 0; ++i) {
        Sleep(100);
        ended = EndChildProcesses();
    }
    std::printf("viewer processes ended: %d\n", ended);

    DeleteFileA(text.c_str());
    RemoveDirectoryA(folder.c_str());
}
