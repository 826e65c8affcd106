// Measuring click by click on the maps drawn at build time: every road and path of the sample
// hiking map and every street of the town plan, clicked at its ends and at points every 200 to
// 300 px of road, each up to 2 px beside the centre line (road_waypoint_route.h), measures
// within 0.5 % of the true length between the first and the last click's projections. The
// worst error of each road is printed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "tests/road/road_waypoint_route.h"

namespace {

constexpr double kTolerance = 0.005;
constexpr std::uint32_t kSeeds = 3;

void ExpectEveryRoadWithinTolerance(const std::string& name) {
    TestMap map;
    ASSERT_TRUE(LoadTestMap(KELVARO_ROAD_PICTURES, name, -37, 52, &map));
    for (const auto& [id, road] : map.roads) {
        double worst = 0.0;
        for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
            const std::vector<RoadPoint> clicks = ClicksAlong(road, map.picture, seed * 104729u);
            const ClickedRoute route = MeasureClicked(map.picture, road, clicks);
            EXPECT_EQ(route.verdict, kRoadFollowed)
                << name << " " << id << " seed " << seed << " click " << route.refusedAt;
            if (route.verdict != kRoadFollowed) {
                worst = INFINITY;
                continue;
            }
            const double error = (route.length - route.truth) / route.truth;
            EXPECT_LE(std::fabs(error), kTolerance)
                << name << " " << id << " seed " << seed << ": " << route.length << " px, true "
                << route.truth << " px, " << clicks.size() << " clicks";
            if (std::fabs(error) > std::fabs(worst))
                worst = error;
        }
        std::printf("%s %-4s %-24s %8.1f px  worst %+.3f %%\n", name.c_str(), id.c_str(),
                    road.name.c_str(), road.length, 100.0 * worst);
    }
}

TEST(RoadWaypoints, EveryRoadAndPathOfTheSampleMapClickByClick) {
    ExpectEveryRoadWithinTolerance("wanderkarte");
}

TEST(RoadWaypoints, EveryStreetOfTheTownPlanClickByClick) {
    ExpectEveryRoadWithinTolerance("stadtplan");
}

// A point set on a shield or a name lying on the street, in its middle: the route through it
// is still followed within the tolerance, so the point was placed on the centre line.
TEST(RoadWaypoints, APointOnAShieldOrANameIsPlacedOnTheStreet) {
    TestMap map;
    ASSERT_TRUE(LoadTestMap(KELVARO_ROAD_PICTURES, "stadtplan", -37, 52, &map));
    struct Case {
        const char* street;
        double fraction;  // where the label's middle lies along the street
        const char* what;
    };
    const Case cases[] = {{"HS", 0.45, "shield B 27"},   {"BH", 0.6, "shield L 52"},
                          {"LA", 0.3, "shield K 71"},    {"SC", 0.85, "shield L 52"},
                          {"HS", 0.72, "name on it"},    {"LA", 0.55, "name along it"},
                          {"BH", 0.35, "name along it"}, {"RS", 0.8, "name along it"}};
    for (const Case& c : cases) {
        const TestRoad& road = map.roads.at(c.street);
        const double total = PolylineLength(road.points), at = c.fraction * total;
        const RoadPoint label = Piece(road.points, at, at + 1.0).front();
        std::vector<RoadPoint> clicks = ClicksAlong(road, map.picture, 7u);
        clicks = {clicks.front(),
                  {std::round(label.x) + map.picture.left, std::round(label.y) + map.picture.top},
                  clicks.back()};
        const ClickedRoute route = MeasureClicked(map.picture, road, clicks);
        EXPECT_EQ(route.verdict, kRoadFollowed)
            << c.street << " " << c.what << " click " << route.refusedAt;
        if (route.verdict == kRoadFollowed) {
            EXPECT_LE(std::fabs(route.length - route.truth) / route.truth, kTolerance)
                << c.street << " " << c.what << ": " << route.length << " px, true " << route.truth
                << " px";
        }
    }
}

// Web-map roads where a way between two points threads through the letters of a name or
// bulges into a side street: each route is refused or within the tolerance, never followed
// with a wrong length.
TEST(RoadWaypoints, AWayThatJittersIsNotFollowedWithAWrongLength) {
    const std::pair<const char*, const char*> cases[] = {{"dorf_z17", "r1"},
                                                         {"dorf_z17_s150", "r2"},
                                                         {"dorf_z17_s150", "p1"},
                                                         {"dorf_z18", "p1"},
                                                         {"erlangen-vector-dpr1", "road-44"},
                                                         {"erlangen-vector-dpr15", "path-6"},
                                                         {"erlangen-vector-dpr15", "road-44"}};
    for (const auto& [name, id] : cases) {
        TestMap map;
        ASSERT_TRUE(LoadTestMap(KELVARO_WEB_MAPS, name, 0, 0, &map));
        const TestRoad& road = map.roads.at(id);
        for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
            const ClickedRoute route =
                MeasureClicked(map.picture, road, ClicksAlong(road, map.picture, seed * 104729u));
            if (route.verdict == kRoadFollowed) {
                EXPECT_LE(std::fabs(route.length - route.truth) / route.truth, kTolerance)
                    << name << " " << id << " seed " << seed << ": " << route.length << " px, true "
                    << route.truth << " px";
            }
        }
    }
}

}  // namespace
