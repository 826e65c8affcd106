// The driver of road following: checks the input and refuses what it cannot follow. The steps
// that find the road come in beside it; until then every trace is refused, so the caller keeps
// the hand's length.
#include "runtime/road/road_following.h"

RoadResult FollowRoad(const ScreenPicture& picture, const std::vector<TracePoint>& trace) {
    RoadResult result;
    if (trace.size() < 2 ||
        (trace.front().x == trace.back().x && trace.front().y == trace.back().y)) {
        result.verdict = kRoadNoTrace;
        return result;
    }
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() !=
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
        result.verdict = kRoadNoPicture;
        return result;
    }
    result.verdict = kRoadNoColour;
    return result;
}
