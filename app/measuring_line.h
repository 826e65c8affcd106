// The line Kelvaro draws over the screen while the user traces: the path as it is summed, or
// the stretch taken as the scale. It stays after the action until the next mouse press, the
// next action or the end of the program. The settings switch it off ("Linie=0"); then none of
// these calls does anything.
#pragma once
#include <vector>

#include "app/distance.h"
#include "runtime/road/road_following.h"

// Hides a line still shown from the last action.
void ClearLine();
// A new path from `start`, and one more sample of it: each sample that enters the path
// length is drawn, whatever the distance display does.
void StartPathLine(ScreenPoint start);
void ExtendPathLine(ScreenPoint next);
// The straight stretch of the scale setting.
void ShowScaleLine(ScreenPoint start, ScreenPoint end);
// Replaces the path shown by the centre line of the road that was followed.
void ShowRoadLine(const std::vector<RoadPoint>& centreLine);
// The action is over: the line stays until the next mouse press.
void KeepLine();
