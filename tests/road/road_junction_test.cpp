// A wide road traced from the middle of a junction with another wide road, as a web map draws
// streets at close zoom (a white fill 16 px wide inside a grey casing, on light land). There
// the road's own fill covers much of the neighbourhood of the click; it must still be taken for
// the road and not for the land, and the length come out right. Each case starts at a crossing
// or a T junction and runs along the road with a wobbling hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/road/road_following.h"

namespace {

constexpr std::int32_t kWidth = 400, kHeight = 300;
constexpr std::uint32_t kLand = 0xF2EFE9, kCasing = 0xC8BEB4, kFill = 0xFFFFFF;
constexpr double kFillHalf = 8.0, kCasingHalf = 9.5;  // px
constexpr double kRoadY = 150.0;                      // the traced road runs along this row

enum class Junction { kCrossing, kTee };

// The traced road along kRoadY and a cross road at x = crossX (down only for a T junction).
ScreenPicture Draw(double crossX, Junction junction) {
    ScreenPicture picture;
    picture.left = 30;
    picture.top = 20;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.pixels.assign(static_cast<std::size_t>(kWidth) * kHeight, kLand);
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x) {
            double d = std::fabs(y - kRoadY);
            if (junction == Junction::kCrossing || y >= kRoadY) {
                d = std::min(d, std::fabs(x - crossX));
            }
            std::uint32_t& p = picture.pixels[static_cast<std::size_t>(y) * kWidth + x];
            p = d <= kFillHalf ? kFill : d <= kCasingHalf ? kCasing : p;
        }
    }
    return picture;
}

TEST(RoadJunction, WideRoadFromTheMiddleOfAJunctionIsFollowed) {
    const struct {
        Junction junction;
        double startX, endX, wobble;
    } kCases[] = {
        {Junction::kCrossing, 80.0, 340.0, 2.0},
        {Junction::kCrossing, 80.0, 300.0, 3.0},
        {Junction::kTee, 80.0, 340.0, 2.0},
        {Junction::kTee, 80.0, 260.0, 3.0},
    };
    for (const auto& c : kCases) {
        const ScreenPicture picture = Draw(c.startX, c.junction);
        std::vector<TracePoint> trace;
        for (double x = c.startX; x < c.endX; x += 12.0) {
            const double y = x == c.startX ? kRoadY : kRoadY + c.wobble * std::sin(x / 23.0);
            trace.push_back({static_cast<std::int32_t>(std::lround(x)) + picture.left,
                             static_cast<std::int32_t>(std::lround(y)) + picture.top});
        }
        trace.push_back({static_cast<std::int32_t>(c.endX) + picture.left,
                         static_cast<std::int32_t>(kRoadY) + picture.top});
        const RoadResult result = FollowRoad(picture, trace);
        const double truth = c.endX - c.startX;
        ASSERT_EQ(result.verdict, kRoadFollowed) << "start " << c.startX << " end " << c.endX
                                                 << " junction " << static_cast<int>(c.junction);
        EXPECT_NEAR(result.length, truth, 0.005 * truth) << "end " << c.endX;
    }
}

}  // namespace
