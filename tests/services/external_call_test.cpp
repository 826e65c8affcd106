// External calls by library and function name, in scenario processes: finding loaded
// libraries, loading and releasing others per call, load names, arguments and results, the
// thread the function runs on, and the fatal reports for a missing library or function.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/areas.h"
#include "runtime/core/command_channel.h"
#include "runtime/core/errors.h"
#include "runtime/core/runtime.h"
#include "runtime/services/external_call.h"
#include "runtime/startup/library_search.h"
#include "tests/services/service_files.h"
#include "tests/support/scenario.h"

namespace {

bool Loaded(const char* module) {
    return GetModuleHandleA(module) != nullptr;
}

RtWord Word(const void* pointer) {
    return reinterpret_cast<RtWord>(pointer);
}

std::string Hex(unsigned long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", value);
    return text;
}

// Copies of kvt.dll (which lies beside the test program) under other names, in that folder
// or in one the copies make; removed again by the destructor, with a folder they made.
struct LibraryCopies {
    std::string directory;
    std::vector<std::string> names;
    bool madeDirectory = false;
    LibraryCopies(std::string folder, std::vector<std::string> copyNames)
        : directory(std::move(folder)), names(std::move(copyNames)) {
        madeDirectory = CreateDirectoryA(directory.c_str(), nullptr) != 0;
        std::string source = ProgramDirectory() + "\\kvt.dll";
        for (const std::string& name : names)
            CopyFileA(source.c_str(), (directory + "\\" + name).c_str(), FALSE);
    }
    ~LibraryCopies() {
        for (const std::string& name : names) DeleteFileA((directory + "\\" + name).c_str());
        if (madeDirectory)
            RemoveDirectoryA(directory.c_str());
    }
    LibraryCopies(const LibraryCopies&) = delete;
    LibraryCopies& operator=(const LibraryCopies&) = delete;
};

// A folder under the temporary folder whose path, joined with "\\kvt.dll", has exactly
// `length` characters; "" when the temporary folder's path is too long for that.
std::string FolderForLoadName(std::size_t length) {
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);  // ends in a backslash
    std::string folder = std::string(temp) + "kelvaro-load-name-";
    const std::size_t file = std::strlen("\\kvt.dll");
    if (folder.size() + file >= length)
        return "";
    folder.append(length - file - folder.size(), 'n');
    return folder;
}

}  // namespace

// Libraries the process has loaded are found by their module name and never released.
KELVARO_SCENARIO(call_loaded_libraries) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    Report("width", CallExternal("USER32", "GetSystemMetrics", 1, {SM_CXSCREEN}) ==
                        GetSystemMetrics(SM_CXSCREEN));
    Report("height", CallExternal("User32", "GetSystemMetrics", 1, {SM_CYSCREEN}) ==
                         GetSystemMetrics(SM_CYSCREEN));
    Report("user32_same", GetModuleHandleA("user32.dll") == user32);

    // kvt.dll loaded once by the program itself: every call finds the same copy (its call
    // count goes on) and it stays loaded, since the calls did not load it.
    HMODULE kvt = LoadLibraryA("kvt.dll");
    Report("kvt_loaded", kvt != nullptr);
    Report("count1", CallExternal("kvt", "KvCallCount", 0));
    Report("count2", CallExternal("KVT", "KvCallCount", 0));
    Report("kvt_still_loaded", Loaded("kvt.dll"));
    FreeLibrary(kvt);
    Report("kvt_released", !Loaded("kvt.dll"));
}

