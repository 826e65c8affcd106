// Road following on the web-map pictures (tests/road/web_maps: OpenStreetMap data in the
// standard style at zooms 16 to 18, scaled and JPEG copies, and a vector web map at two pixel
// ratios): every road traced by the sloppy hand with six seeds, as in the accuracy test. A
// trace that is followed measures within 0.5 % of the true length between the projections of
// its clicks; anything else must be refused, so that the hand's length stays. The share
// followed is printed per picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

const std::string& Folder() {
    static const std::string folder = std::string(KELVARO_ROAD_PICTURES) + "/web_maps";
    return folder;
}

// The pictures' names, read once from the folder when the cases are made.
std::vector<std::string> PictureNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), error)) {
        if (entry.path().extension() == ".ppm") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A case name GoogleTest accepts: letters, digits and '_' (the pictures' '-' becomes '_').
std::string CaseName(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// An empty or half-copied folder would leave nothing to check, and the cases below would pass.
TEST(RoadWebAccuracy, ThePicturesAreThere) {
    EXPECT_GE(PictureNames().size(), 10u) << Folder();
}

class RoadWebAccuracyOnPicture : public testing::TestWithParam<std::string> {};

TEST_P(RoadWebAccuracyOnPicture, EveryTraceWithinHalfAPercentOrRefused) {
    const std::string& name = GetParam();
    TestMap map;
    ASSERT_TRUE(LoadTestMap(Folder(), name, 120, -40, &map));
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
                << name << " " << id << " seed " << seed << ": " << result.length << " px, true "
                << truth << " px";
            worst = std::fabs(error) > std::fabs(worst) ? error : worst;
        }
    }
    ASSERT_GT(traces, 0) << name << " has no road";
    std::printf("%-22s followed %3d of %3d (%3.0f %%), worst %+.2f %%\n", name.c_str(), followed,
                traces, 100.0 * followed / traces, 100.0 * worst);
}

INSTANTIATE_TEST_SUITE_P(WebMaps, RoadWebAccuracyOnPicture, testing::ValuesIn(PictureNames()),
                         CaseName);

}  // namespace
