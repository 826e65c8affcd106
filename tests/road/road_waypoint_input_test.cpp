// Click by click with input no map gives: a defined verdict for every case, and no way where
// nothing is certain. A small picture with one road: a grey band on white ground.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/road/road_waypoints.h"

namespace {

constexpr std::uint32_t kGround = 0xFFFFFF, kRoad = 0x808080;

// 200 x 100 at the screen point (-50, 30): a road 6 px wide along row 50, from x 20 to 180.
ScreenPicture OneRoad() {
    ScreenPicture p;
    p.left = -50;
    p.top = 30;
    p.width = 200;
    p.height = 100;
    p.pixels.assign(200 * 100, kGround);
    for (int y = 47; y <= 52; ++y)
        for (int x = 20; x <= 180; ++x) p.pixels[y * 200 + x] = kRoad;
    return p;
}

RoadPoint On(double x, double y) {
    return {x - 50, y + 30};  // picture pixel to screen
}

TEST(RoadWaypointInput, AStraightRoadIsFollowedFromItsCentreLine) {
    const WaypointSearch search = SearchFromPoint(OneRoad(), On(40, 48));
    ASSERT_EQ(search.verdict, kRoadFollowed);
    const RoadResult way = WayToPoint(search, On(160, 51));
    ASSERT_EQ(way.verdict, kRoadFollowed);
    EXPECT_NEAR(way.length, 120.0, 0.5);
    for (const RoadPoint& p : way.centreLine) EXPECT_NEAR(p.y, 49.5 + 30, 0.3);
    // A point 8 px beside the road still finds the road point nearest it.
    EXPECT_EQ(WayToPoint(search, On(100, 60)).verdict, kRoadFollowed);
}

TEST(RoadWaypointInput, BadInputGetsAVerdict) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ScreenPicture wrongCount = OneRoad();
    wrongCount.pixels.pop_back();
    ScreenPicture plain = OneRoad();
    plain.pixels.assign(plain.pixels.size(), kGround);
    struct Case {
        const char* name;
        ScreenPicture picture;
        RoadPoint start;
        RoadVerdict verdict;
    };
    const Case cases[] = {
        {"an empty picture", ScreenPicture(), {0, 0}, kRoadNoPicture},
        {"a pixel count that does not fit", wrongCount, On(40, 49), kRoadNoPicture},
        {"a start left of the picture", OneRoad(), On(-1, 49), kRoadNoPicture},
        {"a start below it", OneRoad(), On(40, 100), kRoadNoPicture},
        {"a start that is no number", OneRoad(), {nan, nan}, kRoadNoPicture},
        {"a start at the extremes", OneRoad(), {-1e300, 1e300}, kRoadNoPicture},
        {"a plain picture", plain, On(40, 49), kRoadNoColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WaypointSearch search = SearchFromPoint(c.picture, c.start);
        EXPECT_EQ(search.verdict, c.verdict);
        const RoadResult way = WayToPoint(search, On(160, 49));
        EXPECT_EQ(way.verdict, c.verdict);
        EXPECT_TRUE(way.centreLine.empty());
        EXPECT_EQ(way.length, 0.0);
    }
}

TEST(RoadWaypointInput, WaysThatAreNotCertainAreRefused) {
    const WaypointSearch search = SearchFromPoint(OneRoad(), On(40, 49));
    ASSERT_EQ(search.verdict, kRoadFollowed);
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        RoadPoint to;
        RoadVerdict verdict;
    };
    const Case cases[] = {
        {"the start itself", On(40, 49), kRoadNoTrace},
        {"open ground far from the road", On(100, 90), kRoadClicksOffLine},
        {"outside the picture", On(300, 49), kRoadClicksOffLine},
        {"no number", {inf, 0}, kRoadNoPicture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RoadResult way = WayToPoint(search, c.to);
        EXPECT_EQ(way.verdict, c.verdict);
        EXPECT_TRUE(way.centreLine.empty());
    }
    // A search that found nothing hands its verdict on.
    EXPECT_EQ(WayToPoint(WaypointSearch(), On(160, 49)).verdict, kRoadNoPicture);
}

}  // namespace