// Libraries not loaded yet are loaded for one call and released after it; the load name
// follows the library text.
KELVARO_SCENARIO(call_loads_per_call) {
    // psapi.dll: a system library a fresh process does not load.
    std::string system = SystemDirectory();
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string baseName = std::string(exe).substr(std::string(exe).find_last_of("\\/") + 1);
    Report("psapi_before", Loaded("psapi.dll"));
    struct Case {
        const char* key;
        std::string library;
    };
    const Case psapiCases[] = {
        {"psapi_plain", "PSAPI"},
        {"psapi_extension", "psapi.dll"},
        {"psapi_path", system + "\\psapi.dll"},
        {"psapi_slash", system + "/psapi.dll"},
    };
    for (const Case& c : psapiCases) {
        char name[64] = {};
        std::int32_t length = CallExternal(c.library.c_str(), "GetModuleBaseNameA", 4,
                                           {Word(GetCurrentProcess()), 0, Word(name), sizeof name});
        Report(std::string(c.key) + "_name",
               length == static_cast<std::int32_t>(baseName.size()) && name == baseName);
        Report(std::string(c.key) + "_after", Loaded("psapi.dll"));
    }

    // kvt.dll: each call loads a fresh copy (its count starts again at 1).
    std::string directory = ProgramDirectory();
    const Case kvtCases[] = {
        {"kvt_three", "kvt"},                   // "kvt.DLL"
        {"kvt_again", "kvt"},                   // loaded again
        {"kvt_path", directory + "\\kvt.dll"},  // own extension, with a folder
        {"kvt_dotted", "kv.x"},                 // "kv.x.DLL": the dot is not 4th from the end
        {"kvt_driver", "kvt.drv"},              // its own extension, nothing appended
    };
    for (const Case& c : kvtCases) {
        Report(std::string(c.key) + "_count", CallExternal(c.library.c_str(), "KvCallCount", 0));
        Report(std::string(c.key) + "_after",
               Loaded("kvt.dll") || Loaded("kv.x.DLL") || Loaded("kvt.drv"));
    }
}

