// Measuring a traced path. A press anywhere starts (the path begins where it is released),
// then the cursor is sampled every 50 ms and the straight segments between samples are
// summed in pixels; each sample turns the whole path into kilometres with the scale the two
// fields hold at that moment, so editing them mid-way rescales the whole path. A pixel field
// whose integer part is 0 (empty, a word, 0.5) leaves the display alone while the path keeps
// growing. The next press stops; it is not waited out. The path is drawn over the screen as it
// is summed (app/measuring_line.h) and stays after the stop until the next press.
//
// A route longer than the screen is measured in legs: the space bar (app/pause_key.h) pauses
// the measurement, so the user can move the map with the mouse or the keys of the map program,
// and a second press goes on from wherever the cursor is then, without a segment for the jump,
// as with a map wheel lifted and put down again. The total is the sum of the legs. A leg begins
// at a press (the starting press, or the space bar's that goes on) and ends at the pause or the
// stop (BeginLeg, EndLeg).
//
// With the road switch on, each leg is followed by itself (app/road_leg.h): the press that
// begins it also takes a picture of the screen, and where it ends the road under its samples is
// looked for. A leg whose road is found with certainty counts with the road's length, any other
// with the hand's. At the stop the display shows the sum (by the same rules), the last leg's
// road is drawn when it was found, and the message is "Straße gefolgt!" when every leg was
// followed; otherwise the stop is the hand's as always.
#include "app/path_measurement.h"

#include "app/app_state.h"
#include "app/distance.h"
#include "app/measuring_line.h"
#include "app/pause_key.h"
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

// The path so far: the legs that have ended and the one being traced.
struct Path {
    double ended = 0.0;        // pixels: each ended leg as followed, or as the hand traced it
    bool anyFollowed = false;  // some ended leg was followed
    bool allFollowed = true;   // every ended leg was followed
    RoadResult lastRoad;       // what the road finder made of the last ended leg
    RoadLeg leg;               // the leg being traced
    double Total() const { return ended + leg.handLength; }
};

// At the press that begins a leg, while the button is still down and no line is shown: with
// the road switch on, the picture of the screen.
void BeginLeg(Path& path) {
    BeginRoadLeg(path.leg);
}

// The leg's first point, where the cursor is once the press is released: its line starts
// anew there, with its start dot.
void StartLegAtCursor(Path& path) {
    const ScreenPoint at = ReadCursor();
    AddRoadSample(path.leg, at);
    StartPathLine(at);
}

void EndLeg(Path& path) {
    path.lastRoad = EndRoadLeg(path.leg);
    const bool followed = path.lastRoad.verdict == kRoadFollowed;
    path.ended += followed ? path.lastRoad.length : path.leg.handLength;
    path.anyFollowed = path.anyFollowed || followed;
    path.allFollowed = path.allFollowed && followed;
    path.leg = RoadLeg();
}

void WaitForRelease() {
    for (;;) {
        if (!LeftButtonDown()) {
            break;
        }
        EndIfCloseRequested();
        SleepExternal(4);
    }
}

// The pause, until the next press of the space bar: nothing is summed and presses do not
// count, so they reach the map program; the display keeps the total of the ended legs; the line
// goes, since the map is about to move. The press of the space bar begins the next leg. A press
// of the left button still held then (the user still drags the map) is waited out: the leg's
// first point is where it is released, as for the first leg.
void Pause(const MeasuringState& app, Path& path) {
    ClearLine();
    EndLeg(path);
    ShowPath(app, path.ended);
    SetWindowTextA(app.messageLine, "Meldung: Pause - Leertaste setzt fort");
    while (!PauseKeyPressed()) {
        EndIfCloseRequested();
        SleepExternal(50);
    }
    BeginLeg(path);
    SetWindowTextA(app.messageLine, "Meldung: Linksklick zum beenden!");
    WaitForRelease();
}

// The stop: the followed legs' lengths in the display, the last leg's road on screen when it
// was followed, and the message.
void ShowStop(const MeasuringState& app, const Path& path) {
    if (path.anyFollowed)
        ShowPath(app, path.ended);
    if (path.lastRoad.verdict == kRoadFollowed)
        ShowRoadLine(path.lastRoad.centreLine);
    if (path.allFollowed) {
        SetWindowTextA(app.messageLine,
                       "Meldung: Stra\xDF"
                       "e gefolgt!");
    } else {
        SetWindowTextA(app.messageLine, "Meldung: Messung beendet!");
    }
}

}  // namespace

void RunPathMeasurement() {
    MeasuringState& app = Measuring();
    WaitOneTick();
    ClearLine();
    int waitingForPress = 1;
    SetFocusTo(app.window);
    Path path;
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
    BeginLeg(path);

    waitingForPress = 1;
    SetWindowTextA(app.messageLine, "Meldung: Linksklick zum beenden!");
    WaitForRelease();
    TakePauseKey();  // when another program holds the space bar, there is no pause

    StartLegAtCursor(path);
    for (;;) {
        if (LeftButtonDown()) {
            break;
        }
        EndIfCloseRequested();
        if (PauseKeyPressed()) {
            Pause(app, path);
            StartLegAtCursor(path);
            continue;
        }
        SleepExternal(50);
        const ScreenPoint current = ReadCursor();
        AddRoadSample(path.leg, current);
        ShowPath(app, path.Total());
        // Every summed sample is drawn, also while the display is frozen. Last in the sample,
        // so the system's work on the changed line overlaps the next sleep.
        ExtendPathLine(current);
    }
    ReleasePauseKey();  // at once: the road finding may take a moment
    EndLeg(path);
    ShowStop(app, path);
    KeepLine();
}
