// The distance display while a path or route is measured: the length in pixels turned into
// kilometres with the scale the two fields hold at that moment.
#pragma once

#include "app/app_state.h"

// Rewrites the distance display for the length so far, only when its text changes. A pixel
// field whose integer part is 0 (empty, a word, 0.5) leaves the display alone.
void ShowPath(const MeasuringState& app, double pathLength);
