// Drawing a traced path: a 3-pixel line in a strong pink that stands out on light and dark maps
// alike and differs from the red and yellow of roads and trails, and a dot with a light ring
// at the first point. A path grows one step at a time (each new point draws one segment);
// DrawPath draws the same, so a whole path drawn at once looks exactly like the steps. Drawn
// with the colour key of a layered window for both colours, the same calls erase what they
// drew.
#pragma once
#include <windows.h>

#include <cstddef>

constexpr COLORREF kLineColour = RGB(250, 0, 150);
constexpr COLORREF kStartRingColour = RGB(255, 255, 255);
constexpr int kLineWidth = 3;
constexpr int kStartDotRadius = 5;
constexpr int kStartRingRadius = 7;

// The pen and brushes of one pair of colours. Made and deleted on the thread that draws.
struct LineStyle {
    HPEN line = nullptr;
    HBRUSH dot = nullptr;
    HBRUSH ring = nullptr;
};
LineStyle MakeLineStyle(COLORREF line, COLORREF ring);
void DeleteLineStyle(LineStyle* style);

// The newest step of a path of `count` points (count >= 1): the segment that ends at the last
// point, then the dot at the first point over it.
void DrawPathStep(HDC dc, const LineStyle& style, const POINT* points, std::size_t count);
// Every segment of the path, then the dot.
void DrawPath(HDC dc, const LineStyle& style, const POINT* points, std::size_t count);
// One segment of a path (with the square at `to`), and the start dot: a path drawn as its
// segments in order and then the dot looks exactly like DrawPath.
void DrawSegment(HDC dc, const LineStyle& style, const POINT& from, const POINT& to);
void DrawStartDot(HDC dc, const LineStyle& style, const POINT& start);
