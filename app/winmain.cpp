// The executable's entry point: narrows where later libraries are looked for before anything
// can load one, then hands the process to the runtime, which runs the measuring application's
// main routine on the program thread and returns the exit code.
#include <windows.h>

#include "app/measuring_main.h"
#include "runtime/startup/library_search.h"
#include "runtime/startup/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    SearchLibrariesInSystemFolderOnly();
    return RuntimeMain(instance, MeasuringMain);
}
