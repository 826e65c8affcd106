// The measuring application's state: made at start-up, used by the event loop, the scale
// setting and the path measurement, all on the program thread. Nothing here is shared with
// the interface thread except through the windows themselves.
#pragma once
#include <windows.h>

#include <cstdint>

#include "runtime/core/word.h"
#include "runtime/values/rt_string.h"

struct MeasuringState {
    // The scale as last read from or written to the settings file.
    RtString storedPixelText;            // key "Meter"
    RtString storedMetreText;            // key "Pixel"
    std::int32_t captionCorrection = 0;  // system caption height - 19
    RtWord cursorBuffer = 0;             // area variable: 8 bytes that GetCursorPos fills (x, y)
    bool showLine = true;                // the line over the screen; key "Linie", off at "0"
    bool followRoad = true;              // the road following; key "Strasse", off at "0"

    HWND window = nullptr;  // the measuring window (the runtime's main window)

    // The thirteen controls, in creation order.
    HWND distanceLabel = nullptr;
    HWND distanceDisplay = nullptr;
    HWND measureButton = nullptr;
    HWND scaleButton = nullptr;
    HWND webButton = nullptr;
    HWND helpButton = nullptr;
    HWND scaleLabel = nullptr;
    HWND pixelField = nullptr;
    HWND pixelLabel = nullptr;
    HWND metreField = nullptr;
    HWND metreLabel = nullptr;
    HWND messageLine = nullptr;
    HWND copyrightLine = nullptr;

    // Fonts set explicitly on controls; kept for the whole run.
    HFONT smallBoldFont = nullptr;
    HFONT largeBoldFont = nullptr;
    HFONT normalFont = nullptr;
    HFONT buttonBoldFont = nullptr;
};

// Program thread only.
MeasuringState& Measuring();
