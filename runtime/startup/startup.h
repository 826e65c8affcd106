// The process start-up above every layer of the runtime: it starts the core, the number
// format and the window system in order, runs the interface thread and releases everything
// in reverse. The executable's WinMain (and the tests' scenario host) call it; no layer of
// the runtime calls up into it.
#pragma once
#include <windows.h>

#include "runtime/core/runtime.h"

// The whole life of the process: stores the instance, InitRuntime, the "English" locale and
// its decimal point, StartWindowSystem, RunInterfaceThread, StopWindowSystem, the decimal
// point freed, ShutdownRuntime. Returns the exit code (0 after a normal end).
int RuntimeMain(HINSTANCE instance, ProgramMain programMain);