// Arguments, results and the thread the function runs on.
KELVARO_SCENARIO(call_arguments) {
    Report("thread", CallExternal("KERNEL32", "GetCurrentThreadId", 0) ==
                         static_cast<std::int32_t>(InterfaceThreadId()));
    Report("not_program_thread",
           CallExternal("kvt", "KvThread", 0) != static_cast<std::int32_t>(GetCurrentThreadId()));

    std::int32_t squares = 0;
    for (int i = 0; i < 32; ++i) squares += (i + 1) * (i + 1);
    Report("sum_expected", squares);
    Report("sum32", CallExternal("kvt", "KvSum32", 32,
                                 {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                  17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}));
    CallExternal("kvt", "KvSum32", 32, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                                        7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
    // Words past the given ones are 0, whatever the call before left.
    Report("sum_short", CallExternal("kvt", "KvSum32", 32, {1, 2}));
    // More words than the count: only the first count are arguments.
    Report("echo_first", CallExternal("kvt", "KvEcho", 1, {41, 42, 43}));
    Report("echo_negative", CallExternal("kvt", "KvEcho", 1, {-2}));
    Report("wide", CallExternal("kvt", "KvWide", 0));

    // A pointer argument: the cursor position into a memory area.
    SetCursorPos(123, 234);
    RtWord area = 0;
    AllocArea(&area, 8);
    std::int32_t ok = CallExternal("USER32", "GetCursorPos", 1, {area});
    POINT direct = {};
    GetCursorPos(&direct);
    const POINT* viaCall = reinterpret_cast<const POINT*>(area);
    Report("cursor_ok", ok != 0);
    Report("cursor", std::to_string(viaCall->x) + "," + std::to_string(viaCall->y));
    Report("cursor_direct", std::to_string(direct.x) + "," + std::to_string(direct.y));
    FreeArea(&area);

    // Counts the argument array cannot hold: no call, no box.
    Report("count_33", CallExternal("kvt", "KvCallCount", 33));
    Report("count_negative", CallExternal("kvt", "KvCallCount", -1));
    Report("done", 1);
}

// Failures the error level -1 silences: each returns -1 and the program goes on.
KELVARO_SCENARIO(call_failures_silenced) {
    SetErrorLevel(-1);
    std::string tooLong(80, 'k');  // 84 characters with ".DLL"
    std::string longest(75, 'k');  // 79 with ".DLL": allowed, but no such library
    const char* libraries[] = {"no-such-library", "", "C:\\windows\\", tooLong.c_str(),
                               longest.c_str()};
    for (const char* library : libraries) {
        Report(std::string("library_") + library, CallExternal(library, "Sleep", 1, {0}));
    }
    Report("function_loaded", CallExternal("KERNEL32", "NoSuchFunction", 0));
    Report("function_empty", CallExternal("KERNEL32", "", 0));
    Report("function_fresh", CallExternal("kvt", "NoSuchFunction", 0));
    Report("fresh_released", !Loaded("kvt.dll"));
    SetErrorLevel(1);
    Report("done", 1);
}

// Argument: a folder holding copies of kvt.dll named so that the folder's path joined with
// "kvt.dll" has 79 characters and joined with "kvtx.dll" 80. LoadLibraryA loads both; the
// call loads the first and refuses the second like a library that cannot be loaded.
KELVARO_SCENARIO(call_load_name_limit) {
    SetErrorLevel(-1);
    for (const char* name : {"kvt.dll", "kvtx.dll"}) {
        std::string path = ScenarioArgument() + "\\" + name;
        std::string length = std::to_string(path.size());
        Report("call_" + length, CallExternal(path.c_str(), "KvCallCount", 0));
        HMODULE direct = LoadLibraryA(path.c_str());
        Report("direct_" + length, direct != nullptr ? 1 : 0);
        if (direct)
            FreeLibrary(direct);
    }
    Report("done", 1);
}

// Argument "library" or "function": the fatal report at error level 1.
KELVARO_SCENARIO(call_failure_fatal) {
    if (ScenarioArgument() == "library") {
        CallExternal("no-such-library", "Sleep", 1, {0});
    } else {
        CallExternal("USER32", "NoSuchFunction", 0);
    }
    Report("returned", 1);
}

// GetAsyncKeyState(1) through the generic call while the left button is held and after it
// was let go, pressed with SendInput on a window of this process under the cursor.
KELVARO_SCENARIO(call_async_key) {
    const char* className = "STATIC";
    const char* title = "kelvaro key test";
    std::int32_t window =
        CallExternal("USER32", "CreateWindowExA", 12,
                     {WS_EX_TOPMOST, Word(className), Word(title),
                      static_cast<RtWord>(WS_POPUP | WS_VISIBLE), 100, 100, 300, 300, 0, 0, 0, 0});
    Report("window", window != 0);
    SetCursorPos(250, 250);
    Sleep(100);
    Report("before", CallExternal("User32", "GetAsyncKeyState", 1, {VK_LBUTTON}));

    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof input);
    for (int i = 0; i < 100 && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000); ++i) Sleep(20);
    Report("down1", CallExternal("User32", "GetAsyncKeyState", 1, {VK_LBUTTON}));
    Report("down2", CallExternal("User32", "GetAsyncKeyState", 1, {VK_LBUTTON}));
    // The whole result word as the interface thread's call gives it.
    CallCommand command{Word(reinterpret_cast<const void*>(
                            GetProcAddress(GetModuleHandleA("user32.dll"), "GetAsyncKeyState"))),
                        1, 0};
    CallArguments()[0] = VK_LBUTTON;
    SendCommand(CMD_CALL, reinterpret_cast<LPARAM>(&command));
    Report("down_word", Hex(static_cast<unsigned long long>(command.result)));

    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    for (int i = 0; i < 100 && (GetAsyncKeyState(VK_LBUTTON) & 0x8000); ++i) Sleep(20);
    Report("up1", CallExternal("User32", "GetAsyncKeyState", 1, {VK_LBUTTON}));
    Report("up2", CallExternal("User32", "GetAsyncKeyState", 1, {VK_LBUTTON}));
    CallArguments()[0] = VK_LBUTTON;
    command.result = 0;
    SendCommand(CMD_CALL, reinterpret_cast<LPARAM>(&command));
    Report("up_word", Hex(static_cast<unsigned long long>(command.result)));
    CallExternal("USER32", "DestroyWindow", 1, {static_cast<RtWord>(window)});
}

namespace {

// Runs a scenario that must end by itself and returns its results.
std::map<std::string, std::string> RunToEnd(const char* name) {
    ScenarioProcess p(name);
    EXPECT_TRUE(EndsWithCode(p, 15000, 0)) << name << " did not end (a message box?)";
    return p.Results();
}

bool Down(const std::string& result) {
    return std::labs(std::stol(result)) > 1;
}

}  // namespace

TEST(ExternalCall, LoadedLibrariesAreFoundAndNotReleased) {
    auto r = RunToEnd("call_loaded_libraries");
    EXPECT_EQ(r["width"], "1");
    EXPECT_EQ(r["height"], "1");
    EXPECT_EQ(r["user32_same"], "1");
    ASSERT_EQ(r["kvt_loaded"], "1");
    EXPECT_EQ(r["count1"], "1");
    EXPECT_EQ(r["count2"], "2");
    EXPECT_EQ(r["kvt_still_loaded"], "1");
    EXPECT_EQ(r["kvt_released"], "1");
}

