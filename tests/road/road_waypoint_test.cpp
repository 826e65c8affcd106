// Measuring click by click on the maps drawn at build time: every road and path of the sample
// hiking map and every street of the town plan, clicked at its ends and at points every 200 to
// 300 px of road, each up to 2 px beside the centre line (road_waypoint_route.h), measures
// within 0.5 % of the true length between the first and the last click's projections. The
// worst error of each road is printed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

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

}  // namespace
