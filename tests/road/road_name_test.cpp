// A street with its name written along it, as a web map draws a lane at close zoom: a white
// fill 11 px wide inside a grey casing, dark letters over most of the fill, leaving a strip of
// road either side. Where the name runs long, the strip beside the letters is the common
// cross-section, narrower than half the road the start click stands on, and a line measured
// on it keeps to one side. Measured again with the road's width at the click, the strips are
// one road across the letters: the street is followed, through the middle of its name. In a
// copy with soft edges the fill's own colour runs narrower across the click than the road's
// edges lie; the width the cross-sections find is taken then.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/road/road_following.h"
#include "tests/road/road_pictures.h"

namespace {

constexpr std::int32_t kWidth = 420, kHeight = 320;
constexpr std::uint32_t kLand = 0xF2EFE9, kCasing = 0xC8BEB4, kFill = 0xFFFFFF, kInk = 0x404040;
constexpr double kFillHalf = 5.5, kCasingHalf = 6.5;  // px across the road's centre line
constexpr double kLetter = 6.0, kLetterGap = 1.0;     // px along the road

struct Street {
    double angle;             // of the road against the picture's rows, degrees
    double inkFrom, inkTo;    // px across the centre line the letters cover
    double nameFrom, nameTo;  // px along the road the name covers
    double soft;              // px of the fill's edge blended into the casing (a JPEG copy)
};

// The road runs through the picture's middle at the given angle; u along it, v across.
ScreenPicture Draw(const Street& s) {
    ScreenPicture picture = PlainPicture(12, -40, kWidth, kHeight, kLand);
    const double a = s.angle * M_PI / 180.0, ux = std::cos(a), uy = std::sin(a);
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x) {
            const double dx = x - 0.5 * kWidth, dy = y - 0.5 * kHeight;
            const double u = dx * ux + dy * uy, v = -dx * uy + dy * ux;
            std::uint32_t& p = picture.pixels[static_cast<std::size_t>(y) * kWidth + x];
            const double d = std::fabs(v);
            p = d <= kFillHalf - s.soft ? kFill : d <= kCasingHalf ? kCasing : p;
            if (d > kFillHalf - s.soft && d <= kFillHalf) {
                p = Blend(kFill, kCasing, (d - (kFillHalf - s.soft)) / s.soft);
            }
            const double inLetter = std::fmod(u - s.nameFrom, kLetter + kLetterGap);
            if (u >= s.nameFrom && u <= s.nameTo && v >= s.inkFrom && v <= s.inkTo &&
                inLetter < kLetter) {
                p = kInk;
            }
        }
    }
    return picture;
}

TEST(RoadName, StreetWithItsNameAlongItIsFollowedThroughTheName) {
    const Street kCases[] = {
        {0.0, -3.5, 2.5, -90.0, 90.0, 0.0},
        {0.0, -2.5, 3.5, -100.0, 60.0, 0.0},
        {25.0, -3.5, 2.5, -80.0, 90.0, 0.0},
        {-60.0, -2.5, 3.5, -70.0, 80.0, 0.0},
        // Soft edges: the fill's own colour runs narrower across the click than the road is.
        {10.0, -3.0, 2.0, -90.0, 90.0, 1.4},
        {40.0, -3.0, 2.0, -90.0, 90.0, 1.8},
    };
    for (const Street& s : kCases) {
        const ScreenPicture picture = Draw(s);
        const double a = s.angle * M_PI / 180.0, ux = std::cos(a), uy = std::sin(a);
        const double from = -130.0, to = 120.0;
        std::vector<TracePoint> trace;
        for (double u = from; u < to; u += 10.0) {
            const double v = u == from ? 0.0 : 3.0 * std::sin(u / 19.0);
            trace.push_back(OnScreen(
                picture, {0.5 * kWidth + u * ux - v * uy, 0.5 * kHeight + u * uy + v * ux}));
        }
        trace.push_back(OnScreen(picture, {0.5 * kWidth + to * ux, 0.5 * kHeight + to * uy}));
        // The true length between the clicks' projections onto the centre line.
        auto along = [&](const TracePoint& t) {
            return (t.x - picture.left - 0.5 * kWidth) * ux +
                   (t.y - picture.top - 0.5 * kHeight) * uy;
        };
        const double truth = along(trace.back()) - along(trace.front());
        const RoadResult result = FollowRoad(picture, trace);
        ASSERT_EQ(result.verdict, kRoadFollowed)
            << "angle " << s.angle << " ink " << s.inkFrom << " soft " << s.soft;
        EXPECT_NEAR(result.length, truth, 0.005 * truth) << "angle " << s.angle;
    }
}

}  // namespace
