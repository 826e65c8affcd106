// The measuring application's main routine: builds the measuring window and runs the event
// loop on the program thread. It never returns; the program ends through EndMeasuring.
#pragma once
#include <windows.h>

DWORD WINAPI MeasuringMain(void* unused);
