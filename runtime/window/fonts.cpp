// Fonts. MakeFont hands the application a font it owns for the whole run. SetTextFont makes
// the runtime font, selects it into the drawing target (and the memory DC behind it, so the
// backing bitmap draws text alike) and deletes the font selected before it. The control-font
// setting decides whether CMD_CREATE_WINDOW gives each new control the runtime font.
//
// Both values are written by the program thread and read by the interface thread only while
// the program thread is blocked in SendMessageA for CMD_CREATE_WINDOW, so they need no lock.
#include "runtime/window/fonts.h"

#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/window/main_window.h"

namespace {

// Written by the program thread (SetTextFont, SetControlFont) and by the window-system
// start-up and teardown; read by the interface thread in CMD_CREATE_WINDOW.
HFONT g_runtimeFont = nullptr;
std::int32_t g_controlFont = 0;

// The face name field holds LF_FACESIZE - 1 characters and a NUL: a longer name is cut to its
// first 31 characters (GDI then matches that face or substitutes as for any unknown name).
LOGFONTA FillLogFont(const RtString& face, std::int32_t height, std::int32_t width,
                     std::int32_t bold, std::int32_t italic, std::int32_t underline) {
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = 0;
    font.lfOrientation = 0;
    font.lfWeight = bold != 0 ? FW_BOLD : FW_NORMAL;
    font.lfItalic = static_cast<BYTE>(italic & 0xFF);
    font.lfUnderline = static_cast<BYTE>(underline & 0xFF);
    font.lfStrikeOut = 0;
    font.lfCharSet = ANSI_CHARSET;
    font.lfOutPrecision = 0;
    font.lfClipPrecision = 0;
    font.lfQuality = 0;
    font.lfPitchAndFamily = 0;
    std::size_t length = std::strlen(face.Data());
    if (length > LF_FACESIZE - 1)
        length = LF_FACESIZE - 1;
    std::memcpy(font.lfFaceName, face.Data(), length);
    font.lfFaceName[length] = '\0';
    return font;
}

}  // namespace

HFONT MakeFont(RtString face, std::int32_t height, std::int32_t width, std::int32_t bold,
               std::int32_t italic, std::int32_t underline) {
    LOGFONTA font = FillLogFont(face, height, width, bold, italic, underline);
    return CreateFontIndirectA(&font);
}

void SetTextFont(RtString face, std::int32_t height, std::int32_t width, std::int32_t bold,
                 std::int32_t italic, std::int32_t underline) {
    HDC target = DrawingTarget();
    if (!target) {
        ReportError(ERR_NEEDS_WINDOW);  // returns only at error level -1
        return;
    }
    LOGFONTA font = FillLogFont(face, height, width, bold, italic, underline);
    g_runtimeFont = CreateFontIndirectA(&font);
    HGDIOBJ old = SelectObject(target, g_runtimeFont);
    if (target == WindowDC())
        SelectObject(MemoryDC(), g_runtimeFont);
    // Normally the previous runtime font, now selected nowhere; a failed selection gives 0 and
    // deletes nothing, and deleting the stock system font selected at first is harmless.
    if (old)
        DeleteObject(old);
}

void SetControlFont(std::int32_t value) {
    g_controlFont = value;
}

std::int32_t ControlFontSetting() {
    return g_controlFont;
}

HFONT RuntimeFont() {
    return g_runtimeFont;
}

void ResetFonts() {
    g_controlFont = 0;
    g_runtimeFont = nullptr;
}

void DeleteRuntimeFont() {
    if (g_runtimeFont)
        DeleteObject(g_runtimeFont);
    g_runtimeFont = nullptr;
}
