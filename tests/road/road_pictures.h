// Test pictures for road following: the maps drawn at build time and the web-map pictures
// (binary PPM beside their record of the roads, see tools/sample_map/make_map.py), a seeded
// sloppy hand that traces a road's true centre line the way a person does, and the true length
// between the hand's two clicks.
#pragma once
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/road/road_following.h"

struct TestRoad {
    std::string id, kind, name;
    std::uint32_t colour = 0;       // the recorded ink, 0xRRGGBB
    double length = 0.0;            // the recorded true length, px
    std::vector<RoadPoint> points;  // the true centre line, picture pixels
};

struct TestMap {
    ScreenPicture picture;  // placed at the screen point (left, top)
    std::map<std::string, TestRoad> roads;
    std::int32_t recordWidth = 0, recordHeight = 0;  // the record's `image` line
    double metresPerPixel = 0.0;
    std::map<std::string, double> metres;  // the recorded true length of each road, m
};

// Reads <folder>/<name>.ppm and <name>.txt; the picture is placed at the screen point
// (left, top). False, with the reason in *error, when a file is missing or malformed.
bool ReadTestMap(const std::string& folder, const std::string& name, std::int32_t left,
                 std::int32_t top, TestMap* map, std::string* error);
// ReadTestMap that fails the calling test (and returns false) when it fails.
bool LoadTestMap(const std::string& folder, const std::string& name, std::int32_t left,
                 std::int32_t top, TestMap* map);

// A picture of one colour (0xRRGGBB) placed at the screen point (left, top), for the tests'
// own drawings.
ScreenPicture PlainPicture(std::int32_t left, std::int32_t top, std::int32_t width,
                           std::int32_t height, std::uint32_t rgb);
// The screen point of a point of the picture (rounded to the nearest pixel), for the tests' own
// hand traces.
TracePoint OnScreen(const ScreenPicture& picture, RoadPoint p);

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

// The true length between the hand's clicks: along the centre line between the clicks'
// perpendicular projections. A click may lie a little beyond the end of a road, so the line is
// carried straight on for 15 px past its ends and the projection is perpendicular there too.
double TrueLengthBetweenClicks(const std::vector<RoadPoint>& centre, const HandTrace& hand);

// The colour t of the way from a to b (0xRRGGBB), as a soft edge or a JPEG blends them.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, double t);

// Whether the sloppy hand's traces of a drawn line (seeds 1 to `seeds`) are all followed and
// measure within 0.5 % of the true length between their clicks; a failure names the seed, the
// verdict or the lengths.
testing::AssertionResult FollowedWithinHalfAPercent(const ScreenPicture& picture,
                                                    const std::vector<RoadPoint>& line,
                                                    std::uint32_t seeds);
