// Measuring click by click on the maps drawn at build time: every road and path of the sample
// hiking map and every street of the town plan, clicked at its ends and at points every 200 to
// 300 px of road, each up to 2 px beside the centre line, measures within 0.5 % of the true
// length between the first and the last click's projections. Each search starts where the last
// way ended (on the centre line) and keeps its road, as the program sets its points; a way the
// search from a point does not find is looked for with the colour at both points, as at a
// junction where the road clicked leaves a larger one.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <random>

#include "runtime/road/road_waypoints.h"
#include "tests/road/road_pictures.h"

namespace {

constexpr double kTolerance = 0.005;
constexpr std::uint32_t kSeeds = 3;

// The clicks along a road (screen points): its ends and points 200 to 300 px of road apart,
// each moved up to 2 px across the road.
std::vector<RoadPoint> Clicks(const TestRoad& road, const ScreenPicture& picture,
                              std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> gap(200.0, 300.0), beside(-2.0, 2.0);
    const double total = PolylineLength(road.points);
    std::vector<double> at{0.0};
    while (at.back() + 300.0 < total) at.push_back(at.back() + gap(random));
    at.push_back(total);
    std::vector<RoadPoint> clicks;
    for (double s : at) {
        const std::vector<RoadPoint> piece =
            s + 2.0 <= total ? Piece(road.points, s, s + 2.0) : Piece(road.points, s - 2.0, s);
        const RoadPoint p = s + 2.0 <= total ? piece.front() : piece.back();
        const double dx = piece.back().x - piece.front().x, dy = piece.back().y - piece.front().y;
        const double d = std::hypot(dx, dy), off = beside(random);
        clicks.push_back({std::round(p.x - dy / d * off) + picture.left,
                          std::round(p.y + dx / d * off) + picture.top});
    }
    return clicks;
}

void ExpectEveryRoadWithinTolerance(const char* name) {
    TestMap map;
    ASSERT_TRUE(LoadTestMap(KELVARO_ROAD_PICTURES, name, -37, 52, &map));
    for (const auto& [id, road] : map.roads) {
        double worst = 0.0;
        for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
            const std::vector<RoadPoint> clicks = Clicks(road, map.picture, seed * 104729u);
            double length = 0.0;
            bool followed = true;
            RoadPoint from = clicks.front();
            WaypointSearch search = SearchFromPoint(map.picture, from);
            for (std::size_t i = 1; i < clicks.size() && followed; ++i) {
                RoadResult way = WayToPoint(search, clicks[i]);
                if (way.verdict != kRoadFollowed) {
                    // As the program does at the click: the colour that runs at both points.
                    search = SearchTowards(map.picture, from, clicks[i]);
                    way = WayToPoint(search, clicks[i]);
                }
                followed = way.verdict == kRoadFollowed;
                EXPECT_EQ(way.verdict, kRoadFollowed)
                    << name << " " << id << " seed " << seed << " click " << i;
                if (followed) {
                    length += way.length;
                    from = way.centreLine.back();
                    search = SearchFromPoint(map.picture, from, &search);
                }
            }
            if (!followed) {
                worst = INFINITY;
                continue;
            }
            auto picturePoint = [&](RoadPoint p) {
                return RoadPoint{p.x - map.picture.left, p.y - map.picture.top};
            };
            const double total = PolylineLength(road.points);
            const double truth =
                ProjectOnto(road.points, picturePoint(clicks.back()), total - 10.0, total) -
                ProjectOnto(road.points, picturePoint(clicks.front()), 0.0, 10.0);
            const double error = (length - truth) / truth;
            EXPECT_LE(std::fabs(error), kTolerance)
                << name << " " << id << " seed " << seed << ": " << length << " px, true " << truth
                << " px, " << clicks.size() << " clicks";
            if (std::fabs(error) > std::fabs(worst))
                worst = error;
        }
        std::printf("%s %-4s %-24s %8.1f px  worst %+.3f %%\n", name, id.c_str(), road.name.c_str(),
                    road.length, 100.0 * worst);
    }
}

TEST(RoadWaypoints, EveryRoadAndPathOfTheSampleMapClickByClick) {
    ExpectEveryRoadWithinTolerance("wanderkarte");
}

TEST(RoadWaypoints, EveryStreetOfTheTownPlanClickByClick) {
    ExpectEveryRoadWithinTolerance("stadtplan");
}

}  // namespace
