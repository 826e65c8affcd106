// The measuring arithmetic: straight segments between screen points and the distance text
// "k,mmm km" shown in the distance display. No window is involved.
#pragma once
#include <cstdint>

#include "runtime/values/rt_string.h"

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

double SegmentLength(ScreenPoint a, ScreenPoint b);
// metresPerScale / pixelsPerScale * pathLength metres as "1,234 km"; the caller makes sure
// pixelsPerScale is not 0.
RtString DistanceText(double metresPerScale, double pixelsPerScale, double pathLength);
