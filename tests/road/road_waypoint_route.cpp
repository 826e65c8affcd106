// The clicked route along a test road (see road_waypoint_route.h).
#include "tests/road/road_waypoint_route.h"

#include <cmath>
#include <random>

std::vector<RoadPoint> ClicksAlong(const TestRoad& road, const ScreenPicture& picture,
                                   std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> gap(200.0, 300.0), beside(-2.0, 2.0);
    const double total = PolylineLength(road.points);
    std::vector<double> at{0.0};
    while (at.back() + 300.0 < total) at.push_back(at.back() + gap(random));
    at.push_back(total);
    std::vector<RoadPoint> clicks;
    for (double s : at) {
        const std::vector<RoadPoint> piece =
            s + 2.0 <= total ? Piece(road.points, s, s + 2.0) : Piece(road.points, s - 2.0, s);
        const RoadPoint p = s + 2.0 <= total ? piece.front() : piece.back();
        const double dx = piece.back().x - piece.front().x, dy = piece.back().y - piece.front().y;
        const double d = std::hypot(dx, dy), off = beside(random);
        clicks.push_back({std::round(p.x - dy / d * off) + picture.left,
                          std::round(p.y + dx / d * off) + picture.top});
    }
    return clicks;
}

ClickedRoute MeasureClicked(const ScreenPicture& picture, const TestRoad& road,
                            const std::vector<RoadPoint>& clicks) {
    ClickedRoute route;
    RoadPoint from = clicks.front();
    WaypointSearch search = SearchFromPoint(picture, from);
    for (std::size_t i = 1; i < clicks.size(); ++i) {
        RoadResult way = WayToPoint(search, clicks[i]);
        if (way.verdict != kRoadFollowed) {
            search = SearchTowards(picture, from, clicks[i]);
            way = WayToPoint(search, clicks[i]);
        }
        if (way.verdict != kRoadFollowed) {
            route.verdict = way.verdict;
            route.refusedAt = i;
            return route;
        }
        route.length += way.length;
        from = way.centreLine.back();
        search = SearchFromPoint(picture, from, &search);
    }
    auto inPicture = [&](RoadPoint p) { return RoadPoint{p.x - picture.left, p.y - picture.top}; };
    const double total = PolylineLength(road.points);
    route.truth = ProjectOnto(road.points, inPicture(clicks.back()), total - 10.0, total) -
                  ProjectOnto(road.points, inPicture(clicks.front()), 0.0, 10.0);
    return route;
}
