// Roads that bend more sharply than they are wide: a mountain road's hairpins, drawn the way a
// map draws a minor road (a white fill 4 px wide inside a grey casing 6 px wide, anti-aliased).
// At such a bend the stroke fills the inside of the turn, so the middle between the road's
// edges lies inside the true centre line; the length must still come out right. Each case is
// traced by the sloppy hand with several seeds and measured against the true length between
// the projections of the two clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/road/road_following.h"
#include "tests/road/road_pictures.h"

namespace {

constexpr std::uint32_t kSeeds = 6;
constexpr double kTolerance = 0.005;

// A smooth curve through the waypoints (Catmull-Rom), finely sampled.
std::vector<RoadPoint> Curve(const std::vector<RoadPoint>& w) {
    std::vector<RoadPoint> out{w.front()};
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        const RoadPoint p0 = w[i == 0 ? 0 : i - 1], p1 = w[i], p2 = w[i + 1];
        const RoadPoint p3 = w[std::min(w.size() - 1, i + 2)];
        for (int k = 1; k <= 64; ++k) {
            const double t = k / 64.0, t2 = t * t, t3 = t2 * t;
            auto at = [&](double a, double b, double c, double d) {
                return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                              (-a + 3 * b - 3 * c + d) * t3);
            };
            out.push_back({at(p0.x, p1.x, p2.x, p3.x), at(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    return out;
}

double DistanceTo(const std::vector<RoadPoint>& line, double x, double y) {
    double best = INFINITY;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const double dx = line[i].x - line[i - 1].x, dy = line[i].y - line[i - 1].y;
        const double l2 = dx * dx + dy * dy;
        const double t =
            l2 > 0
                ? std::clamp(((x - line[i - 1].x) * dx + (y - line[i - 1].y) * dy) / l2, 0.0, 1.0)
                : 0.0;
        best = std::min(best, std::hypot(x - line[i - 1].x - dx * t, y - line[i - 1].y - dy * t));
    }
    return best;
}

// The road on a light ground, each colour covering a pixel by how far its edge lies past the
// pixel's middle.
ScreenPicture Draw(const std::vector<RoadPoint>& centre, std::int32_t width, std::int32_t height) {
    ScreenPicture picture;
    picture.left = 100;
    picture.top = 40;
    picture.width = width;
    picture.height = height;
    const double ground[3] = {240, 232, 210}, casing[3] = {96, 96, 96}, fill[3] = {255, 255, 255};
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const double d = DistanceTo(centre, x, y);
            const double outer = std::clamp(3.5 - d, 0.0, 1.0),
                         inner = std::clamp(2.5 - d, 0.0, 1.0);
            std::uint32_t rgb = 0;
            for (int c = 0; c < 3; ++c) {
                const double v =
                    ground[c] * (1 - outer) + casing[c] * (outer - inner) + fill[c] * inner;
                rgb = (rgb << 8) | static_cast<std::uint32_t>(std::lround(v));
            }
            picture.pixels.push_back(rgb);
        }
    }
    return picture;
}

struct BendCase {
    const char* name;
    std::vector<RoadPoint> waypoints;
};

TEST(RoadBends, HairpinsKeepTheirLength) {
    const BendCase cases[] = {
        // Seven hairpins up a slope, their legs 22 px apart.
        {"hairpins",
         {{40, 230},
          {90, 208},
          {34, 186},
          {84, 164},
          {34, 142},
          {90, 120},
          {38, 98},
          {86, 76},
          {36, 54},
          {60, 20}}},
        // Tighter ones, the legs 16 px apart.
        {"tight hairpins",
         {{40, 230},
          {100, 214},
          {40, 198},
          {100, 182},
          {40, 166},
          {100, 150},
          {40, 134},
          {100, 118},
          {70, 80}}},
    };
    for (const BendCase& c : cases) {
        const std::vector<RoadPoint> centre = Curve(c.waypoints);
        const ScreenPicture picture = Draw(centre, 130, 250);
        const double total = PolylineLength(centre);
        for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
            const HandTrace hand = SloppyHand(centre, seed * 104729u, picture);
            const RoadResult result = FollowRoad(picture, hand.samples);
            ASSERT_EQ(result.verdict, kRoadFollowed) << c.name << " seed " << seed;
            const double from = ProjectOnto(centre, hand.startClick, 0.0, 10.0);
            const double to = ProjectOnto(centre, hand.endClick, total - 10.0, total);
            const double truth = to - from;
            EXPECT_NEAR(result.length, truth, kTolerance * truth)
                << c.name << " seed " << seed << ": " << result.length << " px, true " << truth
                << " px";
        }
    }
}

}  // namespace
