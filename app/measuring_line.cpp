// The measuring line on top of the runtime's overlay (runtime/window/overlay.h), which the
// interface thread draws one segment per call. Whether the line is wanted is read once at
// start-up (MeasuringState::showLine).
#include "app/measuring_line.h"

#include <windows.h>

#include <cmath>

#include "app/app_state.h"
#include "runtime/window/overlay.h"

namespace {

POINT ToPoint(ScreenPoint point) {
    return {point.x, point.y};
}

bool Wanted() {
    return Measuring().showLine;
}

}  // namespace

void ClearLine() {
    if (Wanted())
        ClearOverlay();
}

void StartPathLine(ScreenPoint start) {
    if (Wanted())
        BeginOverlayPath(ToPoint(start));
}

void ExtendPathLine(ScreenPoint next) {
    if (Wanted())
        AddOverlayPoint(ToPoint(next));
}

void ShowScaleLine(ScreenPoint start, ScreenPoint end) {
    if (Wanted())
        SetOverlayLine(ToPoint(start), ToPoint(end));
}

void ShowRoadLine(const std::vector<RoadPoint>& centreLine) {
    if (!Wanted() || centreLine.empty())
        return;
    std::vector<POINT> points;
    points.reserve(centreLine.size());
    for (const RoadPoint& p : centreLine) points.push_back({std::lround(p.x), std::lround(p.y)});
    ShowOverlayPath(points.data(), points.size());
}

void KeepLine() {
    if (Wanted())
        KeepOverlayUntilPress();
}
