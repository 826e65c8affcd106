// Fonts: application fonts (kept for the whole run by their owner), the runtime font that
// is selected into the drawing target, and the setting that hands it to new controls.
#pragma once
#include <windows.h>

#include <cstdint>

#include "runtime/values/rt_string.h"

HFONT MakeFont(RtString face, std::int32_t height, std::int32_t width, std::int32_t bold,
               std::int32_t italic, std::int32_t underline);
void SetTextFont(RtString face, std::int32_t height, std::int32_t width, std::int32_t bold,
                 std::int32_t italic, std::int32_t underline);
void SetControlFont(std::int32_t value);  // 1: new controls get the runtime font

// Read by CMD_CREATE_WINDOW on the interface thread while the program thread waits.
std::int32_t ControlFontSetting();
HFONT RuntimeFont();
void ResetFonts();         // window-system start-up: setting 0, no runtime font
void DeleteRuntimeFont();  // window-system teardown
