// A route clicked along a test road the way a person measures click by click: the road's ends
// and points every 200 to 300 px of road, each up to 2 px beside the centre line, and the
// route's length as the program sums it (each search from where the last way ended, keeping
// its road; a way not found from the point alone looked for with the colour at both points).
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/road/road_waypoints.h"
#include "tests/road/road_pictures.h"

// The clicks along the road, screen points of the picture.
std::vector<RoadPoint> ClicksAlong(const TestRoad& road, const ScreenPicture& picture,
                                   std::uint32_t seed);

struct ClickedRoute {
    double length = 0.0;  // px, the sum of the ways
    double truth = 0.0;   // px along the true line between the end clicks' projections
    RoadVerdict verdict = kRoadFollowed;  // the first way's verdict that was not followed
    std::size_t refusedAt = 0;            // the click whose way was refused (0: none)
};
ClickedRoute MeasureClicked(const ScreenPicture& picture, const TestRoad& road,
                            const std::vector<RoadPoint>& clicks);
