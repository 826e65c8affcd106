// What road following refuses, so that the hand's own length stays: traces that do not follow
// one road of the map (across a field, a click beside the road, a detour, a route over two
// road colours, a trace that leaves the road), a plain desktop, and bad input of every kind.
// A small picture with one straight road shows the verdicts of bad input beside one that is
// followed.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "runtime/road/road_following.h"
#include "tests/road/road_pictures.h"

namespace {

constexpr std::int32_t kLeft = -37, kTop = 52;  // the map's screen point

// The unit normal of the line at arc length s.
RoadPoint NormalAt(const std::vector<RoadPoint>& line, double s) {
    const std::vector<RoadPoint> around = Piece(line, std::max(0.0, s - 3), s + 3);
    const double dx = around.back().x - around.front().x, dy = around.back().y - around.front().y;
    const double d = std::hypot(dx, dy);
    return {-dy / d, dx / d};
}

class RoadRefusal : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(LoadTestMap(KELVARO_ROAD_PICTURES, "wanderkarte", kLeft, kTop, &map_));
    }
    const std::vector<RoadPoint>& Line(const char* id) { return map_.roads.at(id).points; }
    TestMap map_;
};

// The hand's trace of the L 312 and S 1 followed as they are (the refusals below change only
// what the name says).
TEST_F(RoadRefusal, TheUnchangedTracesAreFollowed) {
    for (const char* id : {"L312", "S1"}) {
        const HandTrace hand = SloppyHand(Line(id), 11, map_.picture);
        EXPECT_EQ(FollowRoad(map_.picture, hand.samples).verdict, kRoadFollowed) << id;
    }
}

TEST_F(RoadRefusal, AClick12PixelsBesideTheRoad) {
    // A stretch in the middle of each road, the start or the end click moved 12 px across it.
    const struct {
        const char* id;
        double from, to;
    } stretches[] = {{"L312", 200, 450}, {"S1", 60, 220}, {"W1", 80, 260}};
    for (const auto& r : stretches) {
        const std::vector<RoadPoint> piece = Piece(Line(r.id), r.from, r.to);
        EXPECT_EQ(FollowRoad(map_.picture, SloppyHand(piece, 11, map_.picture).samples).verdict,
                  kRoadFollowed)
            << r.id << " as traced";
        for (const bool atStart : {true, false}) {
            HandTrace hand = SloppyHand(piece, 11, map_.picture);
            const double s = atStart ? 0.0 : PolylineLength(piece);
            const RoadPoint n = NormalAt(piece, s);
            const RoadPoint end = atStart ? piece.front() : piece.back();
            TracePoint& click = atStart ? hand.samples.front() : hand.samples.back();
            click = OnScreen(map_.picture, {end.x + 12 * n.x, end.y + 12 * n.y});
            const RoadResult result = FollowRoad(map_.picture, hand.samples);
            EXPECT_NE(result.verdict, kRoadFollowed)
                << r.id << (atStart ? " start" : " end") << ": " << result.length << " px";
        }
    }
}

TEST_F(RoadRefusal, A40PixelDetour) {
    // The middle fifth of the trace swings out 40 px and back (a smooth bump).
    const std::vector<RoadPoint>& line = Line("L312");
    const double total = PolylineLength(line);
    std::vector<RoadPoint> detour;
    for (double s = 0; s <= total; s += 1.0) {
        const RoadPoint p = Piece(line, s, s).front();
        const double u = (s - 0.4 * total) / (0.2 * total);
        const double out = u > 0 && u < 1 ? 40.0 * std::pow(std::sin(3.14159265358979 * u), 2) : 0;
        const RoadPoint n = NormalAt(line, s);
        detour.push_back({p.x + out * n.x, p.y + out * n.y});
    }
    const HandTrace hand = SloppyHand(detour, 5, map_.picture);
    EXPECT_NE(FollowRoad(map_.picture, hand.samples).verdict, kRoadFollowed);
}

TEST_F(RoadRefusal, ARouteOverTwoRoadColours) {
    // Along the L 312 (yellow) to the junction of the K 7 (white), then up the K 7.
    const std::vector<RoadPoint>& main = Line("L312");
    const std::vector<RoadPoint>& minor = Line("K7");
    const double junction = ProjectOnto(main, minor.front(), 0.0, PolylineLength(main));
    std::vector<RoadPoint> route = Piece(main, junction - 150.0, junction);
    route.insert(route.end(), minor.begin() + 1, minor.end());
    const HandTrace hand = SloppyHand(route, 3, map_.picture);
    EXPECT_NE(FollowRoad(map_.picture, hand.samples).verdict, kRoadFollowed);
}

