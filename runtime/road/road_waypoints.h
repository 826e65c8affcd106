// Measuring click by click: the road between two points found without a trace. One search
// runs from a clicked point over the road-like pixels of a picture of the screen (the road's
// colour and width read there as road following reads them); afterwards the way to any other
// point comes out at once by walking back from the road pixel nearest that point, refined to
// the road's centre line. Portable (no windows.h): the window layer takes the picture, the
// application draws the way and sums it.
#pragma once
#include <cstdint>
#include <memory>

#include "runtime/road/road_following.h"

namespace road {
struct WaypointState;  // road_waypoint_steps.h
}

// What one search from a point found; move-only, owns its buffers (about 10 bytes per pixel
// of the box searched).
struct WaypointSearch {
    WaypointSearch();
    ~WaypointSearch();
    WaypointSearch(WaypointSearch&&) noexcept;
    WaypointSearch& operator=(WaypointSearch&&) noexcept;

    // kRoadFollowed when roads were searched from the point: kRoadNoPicture for a bad picture
    // or a point outside it, kRoadNoColour when no road colour runs at the point,
    // kRoadTooLarge when the buffers could not be had.
    RoadVerdict verdict = kRoadNoPicture;
    std::uint64_t searchBytes = 0;  // the bytes of the search's buffers
    std::unique_ptr<road::WaypointState> state;
};

// The box searched: the picture, or the largest box around the point that the road field
// takes (3840 x 2160 less a margin) when the picture is larger. start: screen coordinates;
// a point on a road's centre line may lie between pixels. Bounded time and memory.
// before: the search the last way came from, or null; its road's colour is kept when it runs
// at the point (the route goes on along the same road), else the colour at the point is taken.
WaypointSearch SearchFromPoint(const ScreenPicture& picture, RoadPoint start,
                               const WaypointSearch* before = nullptr);
// The same with the colour that runs at both points (road following's choice): for a way the
// search from the point alone did not find, as from a junction into the smaller road.
WaypointSearch SearchTowards(const ScreenPicture& picture, RoadPoint start, RoadPoint end);

// The way from the search's point to the road point nearest `to` (a road pixel at most a few
// pixels from it), on the road's centre line from the start's projection to that point's.
// Anything but kRoadFollowed when there is none with certainty: the search found nothing,
// `to` lies outside the box or away from every road reached (kRoadClicksOffLine), the way
// leaves the road for too long (kRoadOffRoad) or is much longer than the straight distance
// (kRoadNoPath). Then the line is empty and the length 0.
RoadResult WayToPoint(const WaypointSearch& search, RoadPoint to);
