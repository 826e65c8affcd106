// Following a road in a picture of the screen: the trace a hand drew over a map goes in, with
// the picture taken when the trace began; the centre line of the road under the trace and its
// length come out, or the reason why no road was found with certainty. Portable (no windows.h):
// the window layer takes the picture, the application decides what to show.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A picture of the screen. Pixel (0, 0) lies at screen point (left, top), in the coordinates
// of GetCursorPos. Rows run from the top; each pixel is 0x00RRGGBB.
struct ScreenPicture {
    std::int32_t left = 0, top = 0;
    std::int32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // width * height
};

// A cursor sample in screen coordinates.
struct TracePoint {
    std::int32_t x, y;
};

// A point of a centre line, in screen coordinates.
struct RoadPoint {
    double x, y;
};

// Why a trace was not followed; kRoadFollowed when it was.
enum RoadVerdict : std::int32_t {
    kRoadFollowed = 0,
    kRoadNoTrace,        // fewer than two samples, or start and end at one point
    kRoadNoPicture,      // empty picture, or the ends lie outside it
    kRoadNoColour,       // no colour runs along the trace from start to end
    kRoadNoPath,         // no way of that colour from start to end near the trace
    kRoadOffRoad,        // the way leaves the road for too long a stretch
    kRoadClicksOffLine,  // the start or end click lies beside the road
    kRoadTooLarge,       // more samples, a longer trace or a larger area than the search takes
    kRoadNotSure,        // the line found does not agree with the hand's trace
};

struct RoadResult {
    RoadVerdict verdict = kRoadNoTrace;
    std::vector<RoadPoint> centreLine;  // from the start click's projection to the end's
    double length = 0.0;                // pixels along centreLine; 0 unless followed
    std::uint64_t searchBytes = 0;      // bytes of the working buffers the search allocated
};

// trace: the samples from the start click to the end click, in order (the first is the start,
// the last the end). Bounded time and memory for any input: at most kMaxTraceSamples samples,
// kMaxTraceLength pixels of trace and a search area of a 3840 x 2160 screen.
constexpr std::size_t kMaxTraceSamples = 100000;
constexpr double kMaxTraceLength = 200000.0;
RoadResult FollowRoad(const ScreenPicture& picture, const std::vector<TracePoint>& trace);
