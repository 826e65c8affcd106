// The scenario host and the driver side of process tests. The executable's main decides by
// its command line which side it is; the driver passes the result file to the child through
// the environment (KELVARO_SCENARIO_OUT) and the scenario's argument through --arg=.
#include "tests/support/scenario.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "runtime/core/runtime.h"
#include "runtime/startup/startup.h"

namespace {

// A scenario registers either a body that runs on the program thread under the runtime or a raw
// body that main calls directly; if one name gets both, main checks raw first, so the raw one
// runs.
struct Entry {
    ScenarioBody body = nullptr;
    RawScenarioBody raw = nullptr;
};

// A function-local static, so registrars running during static initialization of other files find
// the map already built, whatever the initialization order.
std::map<std::string, Entry>& Registry() {
    static std::map<std::string, Entry> registry;
    return registry;
}

ScenarioBody g_body = nullptr;  // set before the runtime starts, read by the program thread
// Filled from the last --arg= on the command line; stays empty when no argument was passed, and
// ScenarioArgument returns it as is.
std::string g_argument;

// Entry handed to RuntimeMain for the program thread: the prologue runs before the scenario body
// and EndProgram after it.
DWORD WINAPI ScenarioThread(void*) {
    ProgramThreadPrologue();
    g_body();
    EndProgram();
}

// Empty when the variable is unset or its value does not fit in MAX_PATH, since
// GetEnvironmentVariableA then returns the needed size, which is at least sizeof path; an empty
// path turns Report into a no-op.
std::string ResultPath() {
    char path[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableA("KELVARO_SCENARIO_OUT", path, sizeof path);
    return (n > 0 && n < sizeof path) ? std::string(path) : std::string();
}

}  // namespace

ScenarioRegistrar::ScenarioRegistrar(const char* name, ScenarioBody body) {
    Registry()[name].body = body;
}

ScenarioRegistrar::ScenarioRegistrar(const char* name, RawScenarioBody body) {
    Registry()[name].raw = body;
}

// Each call reopens the file for appending and closes it again, so a driver polling with
// WaitForResult sees every line at once, and lines already written survive a child held by a
// message box or terminated. Results splits at the first '=', so a key must not contain one, while
// a value may.
void Report(const std::string& key, const std::string& value) {
    std::string path = ResultPath();
    if (path.empty())
        return;
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f)
        return;
    std::fprintf(f, "%s=%s\n", key.c_str(), value.c_str());
    std::fflush(f);
    std::fclose(f);
}

// Numbers and bools are stored as decimal text: Report("created", true) reads back as "1".
void Report(const std::string& key, long long value) {
    Report(key, std::to_string(value));
}

std::string ScenarioArgument() {
    return g_argument;
}

// GetTempFileNameA with unique 0 creates the empty result file. The variable is set in this
// process because CreateProcessA with a null environment passes a copy to the child; it is cleared
// afterwards so the driver's own Report calls write nothing.
ScenarioProcess::ScenarioProcess(const std::string& name, const std::string& argument) {
    char temp[MAX_PATH] = {};
    char file[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    GetTempFileNameA(temp, "ksc", 0, file);
    resultPath_ = file;
    SetEnvironmentVariableA("KELVARO_SCENARIO_OUT", resultPath_.c_str());

    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    // The argument is quoted as one piece, so a folder path containing blanks reaches the child as
    // a single "--arg=" entry.
    std::string command = std::string("\"") + exe + "\" --scenario=" + name;
    if (!argument.empty())
        command += " \"--arg=" + argument + "\"";
    // CreateProcessA may write into its command line, so it gets a writable, NUL-terminated copy.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');

    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // Starting a process is the test machine's business, not the runtime's: a refused start is
    // tried again a few times before the test sees "not started".
    for (int attempt = 0; attempt < 3 && !process_; ++attempt) {
        if (attempt > 0)
            Sleep(250);
        if (CreateProcessA(exe, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                           &pi)) {
            // Only the process handle is kept; processId_ lets WaitForWindow find the child's
            // windows, and startError_ holds the last failure for State.
            CloseHandle(pi.hThread);
            process_ = pi.hProcess;
            processId_ = pi.dwProcessId;
        } else {
            startError_ = GetLastError();
        }
    }
    SetEnvironmentVariableA("KELVARO_SCENARIO_OUT", nullptr);
}

// A child still running is ended with exit code 99 and waited for up to 5 s before its result file
// is deleted.
ScenarioProcess::~ScenarioProcess() {
    if (process_) {
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 99);
            WaitForSingleObject(process_, 5000);
        }
        CloseHandle(process_);
    }
    if (!resultPath_.empty())
        DeleteFileA(resultPath_.c_str());
}

// Returns false both when the process never started and on timeout; the exit code is written only
// on success, and a null pointer is allowed.
bool ScenarioProcess::WaitExit(DWORD ms, DWORD* exitCode) {
    if (!process_ || WaitForSingleObject(process_, ms) != WAIT_OBJECT_0)
        return false;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    if (exitCode)
        *exitCode = code;
    return true;
}

