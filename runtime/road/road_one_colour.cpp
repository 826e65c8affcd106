// The steps of road following for one colour of the road: the field of that colour, the
// least-cost way between the clicks, its centre line, and the judgement of that line (off the
// road, its ends, the trust in it). A line refused beside a name written along the road is
// measured once more with the road's width at the start click. The driver
// (road_following.cpp) runs this for each colour its choice finds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/road/road_following.h"
#include "runtime/road/road_steps.h"

namespace {

constexpr double kMaxOffRoadStretch = 20.0;  // px, or this many road widths if more
constexpr double kMaxOffRoadWidths = 3.5;
constexpr double kMaxOffRoadShare = 0.5;
// A longer stretch is taken when it is the straight crossing of a wider road, up to this many
// road widths (a street across a main road with a railway down its middle).
constexpr double kMaxCrossingWidths = 8.0;
constexpr double kMinFoundShare = 0.6;  // of the cross-sections
constexpr double kMaxDetour = 3.0;      // the way's pixels per pixel of trace
// On a thin road (road::kThinRoad) drawn with soft edges the clicks are carried onto
// its middle less exactly; on a short one that alone can be more than 0.5 % of its length.
constexpr double kMinThinLength = 150.0;  // px
// The line's road width against the colour's width at the start click, on a road that wide.
constexpr double kMinClickWidthShare = 0.5, kWideClick = 6.0;  // px
constexpr double kRemeasureShare = 0.85, kRemeasureTolerance = 0.15;

RoadVerdict JudgeLine(const ScreenPicture& picture, const std::vector<road::Pixel>& samples,
                      const road::RoadColour& colour, const road::RoadField& field,
                      const std::vector<road::Pixel>& chain, const road::RefinedLine& line,
                      RoadResult* result, road::TrustFigures* figures) {
    // A shield, a name or a symbol on the road is longer than the road is wide; so is a
    // stretch where the trace left the road.
    const road::OffRoad off = road::MeasureOffRoad(field, chain);
    const bool tooLong =
        off.longest > std::max(kMaxOffRoadStretch, kMaxOffRoadWidths * line.roadWidth) &&
        !(off.longest <= kMaxCrossingWidths * line.roadWidth &&
          road::StraightCrossing(field, chain, off, line));
    if (tooLong || off.share > kMaxOffRoadShare) {
        return kRoadOffRoad;
    }
    if (line.foundShare < kMinFoundShare) {
        return kRoadOffRoad;
    }
    std::vector<road::Point> ends;
    const road::Point start{static_cast<double>(samples.front().x),
                            static_cast<double>(samples.front().y)};
    const road::Point end{static_cast<double>(samples.back().x),
                          static_cast<double>(samples.back().y)};
    const RoadVerdict verdict = road::FinishEnds(line, start, end, &ends);
    if (verdict != kRoadFollowed) {
        return verdict;
    }
    if (!road::JunctionEndsSure(field, ends, start, end, line.roadWidth) ||
        (line.roadWidth < road::kThinRoad && !road::ClicksOnThinRoad(field, start, end))) {
        return kRoadNotSure;
    }
    *figures = road::MeasureTrust(ends, samples, line.roadWidth);
    // A line on a road much narrower than the road's colour is at the start click runs along
    // a part of it: beside a name written on it, or on a narrower road next to it.
    if (colour.clickWidth > kWideClick &&
        line.roadWidth < kMinClickWidthShare * colour.clickWidth) {
        return kRoadNotSure;
    }
    if (!road::TrustLine(*figures, line.roadWidth)) {
        return kRoadNotSure;
    }
    for (const road::Point& p : ends) {
        result->centreLine.push_back({p.x + picture.left, p.y + picture.top});
    }
    result->length = road::PolylineLength(ends);
    if (line.roadWidth < road::kThinRoad &&
        road::SharpTurnLoss(ends, line.roadWidth) > road::kPromisedShare * result->length) {
        return kRoadNotSure;
    }
    if (line.roadWidth < road::kThinRoad && result->length < kMinThinLength) {
        return kRoadNotSure;
    }
    return kRoadFollowed;
}

}  // namespace

RoadVerdict road::FollowOneColour(const ScreenPicture& picture,
                                  const std::vector<road::Pixel>& samples, double length,
                                  const road::RoadColour& colour, RoadResult* result,
                                  road::TrustFigures* figures) {
    road::RoadField field;
    if (!road::BuildRoadField(picture, samples, colour, &field)) {
        return kRoadTooLarge;
    }
    const std::vector<road::Pixel> chain =
        road::LeastCostPath(field, samples.front(), samples.back(), &result->searchBytes);
    result->searchBytes += static_cast<std::uint64_t>(field.membership.size()) *
                           (3 * sizeof(std::uint8_t) + sizeof(std::uint16_t));
    // A way three times as long as the trace is not the road the hand followed (and a bound
    // on the work of the refinement).
    if (chain.size() < 2 || static_cast<double>(chain.size()) > kMaxDetour * length + 100.0) {
        return kRoadNoPath;
    }
    const road::RefinedLine line = road::RefineCentreLine(field, chain);
    const RoadVerdict verdict =
        JudgeLine(picture, samples, colour, field, chain, line, result, figures);
    // A name written along the road leaves strips of road either side of its letters; where
    // they run long, the strip is the common cross-section and the line keeps to one side of
    // the road. Measured again with the road's width at the start click, the cross-sections
    // join the strips across the letters. That line is judged alike, when its cross-sections
    // find the road that wide.
    if (verdict == kRoadFollowed || colour.clickWidth <= kWideClick ||
        line.roadWidth >= kRemeasureShare * colour.clickWidth) {
        return verdict;
    }
    // In a noisy picture (JPEG) the colour's run across the click stops short of the road's
    // edges, which the cross-sections find halfway between the road's colour and the next:
    // a wider road found so is measured once more with its own width.
    double span = colour.clickWidth;
    road::RefinedLine wide = road::RefineCentreLine(field, chain, span);
    if (wide.roadWidth > (1.0 + kRemeasureTolerance) * span) {
        span = wide.roadWidth;
        wide = road::RefineCentreLine(field, chain, span);
    }
    if (std::fabs(wide.roadWidth - span) > kRemeasureTolerance * span) {
        return verdict;
    }
    RoadResult wideResult;
    road::TrustFigures wideFigures;
    const RoadVerdict wideVerdict =
        JudgeLine(picture, samples, colour, field, chain, wide, &wideResult, &wideFigures);
    if (wideVerdict == kRoadFollowed) {
        result->centreLine.swap(wideResult.centreLine);
        result->length = wideResult.length;
        *figures = wideFigures;
    }
    return wideVerdict == kRoadFollowed ? wideVerdict : verdict;
}
