// The state one waypoint search keeps between the click (road_waypoint_search.cpp) and the
// ways read from it (road_waypoint_way.cpp): the road field of the box and, for each pixel of
// the box, the cost of the cheapest way from the start and the step that reached it.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/road/road_steps.h"
#include "runtime/road/road_waypoints.h"

namespace road {

constexpr std::uint8_t kNotReached = 0xFF;
constexpr std::int32_t kWayDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
constexpr std::int32_t kWayDy[8] = {0, 0, 1, -1, 1, -1, 1, -1};

// road_waypoint_colour.cpp: the colour of the road at or right beside a click; false when
// nothing but background lies there. A known colour is kept when it runs right at the click.
bool ColourAtPoint(const ScreenPicture& picture, Pixel click, const RoadColour* known,
                   RoadColour* colour);

struct WaypointState {
    std::int32_t screenLeft = 0, screenTop = 0;  // the picture's pixel (0, 0) on the screen
    Point start;                                 // picture coordinates
    Pixel startPixel{0, 0};
    RoadColour colour;
    RoadField field;
    std::vector<std::uint8_t> step;  // per box pixel: the step (0..7) that reached it, or
                                     // kNotReached; the start pixel has kNotReached too
};

}  // namespace road
