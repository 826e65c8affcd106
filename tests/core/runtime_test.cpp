// Start-up, the two threads and the ways the program ends, in real processes.
#include <gtest/gtest.h>
#include <objbase.h>

#include <string>

#include "runtime/core/command_channel.h"
#include "runtime/core/errors.h"
#include "runtime/core/runtime.h"
#include "runtime/startup/startup.h"
#include "runtime/values/number_text.h"
#include "tests/support/scenario.h"

// The import-table slot through which the runtime calls CreateThread: a scenario replaces it
// to make the start of the program thread fail as it would when the system has no room.
#if defined(__i386__)
extern "C" void* kelvaroCreateThreadSlot __asm__("__imp__CreateThread@24");
#else
extern "C" void* kelvaroCreateThreadSlot __asm__("__imp_CreateThread");
#endif

namespace {

RtWord WINAPI ProgramThreadIdSeenByInterface() {
    return static_cast<RtWord>(GetThreadId(ProgramThread()));
}

RtWord WINAPI CurrentThread() {
    return static_cast<RtWord>(GetCurrentThreadId());
}

RtWord CallOnInterface(RtWord(WINAPI* function)()) {
    CallCommand call{reinterpret_cast<RtWord>(function), 0, 0};
    SendCommand(CMD_CALL, reinterpret_cast<LPARAM>(&call));
    return call.result;
}

KELVARO_SCENARIO(startup_state) {
    Report("program_thread", GetCurrentThreadId());
    Report("interface_thread", InterfaceThreadId());
    Report("loop_thread", CallOnInterface(&CurrentThread));
    Report("program_thread_handle", CallOnInterface(&ProgramThreadIdSeenByInterface));
    Report("instance_ok", RuntimeInstance() == GetModuleHandleA(nullptr) ? 1 : 0);
    Report("screen_ok", ScreenWidth() == GetSystemMetrics(SM_CXSCREEN) &&
                                ScreenHeight() == GetSystemMetrics(SM_CYSCREEN) && ScreenWidth() > 0
                            ? 1
                            : 0);
    Report("decimals", Decimals());
    Report("error_level", ErrorLevel());
    Report("real_text", RealToText(1.5).Data());
    char name[16] = {};
    GetClassNameA(CommandWindow(), name, sizeof name);
    Report("command_class", name);
    Report("command_visible", IsWindowVisible(CommandWindow()) ? 1 : 0);
    Report("main_window", reinterpret_cast<RtWord>(MainWindow()));
}

TEST(Runtime, StartUpPreparesTheStateBeforeTheProgramRuns) {
    ScenarioProcess p("startup_state");
    ASSERT_TRUE(EndsWithCode(p, 10000, 0));
    EXPECT_NE(p.Result("interface_thread"), "0");
    EXPECT_NE(p.Result("interface_thread"), p.Result("program_thread"));
    EXPECT_EQ(p.Result("loop_thread"), p.Result("interface_thread"));
    EXPECT_EQ(p.Result("program_thread_handle"), p.Result("program_thread"));
    EXPECT_EQ(p.Result("instance_ok"), "1");
    EXPECT_EQ(p.Result("screen_ok"), "1");
    EXPECT_EQ(p.Result("decimals"), "6");
    EXPECT_EQ(p.Result("error_level"), "1");
    EXPECT_EQ(p.Result("real_text"), "1.500000");  // the "English" locale's decimal point
    EXPECT_EQ(p.Result("command_class"), "CW");
    EXPECT_EQ(p.Result("command_visible"), "0");
    EXPECT_EQ(p.Result("main_window"), "0");
}

KELVARO_SCENARIO(end_program_midway) {
    Report("before", 1);
    EndProgram();
    Report("after", 1);  // never reached
}

TEST(Runtime, EndProgramEndsTheProcessWithExitCodeZero) {
    ScenarioProcess p("end_program_midway");
    ASSERT_TRUE(EndsWithCode(p, 10000, 0));
    EXPECT_EQ(p.Result("before"), "1");
    EXPECT_EQ(p.Result("after"), "");
}

DWORD WINAPI ReportingMain(void*) {
    ProgramThreadPrologue();
    Report("body", 1);
    EndProgram();
}

// Runs the whole runtime on this thread and looks at what is left after RuntimeMain returns.
KELVARO_RAW_SCENARIO(runtime_main_returns) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    int code = RuntimeMain(instance, &ReportingMain);
    Report("exit_code", code);
    WNDCLASSA unused;
    Report("fenster_registered", GetClassInfoA(instance, "FENSTER", &unused) ? 1 : 0);
    // The runtime's CoInitialize was undone: a new one is the first again.
    Report("com_released", CoInitialize(nullptr) == S_OK ? 1 : 0);
    CoUninitialize();
    return 7;  // tells a return from RuntimeMain apart from an exit inside it
}

TEST(Runtime, RuntimeMainReturnsZeroAfterTheFullRelease) {
    ScenarioProcess p("runtime_main_returns");
    ASSERT_TRUE(EndsWithCode(p, 10000, 7));
    EXPECT_EQ(p.Result("body"), "1");
    EXPECT_EQ(p.Result("exit_code"), "0");
    EXPECT_EQ(p.Result("fenster_registered"), "0");
    EXPECT_EQ(p.Result("com_released"), "1");
}

HANDLE WINAPI FailingCreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID,
                                  DWORD, LPDWORD) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

KELVARO_RAW_SCENARIO(no_program_thread) {
    DWORD old = 0;
    if (!VirtualProtect(&kelvaroCreateThreadSlot, sizeof(void*), PAGE_READWRITE, &old))
        return 97;
    kelvaroCreateThreadSlot = reinterpret_cast<void*>(&FailingCreateThread);
    int code = RuntimeMain(GetModuleHandleA(nullptr), &ReportingMain);
    Report("returned", code);
    return code;
}

TEST(Runtime, AProgramThreadThatCannotStartEndsTheProcessWithCodeOne) {
    ScenarioProcess p("no_program_thread");
    ASSERT_TRUE(EndsWithCode(p, 10000, 1)) << "the message loop ran without a program";
    EXPECT_EQ(p.Result("returned"), "1");  // through the normal release, not an abrupt exit
    EXPECT_EQ(p.Result("body"), "");
}

}  // namespace
