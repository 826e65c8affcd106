// The screen picture on the interface thread. The screen DC is copied with BitBlt into a 32-bpp
// top-down DIB section as large as the virtual screen (all monitors, origin possibly negative);
// each DIB pixel is the word 0x00RRGGBB once its unused high byte is masked off, the form the
// road following reads. Plain SRCCOPY, without CAPTUREBLT: the system leaves layered windows
// out, so no tile of Kelvaro's own line can be in the picture.
//
// Coordinates. Kelvaro is not DPI-aware: on a scaled display the system virtualises both the
// cursor position (GetCursorPos) and the screen (the metrics and the screen DC) to the same
// scaled coordinates, so a picture pixel and a cursor sample with the same numbers show the
// same spot of the screen.
#include "runtime/window/screen_picture.h"

#include <windows.h>

#include <new>

#include "runtime/core/command_channel.h"
#include "runtime/core/ids.h"

namespace {

// Copies the screen DC's rectangle into `out`; false (and `out` untouched) on any failure.
bool CopyScreen(HDC screen, int left, int top, int width, int height, ScreenPicture& out) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        if (dib)
            DeleteObject(dib);
        return false;
    }
    HDC memory = CreateCompatibleDC(screen);
    bool copied = false;
    if (memory) {
        HGDIOBJ before = SelectObject(memory, dib);
        copied = BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY) != FALSE;
        GdiFlush();  // the DIB's bits are complete only after the batch is flushed
        SelectObject(memory, before);
        DeleteDC(memory);
    }
    if (copied) {
        try {
            const auto* words = static_cast<const std::uint32_t*>(bits);
            const std::size_t count = static_cast<std::size_t>(width) * height;
            out.pixels.resize(count);
            for (std::size_t i = 0; i < count; ++i) out.pixels[i] = words[i] & 0x00FFFFFFu;
            out.left = left;
            out.top = top;
            out.width = width;
            out.height = height;
        } catch (const std::bad_alloc&) {
            out = ScreenPicture();
            copied = false;
        }
    }
    DeleteObject(dib);
    return copied;
}

void OnScreenPicture(LPARAM record) {
    auto* picture = reinterpret_cast<ScreenPicture*>(record);
    if (!picture)
        return;
    *picture = ScreenPicture();
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width <= 0 || height <= 0)
        return;
    HDC screen = GetDC(nullptr);
    if (!screen)
        return;
    CopyScreen(screen, left, top, width, height, *picture);
    ReleaseDC(nullptr, screen);
}

}  // namespace

bool TakeScreenPicture(ScreenPicture& out) {
    out = ScreenPicture();
    SendCommand(CMD_SCREEN_PICTURE, reinterpret_cast<LPARAM>(&out));
    return !out.pixels.empty();
}

void StartScreenPicture() {
    RegisterCommand(CMD_SCREEN_PICTURE, OnScreenPicture);
}
