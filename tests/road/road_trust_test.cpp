// The trust check on its own: a centre line judged against the hand's trace that found it.
// The hand runs along y = 100 from x = 20 to x = 420 with a wobble of 3 px, a sample every
// 10 px; the road is 8 px wide. Beside the road's own middle, which is trusted, lines that
// go wrong the ways a found line does on web maps: through the letters of a name written
// on the road, into a side street and back, along the neighbouring road.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/road/road_steps.h"

namespace {

constexpr double kWidth = 8.0;
constexpr double kPi = 3.14159265358979323846;

std::vector<road::Pixel> Hand() {
    std::vector<road::Pixel> hand;
    for (int x = 20; x <= 420; x += 10) {
        const double wobble = x == 20 || x == 420 ? 0.0 : 3.0 * std::sin(2 * kPi * x / 80.0);
        hand.push_back({x, static_cast<std::int32_t>(std::lround(100 + wobble))});
    }
    return hand;
}

// The line along y = 100 every half pixel, each point moved across by offset(x).
template <typename Offset>
std::vector<road::Point> Line(Offset offset) {
    std::vector<road::Point> line;
    for (double x = 20; x <= 420; x += 0.5) {
        line.push_back({x, 100 + offset(x)});
    }
    return line;
}

TEST(RoadTrust, TheLineIsJudgedAgainstTheHand) {
    const struct {
        const char* what;
        std::vector<road::Point> line;
        bool trusted;
    } cases[] = {
        {"the road's middle", Line([](double) { return 0.0; }), true},
        {"a gentle bend of the road the hand smoothed",
         Line([](double x) { return 2.0 * std::sin(2 * kPi * (x - 20) / 400.0); }), true},
        // Between the letters of a name: 1.5 px to either side every 3 px for 60 px.
        {"through the letters of a name", Line([](double x) {
             return x > 200 && x < 260 ? (std::fmod(x, 6.0) < 3.0 ? 1.5 : -1.5) : 0.0;
         }),
         false},
        // 8 px into a street that leaves at x = 250, and back.
        {"into a side street and back",
         Line([](double x) { return -std::max(0.0, 8.0 - 2.0 * std::fabs(x - 250.0)); }), false},
        // The neighbouring road, 12 px beside the one the hand traced.
        {"along the neighbouring road", Line([](double) { return 12.0; }), false},
        // A strip of land beside a thin path, as wide as a road: the hand runs along its edge.
        {"along a strip the hand runs at the edge of", Line([](double) { return 3.4; }), false},
    };
    const std::vector<road::Pixel> hand = Hand();
    for (const auto& c : cases) {
        const road::TrustFigures f = road::MeasureTrust(c.line, hand, kWidth);
        EXPECT_EQ(road::TrustLine(f, kWidth), c.trusted)
            << c.what << ": length ratio " << f.lengthRatio << ", jitter " << f.jitter << " ("
            << f.worstJitter << " px in a stretch), apart " << f.medianApart << " px";
    }
}

// A hand that wobbles slowly, 4 px to either side over 145 px, along a road 6.5 px wide: the
// line in the road's middle is trusted, though for much of the way the hand is as far from it
// as from the edge of a strip beside a path; it keeps to neither side.
TEST(RoadTrust, ASlowlyWobblingHandAboutTheMiddle) {
    constexpr double kRoad = 6.5;
    std::vector<road::Pixel> hand;
    for (int x = 20; x <= 420; x += 10) {
        hand.push_back({x, static_cast<std::int32_t>(std::lround(100 + 4.0 * std::sin(x / 23.0)))});
    }
    const road::TrustFigures f = road::MeasureTrust(Line([](double) { return 0.0; }), hand, kRoad);
    EXPECT_TRUE(road::TrustLine(f, kRoad))
        << "median apart " << f.medianApart << " px, to one side " << f.medianSide << " px";
}

// On a thin road (2 px) the hand wobbles more than the road is wide, so the line may keep a
// little farther from it; but not round a detour along the edge of an area beside the way.
TEST(RoadTrust, ALineOnAThinRoadKeepsNearTheStraightHand) {
    constexpr double kThin = 2.0;
    const struct {
        const char* what;
        std::vector<road::Point> line;
        bool trusted;
    } cases[] = {
        {"the thin road's middle", Line([](double) { return 0.0; }), true},
        {"a detour 10 px beside it for 80 px", Line([](double x) {
             return x > 200 && x < 280 ? 10.0 * std::sin(kPi * (x - 200) / 80.0) : 0.0;
         }),
         false},
    };
    const std::vector<road::Pixel> hand = Hand();
    for (const auto& c : cases) {
        const road::TrustFigures f = road::MeasureTrust(c.line, hand, kThin);
        EXPECT_EQ(road::TrustLine(f, kThin), c.trusted)
            << c.what << ": worst apart " << f.worstApart << " px, length ratio " << f.lengthRatio;
    }
}

// The ends: a line 100 px long on a road 4 px wide, the start click on its start. An end click
// on the road or a little beside it is taken; one so far outside the road's half width that
// the road may bend towards it there (more than the 0.5 % a followed line promises) is not
// sure; one farther still lies beside the road.
TEST(RoadTrust, ClicksBesideTheEndsOfTheLine) {
    road::RefinedLine line;
    for (double x = 20; x <= 120; x += 1.0) {
        line.points.push_back({x, 100.0});
        line.measured.push_back(1);
    }
    line.roadWidth = 4.0;
    line.foundShare = 1.0;
    const struct {
        const char* what;
        road::Point endClick;
        RoadVerdict verdict;
    } cases[] = {
        {"on the road's end", {120.0, 101.0}, kRoadFollowed},
        {"0.2 px outside the road", {120.0, 102.2}, kRoadFollowed},
        {"2.5 px outside the road, beyond its end", {122.0, 104.5}, kRoadNotSure},
        {"4 px outside the road", {120.0, 106.0}, kRoadClicksOffLine},
    };
    for (const auto& c : cases) {
        std::vector<road::Point> ends;
        EXPECT_EQ(road::FinishEnds(line, {20.0, 100.0}, c.endClick, &ends), c.verdict) << c.what;
    }
}

}  // namespace
