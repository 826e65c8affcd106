// Accuracy of road following against the maps' ground truth: every road and path of the
// sample hiking map and every street of the town plan, traced by a sloppy hand with several
// seeds, measures within 0.5 % of the true length between the perpendicular projections of
// the two clicks onto the true centre line. A click may lie a little beyond the end of a road;
// the centre line is carried straight on past its ends, so its projection is perpendicular
// there too. The worst error of each road is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/road/road_following.h"
#include "tests/road/road_pictures.h"

namespace {

constexpr std::uint32_t kSeeds = 6;
constexpr double kTolerance = 0.005;

// The map is placed at a screen point other than (0, 0), as a map viewer's window would be.
void ExpectEveryRoadWithinTolerance(const char* name) {
    TestMap map;
    ASSERT_TRUE(LoadTestMap(KELVARO_ROAD_PICTURES, name, -37, 52, &map));
    for (const auto& [id, road] : map.roads) {
        ASSERT_NEAR(PolylineLength(road.points), road.length, 0.02) << id;
        double worst = 0.0;
        for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
            const HandTrace hand = SloppyHand(road.points, seed * 7919u, map.picture);
            const RoadResult result = FollowRoad(map.picture, hand.samples);
            const double truth = TrueLengthBetweenClicks(road.points, hand);
            EXPECT_EQ(result.verdict, kRoadFollowed) << name << " " << id << " seed " << seed;
            if (result.verdict != kRoadFollowed) {
                worst = INFINITY;
                continue;
            }
            const double error = (result.length - truth) / truth;
            EXPECT_LE(std::fabs(error), kTolerance)
                << name << " " << id << " seed " << seed << ": " << result.length << " px, true "
                << truth << " px";
            if (std::fabs(error) > std::fabs(worst)) {
                worst = error;
            }
        }
        std::printf("%s %-4s %-24s %8.1f px  worst %+.3f %%\n", name, id.c_str(), road.name.c_str(),
                    road.length, 100.0 * worst);
    }
}

TEST(RoadAccuracy, EveryRoadAndPathOfTheSampleMap) {
    ExpectEveryRoadWithinTolerance("wanderkarte");
}

TEST(RoadAccuracy, EveryStreetOfTheTownPlan) {
    ExpectEveryRoadWithinTolerance("stadtplan");
}

}  // namespace