TEST_F(RoadRefusal, TracesThatFollowNoRoad) {
    const struct {
        const char* what;
        std::vector<RoadPoint> line;
    } cases[] = {
        {"across a field", {{60, 520}, {140, 548}, {220, 580}}},
        {"leaving the L 312 across the field", {{20, 475}, {120, 461}, {160, 500}, {170, 560}}},
        {"through the wood", {{60, 240}, {100, 262}, {150, 280}}},
    };
    for (const auto& c : cases) {
        const HandTrace hand = SloppyHand(c.line, 9, map_.picture);
        EXPECT_NE(FollowRoad(map_.picture, hand.samples).verdict, kRoadFollowed) << c.what;
    }
}

TEST(RoadFollowing, APlainDesktopIsRefused) {
    ScreenPicture desktop;
    desktop.width = 800;
    desktop.height = 600;
    desktop.pixels.assign(800 * 600, 0x3A6EA5u);
    const std::vector<RoadPoint> line{{100, 100}, {300, 180}, {500, 140}, {700, 400}};
    const HandTrace hand = SloppyHand(line, 1, desktop);
    EXPECT_EQ(FollowRoad(desktop, hand.samples).verdict, kRoadNoColour);
}

// A 120 x 60 picture at screen point (-500, 40): grey paper, a white road 6 px wide with dark
// edges from x = 10 to x = 110 along y = 30.
ScreenPicture OneRoad() {
    ScreenPicture p;
    p.left = -500;
    p.top = 40;
    p.width = 120;
    p.height = 60;
    p.pixels.assign(120 * 60, 0xF2F0ECu);
    for (std::int32_t y = 26; y <= 34; ++y) {
        for (std::int32_t x = 8; x <= 112; ++x) {
            p.pixels[y * 120 + x] =
                (y == 26 || y == 34 || x < 10 || x > 110) ? 0x606060u : 0xFFFFFFu;
        }
    }
    return p;
}

TEST(RoadFollowing, BadInputGetsAVerdict) {
    const ScreenPicture road = OneRoad();
    auto at = [&road](std::int32_t x, std::int32_t y) {
        return TracePoint{x + road.left, y + road.top};
    };
    const std::vector<TracePoint> along{at(15, 31), at(40, 29), at(70, 31), at(105, 30)};
    ScreenPicture shortPixels = road;
    shortPixels.pixels.pop_back();
    ScreenPicture empty;
    std::vector<TracePoint> tooMany(kMaxTraceSamples + 1, at(15, 30));
    tooMany.back() = at(105, 30);
    std::vector<TracePoint> tooLong;
    while (tooLong.size() < 2400) {  // 2400 crossings of 100 px: longer than the bound
        tooLong.push_back(at(tooLong.size() % 2 ? 110 : 10, 30));
    }
    const struct {
        const char* what;
        const ScreenPicture& picture;
        std::vector<TracePoint> trace;
        RoadVerdict verdict;
    } cases[] = {
        {"followed", road, along, kRoadFollowed},
        {"no samples", road, {}, kRoadNoTrace},
        {"one sample", road, {at(15, 30)}, kRoadNoTrace},
        {"start and end at one point", road, {at(15, 30), at(60, 30), at(15, 30)}, kRoadNoTrace},
        {"a sample left of the picture",
         road,
         {at(15, 30), at(-1, 30), at(105, 30)},
         kRoadNoPicture},
        {"the end below the picture", road, {at(15, 30), at(105, 60)}, kRoadNoPicture},
        {"32-bit extremes", road, {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}}, kRoadNoPicture},
        {"extremes after a good start",
         road,
         {at(15, 30), {INT32_MAX, INT32_MIN}, at(105, 30)},
         kRoadNoPicture},
        {"pixels missing", shortPixels, along, kRoadNoPicture},
        {"empty picture", empty, along, kRoadNoPicture},
        {"more samples than the bound", road, tooMany, kRoadTooLarge},
        {"a longer trace than the bound", road, tooLong, kRoadTooLarge},
    };
    for (const auto& c : cases) {
        const RoadResult result = FollowRoad(c.picture, c.trace);
        EXPECT_EQ(result.verdict, c.verdict) << c.what;
        if (result.verdict == kRoadFollowed) {
            // The road's centre runs along y = 30 (screen y = 70); the clicks project to x = 15
            // and x = 105.
            EXPECT_NEAR(result.length, 90.0, 0.45) << c.what;
            ASSERT_FALSE(result.centreLine.empty());
            EXPECT_NEAR(result.centreLine.front().x, 15.0 + road.left, 0.5);
            EXPECT_NEAR(result.centreLine.back().x, 105.0 + road.left, 0.5);
            for (const RoadPoint& p : result.centreLine) {
                EXPECT_NEAR(p.y, 30.0 + road.top, 0.5) << c.what;
            }
        } else {
            EXPECT_TRUE(result.centreLine.empty()) << c.what;
            EXPECT_EQ(result.length, 0.0) << c.what;
        }
    }
}

}  // namespace
