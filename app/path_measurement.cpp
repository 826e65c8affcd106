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
// at the release of the starting press or at the resume, and ends at the pause or the stop
// (BeginLeg, EndLeg): the one place where a leg is taken as a whole.
#include "app/path_measurement.h"

#include "app/app_state.h"
#include "app/distance.h"
#include "app/measuring_line.h"
#include "app/pause_key.h"
#include "app/pointer_polling.h"
#include "app/procedures.h"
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

// The path so far: the legs that have ended and the one being traced, in pixels.
struct Legs {
    double ended = 0.0;
    double current = 0.0;
    double Total() const { return ended + current; }
};

// A leg begins where the cursor is: its line starts anew there, with its start dot.
void BeginLeg(Legs& legs, ScreenPoint at) {
    legs.current = 0.0;
    StartPathLine(at);
}

void EndLeg(Legs& legs) {
    legs.ended += legs.current;
    legs.current = 0.0;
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
// count, so they reach the map program; the display keeps the total; the line goes, since the
// map is about to move. A press still held when the measurement goes on (the user still drags
// the map) is waited out: the next leg begins where it is released, as the first one does.
void Pause(const MeasuringState& app) {
    ClearLine();
    SetWindowTextA(app.messageLine, "Meldung: Pause - Leertaste setzt fort");
    while (!PauseKeyPressed()) {
        EndIfCloseRequested();
        SleepExternal(50);
    }
    SetWindowTextA(app.messageLine, "Meldung: Linksklick zum beenden!");
    WaitForRelease();
}

}  // namespace

void RunPathMeasurement() {
    MeasuringState& app = Measuring();
    WaitOneTick();
    ClearLine();
    int waitingForPress = 1;
    SetFocusTo(app.window);
    SetWindowTextA(app.distanceDisplay, "0,000 km");
    SetWindowTextA(app.messageLine, "Meldung: Linksklick zum starten!");

    while (waitingForPress == 1) {
        EndIfCloseRequested();
        if (LeftButtonDown()) {
            waitingForPress = 0;
        }
        SleepExternal(4);
    }

    waitingForPress = 1;
    SetWindowTextA(app.messageLine, "Meldung: Linksklick zum beenden!");
    WaitForRelease();
    TakePauseKey();  // when another program holds the space bar, there is no pause

    Legs legs;
    ScreenPoint current = ReadCursor();
    BeginLeg(legs, current);
    for (;;) {
        if (LeftButtonDown()) {
            break;
        }
        EndIfCloseRequested();
        if (PauseKeyPressed()) {
            EndLeg(legs);
            Pause(app);
            current = ReadCursor();
            BeginLeg(legs, current);
            continue;
        }
        const ScreenPoint previous = current;
        SleepExternal(50);
        current = ReadCursor();
        legs.current += SegmentLength(previous, current);
        ShowPath(app, legs.Total());
        // Every summed sample is drawn, also while the display is frozen. Last in the sample,
        // so the system's work on the changed line overlaps the next sleep.
        ExtendPathLine(current);
    }
    EndLeg(legs);
    ReleasePauseKey();

    SetWindowTextA(app.messageLine, "Meldung: Messung beendet!");
    KeepLine();
}
