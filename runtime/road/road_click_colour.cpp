// The clicks on a thin road. A hand clicks on a thin line within its aim, so the road's colour
// lies that near each click. A thin road found farther from a click is a strip beside the line
// the hand clicked on: the shaded rim of a dashed path's band, whose dashes and pale middle are
// other colours. Its line runs a few pixels to one side of the path, and in a bend that alone
// takes more than the promised accuracy off the length or adds it.
#include <cmath>
#include <cstdint>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

bool RoadWithinAim(const RoadField& field, Point click) {
    const auto reach = static_cast<std::int32_t>(std::ceil(kClickAim));
    const auto cx = static_cast<std::int32_t>(std::lround(click.x));
    const auto cy = static_cast<std::int32_t>(std::lround(click.y));
    for (std::int32_t dy = -reach; dy <= reach; ++dy) {
        for (std::int32_t dx = -reach; dx <= reach; ++dx) {
            if (dx * dx + dy * dy <= kClickAim * kClickAim &&
                field.MembershipAt(cx + dx, cy + dy) >= kOnRoad) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool ClicksOnThinRoad(const RoadField& field, Point startClick, Point endClick) {
    return RoadWithinAim(field, startClick) && RoadWithinAim(field, endClick);
}

}  // namespace road
