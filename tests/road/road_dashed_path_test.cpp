// A thin path with a bend, traced along its middle with both clicks on it. Drawn as a web map
// draws a footway scaled by the browser: a band of salmon dashes on white whose pixels are all
// different tints (the scaling blends them, so no one colour of them is common), and a soft rim
// of one grey on either side. The rim is then the commonest thin colour along the trace, and a line
// on it runs a pixel or two to one side of the path and cuts or widens the bend; the clicks on the
// dashes are not on the rim, so that line is refused. A path of one ink clicked on (also a
// pixel or two beside it, within the hand's aim) is followed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/road/road_following.h"
#include "tests/road/road_pictures.h"

namespace {

constexpr std::uint32_t kLand = 0xE0DFDF, kRim = 0xE6E5E5, kInk = 0x8C6A3C;
// The path: down from (60, 30) to (60, 330), then right to (400, 330).
constexpr double kCornerX = 60.0, kCornerY = 330.0, kTopY = 30.0, kRightX = 400.0;

// Distance from the path's centre line, and the arc length along it of the nearest point.
double Across(double x, double y, double* along) {
    const double down = std::fabs(x - kCornerX) + std::max(0.0, y - kCornerY);
    const double right = std::fabs(y - kCornerY) + std::max(0.0, kCornerX - x);
    if (down <= right) {
        *along = y - kTopY;
        return std::hypot(x - kCornerX, std::max(0.0, y - kCornerY));
    }
    *along = (kCornerY - kTopY) + (x - kCornerX);
    return std::hypot(y - kCornerY, std::max(0.0, kCornerX - x));
}

// dashed: the footway (band 5 px, dashes of varying tint, rim); otherwise a line of one ink
// 2 px wide.
ScreenPicture DrawPath(bool dashed) {
    ScreenPicture picture = PlainPicture(-20, 16, 440, 370, kLand);
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            double along = 0.0;
            const double d = Across(x, y, &along);
            std::uint32_t& p = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
            if (!dashed) {
                p = d <= 1.0 ? kInk : p;
                continue;
            }
            if (d <= 2.0) {
                // Dashes and gaps blended by the scaling: nine tints from salmon to white.
                const std::uint32_t k = (static_cast<std::uint32_t>(x * 7 + y * 13) +
                                         (std::fmod(along, 7.0) < 4.0 ? 0 : 5)) %
                                        9;
                p = ((0xF0 + k) << 16) | ((0x80 + 14 * k) << 8) | (0x72 + 14 * k);
            } else if (d <= 3.0) {
                p = kRim;
            }
        }
    }
    return picture;
}

// The hand: down the path and along it, wobbling by `wobble` px, clicks `beside` px off it.
std::vector<TracePoint> Trace(const ScreenPicture& picture, double wobble, double beside) {
    std::vector<TracePoint> trace;
    auto add = [&](double x, double y) { trace.push_back(OnScreen(picture, {x, y})); };
    add(kCornerX + beside, kTopY);
    for (double y = kTopY + 9.0; y < kCornerY; y += 9.0) {
        add(kCornerX + wobble * std::sin(y / 11.0), y);
    }
    for (double x = kCornerX + 6.0; x < kRightX; x += 9.0) {
        add(x, kCornerY + wobble * std::sin(x / 11.0));
    }
    add(kRightX, kCornerY + beside);
    return trace;
}

TEST(RoadDashedPath, ALineOnTheRimBesideTheDashesIsRefused) {
    const struct {
        const char* what;
        bool dashed;
        double wobble, beside;
        RoadVerdict verdict;
    } kCases[] = {
        {"dashed, clicks on the dashes", true, 1.0, 0.0, kRoadNotSure},
        {"dashed, a hand wobbling more", true, 1.5, 0.0, kRoadNotSure},
        {"one ink, clicks on it", false, 2.0, 0.0, kRoadFollowed},
        {"one ink, clicks 2 px beside it", false, 2.0, 2.0, kRoadFollowed},
    };
    const double truth = (kCornerY - kTopY) + (kRightX - kCornerX);
    for (const auto& c : kCases) {
        const ScreenPicture picture = DrawPath(c.dashed);
        const RoadResult result = FollowRoad(picture, Trace(picture, c.wobble, c.beside));
        ASSERT_EQ(result.verdict, c.verdict) << c.what;
        if (c.verdict == kRoadFollowed) {
            EXPECT_NEAR(result.length, truth, 0.005 * truth) << c.what;
        }
    }
}

}  // namespace
