// Test pictures for road following: the maps drawn at build time (binary PPM beside their
// record of the roads, see tools/sample_map/make_map.py), and a seeded sloppy hand that traces
// a road's true centre line the way a person does.
#pragma once
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "runtime/road/road_following.h"

struct TestRoad {
    std::string id, kind, name;
    double length = 0.0;            // the recorded true length, px
    std::vector<RoadPoint> points;  // the true centre line, picture pixels
};

struct TestMap {
    ScreenPicture picture;  // placed at the screen point (left, top)
    std::map<std::string, TestRoad> roads;
};

// Reads <folder>/<name>.ppm and <name>.txt; the picture is placed at the screen point
// (left, top). Fails the calling test (and returns false) when a file is missing or malformed.
bool LoadTestMap(const std::string& folder, const std::string& name, std::int32_t left,
                 std::int32_t top, TestMap* map);

double PolylineLength(const std::vector<RoadPoint>& line);
// The arc length along the line of the point of the line nearest to p, looked for only
// between the arc lengths from and to.
double ProjectOnto(const std::vector<RoadPoint>& line, RoadPoint p, double from, double to);
// The line between two arc lengths.
std::vector<RoadPoint> Piece(const std::vector<RoadPoint>& line, double from, double to);

// A hand tracing a centre line (picture pixels) on a picture placed at the screen point
// origin: wobble of 3 to 6 px across the road, tremor, corners cut by up to 10 px, samples
// every 50 ms at 150 to 400 px/s, start and end clicks within 2 px of the line's ends.
struct HandTrace {
    std::vector<TracePoint> samples;  // screen points, clicks first and last
    RoadPoint startClick, endClick;   // picture pixels
};
HandTrace SloppyHand(const std::vector<RoadPoint>& centre, std::uint32_t seed,
                     const ScreenPicture& picture);
