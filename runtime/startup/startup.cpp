// The process start-up. The core comes first (the command window, the error level), then the
// C run-time locale whose decimal point the number texts use, then the window system, which
// registers its commands with the core's command channel; the interface thread runs until the
// program ends, and the layers are released in the reverse order.
#include "runtime/startup/startup.h"

#include <clocale>

#include "runtime/values/number_text.h"
#include "runtime/window/main_window.h"

int RuntimeMain(HINSTANCE instance, ProgramMain programMain) {
    SetRuntimeInstance(instance);
    InitRuntime();
    std::setlocale(LC_ALL, "English");
    SetDecimalPoint(std::localeconv()->decimal_point);
    StartWindowSystem();
    int exitCode = RunInterfaceThread(programMain);
    StopWindowSystem();
    SetDecimalPoint(nullptr);
    ShutdownRuntime();
    return exitCode;
}
