// The clicks on a thin road. A hand clicks on a thin line within its aim, so the road's colour
// lies that near each click. A thin road found farther from a click is a strip beside the line
// the hand clicked on: the shaded rim of a dashed path's band, whose dashes and pale middle are
// other colours. Its line runs a few pixels to one side of the path, and in a bend that alone
// takes more than the promised accuracy off the length or adds it. The same test on the picture
// itself, before any field is built, tells whether a colour chosen late lies where the hand
// clicked.
#include <cmath>
#include <cstdint>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

// Whether `onRoad(x, y)` holds at a pixel within the hand's aim of (cx, cy).
template <typename OnRoad>
bool AnyWithinAim(std::int32_t cx, std::int32_t cy, const OnRoad& onRoad) {
    const auto reach = static_cast<std::int32_t>(std::ceil(kClickAim));
    for (std::int32_t dy = -reach; dy <= reach; ++dy) {
        for (std::int32_t dx = -reach; dx <= reach; ++dx) {
            if (dx * dx + dy * dy <= kClickAim * kClickAim && onRoad(cx + dx, cy + dy)) {
                return true;
            }
        }
    }
    return false;
}

bool RoadWithinAim(const RoadField& field, Point click) {
    return AnyWithinAim(
        static_cast<std::int32_t>(std::lround(click.x)),
        static_cast<std::int32_t>(std::lround(click.y)),
        [&field](std::int32_t x, std::int32_t y) { return field.MembershipAt(x, y) >= kOnRoad; });
}

bool InkWithinAim(const ScreenPicture& p, Pixel click, const RoadColour& colour) {
    return AnyWithinAim(click.x, click.y, [&](std::int32_t x, std::int32_t y) {
        return x >= 0 && y >= 0 && x < p.width && y < p.height &&
               ColourDistance(p.pixels[static_cast<std::size_t>(y) * p.width + x] & 0xFFFFFFu,
                              colour.rgb) <= (1.0 - kOnRoad) * colour.spread;
    });
}

}  // namespace

bool ClicksOnThinRoad(const RoadField& field, Point startClick, Point endClick) {
    return RoadWithinAim(field, startClick) && RoadWithinAim(field, endClick);
}

bool ClicksOnInk(const ScreenPicture& picture, Pixel startClick, Pixel endClick,
                 const RoadColour& colour) {
    return InkWithinAim(picture, startClick, colour) && InkWithinAim(picture, endClick, colour);
}

}  // namespace road
