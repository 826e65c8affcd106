// Start-up of the measuring application on the program thread: the handshake with the
// interface thread, the stored scale, the fonts, the measuring window with its thirteen
// controls and logo, built out of view beyond the bottom-right corner of the screen and
// only then shown centred and topmost. Window and control creation go to the interface
// thread through the command channel; the fonts are set from here with WM_SETFONT.
#include "app/measuring_main.h"

#include <cstdint>

#include "app/app_state.h"
#include "app/event_loop.h"
#include "app/maker.h"
#include "app/procedures.h"
#include "kelvaro_version.h"
#include "runtime/core/areas.h"
#include "runtime/core/runtime.h"
#include "runtime/services/external_call.h"
#include "runtime/services/settings.h"
#include "runtime/values/number_text.h"
#include "runtime/window/clipboard_text.h"
#include "runtime/window/controls.h"
#include "runtime/window/drawing.h"
#include "runtime/window/event_state.h"
#include "runtime/window/fonts.h"
#include "runtime/window/menu_switch.h"
#include "runtime/window/text_copy.h"

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP;
static_assert(kButtonStyle == 0x54010000, "the buttons' style word");
constexpr DWORD kButtonExStyle = WS_EX_STATICEDGE;
static_assert(kButtonExStyle == 0x20000, "the buttons' extended style");
constexpr std::uint32_t kWindowOptions =
    OPTION_MINIMIZE_BOX | OPTION_SYSTEM_MENU | OPTION_NO_MENU | OPTION_DIALOG_MODE;
static_assert(kWindowOptions == 0x21A, "the measuring window's options");

// The caption height the window's layout was made for; the window grows by what the system's
// caption is taller.
constexpr std::int32_t kLayoutCaptionHeight = 19;

void SetFont(HWND control, HFONT font) {
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

HWND CreateButton(const char* text, std::int32_t x, std::int32_t y, std::int32_t width) {
    return CreateControl("BUTTON", text, kButtonStyle, x, y, width, 20, Measuring().window, 0,
                         RuntimeInstance(), kButtonExStyle);
}

void ReadScale(MeasuringState& app) {
    app.storedMetreText = ReadSetting(kSettingsFile, kSettingsSection, kMetreKey);
    app.storedPixelText = ReadSetting(kSettingsFile, kSettingsSection, kPixelKey);
    if (app.storedMetreText.Size() == 0) {
        app.storedMetreText = "1000";
    }
    if (app.storedPixelText.Size() == 0) {
        app.storedPixelText = "200";
    }
}

// Read after the scale, once; a missing key means on.
void ReadLineSwitch(MeasuringState& app) {
    app.showLine = ReadSetting(kSettingsFile, kSettingsSection, kLineKey) != kLineOff;
}

// Read after the line switch, once; a missing key means on.
void ReadRoadSwitch(MeasuringState& app) {
    app.followRoad = ReadSetting(kSettingsFile, kSettingsSection, kRoadKey) != kRoadOff;
}

void MakeFonts(MeasuringState& app) {
    app.smallBoldFont = MakeFont("Verdana", 12, 0, 1, 0, 0);
    app.largeBoldFont = MakeFont("Verdana", 20, 0, 1, 0, 0);
    app.normalFont = MakeFont("Verdana", 13, 0, 0, 0, 0);
    app.buttonBoldFont = MakeFont("Verdana", 13, 0, 1, 0, 0);
}

// The controls in creation order (which is also the Tab order), each group followed by the
// fonts it gets explicitly; the rest keep the runtime's "MS Sans Serif" control font.
void CreateControls(MeasuringState& app) {
    const HWND window = app.window;
    app.distanceLabel = CreateStatic(window, "Distanz:", 8, 15, 45, 18);
    app.distanceDisplay = CreateStatic(window, "0,000 km", 8, 30, 150, 18);
    SetFont(app.distanceDisplay, app.largeBoldFont);
    SetFont(app.distanceLabel, app.normalFont);

    app.measureButton = CreateButton("Messung starten!", 8, 133, 125);
    app.scaleButton = CreateButton(
        "Ma\xDF"
        "stab setzen",
        134, 133, 92);
    app.webButton = CreateButton("WWW", 235, 133, 50);
    app.helpButton = CreateButton("?", 287, 133, 21);

    app.scaleLabel = CreateStatic(window,
                                  "Ma\xDF"
                                  "stab:",
                                  8, 75, 55, 18);
    app.pixelField = CreateEdit(window, app.storedPixelText, 64, 73, 35, 20);
    app.pixelLabel = CreateStatic(window, "px entsprechen", 104, 75, 100, 20);
    app.metreField = CreateEdit(window, app.storedMetreText, 197, 73, 55, 20);
    app.metreLabel = CreateStatic(window, "m", 255, 75, 150, 20);
    SetFont(app.scaleLabel, app.normalFont);
    SetFont(app.pixelLabel, app.normalFont);
    SetFont(app.metreLabel, app.normalFont);

    app.messageLine = CreateStatic(window, "Meldung: keine Meldung", 8, 103, 300, 18);
    SetFont(app.messageLine, app.normalFont);

    app.copyrightLine = CreateStatic(window, kCopyrightLine, 133, 159, 210, 18);
    SetFont(app.copyrightLine, app.smallBoldFont);

    SetFont(app.measureButton, app.buttonBoldFont);
}

}  // namespace