// Rereads the whole file on every call; lines without '=' are skipped, and a repeated key keeps
// its last value. For example, "pixel=a=b" gives key "pixel" and value "a=b". A missing file gives
// an empty map.
std::map<std::string, std::string> ScenarioProcess::Results() const {
    std::map<std::string, std::string> results;
    std::ifstream in(resultPath_, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            results[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return results;
}

std::string ScenarioProcess::Result(const std::string& key) const {
    auto results = Results();
    auto it = results.find(key);
    return it == results.end() ? std::string() : it->second;
}

// Codes above 0xFFFF are printed in hex: 99 gives "ended with exit code 99", and 0x10000 gives
// "ended with exit code 0x10000".
std::string ScenarioProcess::State() const {
    if (!process_)
        return "not started (error " + std::to_string(startError_) + ")";
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT)
        return "running";
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    char text[64];
    std::snprintf(text, sizeof text,
                  code > 0xFFFF ? "ended with exit code 0x%lX" : "ended with exit code %lu",
                  static_cast<unsigned long>(code));
    return text;
}

::testing::AssertionResult ScenarioProcess::WaitForResult(const std::string& key, DWORD ms) const {
    // Polls every 20 ms; the unsigned subtraction of tick counts stays correct when GetTickCount
    // wraps.
    DWORD start = GetTickCount();
    for (;;) {
        auto results = Results();
        if (results.count(key))
            return ::testing::AssertionSuccess();
        if (GetTickCount() - start >= ms) {
            std::string keys;
            for (const auto& entry : results) keys += (keys.empty() ? "" : ", ") + entry.first;
            return ::testing::AssertionFailure()
                   << "\"" << key << "\" not reported within " << ms << " ms; the process is "
                   << State() << "; reported so far: " << (keys.empty() ? "nothing" : keys);
        }
        Sleep(20);
    }
}

::testing::AssertionResult EndsWithCode(ScenarioProcess& process, DWORD ms, DWORD expectedCode) {
    // With ms 0 this only checks whether the process has already ended.
    if (!process.Started())
        return ::testing::AssertionFailure() << "the process did not start";
    DWORD code = 0;
    if (!process.WaitExit(ms, &code))
        return ::testing::AssertionFailure() << "the process did not end within " << ms << " ms";
    if (code != expectedCode)
        return ::testing::AssertionFailure()
               << "exit code " << code << ", expected " << expectedCode;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult FinishWith(ScenarioProcess& process, HWND window, UINT message) {
    // Posts the message again each round for up to 25 rounds of 200 ms, about 5 s in total; a null
    // window just waits. Once the process has ended, an exit code of 0 is required.
    for (int i = 0; i < 25; ++i) {
        if (window)
            PostMessageA(window, message, 0, 0);
        if (process.WaitExit(200, nullptr))
            return EndsWithCode(process, 0, 0);
    }
    return ::testing::AssertionFailure() << "the process did not end after message " << message;
}

namespace {

struct WindowSearch {
    DWORD processId;
    std::vector<HWND> found;
};

// Always returns TRUE, so every top-level window is checked.
BOOL CALLBACK CollectTop(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search->processId)
        search->found.push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM data) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> TopWindowsOf(DWORD processId) {
    WindowSearch search{processId, {}};
    EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> ChildWindowsOf(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

std::string WindowText(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ClassNameOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// A null className or title matches any value; a given title must equal the whole window text,
// case included. Hidden windows are skipped, and the first match in enumeration order is returned.
HWND WaitForWindow(DWORD processId, const char* className, const char* title, DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        for (HWND window : TopWindowsOf(processId)) {
            if (className && ClassNameOf(window) != className)
                continue;
            if (title && WindowText(window) != title)
                continue;
            if (!IsWindowVisible(window))
                continue;
            return window;
        }
        if (GetTickCount() - start >= ms)
            return nullptr;
        Sleep(20);
    }
}

// Texts of non-empty Static children are joined with newlines in enumeration order; the class name
// is compared without regard to case.
std::string DialogText(HWND dialog) {
    std::string text;
    for (HWND child : ChildWindowsOf(dialog)) {
        if (_stricmp(ClassNameOf(child).c_str(), "Static") != 0)
            continue;
        std::string part = WindowText(child);
        if (part.empty())
            continue;
        if (!text.empty())
            text += "\n";
        text += part;
    }
    return text;
}

// The click is posted, not sent, so this returns before the dialog acts on it; it gives false when
// the dialog has no control with that id.
bool PressDialogButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (!button)
        return false;
    return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(button)) != 0;
}

// The do-while dispatches pending messages of this thread at least once, even when ms is 0.
void Pump(DWORD ms) {
    DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(10);
    } while (GetTickCount() - start < ms);
}

// --scenario= makes this executable a child. An unknown name exits with 98, a raw body runs on the
// main thread without the runtime, and any other body runs through RuntimeMain. Without that
// option, googletest runs; 11 and 6 are the lengths of the two prefixes.
int main(int argc, char** argv) {
    std::string scenario;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--scenario=", 11) == 0)
            scenario = argv[i] + 11;
        if (std::strncmp(argv[i], "--arg=", 6) == 0)
            g_argument = argv[i] + 6;
    }
    if (!scenario.empty()) {
        auto it = Registry().find(scenario);
        if (it == Registry().end()) {
            std::fprintf(stderr, "no scenario named %s\n", scenario.c_str());
            return 98;
        }
        if (it->second.raw)
            return it->second.raw();
        g_body = it->second.body;
        return RuntimeMain(GetModuleHandleA(nullptr), &ScenarioThread);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
