// The event loop of the measuring application. Each pass waits for one input event and then
// reads the watched-message fields that the interface thread's window procedure wrote (with
// interlocked exchanges, no lock): close request, help, web, the settings write-back, scale,
// measure, close request again. Right after the scale's write-back the road switch of the
// system menu is saved when the user flipped it (its flag is written by the interface thread
// and taken here; nothing is written at start-up). The long actions run inside the pass;
// each starts with WaitOneTick, whose wait clears the fields, so later tests of the pass never
// see the click that started it. Both scale fields are saved the moment they differ from the
// stored texts, the metre field first and at most one key per pass.
#include "app/event_loop.h"

#include <cstdint>

#include "app/app_state.h"
#include "app/maker.h"
#include "app/path_measurement.h"
#include "app/procedures.h"
#include "app/scale_setting.h"
#include "runtime/services/settings.h"
#include "runtime/services/shell.h"
#include "runtime/window/controls.h"
#include "runtime/window/event_state.h"
#include "runtime/window/menu_switch.h"

namespace {

// A button counts as clicked when the last watched message came from its handle with the
// notification code 0 (BN_CLICKED) in the high word of wParam, taken as a signed 32-bit
// division. The message number itself is not looked at.
bool Clicked(HWND button) {
    // Both fields are written by the interface thread's window procedure.
    const RtWord lParam = WatchedLParam();
    const std::int32_t wParam = static_cast<std::int32_t>(WatchedWParam());
    return lParam == reinterpret_cast<RtWord>(button) && wParam / 65536 == 0;
}

// Opens the document through the shell unless a window whose title begins with the prefix
// is open already; such a window is left where it is.
void OpenUnlessShown(const char* titlePrefix, const char* document) {
    WaitOneTick();
    if (FindWindowByTitle(titlePrefix) == nullptr) {
        RunDocument(document, "", SW_SHOWNORMAL);
    }
}

void WriteBackScale(MeasuringState& app) {
    if (GetText(app.metreField) != app.storedMetreText) {
        app.storedMetreText = GetText(app.metreField);
        WriteSetting(kSettingsFile, kSettingsSection, kMetreKey, GetText(app.metreField));
        return;
    }
    if (GetText(app.pixelField) != app.storedPixelText) {
        app.storedPixelText = GetText(app.pixelField);
        WriteSetting(kSettingsFile, kSettingsSection, kPixelKey, GetText(app.pixelField));
    }
}

// The switch's new state counts from the next measurement on and is saved as "Strasse".
void WriteBackRoadSwitch(MeasuringState& app) {
    bool checked = app.followRoad;
    if (!TakeMenuSwitchChange(checked))
        return;
    app.followRoad = checked;
    WriteSetting(kSettingsFile, kSettingsSection, kRoadKey, checked ? kRoadOn : kRoadOff);
}

}  // namespace

void RunEventLoop() {
    MeasuringState& app = Measuring();
    for (;;) {
        WaitForEvent();
        EndIfCloseRequested();
        if (Clicked(app.helpButton)) {
            OpenUnlessShown(kHelpTitlePrefix, kHelpFile);
        }
        if (Clicked(app.webButton)) {
            OpenUnlessShown(kMakerDomain, kMakerWebAddress);
        }
        WriteBackScale(app);
        WriteBackRoadSwitch(app);
        if (Clicked(app.scaleButton)) {
            RunScaleSetting();
        }
        if (Clicked(app.measureButton)) {
            RunPathMeasurement();
        }
        EndIfCloseRequested();
    }
}
