// A street traced across a main road drawn much wider than itself, as a web map drawn larger
// (browser zoom, display scaling) shows a street crossing a main road with a railway down its
// middle. The way across the main road is off the street's colour for longer than the off-road
// limit; it is taken when the street runs up to the main road and on from it in the straight
// line across, and the length comes out right. Where the street goes on beside that line (a
// staggered crossing) or turns at the main road, the line across is not the street's way, and
// the trace is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/road/road_following.h"
#include "tests/road/road_pictures.h"

namespace {

constexpr std::int32_t kWidth = 360, kHeight = 320;
constexpr std::uint32_t kLand = 0xF2EFE9, kCasing = 0xC8BEB4, kFill = 0xFFFFFF;
constexpr std::uint32_t kMainFill = 0xF7FABF, kMainCasing = 0xB8BC8C, kRail = 0x707070;
constexpr double kStreetHalf = 4.0, kMainHalf = 23.0, kMainY = 160.0;  // px
constexpr double kTop = 20.0, kBottom = 300.0;

struct Street {
    double topX;     // where the street starts at the top
    double crossX;   // where it meets the main road's middle from above
    double offset;   // px it goes on beside that point below the main road
    double bottomX;  // where it ends at the bottom
};

double ToSegment(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

ScreenPicture Draw(const Street& s) {
    ScreenPicture picture = PlainPicture(25, -10, kWidth, kHeight, kLand);
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x) {
            std::uint32_t& p = picture.pixels[static_cast<std::size_t>(y) * kWidth + x];
            const double street =
                std::min(ToSegment(x, y, s.topX, 0.0, s.crossX, kMainY),
                         ToSegment(x, y, s.crossX + s.offset, kMainY, s.bottomX, kHeight - 1.0));
            if (street <= kStreetHalf + 1.5) {
                p = street <= kStreetHalf ? kFill : kCasing;
            }
            const double main = std::fabs(y - kMainY);
            if (main <= kMainHalf + 1.5) {
                p = main <= 1.5 ? kRail : main <= kMainHalf ? kMainFill : kMainCasing;
            }
        }
    }
    return picture;
}

// The street's true way from kTop to kBottom.
std::vector<RoadPoint> Way(const Street& s) {
    auto at = [](double ax, double ay, double bx, double by, double y) {
        return RoadPoint{ax + (bx - ax) * (y - ay) / (by - ay), y};
    };
    return {at(s.topX, 0.0, s.crossX, kMainY, kTop),
            {s.crossX, kMainY},
            {s.crossX + s.offset, kMainY},
            at(s.crossX + s.offset, kMainY, s.bottomX, kHeight - 1.0, kBottom)};
}

// A hand along the way: a sample every 12 px, wobbling 2 px across it, clicks on the ends.
std::vector<TracePoint> Trace(const std::vector<RoadPoint>& way, const ScreenPicture& picture) {
    std::vector<TracePoint> out;
    double walked = 0.0;
    for (std::size_t i = 1; i < way.size(); ++i) {
        const RoadPoint a = way[i - 1], b = way[i];
        const double seg = std::hypot(b.x - a.x, b.y - a.y);
        for (double t = 0.0; t < seg; t += 12.0) {
            const double wobble = out.empty() ? 0.0 : 2.0 * std::sin((walked + t) / 19.0);
            const double x = a.x + (b.x - a.x) * t / seg - (b.y - a.y) / seg * wobble;
            const double y = a.y + (b.y - a.y) * t / seg + (b.x - a.x) / seg * wobble;
            out.push_back(OnScreen(picture, {x, y}));
        }
        walked += seg;
    }
    out.push_back(OnScreen(picture, way.back()));
    return out;
}

TEST(RoadCrossing, StreetStraightAcrossAWideMainRoadIsFollowed) {
    const struct {
        const char* what;
        Street street;
    } kCases[] = {
        {"a street square across", {180.0, 180.0, 0.0, 180.0}},
        {"a street slanting across", {120.0, 170.0, 0.0, 220.0}},
    };
    for (const auto& c : kCases) {
        const ScreenPicture picture = Draw(c.street);
        const std::vector<RoadPoint> way = Way(c.street);
        const RoadResult result = FollowRoad(picture, Trace(way, picture));
        ASSERT_EQ(result.verdict, kRoadFollowed) << c.what;
        const double truth = PolylineLength(way);
        EXPECT_NEAR(result.length, truth, 0.005 * truth) << c.what;
    }
}

TEST(RoadCrossing, StreetNotGoingOnInTheLineAcrossIsRefused) {
    const struct {
        const char* what;
        Street street;
    } kCases[] = {
        {"a staggered crossing", {180.0, 180.0, 14.0, 194.0}},
        {"a street turning at the main road", {180.0, 180.0, 0.0, 250.0}},
    };
    for (const auto& c : kCases) {
        const ScreenPicture picture = Draw(c.street);
        const RoadResult result = FollowRoad(picture, Trace(Way(c.street), picture));
        EXPECT_NE(result.verdict, kRoadFollowed) << c.what << ": " << result.length;
    }
}

}  // namespace
