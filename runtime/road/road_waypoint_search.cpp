// The search at a click: the road colour at the point (road_waypoint_colour.cpp), the road field
// over the whole box, and one least-cost search from the point to every pixel it can reach
// (Dijkstra over the 8-connected pixels, the step costs of road_path.cpp). The search goes over
// road pixels and over pixels at most kBridge away from one, so a label, a shield or a junction
// mark on the road is crossed at the cost of an off-road pixel, while open country between roads is
// never searched. Its work and buffers are bounded by the box, which is at most the road field's
// largest.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <queue>
#include <vector>

#include "runtime/road/road_waypoint_steps.h"

namespace road {
namespace {

constexpr std::int32_t kMaxPictureSide = 1 << 15;
constexpr std::int32_t kFieldMargin = 32;  // what BuildRoadField adds around its trace
constexpr std::int32_t kRowSpacing = 38;   // corridor rows: every pixel within the radius
constexpr std::int32_t kMaxBoxWidth = 3840 - 2 * kFieldMargin;
constexpr std::int32_t kMaxBoxHeight = 2160 - 2 * kFieldMargin;
constexpr std::uint8_t kBridge = 10;  // px off the road the search may go

struct Open {
    float cost;
    std::int32_t index;
    bool operator>(const Open& o) const { return cost > o.cost; }
};

// A trace that zigzags over the box row by row, so that its corridor covers all of it.
std::vector<Pixel> CoveringTrace(std::int32_t left, std::int32_t top, std::int32_t right,
                                 std::int32_t bottom) {
    std::vector<Pixel> trace;
    bool forward = true;
    for (std::int32_t y = top;; y = std::min(bottom, y + kRowSpacing)) {
        trace.push_back({forward ? left : right, y});
        trace.push_back({forward ? right : left, y});
        forward = !forward;
        if (y == bottom)
            break;
    }
    return trace;
}

// Per pixel of the box, the distance to the nearest road pixel in the 3-4 chamfer metric
// (a third of a pixel per unit), saturated: road pixels 0.
std::vector<std::uint8_t> DistanceToRoad(const RoadField& f) {
    const std::int32_t w = f.width, h = f.height;
    std::vector<std::uint8_t> d(static_cast<std::size_t>(w) * h, 255);
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (f.membership[i] >= 128)
            d[i] = 0;
    }
    auto relax = [&](std::size_t i, std::int32_t x, std::int32_t y, std::int32_t add) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        const std::int32_t v = d[static_cast<std::size_t>(y) * w + x] + add;
        if (v < d[i])
            d[i] = static_cast<std::uint8_t>(v);
    };
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            relax(i, x - 1, y, 3);
            relax(i, x - 1, y - 1, 4);
            relax(i, x, y - 1, 3);
            relax(i, x + 1, y - 1, 4);
        }
    }
    for (std::int32_t y = h - 1; y >= 0; --y) {
        for (std::int32_t x = w - 1; x >= 0; --x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            relax(i, x + 1, y, 3);
            relax(i, x + 1, y + 1, 4);
            relax(i, x, y + 1, 3);
            relax(i, x - 1, y + 1, 4);
        }
    }
    return d;
}

