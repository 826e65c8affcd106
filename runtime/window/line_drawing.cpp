// Drawing a traced path with one-pixel GDI lines, the cheapest a DC draws: each step draws its
// own segment only, and a square at every joint makes the segments meet without gaps.
#include "runtime/window/line_drawing.h"

#include <cstdlib>
#include <initializer_list>

// Three one-pixel lines side by side across the segment's main direction (a wide pen with
// round ends would make a polygon and two discs per segment), and a square of the line's width
// at its end, where the next segment turns.
void DrawSegment(HDC dc, const LineStyle& style, const POINT& from, const POINT& to) {
    constexpr int kHalf = kLineWidth / 2;
    const bool flat = std::abs(to.x - from.x) >= std::abs(to.y - from.y);
    HGDIOBJ old = SelectObject(dc, style.line);
    for (int offset = -kHalf; offset <= kHalf; ++offset) {
        const int dx = flat ? 0 : offset;
        const int dy = flat ? offset : 0;
        MoveToEx(dc, from.x + dx, from.y + dy, nullptr);
        LineTo(dc, to.x + dx, to.y + dy);
    }
    SelectObject(dc, old);
    const RECT end = {to.x - kHalf, to.y - kHalf, to.x + kHalf + 1, to.y + kHalf + 1};
    FillRect(dc, &end, style.dot);
}

namespace {

void Disc(HDC dc, HBRUSH brush, const POINT& centre, int radius) {
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // With no pen the ellipse fills up to, not including, its right and bottom edges.
    Ellipse(dc, centre.x - radius, centre.y - radius, centre.x + radius + 1, centre.y + radius + 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

}  // namespace

void DrawStartDot(HDC dc, const LineStyle& style, const POINT& start) {
    Disc(dc, style.ring, start, kStartRingRadius);
    Disc(dc, style.dot, start, kStartDotRadius);
}

LineStyle MakeLineStyle(COLORREF line, COLORREF ring) {
    LineStyle style;
    style.line = CreatePen(PS_SOLID, 1, line);  // one pixel: a cosmetic pen
    style.dot = CreateSolidBrush(line);
    style.ring = CreateSolidBrush(ring);
    return style;
}

void DeleteLineStyle(LineStyle* style) {
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(style->line), static_cast<HGDIOBJ>(style->dot),
                           static_cast<HGDIOBJ>(style->ring)}) {
        if (object)
            DeleteObject(object);
    }
    *style = LineStyle();
}

void DrawPathStep(HDC dc, const LineStyle& style, const POINT* points, std::size_t count) {
    if (count == 0)
        return;
    if (count >= 2)
        DrawSegment(dc, style, points[count - 2], points[count - 1]);
    DrawStartDot(dc, style, points[0]);
}

// The dot goes over everything, so drawing it once after all segments leaves the same picture
// as drawing it after each.
void DrawPath(HDC dc, const LineStyle& style, const POINT* points, std::size_t count) {
    if (count == 0)
        return;
    for (std::size_t n = 1; n < count; ++n) DrawSegment(dc, style, points[n - 1], points[n]);
    DrawStartDot(dc, style, points[0]);
}
