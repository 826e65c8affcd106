// Setting the scale by two points. The left button and the cursor are polled (every 20 ms)
// rather than taken from mouse messages, so the two clicks may land on any window. The
// straight distance from the first press to the cursor is shown in the pixel field, live,
// until a second press fixes it, and the stretch is drawn over the screen from the first press
// on; the metre field is left alone. The close request, written by the interface thread into
// the event state at any time, is checked in every wait.
#include "app/scale_setting.h"

#include "app/app_state.h"
#include "app/distance.h"
#include "app/measuring_line.h"
#include "app/pointer_polling.h"
#include "app/procedures.h"
#include "runtime/values/number_text.h"
#include "runtime/window/controls.h"

namespace {

// The distance in whole pixels (the decimals are 0 since start-up) into the pixel field, and
// the stretch as a line over the screen. Setting the text makes the field send a change
// notification, which the interface thread records as a watched WM_COMMAND while the program
// thread is not waiting.
void ShowDistance(ScreenPoint start, ScreenPoint end) {
    SetWindowTextA(Measuring().pixelField, RealToText(SegmentLength(start, end)).Data());
    ShowScaleLine(start, end);
}

}  // namespace

void RunScaleSetting() {
    MeasuringState& app = Measuring();
    WaitOneTick();
    ClearLine();
    int waitingForPress = 1;
    SetFocusTo(app.window);
    SetWindowTextA(app.messageLine, "Meldung: Linksklick zum w\xE4hlen des Startpunktes!");

    while (waitingForPress == 1) {
        EndIfCloseRequested();
        if (LeftButtonDown()) {
            waitingForPress = 0;
        }
        SleepExternal(20);
    }

    waitingForPress = 1;
    SetWindowTextA(app.messageLine, "Meldung: Linksklick zum w\xE4hlen des Endpunktes!");
    const ScreenPoint start = ReadCursor();
    ShowScaleLine(start, start);  // from the first press on
    ScreenPoint end;

    // While the first press lasts the end point follows the cursor.
    for (;;) {
        if (!LeftButtonDown()) {
            break;
        }
        EndIfCloseRequested();
        end = ReadCursor();
        ShowDistance(start, end);
        SleepExternal(20);
    }

    // Then until the second press.
    while (waitingForPress == 1) {
        EndIfCloseRequested();
        if (LeftButtonDown()) {
            waitingForPress = 0;
        }
        end = ReadCursor();
        ShowDistance(start, end);
        SleepExternal(20);
    }

    end = ReadCursor();
    ShowDistance(start, end);
    SetWindowTextA(app.messageLine,
                   "Meldung: Pixel f\xFCr den Ma\xDF"
                   "stab gesetzt!");

    // The second press is waited out, so its release does not start anything else.
    for (;;) {
        if (!LeftButtonDown()) {
            break;
        }
        EndIfCloseRequested();
        SleepExternal(2);
        InterfaceSleep(2);
    }
    KeepLine();
}