// towards: the other point when the colour must run at both (null: the point alone); known:
// the colour of the last way's road.
RoadVerdict Search(const ScreenPicture& picture, RoadPoint start, const RoadPoint* towards,
                   const RoadColour* known, WaypointSearch* out) {
    if (picture.width <= 0 || picture.height <= 0 || picture.width > kMaxPictureSide ||
        picture.height > kMaxPictureSide ||
        static_cast<std::uint64_t>(picture.pixels.size()) !=
            static_cast<std::uint64_t>(picture.width) *
                static_cast<std::uint64_t>(picture.height)) {
        return kRoadNoPicture;
    }
    const double sx = start.x - picture.left, sy = start.y - picture.top;
    if (!(sx > -0.5 && sy > -0.5 && sx < picture.width - 0.5 && sy < picture.height - 0.5)) {
        return kRoadNoPicture;  // also NaN
    }
    auto state = std::make_unique<WaypointState>();
    state->screenLeft = picture.left;
    state->screenTop = picture.top;
    state->start = {sx, sy};
    const Pixel s{static_cast<std::int32_t>(std::lround(sx)),
                  static_cast<std::int32_t>(std::lround(sy))};
    state->startPixel = s;

    RoadColour& colour = state->colour;
    if (towards != nullptr) {
        const double ex = towards->x - picture.left, ey = towards->y - picture.top;
        if (!(ex > -0.5 && ey > -0.5 && ex < picture.width - 0.5 && ey < picture.height - 0.5)) {
            return kRoadNoPicture;
        }
        const Pixel e{static_cast<std::int32_t>(std::lround(ex)),
                      static_cast<std::int32_t>(std::lround(ey))};
        if (!ChooseRoadColour(picture, {s, e}, &colour)) {
            return kRoadNoColour;
        }
    } else if (!ColourAtPoint(picture, s, known, &colour)) {
        return kRoadNoColour;
    }
    // The box: the picture, or the largest box the field takes, around the point.
    const std::int32_t bw = std::min(picture.width, kMaxBoxWidth);
    const std::int32_t bh = std::min(picture.height, kMaxBoxHeight);
    const std::int32_t left = std::clamp(s.x - bw / 2, 0, picture.width - bw);
    const std::int32_t top = std::clamp(s.y - bh / 2, 0, picture.height - bh);
    RoadField& field = state->field;
    if (!BuildRoadField(picture, CoveringTrace(left, top, left + bw - 1, top + bh - 1), colour,
                        &field)) {
        return kRoadTooLarge;
    }
    const std::size_t n = static_cast<std::size_t>(field.width) * field.height;
    const std::vector<std::uint8_t> near = DistanceToRoad(field);
    auto cost = [&field](std::size_t i) {
        return 1.0 + 20.0 * (1.0 - field.membership[i] / 255.0) +
               1.0 / (1.0 + field.edgeDistance[i] / 64.0);
    };
    std::vector<float> spent(n, std::numeric_limits<float>::infinity());
    std::vector<std::uint8_t>& step = state->step;
    step.assign(n, kNotReached);
    std::vector<Open> heap;
    std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open(std::greater<Open>(),
                                                                          std::move(heap));
    std::size_t mostOpen = 0;
    const std::int32_t from = field.Index(s.x, s.y);
    spent[from] = 0.0f;
    open.push({0.0f, from});
    while (!open.empty()) {
        const Open top = open.top();
        open.pop();
        if (top.cost > spent[top.index]) {
            continue;  // reached more cheaply since
        }
        const std::int32_t at = top.index;
        const std::int32_t x = field.left + at % field.width, y = field.top + at / field.width;
        const double here = cost(at);
        for (std::int32_t k = 0; k < 8; ++k) {
            const std::int32_t nx = x + kWayDx[k], ny = y + kWayDy[k];
            if (!field.Inside(nx, ny)) {
                continue;
            }
            const std::int32_t next = field.Index(nx, ny);
            if (near[next] > 3 * kBridge) {
                continue;
            }
            const double length = k < 4 ? 1.0 : std::sqrt(2.0);
            const float total = static_cast<float>(spent[at] + 0.5 * (here + cost(next)) * length);
            if (total < spent[next]) {
                spent[next] = total;
                step[next] = static_cast<std::uint8_t>(k);
                open.push({total, next});
            }
        }
        mostOpen = std::max(mostOpen, open.size());
    }
    step[from] = kNotReached;
    out->searchBytes = n * (sizeof(float) + 2 * sizeof(std::uint8_t)) + mostOpen * sizeof(Open) +
                       n * (3 * sizeof(std::uint8_t) + sizeof(std::uint16_t));
    out->state = std::move(state);
    return kRoadFollowed;
}

}  // namespace
}  // namespace road

WaypointSearch::WaypointSearch() = default;
WaypointSearch::~WaypointSearch() = default;
WaypointSearch::WaypointSearch(WaypointSearch&&) noexcept = default;
WaypointSearch& WaypointSearch::operator=(WaypointSearch&&) noexcept = default;

namespace {

WaypointSearch Run(const ScreenPicture& picture, RoadPoint start, const RoadPoint* towards,
                   const WaypointSearch* before) {
    WaypointSearch search;
    const road::RoadColour* known =
        before != nullptr && before->state ? &before->state->colour : nullptr;
    try {
        search.verdict = road::Search(picture, start, towards, known, &search);
    } catch (const std::bad_alloc&) {
        search.verdict = kRoadTooLarge;
    }
    if (search.verdict != kRoadFollowed) {
        search.state.reset();
    }
    return search;
}

}  // namespace

WaypointSearch SearchFromPoint(const ScreenPicture& picture, RoadPoint start,
                               const WaypointSearch* before) {
    return Run(picture, start, nullptr, before);
}

WaypointSearch SearchTowards(const ScreenPicture& picture, RoadPoint start, RoadPoint end) {
    return Run(picture, start, &end, nullptr);
}
