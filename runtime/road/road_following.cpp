// The driver of road following: checks the input, chooses the road's colour, runs the steps
// for it (road_one_colour.cpp) and turns their findings into a verdict. Anything it is not sure of
// is refused, so the caller keeps the length the hand traced. A trace sample outside the picture is
// refused as well: the cursor cannot leave the screen the picture shows. A trace the steps refuse
// is tried again with the road's colour looked for farther from the clicks, and nearer to them,
// as often as a budget of the searches' work lets it; last with the soft rims of roads left out
// of the colour choice.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "runtime/road/road_following.h"
#include "runtime/road/road_steps.h"

namespace {

constexpr std::int32_t kMaxPictureSide = 1 << 15;
// How far from the clicks the road's colour is looked for (px), in turn: near first; then half
// as far again, and as far as the colour choice's largest background window reaches; last,
// half as far as the first, for a road whose colour a wider road or area beside it outnumbers
// within the near reach.
constexpr std::int32_t kReaches[] = {16, 24, 40, 8};
// A colour taken that close to the clicks runs across the start click for at least this share
// of the road's width found: the click lies on the road, not on a strip of the colour beside it.
constexpr double kMinNearClickWidth = 0.5;
// The searches of all reaches together take at most this many px of trace: a search's time
// grows with the trace's length, and a refused trace must not cost more than about two sample
// periods on a 1920 x 1080 screen (the road benchmark). A trace across such a screen is
// searched twice at most, a long winding one once; the first search always runs.
constexpr double kSearchBudget = 4000.0;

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
    std::vector<std::uint32_t> triedColours;  // every colour a reach tried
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
        verdict = road::FollowOneColour(picture, samples, length, colour, &found, &foundFigures);
        triedColours.push_back(colour.rgb);
        ++searches;
        // The other reaches are for a street's way, not a thin path's: a thin line found with a
        // colour chosen that far from a click (or one outnumbered near it) may as well be
        // another line than the one the hand meant. With the nearer reach, the click lies on
        // the colour across much of the road's width.
        if (verdict == kRoadFollowed && reach != kReaches[0] &&
            foundFigures.width < road::kThinRoad) {
            verdict = kRoadNotSure;
        }
        // A thin line on the soft rim of a path runs along one of its edges, a pixel off its
        // middle: in a bend that alone is more than the promised accuracy.
        if (verdict == kRoadFollowed && foundFigures.width < road::kThinRoad &&
            road::EdgeTint(picture, samples.front(), colour.rgb, kReaches[0])) {
            verdict = kRoadNotSure;
        }
        if (verdict == kRoadFollowed && reach < kReaches[0] &&
            colour.clickWidth < kMinNearClickWidth * foundFigures.width) {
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
    // Last, a colour chosen with the soft rims of roads and bands left out: the rim of a pale
    // path on land of a near colour is often commoner near the clicks than the path's own ink.
    // Only a colour no reach has tried, and one the hand clicked on at both ends (a faint path
    // is clicked on its ink; a click beside it may be on another way).
    if (verdict != kRoadFollowed && verdict != kRoadTooLarge &&
        (searches == 0 || (searches + 1) * length <= kSearchBudget)) {
        road::RoadColour colour;
        if (road::ChooseRoadColour(picture, samples, kReaches[0], &colour, true) &&
            std::find(triedColours.begin(), triedColours.end(), colour.rgb) == triedColours.end() &&
            road::ClicksOnInk(picture, samples.front(), samples.back(), colour)) {
            RoadResult found;
            road::TrustFigures foundFigures;
            const RoadVerdict last =
                road::FollowOneColour(picture, samples, length, colour, &found, &foundFigures);
            if (last == kRoadFollowed) {
                found.searchBytes = std::max(found.searchBytes, result->searchBytes);
                *result = found;
                *figures = foundFigures;
                verdict = last;
            }
        }
    }
    return verdict;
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
