// The ends of a centre line whose first stretch was bridged (a name written over the road at
// the start click): the end is cut back to the first stretch of measured points and carried
// straight on to the click. Those first measured points, right beside the last letter, lean a
// little; carried on along their own direction over 60 px, the line passes the click beside the
// road, though the road runs straight on to it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/road/road_steps.h"

namespace {

// A road 8 px wide along y = 100 from x = 20 to x = 320, points 1 px apart. Up to x = 80 the
// points were bridged; from there the measured line leans `lean` px off the middle and comes
// back to it at x = 86.
road::RefinedLine LeaningAfterALabel(double lean) {
    road::RefinedLine line;
    for (double x = 20; x <= 320; x += 1.0) {
        const double off = x < 80 ? lean : x < 86 ? lean * (86 - x) / 6.0 : 0.0;
        line.points.push_back({x, 100.0 + off});
        line.measured.push_back(x >= 80 ? 1 : 0);
    }
    line.roadWidth = 8.0;
    line.foundShare = 1.0;
    return line;
}

// Carried on along the direction of its first few points, a line that leans 1 px passes the
// click on the road's middle 11 px off, beside the road; one that leans 0.6 px passes it 6 px
// off, so far outside the road's half width that the length is not sure. Along the direction
// over two road widths, both pass it within 3 px.
TEST(RoadEnds, ClickBeyondAnEndThatLeans) {
    const struct {
        const char* what;
        double lean;
        road::Point startClick;
        RoadVerdict verdict;
    } cases[] = {
        {"a lean of 1 px, the click on the road's middle", 1.0, {20.0, 100.0}, kRoadFollowed},
        {"a lean of 0.6 px, the click on the road's middle", 0.6, {20.0, 100.0}, kRoadFollowed},
        {"a lean of 1 px, the click beside the road on the other side",
         1.0,
         {20.0, 90.0},
         kRoadClicksOffLine},
    };
    for (const auto& c : cases) {
        const road::RefinedLine line = LeaningAfterALabel(c.lean);
        std::vector<road::Point> ends;
        EXPECT_EQ(road::FinishEnds(line, c.startClick, {320.0, 100.0}, &ends), c.verdict) << c.what;
        if (c.verdict == kRoadFollowed && !ends.empty()) {
            EXPECT_NEAR(road::PolylineLength(ends), 300.0, road::kPromisedShare * 300.0) << c.what;
            EXPECT_NEAR(ends.front().x, 20.0, 1.0) << c.what;
        }
    }
}

}  // namespace
