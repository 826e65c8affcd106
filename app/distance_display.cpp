// The distance display of the measurements (app/path_measurement.cpp and
// app/waypoint_measurement.cpp), one rule for both.
#include "app/distance_display.h"

#include "app/distance.h"
#include "runtime/values/number_text.h"
#include "runtime/window/controls.h"

void ShowPath(const MeasuringState& app, double pathLength) {
    if (TextToValue(GetText(app.pixelField)).integer == 0) {
        return;  // no usable scale: the display waits for a usable pixel field
    }
    const double metresPerScale = TextToValue(GetText(app.metreField)).real;
    const double pixelsPerScale = TextToValue(GetText(app.pixelField)).real;
    const RtString text = DistanceText(metresPerScale, pixelsPerScale, pathLength);
    if (GetText(app.distanceDisplay) != text) {
        SetWindowTextA(app.distanceDisplay, text.Data());
    }
}