TEST(ExternalCall, OtherLibrariesAreLoadedForOneCallByTheirLoadName) {
    LibraryCopies copies(ProgramDirectory(), {"kv.x.DLL", "kvt.drv"});
    auto r = RunToEnd("call_loads_per_call");
    ASSERT_EQ(r["psapi_before"], "0") << "psapi.dll is loaded at start: pick another";
    for (const char* key : {"psapi_plain", "psapi_extension", "psapi_path", "psapi_slash"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(r[std::string(key) + "_name"], "1");
        EXPECT_EQ(r[std::string(key) + "_after"], "0");
    }
    for (const char* key : {"kvt_three", "kvt_again", "kvt_path", "kvt_dotted", "kvt_driver"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(r[std::string(key) + "_count"], "1");
        EXPECT_EQ(r[std::string(key) + "_after"], "0");
    }
}

TEST(ExternalCall, ArgumentsResultsAndTheInterfaceThread) {
    auto r = RunToEnd("call_arguments");
    ASSERT_EQ(r["done"], "1");
    EXPECT_EQ(r["thread"], "1");
    EXPECT_EQ(r["not_program_thread"], "1");
    EXPECT_EQ(r["sum32"], r["sum_expected"]);
    EXPECT_EQ(r["sum_short"], "5");
    EXPECT_EQ(r["echo_first"], "41");
    EXPECT_EQ(r["echo_negative"], "-2");
    EXPECT_EQ(r["wide"], "5");
    EXPECT_EQ(r["cursor_ok"], "1");
    EXPECT_EQ(r["cursor"], r["cursor_direct"]);
    EXPECT_EQ(r["count_33"], "-1");
    EXPECT_EQ(r["count_negative"], "-1");
}

TEST(ExternalCall, FailuresAtErrorLevelMinusOneReturnMinusOneWithoutABox) {
    auto r = RunToEnd("call_failures_silenced");
    ASSERT_EQ(r["done"], "1");
    int libraries = 0;
    for (const auto& [key, value] : r) {
        if (key.rfind("library_", 0) != 0)
            continue;
        ++libraries;
        EXPECT_EQ(value, "-1") << key;
    }
    EXPECT_EQ(libraries, 5);
    EXPECT_EQ(r["function_loaded"], "-1");
    EXPECT_EQ(r["function_empty"], "-1");
    EXPECT_EQ(r["function_fresh"], "-1");
    EXPECT_EQ(r["fresh_released"], "1");
}

TEST(ExternalCall, ALoadNameOfMoreThan79CharactersIsRefusedThoughTheLibraryExists) {
    const std::string folder = FolderForLoadName(79);
    ASSERT_FALSE(folder.empty()) << "the temporary folder's path is too long for this test";
    LibraryCopies copies(folder, {"kvt.dll", "kvtx.dll"});
    ScenarioProcess p("call_load_name_limit", folder);
    ASSERT_TRUE(EndsWithCode(p, 15000, 0)) << "a message box?";
    auto r = p.Results();
    ASSERT_EQ(r["done"], "1");
    // Both copies exist and load by the usual means, so only the limit tells them apart.
    ASSERT_EQ(r["direct_79"], "1");
    ASSERT_EQ(r["direct_80"], "1");
    EXPECT_EQ(r["call_79"], "1");
    EXPECT_EQ(r["call_80"], "-1");
}

TEST(ExternalCall, MissingLibraryOrFunctionShowsTheFatalBoxAndEndsTheProgram) {
    const struct {
        const char* argument;
        const char* title;
    } cases[] = {
        {"library", "Fehler beim Laden der DLL: no-such-library"},
        {"function", "Funktion in DLL nicht vohanden: NoSuchFunction"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        ScenarioProcess p("call_failure_fatal", c.argument);
        ASSERT_TRUE(p.Started());
        HWND box = WaitForWindow(p.ProcessId(), "#32770", c.title, 5000);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);  // fatal: OK only
        ASSERT_TRUE(PressDialogButton(box, IDOK));
        ASSERT_TRUE(EndsWithCode(p, 5000, 0));
        EXPECT_EQ(p.Result("returned"), "");
    }
}

TEST(ExternalCall, AsyncKeyStateThroughTheCallTellsPressedFromReleased) {
    ScenarioProcess p("call_async_key");
    ASSERT_TRUE(p.Started());
    ASSERT_TRUE(p.WaitExit(15000, nullptr));
    auto r = p.Results();
    ASSERT_EQ(r["window"], "1");
    std::printf(
        "GetAsyncKeyState(1) via the call: before %s, held %s then %s (word %s), "
        "released %s then %s (word %s)\n",
        r["before"].c_str(), r["down1"].c_str(), r["down2"].c_str(), r["down_word"].c_str(),
        r["up1"].c_str(), r["up2"].c_str(), r["up_word"].c_str());
    EXPECT_FALSE(Down(r["before"]));
    EXPECT_TRUE(Down(r["down1"]));
    EXPECT_TRUE(Down(r["down2"]));
    EXPECT_FALSE(Down(r["up1"]));
    EXPECT_FALSE(Down(r["up2"]));
}

namespace {

// planted.dll (tests/support) copied beside the test program as msimg32.dll, a system library
// outside the system's known libraries that a fresh process does not load. Wine prefers its
// built-in msimg32 to a file beside the program; with the load order "native,builtin" for
// msimg32 it searches as Windows does and finds the copy first. That order is set in Wine's
// per-program registry key for this executable (AppDefaults\<exe>\DllOverrides), since Wine
// takes WINEDLLOVERRIDES from the Unix environment a process starts with, which a Windows
// parent cannot change for its child. On Windows the key means nothing. Undone by the
// destructor.
class PlantedSystemLibrary {
  public:
    PlantedSystemLibrary() {
        DeleteFileA(Note().c_str());
        copied_ = CopyFileA(source_.c_str(), path_.c_str(), FALSE) != 0;
        std::string exe = ProgramFile();
        std::string key = "Software\\Wine\\AppDefaults\\" + exe.substr(exe.find_last_of("\\/") + 1);
        overridesKey_ = key + "\\DllOverrides";
        DWORD created = 0;
        HKEY overrides = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, overridesKey_.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &overrides, &created) == ERROR_SUCCESS) {
            const char order[] = "native,builtin";
            ordered_ =
                RegSetValueExA(overrides, "msimg32", 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(order), sizeof order) == ERROR_SUCCESS;
            RegCloseKey(overrides);
        }
    }
    ~PlantedSystemLibrary() {
        RegDeleteKeyValueA(HKEY_CURRENT_USER, overridesKey_.c_str(), "msimg32");
        DeleteFileA(path_.c_str());
        DeleteFileA(Note().c_str());
    }
    PlantedSystemLibrary(const PlantedSystemLibrary&) = delete;
    PlantedSystemLibrary& operator=(const PlantedSystemLibrary&) = delete;

    bool Ready() const { return copied_ && ordered_; }
    const std::string& Source() const { return source_; }
    const std::string& Path() const { return path_; }
    std::string Note() const { return path_ + ".loaded"; }  // made by the copy when loaded

  private:
    static std::string ProgramFile() {
        char exe[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, exe, sizeof exe);
        return exe;
    }
    std::string source_ = ProgramDirectory() + "\\..\\support\\planted.dll";
    std::string path_ = ProgramDirectory() + "\\msimg32.dll";
    std::string overridesKey_;
    bool copied_ = false;
    bool ordered_ = false;
};

// GradientFill on a black 4 x 4 bitmap, red at both ends: the real one paints the bitmap red,
// the stand-in leaves it black. Returns the call's result; *colour gets a pixel's colour.
constexpr COLORREF kRed = RGB(0xFF, 0, 0);

std::int32_t FillRed(const char* library, COLORREF* colour) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    HGDIOBJ first = SelectObject(dc, bitmap);
    RECT all = {0, 0, 4, 4};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    TRIVERTEX corners[2] = {{0, 0, 0xFF00, 0, 0, 0}, {4, 4, 0xFF00, 0, 0, 0}};
    GRADIENT_RECT rect = {0, 1};
    std::int32_t result = CallExternal(
        library, "GradientFill", 6,
        {Word(dc), Word(corners), 2, Word(&rect), 1, static_cast<RtWord>(GRADIENT_FILL_RECT_H)});
    *colour = GetPixel(dc, 2, 2);
    SelectObject(dc, first);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return result;
}

}  // namespace

