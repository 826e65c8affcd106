// An end click in a junction. Where a road meets another, its own edges stop and the colour runs
// on across the other road, so nothing in the picture shows where the road's centre line goes in
// there: it may run straight on or turn towards the point the junction is drawn around. A hand
// clicks at that point, so a click in the junction that lies well beside the line's end tells of
// such a turn, and the line carried straight to the click's projection misses it by up to the
// click's distance. On a plain stretch the road's edges show its course, and a click within the
// road's half width is only the hand's aim. So at a click in a junction the distance beyond the
// middle half of the road counts against the accuracy a followed line promises, the same as the
// distance beyond the half width does at any click (road_ends.cpp).
#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

// The road's colour runs this far past its half width on the click's side: a junction.
constexpr double kJunctionMargin = 2.0;  // px
// At a click in a junction, the share of the on-road distance a click may lie beside the line.
constexpr double kJunctionAim = 0.5;
constexpr std::size_t kDirectionPoints = 5;  // points along the line that give its direction

// How far the click lies beside the line's end (px), and whether the road's colour runs on past
// its half width towards the click there.
double EndApart(const RoadField& field, const std::vector<Point>& line, bool fromEnd, Point click,
                double roadWidth, bool* inJunction) {
    const std::size_t n = line.size();
    const Point e = fromEnd ? line[n - 1] : line[0];
    const std::size_t k = std::min(n - 1, kDirectionPoints);
    const Point inward = fromEnd ? line[n - 1 - k] : line[k];
    const double apart = std::hypot(click.x - e.x, click.y - e.y);
    *inJunction = false;
    const double ux = inward.x - e.x, uy = inward.y - e.y, len = std::hypot(ux, uy);
    if (len <= 0 || apart <= 0) {
        return apart;
    }
    // The normal of the line at its end, turned to the click's side.
    double nx = -uy / len, ny = ux / len;
    if ((click.x - e.x) * nx + (click.y - e.y) * ny < 0) {
        nx = -nx;
        ny = -ny;
    }
    const double reach = 0.5 * roadWidth + kJunctionMargin;
    bool on = true;
    for (double t = 0.0; t <= reach && on; t += 0.5) {
        on = field.MembershipAt(e.x + nx * t, e.y + ny * t) >= kOnRoad;
    }
    *inJunction = on;
    return apart;
}

}  // namespace

bool JunctionEndsSure(const RoadField& field, const std::vector<Point>& ends, Point startClick,
                      Point endClick, double roadWidth) {
    if (ends.size() < 2) {
        return false;
    }
    const double onRoad = std::max(0.5 * roadWidth, kClickAim);
    double doubt = 0.0;
    for (int end = 0; end < 2; ++end) {
        bool inJunction = false;
        const double apart = EndApart(field, ends, end == 1, end == 1 ? endClick : startClick,
                                      roadWidth, &inJunction);
        doubt += std::max(0.0, apart - (inJunction ? kJunctionAim * onRoad : onRoad));
    }
    return doubt <= kPromisedShare * PolylineLength(ends);
}

}  // namespace road
