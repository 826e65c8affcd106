// The road step of a measurement. The picture is taken on the interface thread (one command,
// runtime/window/screen_picture.h), the road is looked for on the program thread at the end of
// the leg, so the windows stay responsive meanwhile.
//
// Coordinates: Kelvaro is not DPI-aware, so on a scaled display GetCursorPos and the picture of
// the screen both give the system's virtualised, scaled coordinates; a sample and the picture's
// pixel with the same numbers show the same spot, and the road's length comes out in the same
// pixels as the hand's.
#include "app/road_leg.h"

#include "app/app_state.h"
#include "runtime/window/screen_picture.h"

void BeginRoadLeg(RoadLeg& leg) {
    leg = RoadLeg();
    if (Measuring().followRoad)
        leg.following = TakeScreenPicture(leg.picture);
}

void AddRoadSample(RoadLeg& leg, ScreenPoint point) {
    if (leg.started)
        leg.handLength += SegmentLength(leg.last, point);
    leg.started = true;
    leg.last = point;
    if (leg.following)
        leg.samples.push_back({point.x, point.y});
}

RoadResult EndRoadLeg(RoadLeg& leg) {
    RoadResult result;
    if (leg.following)
        result = FollowRoad(leg.picture, leg.samples);
    leg.picture = ScreenPicture();  // megabytes: not kept beyond the leg
    return result;
}
