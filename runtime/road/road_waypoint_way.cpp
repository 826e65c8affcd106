// The way from a search's point to another point, read from the search at once: the road pixel
// reached nearest the point (within kSnapRadius), the chain of pixels walked back from it to
// the start, then the checks and the centre line of road following: a chain that leaves the
// road for too long, or whose cross-sections mostly miss the road, is refused, as is one much
// longer than the straight distance (a wrong turn the user corrects with a point between); the
// refined line is carried to the projections of the two points.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "runtime/road/road_waypoint_steps.h"

namespace road {
namespace {

constexpr std::int32_t kSnapRadius = 10;  // px from the point to the road pixel taken
constexpr double kMaxOffRoadStretch = 20.0;
constexpr double kMaxOffRoadShare = 0.5;
constexpr double kMinFoundShare = 0.6;
constexpr double kMaxDetour = 3.0;  // the way's pixels per pixel of straight distance
constexpr double kDetourAllowance = 100.0;
constexpr double kEndExtension = 6.0;  // px beyond a road width: more than the ends' cut

bool Reached(const WaypointState& s, std::int32_t x, std::int32_t y) {
    const RoadField& f = s.field;
    if (!f.Inside(x, y))
        return false;
    const std::int32_t i = f.Index(x, y);
    return f.membership[i] >= 128 &&
           (s.step[i] != kNotReached || (x == s.startPixel.x && y == s.startPixel.y));
}

// The reached road pixel nearest to (px, py); false when none lies within kSnapRadius.
bool NearestReached(const WaypointState& s, double px, double py, Pixel* out) {
    const std::int32_t cx = static_cast<std::int32_t>(std::lround(px));
    const std::int32_t cy = static_cast<std::int32_t>(std::lround(py));
    double best = INFINITY;
    for (std::int32_t y = cy - kSnapRadius; y <= cy + kSnapRadius; ++y) {
        for (std::int32_t x = cx - kSnapRadius; x <= cx + kSnapRadius; ++x) {
            const double d = (x - px) * (x - px) + (y - py) * (y - py);
            if (d < best && d <= kSnapRadius * kSnapRadius && Reached(s, x, y)) {
                best = d;
                *out = {x, y};
            }
        }
    }
    return best < INFINITY;
}

RoadVerdict Way(const WaypointState& s, RoadPoint to, RoadResult* result) {
    const double tx = to.x - s.screenLeft, ty = to.y - s.screenTop;
    if (!(std::fabs(tx) < 1e9 && std::fabs(ty) < 1e9)) {
        return kRoadNoPicture;  // also NaN
    }
    Pixel end{0, 0};
    if (!NearestReached(s, tx, ty, &end)) {
        return kRoadClicksOffLine;
    }
    const RoadField& f = s.field;
    const double straight = std::hypot(end.x - s.start.x, end.y - s.start.y);
    const std::size_t most = static_cast<std::size_t>(kMaxDetour * straight + kDetourAllowance);
    std::vector<Pixel> chain;
    for (Pixel at = end;;) {
        chain.push_back(at);
        if (at.x == s.startPixel.x && at.y == s.startPixel.y)
            break;
        if (chain.size() > most)
            return kRoadNoPath;  // much longer than the straight distance
        const std::uint8_t k = s.step[f.Index(at.x, at.y)];
        at = {at.x - kWayDx[k], at.y - kWayDy[k]};
    }
    if (chain.size() < 2) {
        return kRoadNoTrace;  // the point is the start
    }
    std::reverse(chain.begin(), chain.end());
    const OffRoad off = MeasureOffRoad(f, chain);
    if (off.longest > kMaxOffRoadStretch || off.share > kMaxOffRoadShare) {
        return kRoadOffRoad;
    }
    const RefinedLine line = RefineCentreLine(f, chain);
    if (line.foundShare < kMinFoundShare) {
        return kRoadOffRoad;
    }
    // Carried to the point's own projection when it lies on the road (also past the road's
    // end into a junction with a road of another colour), else to the road pixel's. A start
    // beside the road's line (a click in the middle of a wider road where this one leaves
    // it) is joined straight to where the way enters the road.
    Point entry = s.start;
    for (const Pixel& c : chain) {
        if (f.membership[f.Index(c.x, c.y)] >= 128) {
            entry = {static_cast<double>(c.x), static_cast<double>(c.y)};
            break;
        }
    }
    const Point starts[2] = {s.start, entry};
    const Point endings[2] = {{tx, ty}, {static_cast<double>(end.x), static_cast<double>(end.y)}};
    std::vector<Point> ends;
    RoadVerdict verdict = kRoadClicksOffLine;
    int k = 0;
    for (; k < 4 && verdict == kRoadClicksOffLine; ++k) {
        verdict = FinishEnds(line, starts[k / 2], endings[k % 2], &ends);
    }
    if (verdict == kRoadClicksOffLine) {
        // An end in a bend tighter than what the ends are cut back by (a hairpin): the end
        // pixel lies on the road where the chain ends, so the line is carried on straight past
        // it by that much, and only the carried piece is cut off again.
        RefinedLine longer = line;
        const std::size_t n = line.points.size();
        const Point a = line.points[n >= 4 ? n - 4 : 0], b = line.points[n - 1];
        const double d = std::hypot(b.x - a.x, b.y - a.y);
        for (int i = 1; d > 0 && i <= static_cast<int>(line.roadWidth + kEndExtension); ++i) {
            longer.points.push_back({b.x + (b.x - a.x) / d * i, b.y + (b.y - a.y) / d * i});
            longer.measured.push_back(1);
        }
        for (k = 0; k < 2 && verdict == kRoadClicksOffLine; ++k) {
            verdict = FinishEnds(longer, starts[k], endings[1], &ends);
        }
        k = 2 * k - 1;
    }
    if (verdict != kRoadFollowed) {
        return verdict;
    }
    if ((k - 1) / 2 == 1) {
        ends.insert(ends.begin(), s.start);
    }
    for (const Point& p : ends) {
        result->centreLine.push_back({p.x + s.screenLeft, p.y + s.screenTop});
    }
    result->length = PolylineLength(ends);
    return kRoadFollowed;
}

}  // namespace
}  // namespace road

RoadResult WayToPoint(const WaypointSearch& search, RoadPoint to) {
    RoadResult result;
    result.verdict = search.verdict;
    if (search.verdict == kRoadFollowed && search.state) {
        try {
            result.verdict = road::Way(*search.state, to, &result);
        } catch (const std::bad_alloc&) {
            result.verdict = kRoadTooLarge;
        }
    } else if (search.verdict == kRoadFollowed) {
        result.verdict = kRoadNoPicture;
    }
    result.searchBytes = search.searchBytes;
    if (result.verdict != kRoadFollowed) {
        result.centreLine.clear();
        result.length = 0.0;
    }
    return result;
}
