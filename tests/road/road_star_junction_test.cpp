// A street traced up to a junction where three streets cross, as a web map draws them at close
// zoom (a white fill with a thin grey casing, on light land). Around the end click the fills of
// the crossing streets cover much of the neighbourhood, more than land does by a street; the
// fill must still be taken for the road, not the land, and the length come out right.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/road/road_following.h"
#include "tests/road/road_pictures.h"

namespace {

constexpr std::int32_t kWidth = 360, kHeight = 240;
constexpr std::uint32_t kLand = 0xF2EFE9, kCasing = 0xC8BEB4, kFill = 0xFFFFFF;
constexpr double kStartX = 30.0, kEndX = 300.0, kRoadY = 120.0;

struct Star {
    double fillHalf;  // px, half the fill's width of every street
    double slope;     // of the traced street, px down per px across
};

// Distance from (x, y) to the line through the junction with direction (dx, dy).
double Across(double x, double y, double jy, double dx, double dy) {
    return std::fabs((x - kEndX) * dy - (y - jy) * dx) / std::hypot(dx, dy);
}

double JunctionY(const Star& s) {
    return kRoadY + s.slope * (kEndX - kStartX);
}

// The traced street, a cross street at right angles to it and a diagonal one, all through the
// junction at the end.
ScreenPicture Draw(const Star& s) {
    ScreenPicture picture = PlainPicture(40, 30, kWidth, kHeight, kLand);
    const double jy = JunctionY(s);
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x) {
            const double d =
                std::min({Across(x, y, jy, 1.0, s.slope), Across(x, y, jy, -s.slope, 1.0),
                          Across(x, y, jy, 1.0, 1.0)});
            std::uint32_t& p = picture.pixels[static_cast<std::size_t>(y) * kWidth + x];
            p = d <= s.fillHalf ? kFill : d <= s.fillHalf + 1.0 ? kCasing : p;
        }
    }
    return picture;
}

TEST(RoadStarJunction, StreetEndingInAStarJunctionIsFollowed) {
    const struct {
        const char* what;
        Star star;
    } kCases[] = {
        {"streets 10 px wide", {5.0, 0.0}},
        {"streets 12 px wide", {6.0, 0.0}},
    };
    for (const auto& c : kCases) {
        const ScreenPicture picture = Draw(c.star);
        const std::vector<RoadPoint> line = {{kStartX, kRoadY}, {kEndX, JunctionY(c.star)}};
        EXPECT_TRUE(FollowedWithinHalfAPercent(picture, line, 3)) << c.what;
    }
}

}  // namespace
