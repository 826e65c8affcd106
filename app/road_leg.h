// One leg of a traced path and the road under it: a picture of the screen taken at the leg's
// starting press, the cursor samples of the leg and the length the hand traced. At the leg's
// end the road finder (runtime/road/road_following.h) looks for the road the samples follow in
// the picture. Each leg stands by itself, so a path made of several legs can follow each.
#pragma once
#include <vector>

#include "app/distance.h"
#include "runtime/road/road_following.h"

struct RoadLeg {
    bool following = false;           // the switch was on and the picture was taken
    ScreenPicture picture;            // the screen at the starting press
    std::vector<TracePoint> samples;  // where the leg began, then each sample (when following)
    double handLength = 0.0;          // pixels: the straight segments between the samples
    bool started = false;             // the leg has its first point
    ScreenPoint last;                 // the latest sample
};

// At the starting press, after the line of the last action is gone: with the switch on
// (MeasuringState::followRoad) the picture of the screen, otherwise nothing.
void BeginRoadLeg(RoadLeg& leg);
// The point where the leg begins, then each sample; each but the first adds its segment to
// the hand's length.
void AddRoadSample(RoadLeg& leg, ScreenPoint point);
// At the leg's end: the road under the samples. Anything but kRoadFollowed when the leg was
// not following; the picture is freed either way.
RoadResult EndRoadLeg(RoadLeg& leg);