DWORD WINAPI MeasuringMain(void*) {
    MeasuringState& app = Measuring();

    ProgramThreadPrologue();  // WM_NULL until the interface thread has a queue; attach input
    AllocArea(&app.cursorBuffer, 8);
    CallExternal("COMCTL32", "InitCommonControls", 0);
    app.captionCorrection =
        CallExternal("USER32", "GetSystemMetrics", 1, {SM_CYCAPTION}) - kLayoutCaptionHeight;
    ReadScale(app);
    ReadLineSwitch(app);
    ReadRoadSwitch(app);
    MakeFonts(app);

    // The window is made beyond the bottom-right corner and stays out of view while it is
    // being built.
    SetWindowOptions(kWindowOptions);
    SetWindowTitle("Kelvaro " KELVARO_VERSION_TEXT);
    PlaceMainWindow(ScreenWidth(), ScreenHeight(), 400, 300);
    app.window = MainWindow();
    // From here on the interface thread records WM_CLOSE and WM_COMMAND of the measuring
    // window in the event state, which the program thread reads after each wait.
    WatchMessages({WM_CLOSE, WM_COMMAND});
    ClearWindow(static_cast<COLORREF>(CallExternal("USER32", "GetSysColor", 1, {COLOR_BTNFACE})));
    AddExStyleBits(app.window, ScreenWidth(), ScreenHeight(), 0, 0, WS_EX_TOOLWINDOW);

    SetTextFont("MS Sans Serif", 12, 0, 0, 0, 0);
    SetControlFont(1);
    CreateControls(app);
    // Ctrl+C and the right-click menu on the distance display copy its text; a copy that fails
    // (another program kept the clipboard) says so in the message line.
    SetCopySource(app.window, app.distanceDisplay, "Entfernung kopieren");
    SetCopyFailureNotice(app.messageLine, "Meldung: Kopieren fehlgeschlagen!");
    // The road following's switch in the window menu of the caption; the event loop saves it.
    AddWindowMenuSwitch(app.window, kRoadSwitchText, app.followRoad);
    SetDecimals(0);  // the scale setting shows whole pixels
    DrawBitmap(RuntimeInstance(), "KELVARO", 208, 3);

    PlaceWindow(app.window, ScreenWidth() / 2 - 160, ScreenHeight() / 2 - 100, 320,
                200 + app.captionCorrection, -1);
    RunEventLoop();
}
