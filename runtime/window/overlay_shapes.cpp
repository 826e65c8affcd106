// What a step of the overlay's line draws, and into which tiles. A step of a path is one
// segment (runtime/window/line_drawing.h), drawn into the bitmaps of the tiles it reaches, so
// the overlay needs only the last few points of a path, however long it grows. A straight line
// that moves is erased by drawing it again in the key colour. Which tiles a drawing reaches is
// worked out from its shapes: a segment or a dot, widened by how far the drawing reaches
// beyond its points, clipped against each tile of the shapes' box.
#include <algorithm>

#include "runtime/window/line_drawing.h"
#include "runtime/window/overlay_internal.h"

namespace overlay {
namespace {

static_assert(kColourKey != kLineColour && kColourKey != kStartRingColour,
              "the line's colours must differ from the colour key");
// How far a drawing reaches beyond its points: half the line's width, the start ring.
constexpr int kLineReach = kLineWidth / 2 + 1;
constexpr int kDotReach = kStartRingRadius + 1;

// Interface thread only.
LineStyle g_draw;
LineStyle g_erase;  // the same shapes in the key colour

// What a drawing covers: the segment from `from` to `to` (a dot when they are equal) widened
// by `reach` pixels on every side.
struct Shape {
    POINT from;
    POINT to;
    int reach;
};

RECT ShapeBox(const Shape& shape) {
    return {std::min(shape.from.x, shape.to.x) - shape.reach,
            std::min(shape.from.y, shape.to.y) - shape.reach,
            std::max(shape.from.x, shape.to.x) + shape.reach + 1,
            std::max(shape.from.y, shape.to.y) + shape.reach + 1};
}

// Whether the shape reaches into `area` (clipping the segment against the area widened by the
// shape's reach, after Liang and Barsky).
bool Reaches(const Shape& shape, RECT area) {
    InflateRect(&area, shape.reach, shape.reach);
    const double dx = shape.to.x - shape.from.x;
    const double dy = shape.to.y - shape.from.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(shape.from.x - area.left),
                         static_cast<double>(area.right - 1 - shape.from.x),
                         static_cast<double>(shape.from.y - area.top),
                         static_cast<double>(area.bottom - 1 - shape.from.y)};
    double enter = 0.0, leave = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;  // parallel to this edge and outside it
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter > leave)
            return false;
    }
    return true;
}

// Calls draw(dc) with the bitmap of every tile that one of the shapes reaches. Hidden tiles
// are shown first.
void DrawInto(const Shape* shapes, std::size_t count, const std::function<void(HDC dc)>& draw) {
    if (count == 0)
        return;
    RECT box = ShapeBox(shapes[0]);
    for (std::size_t i = 1; i < count; ++i) {
        const RECT more = ShapeBox(shapes[i]);
        UnionRect(&box, &box, &more);
    }
    const auto reached = [shapes, count](const RECT& area) {
        bool reached = false;
        for (std::size_t i = 0; i < count && !reached; ++i) reached = Reaches(shapes[i], area);
        return reached;
    };
    DrawIntoTiles(box, reached, draw);
}

bool Overlap(const Shape& a, const Shape& b) {
    RECT boxA = ShapeBox(a), boxB = ShapeBox(b), both = {};
    return IntersectRect(&both, &boxA, &boxB) != FALSE;
}

// What the newest step of a path draws on: its new segment, and the start dot where the
// segment may have covered it. Returns the count.
std::size_t StepShapes(const POINT* points, std::size_t count, Shape* shapes) {
    const Shape dot = {points[0], points[0], kDotReach};
    if (count < 2) {
        shapes[0] = dot;
        return 1;
    }
    shapes[0] = {points[count - 2], points[count - 1], kLineReach};
    if (!Overlap(shapes[0], dot))
        return 1;
    shapes[1] = dot;
    return 2;
}

}  // namespace

void PrepareLineStyles() {
    if (g_draw.line)
        return;
    g_draw = MakeLineStyle(kLineColour, kStartRingColour);
    g_erase = MakeLineStyle(kColourKey, kColourKey);
}

void DeleteLineStyles() {
    DeleteLineStyle(&g_draw);
    DeleteLineStyle(&g_erase);
}

void DrawNewestStep(const POINT* points, std::size_t count) {
    Shape shapes[2];
    const std::size_t shapeCount = StepShapes(points, count, shapes);
    DrawInto(shapes, shapeCount, [&](HDC dc) { DrawPathStep(dc, g_draw, points, count); });
}

void DrawStraightLine(const POINT* old, const POINT* line) {
    const POINT& start = line[0];
    const POINT& end = line[1];
    const POINT none[2] = {};
    const POINT* was = old ? old : none;
    const Shape shapes[4] = {{start, end, kLineReach},
                             {start, start, kDotReach},
                             {was[0], was[1], kLineReach},
                             {was[0], was[0], kDotReach}};
    DrawInto(shapes, old ? 4 : 2, [&](HDC dc) {
        if (old)
            DrawPath(dc, g_erase, old, 2);
        DrawPath(dc, g_draw, line, 2);
    });
}

void DrawWholePath(const POINT* points, std::size_t count) {
    for (std::size_t n = 1; n < count; ++n) {
        const Shape segment = {points[n - 1], points[n], kLineReach};
        DrawInto(&segment, 1, [&](HDC dc) { DrawSegment(dc, g_draw, points[n - 1], points[n]); });
    }
    const Shape dot = {points[0], points[0], kDotReach};
    DrawInto(&dot, 1, [&](HDC dc) { DrawStartDot(dc, g_draw, points[0]); });
}

}  // namespace overlay
