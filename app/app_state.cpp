// The one measuring-application state record. It lives for the whole run; only the cursor
// buffer is ever released (by EndMeasuring).
#include "app/app_state.h"

namespace {
MeasuringState state;
}  // namespace

MeasuringState& Measuring() {
    return state;
}
