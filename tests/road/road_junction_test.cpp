// A wide road traced from the middle of a junction with another wide road, as a web map draws
// streets at close zoom (a white fill 16 px wide inside a grey casing, on light land). There
// the road's own fill covers much of the neighbourhood of the click; it must still be taken for
// the road and not for the land, and the length come out right. Each case starts at a crossing
// or a T junction and runs along the road with a wobbling hand. A street that leaves a main road
// wider than the colour search reaches from a click in its middle is followed too, a thin path
// leaving it there is not (from so far off it may as well be another line). A street whose end
// click lies in a junction well beside the street's line is refused when the turn the street may
// take in there, hidden by the junction, is more than the promised accuracy of its length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/road/road_following.h"
#include "tests/road/road_pictures.h"

namespace {

constexpr std::int32_t kWidth = 400, kHeight = 300;
constexpr std::uint32_t kLand = 0xF2EFE9, kCasing = 0xC8BEB4, kFill = 0xFFFFFF;
constexpr double kFillHalf = 8.0, kCasingHalf = 9.5;  // px
constexpr double kRoadY = 150.0;                      // the traced road runs along this row

enum class Junction { kCrossing, kTee };

// The traced road along kRoadY and a cross road at x = crossX (down only for a T junction).
ScreenPicture Draw(double crossX, Junction junction) {
    ScreenPicture picture = PlainPicture(30, 20, kWidth, kHeight, kLand);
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
            trace.push_back(OnScreen(picture, {x, y}));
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

// A main road 34 px wide (fill and casing) along y = 250 and a street of the given half width
// leaving it upwards at x = 200 (with a casing unless it is a thin path), on land.
constexpr std::uint32_t kMainFill = 0xF7FABF, kMainCasing = 0xB8BC8C;
constexpr double kMainHalf = 17.0, kMainY = 250.0, kSideX = 200.0;
ScreenPicture DrawSideStreet(double sideHalf) {
    ScreenPicture picture = PlainPicture(-15, 40, kWidth, kHeight, kLand);
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x) {
            std::uint32_t& p = picture.pixels[static_cast<std::size_t>(y) * kWidth + x];
            const double side = std::fabs(x - kSideX);
            const double casing = sideHalf >= 2.0 ? 1.5 : 0.0;  // a thin path has none
            if (y < kMainY && side <= sideHalf + casing) {
                p = side <= sideHalf ? kFill : kCasing;
            }
            const double main = std::fabs(y - kMainY);
            if (main <= kMainHalf + 1.5) {
                p = main <= kMainHalf ? kMainFill : kMainCasing;
            }
        }
    }
    return picture;
}

TEST(RoadJunction, StreetLeavingAWideMainRoadFromItsMiddle) {
    const struct {
        const char* what;
        double sideHalf;
        RoadVerdict verdict;
    } kCases[] = {
        {"a street 12 px wide", 6.0, kRoadFollowed},
        {"a street 8 px wide", 4.0, kRoadFollowed},
        {"a path 1 px wide", 0.5, kRoadNotSure},
        {"a path 2 px wide", 1.0, kRoadNotSure},
    };
    for (const auto& c : kCases) {
        const ScreenPicture picture = DrawSideStreet(c.sideHalf);
        std::vector<TracePoint> trace;
        for (double y = kMainY; y > 20.0; y -= 11.0) {
            const double x = y == kMainY ? kSideX : kSideX + 2.0 * std::sin(y / 17.0);
            trace.push_back(OnScreen(picture, {x, y}));
        }
        trace.push_back({static_cast<std::int32_t>(kSideX) + picture.left, 20 + picture.top});
        const RoadResult result = FollowRoad(picture, trace);
        ASSERT_EQ(result.verdict, c.verdict) << c.what;
        if (c.verdict == kRoadFollowed) {
            const double truth = kMainY - 20.0;
            EXPECT_NEAR(result.length, truth, 0.005 * truth) << c.what;
        }
    }
}

// A street 8 px wide (with its casing) running down at x = kStreetX to row kEndY, where it meets
// a cross street of the same kind, or (no junction) runs on to the bottom of the picture.
constexpr double kStreetX = 150.0, kStreetHalf = 4.0, kEndY = 430.0;
ScreenPicture DrawStreetEnd(bool junction) {
    ScreenPicture picture = PlainPicture(12, -8, 300, 460, kLand);
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            double d = std::fabs(x - kStreetX);
            if (junction) {
                d = y <= kEndY ? std::min(d, std::fabs(y - kEndY)) : std::fabs(y - kEndY);
            }
            std::uint32_t& p = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
            p = d <= kStreetHalf ? kFill : d <= kStreetHalf + 1.5 ? kCasing : p;
        }
    }
    return picture;
}

TEST(RoadJunction, EndClickInAJunctionBesideTheStreet) {
    const struct {
        const char* what;
        bool junction;
        double length, endBeside;  // px: the trace's length, and how far beside the line it ends
        RoadVerdict verdict;
    } kCases[] = {
        {"in a junction, 4 px beside a short street", true, 150.0, 4.0, kRoadNotSure},
        {"on a plain stretch, 4 px beside a short street", false, 150.0, 4.0, kRoadFollowed},
        {"in a junction, on a short street's line", true, 150.0, 0.0, kRoadFollowed},
        {"in a junction, 4 px beside a long street", true, 400.0, 4.0, kRoadFollowed},
    };
    for (const auto& c : kCases) {
        const ScreenPicture picture = DrawStreetEnd(c.junction);
        std::vector<TracePoint> trace;
        for (double y = kEndY - c.length; y < kEndY; y += 10.0) {
            const double x = y == kEndY - c.length ? kStreetX : kStreetX + 1.5 * std::sin(y / 13.0);
            trace.push_back(OnScreen(picture, {x, y}));
        }
        trace.push_back(OnScreen(picture, {kStreetX + c.endBeside, kEndY}));
        const RoadResult result = FollowRoad(picture, trace);
        ASSERT_EQ(result.verdict, c.verdict) << c.what;
        if (c.verdict == kRoadFollowed) {
            EXPECT_NEAR(result.length, c.length, 0.005 * c.length) << c.what;
        }
    }
}

}  // namespace
