// Thin paths drawn with soft edges on land of a near colour, as a vector web map draws a
// footway: a pale ink a couple of pixels wide whose edge pixels are blends of the ink and the
// land. Near the clicks such a rim tint is commoner than the ink itself, and a line on it runs
// along one edge of the path and breaks off where the tint fades into the next; the ink the
// hand clicked on is followed once the rims are left out of the colour choice. A thin path
// with a sharp turn is refused: the centre line rounds the corner off by more than the
// promised accuracy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/road/road_following.h"
#include "tests/road/road_pictures.h"

namespace {

constexpr std::uint32_t kLand = 0xE2DFDA, kPale = 0xEBEBEB;

double SegmentDistance(RoadPoint p, RoadPoint a, RoadPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0);
    return std::hypot(p.x - a.x - dx * t, p.y - a.y - dy * t);
}

// The path along the polyline, `half` px either side of it, each pixel blended from the land by
// the share of it the path covers.
ScreenPicture DrawPath(const std::vector<RoadPoint>& line, double half, std::uint32_t ink) {
    ScreenPicture picture = PlainPicture(-30, 24, 360, 300, kLand);
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            double d = 1e9;
            for (std::size_t i = 1; i < line.size(); ++i) {
                d = std::min(d, SegmentDistance({double(x), double(y)}, line[i - 1], line[i]));
            }
            const double cover = std::clamp(half + 0.5 - d, 0.0, 1.0);
            if (cover > 0.0) {
                picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
                    Blend(kLand, ink, cover);
            }
        }
    }
    return picture;
}

// A hand along the polyline, wobbling 1.5 px across it, clicks on its ends.
std::vector<TracePoint> Trace(const ScreenPicture& picture, const std::vector<RoadPoint>& line) {
    std::vector<TracePoint> trace{OnScreen(picture, line.front())};
    double along = 0.0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const double dx = line[i].x - line[i - 1].x, dy = line[i].y - line[i - 1].y;
        const double l = std::hypot(dx, dy);
        for (double s = 8.0; s < l - 4.0; s += 8.0) {
            const double w = 1.5 * std::sin((along + s) / 13.0);
            trace.push_back(OnScreen(picture, {line[i - 1].x + dx * s / l - dy / l * w,
                                               line[i - 1].y + dy * s / l + dx / l * w}));
        }
        along += l;
        trace.push_back(OnScreen(picture, line[i]));
    }
    return trace;
}

double Length(const std::vector<RoadPoint>& line) {
    double sum = 0.0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        sum += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    }
    return sum;
}

TEST(RoadPalePath, TheInkIsFollowedAndASharpTurnRefused) {
    const struct {
        const char* what;
        std::vector<RoadPoint> line;
        double half;
        RoadVerdict verdict;
    } kCases[] = {
        {"a gentle bend", {{40.5, 60.5}, {170.5, 120.5}, {310.5, 110.5}}, 1.0, kRoadFollowed},
        {"down and across, rims commoner", {{60, 40}, {60, 200}, {300, 200}}, 1.0, kRoadFollowed},
        {"down, rims commoner", {{100, 30}, {100, 260}}, 1.0, kRoadFollowed},
        {"down and slanted", {{60, 30}, {60, 150}, {280, 260}}, 1.0, kRoadFollowed},
        {"a sharp turn", {{40.5, 40.5}, {170.5, 250.5}, {230.5, 40.5}}, 1.0, kRoadNotSure},
    };
    for (const auto& c : kCases) {
        const ScreenPicture picture = DrawPath(c.line, c.half, kPale);
        const RoadResult result = FollowRoad(picture, Trace(picture, c.line));
        const double truth = Length(c.line);
        ASSERT_EQ(result.verdict, c.verdict) << c.what;
        if (c.verdict == kRoadFollowed) {
            EXPECT_NEAR(result.length, truth, 0.005 * truth) << c.what;
        }
    }
}

}  // namespace
