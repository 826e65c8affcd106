// Drawing into the main window from the program thread. Each operation paints the drawing
// target (the main window's own DC) and repeats itself in the memory DC, so the backing bitmap
// always holds what the window shows and WM_PAINT restores it without the program's help.
// Bitmaps are drawn with a colour key, the colour of their bottom-left pixel, through masks:
// the destination is kept where the key was, the bitmap everywhere else. Every GDI object an
// operation makes is released before it returns; only ClearWindow's brush stays selected in
// the drawing target until the next ClearWindow.
#include "runtime/window/drawing.h"

#include "runtime/core/errors.h"
#include "runtime/core/runtime.h"
#include "runtime/window/main_window.h"

void ClearWindow(COLORREF colour) {
    HDC target = DrawingTarget();
    // Without a main window there is nothing to clear; RedrawChildren(0) would reach every
    // top-level window of the desktop.
    if (!target)
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old = SelectObject(target, brush);
    PatBlt(target, 0, 0, ScreenWidth(), ScreenHeight(), PATCOPY);
    if (target == WindowDC()) {
        RECT all{0, 0, ScreenWidth(), ScreenHeight()};
        FillRect(MemoryDC(), &all, brush);
    }
    if (old) {
        // The previous ClearWindow's brush (or the stock white brush at first). A brush that is
        // still selected in the memory DC is left alone.
        if (target == WindowDC() && GetCurrentObject(MemoryDC(), OBJ_BRUSH) == old)
            old = nullptr;
        if (old)
            DeleteObject(old);
    } else if (brush) {
        DeleteObject(brush);  // not selected anywhere: nothing keeps it
    }
    RedrawChildren(MainWindow());
}

void DrawBitmap(HINSTANCE module, RtString name, std::int32_t x, std::int32_t y) {
    HANDLE image = LoadImageA(module, name.Data(), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
    if (!image) {
        ReportWarning(ERR_BITMAP_LOAD, name);
        return;
    }
    HBITMAP bitmap = static_cast<HBITMAP>(image);
    HDC target = DrawingTarget();
    HDC source = CreateCompatibleDC(WindowDC());
    // sizeof(BITMAP) is 24 bytes on 32-bit Windows and 32 on x86_64 (bmBits is a pointer).
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    HGDIOBJ sourceOld = SelectObject(source, bitmap);
    TransparentCopy(target, x, y, info.bmWidth, info.bmHeight, source, 0, 0);
    if (target && target == WindowDC()) {
        TransparentCopy(MemoryDC(), x, y, info.bmWidth, info.bmHeight, source, 0, 0);
    }
    if (sourceOld)
        SelectObject(source, sourceOld);
    DeleteObject(bitmap);
    if (source)
        DeleteDC(source);
}

namespace {

// A memory DC with its own w x h bitmap; remembers what it had selected at first.
struct ScratchDC {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ original = nullptr;

    ScratchDC(HDC compatibleWith, HBITMAP ownBitmap)
        : dc(CreateCompatibleDC(compatibleWith)), bitmap(ownBitmap) {
        if (dc && bitmap)
            original = SelectObject(dc, bitmap);
    }
    ~ScratchDC() {
        if (dc && original)
            SelectObject(dc, original);
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
    }
    ScratchDC(const ScratchDC&) = delete;
    ScratchDC& operator=(const ScratchDC&) = delete;
};

}  // namespace

void TransparentCopy(HDC destination, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height, HDC source, std::int32_t sx, std::int32_t sy) {
    if (width <= 0 || height <= 0)
        return;  // an empty rectangle copies nothing
    const int w = width;
    const int h = height;
    // C: a copy of the source rectangle; M: 1 where C has the key colour; N: its inverse;
    // W: the destination's content combined with C; K: a plain copy of the source rectangle.
    ScratchDC c(source, CreateCompatibleBitmap(source, w, h));
    ScratchDC m(destination, CreateBitmap(w, h, 1, 1, nullptr));
    ScratchDC n(destination, CreateBitmap(w, h, 1, 1, nullptr));
    ScratchDC wk(destination, CreateCompatibleBitmap(destination, w, h));
    ScratchDC k(destination, CreateCompatibleBitmap(destination, w, h));

    BitBlt(c.dc, 0, 0, w, h, source, sx, sy, SRCCOPY);
    SetMapMode(c.dc, GetMapMode(destination));
    BitBlt(k.dc, 0, 0, w, h, c.dc, 0, 0, SRCCOPY);

    // Colour to monochrome: pixels of the background colour become 1, all others 0.
    COLORREF key = GetPixel(c.dc, 0, h - 1);
    COLORREF background = SetBkColor(c.dc, key);
    BitBlt(m.dc, 0, 0, w, h, c.dc, 0, 0, SRCCOPY);
    SetBkColor(c.dc, background);

    BitBlt(n.dc, 0, 0, w, h, m.dc, 0, 0, NOTSRCCOPY);
    // Monochrome to colour: 1 becomes the background (white), 0 the text colour (black) of
    // the receiving DC, so the AND keeps W where the key was and C where it was not.
    BitBlt(wk.dc, 0, 0, w, h, destination, x, y, SRCCOPY);
    BitBlt(wk.dc, 0, 0, w, h, m.dc, 0, 0, SRCAND);
    BitBlt(c.dc, 0, 0, w, h, n.dc, 0, 0, SRCAND);
    BitBlt(wk.dc, 0, 0, w, h, c.dc, 0, 0, SRCPAINT);
    BitBlt(destination, x, y, w, h, wk.dc, 0, 0, SRCCOPY);
}
