// Measuring a traced path. A press anywhere starts (the path begins where it is released),
// then the cursor is sampled every 50 ms and the straight segments between samples are
// summed in pixels; each sample turns the whole path into kilometres with the scale the two
// fields hold at that moment, so editing them mid-way rescales the whole path. A pixel field
// whose integer part is 0 (empty, a word, 0.5) leaves the display alone while the path keeps
// growing. The next press stops; it is not waited out. The path is drawn over the screen as it
// is summed (app/measuring_line.h) and stays after the stop until the next press.
//
// With the road switch on, the press that starts also takes a picture of the screen, and at
// the stop the road under the samples is looked for (app/road_leg.h). A road found with
// certainty replaces the hand's path: its length in the display (by the same rules), its centre
// line on screen and the message "Straße gefolgt!"; otherwise the stop is the hand's as always.
#include "app/path_measurement.h"

#include "app/app_state.h"
#include "app/distance.h"
#include "app/measuring_line.h"
#include "app/pointer_polling.h"
#include "app/procedures.h"
#include "app/road_leg.h"
#include "runtime/values/number_text.h"
#include "runtime/window/controls.h"

namespace {

// Rewrites the distance display for the path so far, only when its text changes.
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

// The stop with the road under the leg, when it was followed: false leaves everything as the
// hand had it.
bool ShowFollowedRoad(const MeasuringState& app, RoadLeg& leg) {
    const RoadResult road = EndRoadLeg(leg);
    if (road.verdict != kRoadFollowed)
        return false;
    ShowPath(app, road.length);
    ShowRoadLine(road.centreLine);
    SetWindowTextA(app.messageLine,
                   "Meldung: Stra\xDF"
                   "e gefolgt!");
    return true;
}

}  // namespace

void RunPathMeasurement() {
    MeasuringState& app = Measuring();
    WaitOneTick();
    ClearLine();
    int waitingForPress = 1;
    SetFocusTo(app.window);
    RoadLeg leg;
    SetWindowTextA(app.distanceDisplay, "0,000 km");
    SetWindowTextA(app.messageLine, "Meldung: Linksklick zum starten!");

    while (waitingForPress == 1) {
        EndIfCloseRequested();
        if (LeftButtonDown()) {
            waitingForPress = 0;
        }
        SleepExternal(4);
    }
    // The picture while the button is still down, before the path's first point is read.
    BeginRoadLeg(leg);

    waitingForPress = 1;
    SetWindowTextA(app.messageLine, "Meldung: Linksklick zum beenden!");
    for (;;) {
        if (!LeftButtonDown()) {
            break;
        }
        EndIfCloseRequested();
        SleepExternal(4);
    }

    ScreenPoint current = ReadCursor();
    AddRoadSample(leg, current);
    StartPathLine(current);
    for (;;) {
        if (LeftButtonDown()) {
            break;
        }
        EndIfCloseRequested();
        SleepExternal(50);
        current = ReadCursor();
        AddRoadSample(leg, current);
        ShowPath(app, leg.handLength);
        // Every summed sample is drawn, also while the display is frozen. Last in the sample,
        // so the system's work on the changed line overlaps the next sleep.
        ExtendPathLine(current);
    }

    if (!ShowFollowedRoad(app, leg))
        SetWindowTextA(app.messageLine, "Meldung: Messung beendet!");
    KeepLine();
}
