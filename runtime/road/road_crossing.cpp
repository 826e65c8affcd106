// A long stretch off the road that is the crossing of a wider road. The chain leaves the road's
// colour where another road, drawn wider and in its own colour, runs across it, and takes it
// up again on the far side. That stretch may be longer than the off-road limit, which is there
// for a trace that left the road and for things drawn on the road that hide its direction. A
// crossing hides nothing: the road comes up to it and leaves it on the road's own colour, both
// in the direction of the straight line across, so the way across is that line.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

constexpr double kApproachWidths = 2.0;  // road widths of road either side that show its way
constexpr double kMinApproach = 6.0;     // px, at least
constexpr double kMinMeasured = 0.5;     // share of the approach on cuts of its own, not bridged
constexpr double kAligned = 0.99;        // cosine between the approach and the line across

bool OnRoad(const RoadField& field, Pixel p) {
    return field.Inside(p.x, p.y) && field.membership[field.Index(p.x, p.y)] >= 128;
}

// The index of the line's point nearest p, from index `from` on.
std::size_t Nearest(const std::vector<Point>& line, Pixel p, std::size_t from) {
    std::size_t best = from;
    double bestD = INFINITY;
    for (std::size_t i = from; i < line.size(); ++i) {
        const double d = std::hypot(line[i].x - p.x, line[i].y - p.y);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// The index about `length` px along the line from `at` in the direction `step` (+1 or -1), or
// -1 when the line ends first; *measured gets the share of the points passed that were moved
// by cross-sections of their own.
long Walk(const RefinedLine& line, std::size_t at, int step, double length, double* measured) {
    double walked = 0.0;
    long i = static_cast<long>(at), on = 0, all = 0;
    while (walked < length) {
        const long next = i + step;
        if (next < 0 || next >= static_cast<long>(line.points.size())) {
            return -1;
        }
        walked += std::hypot(line.points[next].x - line.points[i].x,
                             line.points[next].y - line.points[i].y);
        i = next;
        ++all;
        on += static_cast<std::size_t>(i) < line.measured.size() && line.measured[i] ? 1 : 0;
    }
    *measured = all > 0 ? static_cast<double>(on) / all : 0.0;
    return i;
}

double Cosine(Point a, Point b, Point c, Point d) {
    const double ux = b.x - a.x, uy = b.y - a.y, vx = d.x - c.x, vy = d.y - c.y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    return lu > 0 && lv > 0 ? (ux * vx + uy * vy) / (lu * lv) : -1.0;
}

}  // namespace

bool StraightCrossing(const RoadField& field, const std::vector<Pixel>& chain, const OffRoad& off,
                      const RefinedLine& line) {
    if (off.longestTo >= chain.size() || off.longestFrom >= off.longestTo ||
        line.points.size() < 2 || !OnRoad(field, chain[off.longestFrom]) ||
        !OnRoad(field, chain[off.longestTo])) {
        return false;
    }
    const std::size_t a = Nearest(line.points, chain[off.longestFrom], 0);
    const std::size_t b = Nearest(line.points, chain[off.longestTo], a);
    // The first road width beside the crossing is left out: there the two roads' edges meet
    // and blur, and the cross-sections are cut short.
    const double skip = line.roadWidth;
    const double approach = std::max(kMinApproach, kApproachWidths * line.roadWidth);
    double measured = 0.0, measuredBefore = 0.0, measuredAfter = 0.0;
    const long nearBefore = b > a ? Walk(line, a, -1, skip, &measured) : -1;
    const long nearAfter = b > a ? Walk(line, b, 1, skip, &measured) : -1;
    if (nearBefore < 0 || nearAfter < 0) {
        return false;
    }
    const long before =
        Walk(line, static_cast<std::size_t>(nearBefore), -1, approach, &measuredBefore);
    const long after = Walk(line, static_cast<std::size_t>(nearAfter), 1, approach, &measuredAfter);
    if (before < 0 || after < 0 || measuredBefore < kMinMeasured || measuredAfter < kMinMeasured) {
        return false;
    }
    const std::vector<Point>& p = line.points;
    const Point from = p[static_cast<std::size_t>(nearBefore)];
    const Point to = p[static_cast<std::size_t>(nearAfter)];
    return Cosine(p[static_cast<std::size_t>(before)], from, from, to) >= kAligned &&
           Cosine(from, to, to, p[static_cast<std::size_t>(after)]) >= kAligned;
}

}  // namespace road
