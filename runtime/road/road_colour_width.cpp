// The width of a colour at a point: its shortest run through the pixel of it nearest the point,
// across the four main directions. The colour choice sizes its background windows by it, so a
// wide road's own fill at a junction is not taken for the land. A symbol drawn on a road (a
// traffic signal) leaves only slivers of the road's fill beside a click on it; then the widest
// run a few px farther out is given as well.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

constexpr std::int32_t kMaxRun = 80;  // px each way: the doubled window of the junction test
constexpr double kWidthSlack = 3.0;   // px farther from the point where a sliver's widest is sought

bool Same(const ScreenPicture& p, std::int32_t x, std::int32_t y, std::uint32_t rgb) {
    return x >= 0 && y >= 0 && x < p.width && y < p.height &&
           WithinInk(p.pixels[static_cast<std::size_t>(y) * p.width + x], rgb);
}

// The colour's width at one of its pixels: its shortest run through it across the four main
// directions (diagonal runs counted in px).
double RunWidth(const ScreenPicture& p, Pixel at, std::uint32_t rgb) {
    const int dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    double width = 1e9;
    for (const auto& d : dirs) {
        std::int32_t run = 1;
        for (int sign = -1; sign <= 1; sign += 2) {
            for (std::int32_t k = 1; k <= kMaxRun; ++k) {
                if (!Same(p, at.x + sign * k * d[0], at.y + sign * k * d[1], rgb)) {
                    break;
                }
                ++run;
            }
        }
        width = std::min(width, run * (d[0] != 0 && d[1] != 0 ? std::sqrt(2.0) : 1.0));
    }
    return width;
}

// The width of the colour at the pixel of it nearest a point; 0 when it is not near. When that is
// a sliver (under kMinFillWidth), `widest` gets the largest width at its pixels up to kWidthSlack
// farther from the point, else the same: a symbol drawn on a road (a traffic signal) leaves only
// slivers of the road's fill beside a click on it.
}  // namespace

double ColourWidthNear(const ScreenPicture& p, Pixel c, std::uint32_t rgb, std::int32_t reach,
                       double* widest) {
    Pixel at{0, 0};
    std::int64_t best = -1;
    for (std::int32_t y = c.y - reach; y <= c.y + reach; ++y) {
        for (std::int32_t x = c.x - reach; x <= c.x + reach; ++x) {
            const std::int64_t d =
                std::int64_t(x - c.x) * (x - c.x) + std::int64_t(y - c.y) * (y - c.y);
            if ((best < 0 || d < best) && Same(p, x, y, rgb)) {
                best = d;
                at = {x, y};
            }
        }
    }
    if (best < 0) {
        *widest = 0.0;
        return 0.0;
    }
    const double width = RunWidth(p, at, rgb);
    *widest = width;
    if (width >= kMinFillWidth) {
        return width;
    }
    const double limit = std::sqrt(static_cast<double>(best)) + kWidthSlack;
    const auto r = static_cast<std::int32_t>(std::ceil(limit));
    for (std::int32_t y = c.y - r; y <= c.y + r; ++y) {
        for (std::int32_t x = c.x - r; x <= c.x + r; ++x) {
            if (std::hypot(x - c.x, y - c.y) <= limit && Same(p, x, y, rgb)) {
                *widest = std::max(*widest, RunWidth(p, {x, y}, rgb));
            }
        }
    }
    return width;
}

}  // namespace road
