// Drawing a traced path with a plain GDI pen: a geometric pen's round caps and joins make the
// segments of a path meet without gaps, so each step draws its own segment only.
#include "runtime/window/line_drawing.h"

#include <initializer_list>

namespace {

void Segment(HDC dc, HPEN pen, const POINT& from, const POINT& to) {
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    SelectObject(dc, old);
}

void Disc(HDC dc, HBRUSH brush, const POINT& centre, int radius) {
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // With no pen the ellipse fills up to, not including, its right and bottom edges.
    Ellipse(dc, centre.x - radius, centre.y - radius, centre.x + radius + 1, centre.y + radius + 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void StartDot(HDC dc, const LineStyle& style, const POINT& start) {
    Disc(dc, style.ring, start, kStartRingRadius);
    Disc(dc, style.dot, start, kStartDotRadius);
}

}  // namespace

LineStyle MakeLineStyle(COLORREF line, COLORREF ring) {
    LineStyle style;
    style.line = CreatePen(PS_SOLID, kLineWidth, line);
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
        Segment(dc, style.line, points[count - 2], points[count - 1]);
    StartDot(dc, style, points[0]);
}

// The dot goes over everything, so drawing it once after all segments leaves the same picture
// as drawing it after each.
void DrawPath(HDC dc, const LineStyle& style, const POINT* points, std::size_t count) {
    if (count == 0)
        return;
    for (std::size_t n = 1; n < count; ++n) Segment(dc, style.line, points[n - 1], points[n]);
    StartDot(dc, style, points[0]);
}
