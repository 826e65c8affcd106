// Test programs that are real processes. A test executable doubles as the host of its own
// scenarios: started with --scenario=NAME it runs the whole runtime (RuntimeMain) with NAME's
// body on the program thread, exactly as Kelvaro.exe runs its application; started normally
// it runs GoogleTest, whose tests start scenarios as child processes, act on their windows as
// a person would and read back what the scenario reported.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using ScenarioBody = void (*)();
using RawScenarioBody = int (*)();

struct ScenarioRegistrar {
    ScenarioRegistrar(const char* name, ScenarioBody body);
    ScenarioRegistrar(const char* name, RawScenarioBody body);
};

// A scenario body runs on the program thread after the program-thread prologue; when it
// returns, EndProgram ends the program (exit code 0 unless the body ends it otherwise).
#define KELVARO_SCENARIO(name)                                                               \
    static void KelvaroScenario_##name();                                                    \
    static const ScenarioRegistrar kelvaroScenarioRegistrar_##name(#name,                    \
                                                                   &KelvaroScenario_##name); \
    static void KelvaroScenario_##name()

// A raw scenario runs on the process's first thread without the runtime; its result is the
// exit code.
#define KELVARO_RAW_SCENARIO(name)                                                                 \
    static int KelvaroRawScenario_##name();                                                        \
    static const ScenarioRegistrar kelvaroRawScenarioRegistrar_##name(#name,                       \
                                                                      &KelvaroRawScenario_##name); \
    static int KelvaroRawScenario_##name()

// In a scenario: appends "key=value" to the results its test reads back. Written straight
// to the file, so the lines survive the thread or process ending right after.
void Report(const std::string& key, const std::string& value);
void Report(const std::string& key, long long value);

// The extra command-line text the test passed to the scenario ("" if none).
std::string ScenarioArgument();

// In a test: one run of a scenario as a child process of the test executable.
class ScenarioProcess {
  public:
    explicit ScenarioProcess(const std::string& name, const std::string& argument = "");
    ~ScenarioProcess();  // ends the process if it still runs and removes its result file
    ScenarioProcess(const ScenarioProcess&) = delete;
    ScenarioProcess& operator=(const ScenarioProcess&) = delete;

    bool Started() const { return process_ != nullptr; }
    DWORD ProcessId() const { return processId_; }
    // True when the process ended within `ms`; then *exitCode holds its exit code.
    bool WaitExit(DWORD ms, DWORD* exitCode);
    std::map<std::string, std::string> Results() const;
    std::string Result(const std::string& key) const;  // "" when not reported
    // Waits until `key` was reported (the scenario got that far). On timeout the failure says
    // whether the process still runs or how it ended, and which keys it reported.
    ::testing::AssertionResult WaitForResult(const std::string& key, DWORD ms) const;
    // "not started", "running" or "ended with exit code N" (in hex for crash codes).
    std::string State() const;

  private:
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
    DWORD startError_ = 0;  // GetLastError of the last refused start
    std::string resultPath_;
};

// Succeeds when the scenario's process ends within `ms` with `expectedCode`.
::testing::AssertionResult EndsWithCode(ScenarioProcess& process, DWORD ms, DWORD expectedCode);
// Posts `message` to `window` every 200 ms (5 s at most) until the scenario's process has
// ended; succeeds when it ended with exit code 0.
::testing::AssertionResult FinishWith(ScenarioProcess& process, HWND window, UINT message);

// Window helpers for tests. Titles and class names compare exactly; null matches anything.
HWND WaitForWindow(DWORD processId, const char* className, const char* title, DWORD ms);
std::vector<HWND> TopWindowsOf(DWORD processId);
std::vector<HWND> ChildWindowsOf(HWND parent);
std::string WindowText(HWND window);
std::string ClassNameOf(HWND window);
// The texts of a dialog's static children joined by "\n" (a message box's text).
std::string DialogText(HWND dialog);
// Presses a dialog's button by id (IDOK, IDCANCEL) as its click would; false when the
// dialog has no such button.
bool PressDialogButton(HWND dialog, int id);
// Dispatches the test's own messages for `ms`, so its windows are painted while it waits.
void Pump(DWORD ms);
