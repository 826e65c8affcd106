// Road following on the web-map pictures (tests/road/web_maps: OpenStreetMap data in the
// standard style at zooms 16 to 18, scaled and JPEG copies, and a vector web map at two pixel
// ratios): every road traced by the sloppy hand with six seeds, as in the accuracy test. A
// trace that is followed measures within 0.5 % of the true length between the projections of
// its clicks; anything else must be refused, so that the hand's length stays. The share
// followed is printed per picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/road/road_following.h"
#include "tests/road/road_pictures.h"

namespace {

constexpr std::uint32_t kSeeds = 6;
constexpr double kTolerance = 0.005;

TEST(RoadWebAccuracy, EveryTraceWithinHalfAPercentOrRefused) {
    const std::string folder = std::string(KELVARO_ROAD_PICTURES) + "/web_maps";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".ppm") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 10u);
    for (const std::string& name : names) {
        TestMap map;
        ASSERT_TRUE(LoadTestMap(folder, name, 120, -40, &map));
        int traces = 0, followed = 0;
        double worst = 0.0;
        for (const auto& [id, road] : map.roads) {
            for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
                const HandTrace hand = SloppyHand(road.points, seed * 7919u, map.picture);
                const RoadResult result = FollowRoad(map.picture, hand.samples);
                ++traces;
                if (result.verdict != kRoadFollowed) {
                    continue;
                }
                ++followed;
                const double truth = TrueLengthBetweenClicks(road.points, hand);
                const double error = (result.length - truth) / truth;
                EXPECT_LE(std::fabs(error), kTolerance)
                    << name << " " << id << " seed " << seed << ": " << result.length
                    << " px, true " << truth << " px";
                worst = std::fabs(error) > std::fabs(worst) ? error : worst;
            }
        }
        std::printf("%-22s followed %3d of %3d (%3.0f %%), worst %+.2f %%\n", name.c_str(),
                    followed, traces, 100.0 * followed / traces, 100.0 * worst);
    }
}

}  // namespace
