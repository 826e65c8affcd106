// The least-cost way from the start click to the end click inside the corridor: A* over the
// 8-connected pixels of the box, a step costing the mean of its two pixels' costs times 1 or
// sqrt 2. A pixel's cost is 1 + 20 (1 - m) + 1 / (1 + D) (m its membership, D its distance to
// the road's edge), so the way keeps to the road and to its middle. No cost is below 1, so the
// straight distance to the end never overestimates what is left and the first arrival is best.
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <vector>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

constexpr std::int32_t kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
constexpr std::int32_t kDy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
constexpr std::uint8_t kNoStep = 0xFF;
constexpr std::uint8_t kClosed = 0x80;

struct Open {
    double estimate;  // cost so far plus the straight distance to the end
    std::int32_t index;
    bool operator>(const Open& o) const { return estimate > o.estimate; }
};

}  // namespace

std::vector<Pixel> LeastCostPath(const RoadField& field, Pixel start, Pixel end,
                                 std::uint64_t* workBytes) {
    std::vector<Pixel> chain;
    if (!field.Inside(start.x, start.y) || !field.Inside(end.x, end.y)) {
        return chain;
    }
    const std::size_t n = static_cast<std::size_t>(field.width) * field.height;
    std::vector<float> cost(n);
    for (std::size_t i = 0; i < n; ++i) {
        cost[i] = static_cast<float>(1.0 + 20.0 * (1.0 - field.membership[i] / 255.0) +
                                     1.0 / (1.0 + field.edgeDistance[i]));
    }
    std::vector<float> spent(n, std::numeric_limits<float>::infinity());
    std::vector<std::uint8_t> step(n, kNoStep);  // the step that reached a pixel, | kClosed
    std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
    std::size_t mostOpen = 0;
    auto remaining = [&](std::int32_t x, std::int32_t y) {
        return std::hypot(static_cast<double>(end.x - x), static_cast<double>(end.y - y));
    };
    const std::int32_t from = field.Index(start.x, start.y), to = field.Index(end.x, end.y);
    spent[from] = 0.0f;
    open.push({remaining(start.x, start.y), from});
    bool reached = false;
    while (!open.empty()) {
        const std::int32_t at = open.top().index;
        open.pop();
        if (step[at] != kNoStep && (step[at] & kClosed)) {
            continue;
        }
        step[at] = static_cast<std::uint8_t>(step[at] == kNoStep ? kClosed : step[at] | kClosed);
        if (at == to) {
            reached = true;
            break;
        }
        const std::int32_t x = field.left + at % field.width, y = field.top + at / field.width;
        for (std::int32_t k = 0; k < 8; ++k) {
            const std::int32_t nx = x + kDx[k], ny = y + kDy[k];
            if (!field.Inside(nx, ny)) {
                continue;
            }
            const std::int32_t next = field.Index(nx, ny);
            if (!field.corridor[next] || (step[next] != kNoStep && (step[next] & kClosed))) {
                continue;
            }
            const double length = k < 4 ? 1.0 : std::sqrt(2.0);
            const double total = spent[at] + 0.5 * (cost[at] + cost[next]) * length;
            if (total < spent[next]) {
                spent[next] = static_cast<float>(total);
                step[next] = static_cast<std::uint8_t>(k);
                open.push({total + remaining(nx, ny), next});
            }
        }
        mostOpen = std::max(mostOpen, open.size());
    }
    *workBytes = n * (sizeof(float) * 2 + sizeof(std::uint8_t)) + mostOpen * sizeof(Open);
    if (!reached) {
        return chain;
    }
    for (std::int32_t at = to; at != from;) {
        const std::int32_t x = field.left + at % field.width, y = field.top + at / field.width;
        chain.push_back({x, y});
        const std::int32_t k = step[at] & ~kClosed;
        at = field.Index(x - kDx[k], y - kDy[k]);
    }
    chain.push_back(start);
    return std::vector<Pixel>(chain.rbegin(), chain.rend());
}

}  // namespace road