// Argument: the path of the planted copy's note. Bare names of a system library load the
// system folder's file; then, as a check that the copy is really in the way, the usual search.
KELVARO_SCENARIO(call_planted_system_library) {
    std::string note = ScenarioArgument();
    Report("loaded_before", Loaded("msimg32.dll"));
    for (const char* library : {"msimg32", "msimg32.dll", "MSIMG32.DLL"}) {
        COLORREF colour = 0;
        std::string key = library;
        Report(key + "_result", FillRed(library, &colour));
        Report(key + "_colour", Hex(colour));
        Report(key + "_after", Loaded("msimg32.dll"));
    }
    Report("noted_by_calls", FileExists(note));

    HMODULE usual = LoadLibraryA("msimg32.dll");
    char path[MAX_PATH] = {};
    GetModuleFileNameA(usual, path, sizeof path);
    Report("usual_search_path", path);
    Report("noted_by_usual_search", FileExists(note));
    Report("done", 1);
}

TEST(ExternalCall, ASystemLibraryIsLoadedFromTheSystemFolderNotFromBesideTheProgram) {
    PlantedSystemLibrary planted;
    ASSERT_TRUE(planted.Ready()) << "copy of " << planted.Source() << " or its load order";
    auto r = [&] {
        ScenarioProcess p("call_planted_system_library", planted.Note());
        EXPECT_TRUE(EndsWithCode(p, 15000, 0));
        return p.Results();
    }();
    ASSERT_EQ(r["done"], "1");
    ASSERT_EQ(r["loaded_before"], "0") << "msimg32.dll is loaded at start: pick another";
    for (const char* library : {"msimg32", "msimg32.dll", "MSIMG32.DLL"}) {
        SCOPED_TRACE(library);
        std::string key = library;
        EXPECT_EQ(r[key + "_result"], "1");
        EXPECT_EQ(r[key + "_colour"], Hex(kRed));  // the real GradientFill painted
        EXPECT_EQ(r[key + "_after"], "0");
    }
    EXPECT_EQ(r["noted_by_calls"], "0");
    // The copy was in the way: the usual search of the same name took it.
    EXPECT_EQ(r["usual_search_path"], planted.Path());
    EXPECT_EQ(r["noted_by_usual_search"], "1");
}

