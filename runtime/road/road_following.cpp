// The driver of road following: checks the input, runs the steps (road_steps.h) and turns
// their findings into a verdict. Anything it is not sure of is refused, so the caller keeps the
// length the hand traced. A trace sample outside the picture is refused as well: the cursor
// cannot leave the screen the picture shows. A trace the steps refuse is tried again with the
// road's colour looked for farther from the clicks, as often as a budget of the searches' work
// lets it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "runtime/road/road_following.h"
#include "runtime/road/road_steps.h"

namespace {

constexpr std::int32_t kMaxPictureSide = 1 << 15;
constexpr double kMaxOffRoadStretch = 20.0;  // px, or this many road widths if more
constexpr double kMaxOffRoadWidths = 3.5;
constexpr double kMaxOffRoadShare = 0.5;
// A longer stretch is taken when it is the straight crossing of a wider road, up to this many
// road widths (a street across a main road with a railway down its middle).
constexpr double kMaxCrossingWidths = 8.0;
constexpr double kMinFoundShare = 0.6;  // of the cross-sections
constexpr double kMaxDetour = 3.0;      // the way's pixels per pixel of trace
// On a thin road (a line or two of pixels) drawn with soft edges the clicks are carried onto
// its middle less exactly; on a short one that alone can be more than 0.5 % of its length.
constexpr double kThinRoad = 3.0, kMinThinLength = 150.0;  // px
// The line's road width against the colour's width at the start click, on a road that wide.
constexpr double kMinClickWidthShare = 0.5, kWideClick = 6.0;  // px
constexpr double kRemeasureShare = 0.85, kRemeasureTolerance = 0.15;
// How far from the clicks the road's colour is looked for (px), in turn: near first; then half
// as far again, and as far as the colour choice's largest background window reaches.
constexpr std::int32_t kReaches[] = {16, 24, 40};
// The searches of all reaches together take at most this many px of trace: a search's time
// grows with the trace's length, and a refused trace must not cost more than about two sample
// periods on a 1920 x 1080 screen (the road benchmark). A trace across such a screen is
// searched twice at most, a long winding one once; the first search always runs.
constexpr double kSearchBudget = 4000.0;
// The steps after the colour choice, and the judgement of one centre line found.
RoadVerdict JudgeLine(const ScreenPicture& picture, const std::vector<road::Pixel>& samples,
                      const road::RoadColour& colour, const road::RoadField& field,
                      const std::vector<road::Pixel>& chain, const road::RefinedLine& line,
                      RoadResult* result, road::TrustFigures* figures);
RoadVerdict FollowColour(const ScreenPicture& picture, const std::vector<road::Pixel>& samples,
                         double length, const road::RoadColour& colour, RoadResult* result,
                         road::TrustFigures* figures);

RoadVerdict Follow(const ScreenPicture& picture, const std::vector<TracePoint>& trace,
                   RoadResult* result, road::TrustFigures* figures) {
    if (trace.size() < 2) {
        return kRoadNoTrace;
    }
    if (trace.size() > kMaxTraceSamples) {
        return kRoadTooLarge;
    }
    if (picture.width <= 0 || picture.height <= 0 || picture.width > kMaxPictureSide ||
        picture.height > kMaxPictureSide ||
        static_cast<std::uint64_t>(picture.pixels.size()) !=
            static_cast<std::uint64_t>(picture.width) *
                static_cast<std::uint64_t>(picture.height)) {
        return kRoadNoPicture;
    }
    std::vector<road::Pixel> samples;
    samples.reserve(trace.size());
    double length = 0.0;
    for (const TracePoint& t : trace) {
        const std::int64_t x = static_cast<std::int64_t>(t.x) - picture.left;
        const std::int64_t y = static_cast<std::int64_t>(t.y) - picture.top;
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) {
            return kRoadNoPicture;
        }
        const road::Pixel p{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
        if (!samples.empty()) {
            if (p.x == samples.back().x && p.y == samples.back().y) {
                continue;
            }
            length += std::hypot(static_cast<double>(p.x - samples.back().x),
                                 static_cast<double>(p.y - samples.back().y));
        }
        samples.push_back(p);
    }
    if (samples.size() < 2 ||
        (samples.front().x == samples.back().x && samples.front().y == samples.back().y)) {
        return kRoadNoTrace;
    }
    if (length > kMaxTraceLength) {
        return kRoadTooLarge;
    }
    // A road leaving a junction begins only at the edge of the road crossed, farther from a
    // click in its middle than the near reach: a trace refused with the near reach is tried
    // again with the wider ones, judged by every check alike (a colour already tried gives the
    // same answer again). A trace followed with the near reach stays as it was.
    RoadVerdict verdict = kRoadNoColour;
    road::RoadColour tried;
    bool any = false;
    int searches = 0;
    for (const std::int32_t reach : kReaches) {
        if (searches > 0 && (searches + 1) * length > kSearchBudget) {
            break;
        }
        road::RoadColour colour;
        if (!road::ChooseRoadColour(picture, samples, reach, &colour) ||
            (any && colour.rgb == tried.rgb && colour.spread == tried.spread &&
             colour.clickWidth == tried.clickWidth)) {
            continue;
        }
        RoadResult found;
        road::TrustFigures foundFigures;
        verdict = FollowColour(picture, samples, length, colour, &found, &foundFigures);
        ++searches;
        // The wider reach is for a street's way, not a thin path's: a thin line found that far
        // from a click may as well be another line than the one the hand meant.
        if (verdict == kRoadFollowed && reach != kReaches[0] && foundFigures.width < kThinRoad) {
            verdict = kRoadNotSure;
        }
        found.searchBytes = std::max(found.searchBytes, result->searchBytes);
        *result = found;
        *figures = foundFigures;
        tried = colour;
        any = true;
        if (verdict != kRoadNoPath && verdict != kRoadOffRoad && verdict != kRoadClicksOffLine &&
            verdict != kRoadNotSure) {
            break;
        }
    }
    return verdict;
}

RoadVerdict FollowColour(const ScreenPicture& picture, const std::vector<road::Pixel>& samples,
                         double length, const road::RoadColour& colour, RoadResult* result,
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
    if (line.roadWidth < kThinRoad && result->length < kMinThinLength) {
        return kRoadNotSure;
    }
    return kRoadFollowed;
}

}  // namespace

RoadResult road::FollowRoadJudged(const ScreenPicture& picture,
                                  const std::vector<TracePoint>& trace,
                                  road::TrustFigures* figures) {
    RoadResult result;
    *figures = road::TrustFigures{};
    try {
        result.verdict = Follow(picture, trace, &result, figures);
    } catch (const std::bad_alloc&) {
        result.verdict = kRoadTooLarge;
    }
    if (result.verdict != kRoadFollowed) {
        result.centreLine.clear();
        result.length = 0.0;
    }
    return result;
}

RoadResult FollowRoad(const ScreenPicture& picture, const std::vector<TracePoint>& trace) {
    road::TrustFigures figures;
    return road::FollowRoadJudged(picture, trace, &figures);
}
