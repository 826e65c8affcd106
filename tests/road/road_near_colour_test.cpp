// A path drawn close beside a wide road of another colour, as a web map draws a footway along a
// main road. Within the usual distance from the clicks the wide road's fill outnumbers the
// path's colour, so the first colour tried is the wide road's and its line runs beside the hand;
// the path's colour is found only nearer the clicks. The path is followed with its own length,
// for a straight and a slanting path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/road/road_following.h"
#include "tests/road/road_pictures.h"

namespace {

constexpr std::int32_t kWidth = 360, kHeight = 200;
constexpr std::uint32_t kLand = 0xF2EFE9, kPath = 0xFA8072, kMain = 0xF7FABF;
constexpr double kMainHalf = 9.0;  // px

struct Scene {
    double pathHalf;  // px, half the path's width
    double gap;       // px between the path's edge and the wide road's
    double slope;     // of both, px down per px across
};

// Distance from (x, y) to the line through (0, y0) with the scene's slope.
double Across(const Scene& s, double x, double y, double y0) {
    return std::fabs(y - y0 - s.slope * x) / std::sqrt(1.0 + s.slope * s.slope);
}

constexpr double kPathY = 80.0;

ScreenPicture Draw(const Scene& s) {
    ScreenPicture picture = PlainPicture(40, 30, kWidth, kHeight, kLand);
    const double mainY =
        kPathY + (s.pathHalf + s.gap + kMainHalf) * std::sqrt(1.0 + s.slope * s.slope);
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x) {
            std::uint32_t& p = picture.pixels[static_cast<std::size_t>(y) * kWidth + x];
            if (Across(s, x, y, mainY) <= kMainHalf) {
                p = kMain;
            } else if (Across(s, x, y, kPathY) <= s.pathHalf) {
                p = kPath;
            }
        }
    }
    return picture;
}

std::vector<RoadPoint> PathLine(const Scene& s) {
    return {{30.0, kPathY + 30.0 * s.slope}, {330.0, kPathY + 330.0 * s.slope}};
}

TEST(RoadNearColour, PathBesideAWideRoadIsFollowed) {
    const struct {
        const char* what;
        Scene scene;
    } kCases[] = {
        {"a straight path", {2.5, 7.0, 0.0}},
        {"a slanting path", {2.5, 6.5, 0.15}},
    };
    for (const auto& c : kCases) {
        const ScreenPicture picture = Draw(c.scene);
        const std::vector<RoadPoint> line = PathLine(c.scene);
        EXPECT_TRUE(FollowedWithinHalfAPercent(picture, line, 3)) << c.what;
    }
}

}  // namespace
