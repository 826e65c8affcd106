// The road's colour at a clicked point. Road following has a whole trace to tell a road's fill
// from its casing and from the lines beside it; a click has only itself. It lies on the road
// or at most a little beside it, so the colour is the one most pixels near the click show,
// nearer pixels counting more, once the background (a colour that fills much of the area
// around the click) is left out. The spread of the membership is found as road following finds
// it: the distance to the nearest other common colour around the click, within bounds. Along a
// route the road of the last way is kept wherever it runs at the click, so a click at a
// junction goes on along the road it came by.
#include <algorithm>
#include <cstdint>
#include <map>

#include "runtime/road/road_waypoint_steps.h"

namespace road {
namespace {

constexpr std::int32_t kNearRadius = 3;   // the click's own neighbourhood
constexpr std::int32_t kAreaRadius = 20;  // the 41 x 41 window around it
constexpr double kSameColour = 10.0;
constexpr double kBackgroundShare = 0.4;
constexpr std::int32_t kMinWeight = 6;  // about three pixels next to the click
constexpr double kMinSpread = 16.0, kMaxSpread = 90.0;

// Colour -> count over the pixels within radius of c (squared distances up to radius^2),
// each weighted by weight(squared distance).
template <typename Weight>
std::map<std::uint32_t, std::int32_t> Count(const ScreenPicture& p, Pixel c, std::int32_t radius,
                                            Weight weight) {
    std::map<std::uint32_t, std::int32_t> counts;
    for (std::int32_t y = std::max(0, c.y - radius); y <= std::min(p.height - 1, c.y + radius);
         ++y) {
        for (std::int32_t x = std::max(0, c.x - radius); x <= std::min(p.width - 1, c.x + radius);
             ++x) {
            const std::int32_t d2 = (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y);
            if (d2 <= radius * radius)
                counts[p.pixels[static_cast<std::size_t>(y) * p.width + x] & 0xFFFFFFu] +=
                    weight(d2);
        }
    }
    return counts;
}

}  // namespace

bool ColourAtPoint(const ScreenPicture& picture, Pixel click, const RoadColour* known,
                   RoadColour* colour) {
    const auto area = Count(picture, click, kAreaRadius, [](std::int32_t) { return 1; });
    std::int32_t all = 0;
    for (const auto& [rgb, n] : area) all += n;
    // Pixels of about this colour in the area, which includes the near ones.
    auto alike = [&area](std::uint32_t rgb) {
        std::int32_t n = 0;
        for (const auto& [other, count] : area)
            if (ColourDistance(other, rgb) <= kSameColour)
                n += count;
        return n;
    };
    // Weight 3 within one pixel, 2 within two, 1 beyond.
    const auto near = Count(picture, click, kNearRadius, [](std::int32_t d2) {
        return d2 <= 2 ? 3 : d2 <= 5 ? 2 : 1;
    });
    if (known != nullptr) {
        std::int32_t weight = 0;
        for (const auto& [rgb, w] : near)
            if (ColourDistance(rgb, known->rgb) <= kSameColour)
                weight += w;
        if (weight >= kMinWeight) {
            *colour = *known;
            return true;
        }
    }
    bool found = false;
    std::int32_t best = 0;
    for (const auto& [rgb, weight] : near) {
        if (weight < kMinWeight || weight <= best || alike(rgb) > kBackgroundShare * all)
            continue;
        found = true;
        best = weight;
        colour->rgb = rgb;
    }
    if (!found)
        return false;
    double nearest = kMaxSpread;
    for (const auto& [rgb, n] : area) {
        const double d = ColourDistance(rgb, colour->rgb);
        if (n * 50 >= all && d > kSameColour)
            nearest = std::min(nearest, d);
    }
    colour->spread = std::max(kMinSpread, nearest);
    return true;
}

}  // namespace road