// The executable narrows the process's library search to the system folder at start-up; the
// calls still find a program's own libraries beside it, by bare name and by path, and system
// libraries by bare name, while a plain LoadLibraryA of the bare name no longer finds kvt.dll.
KELVARO_SCENARIO(call_after_narrowed_search) {
    SearchLibrariesInSystemFolderOnly();
    HMODULE direct = LoadLibraryA("kvt.dll");
    Report("direct_kvt", direct != nullptr ? 1 : 0);
    if (direct)
        FreeLibrary(direct);
    std::string path = ProgramDirectory() + "\\kvt.dll";
    SetErrorLevel(-1);
    for (const char* key : {"kvt", "kvt.drv", path.c_str()})
        Report(std::string("count_") + (key == path.c_str() ? "path" : key),
               CallExternal(key, "KvCallCount", 0));
    char name[64] = {};
    Report("psapi", CallExternal("PSAPI", "GetModuleBaseNameA", 4,
                                 {Word(GetCurrentProcess()), 0, Word(name), sizeof name}) > 0);
    Report("missing", CallExternal("no-such-library", "Sleep", 1, {0}));
    Report("done", 1);
}

TEST(ExternalCall, OwnLibrariesAreStillFoundAfterTheStartUpNarrowedTheSearch) {
    LibraryCopies copies(ProgramDirectory(), {"kvt.drv"});
    auto r = RunToEnd("call_after_narrowed_search");
    ASSERT_EQ(r["done"], "1");
    EXPECT_EQ(r["direct_kvt"], "0");  // the narrowing took effect
    for (const char* key : {"count_kvt", "count_kvt.drv", "count_path", "psapi"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(r[key], "1");
    }
    EXPECT_EQ(r["missing"], "-1");
}
