// The steps of road following, in the order the driver (road_following.cpp) runs them: choose
// the road's colour near the clicks, build the membership field and the corridor around the
// trace, find the least-cost way through it, refine that chain of pixels to the road's centre
// line, and finish the ends and judge whether to trust the result. Coordinates are those of the
// picture (pixel (i, j) has its middle at (i, j)); screen offsets are taken off by the driver.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/road/road_following.h"

namespace road {

// A trace sample in picture coordinates (inside the picture: the driver checks).
struct Pixel {
    std::int32_t x, y;
};

struct Point {
    double x, y;
};

// The colour of the road and the colour distance at which membership falls to 0.
struct RoadColour {
    std::uint32_t rgb = 0;
    double spread = 1.0;
    double clickWidth = 0.0;  // the colour's width at the start click, px (0: not measured)
};

// Colour distance (Euclidean in RGB) between two 0x00RRGGBB values.
double ColourDistance(std::uint32_t a, std::uint32_t b);

// The colour distance of one ink: rendering noise within one colour of the map.
constexpr double kSameColour = 10.0;

// Whether two colours are within `ink` of each other: squared, to spare the square root in the
// colour choice's window counts.
inline bool WithinInk(std::uint32_t a, std::uint32_t b, double ink = kSameColour) {
    const std::int32_t dr =
        static_cast<std::int32_t>((a >> 16) & 0xFF) - static_cast<std::int32_t>((b >> 16) & 0xFF);
    const std::int32_t dg =
        static_cast<std::int32_t>((a >> 8) & 0xFF) - static_cast<std::int32_t>((b >> 8) & 0xFF);
    const std::int32_t db =
        static_cast<std::int32_t>(a & 0xFF) - static_cast<std::int32_t>(b & 0xFF);
    return dr * dr + dg * dg + db * db <= static_cast<std::int32_t>(ink * ink);
}

// A colour this wide (px) at a click runs across it as a fill, not a sliver or an outline.
constexpr double kMinFillWidth = 3.0;

// road_colour_width.cpp: the width of the colour (within one ink) at its pixel nearest a point,
// within `reach` px of it; 0 when it is not that near. `widest` gets the same, or, when that
// pixel is a sliver (under kMinFillWidth), the largest width at the colour's pixels up to a few
// px farther from the point.
double ColourWidthNear(const ScreenPicture& picture, Pixel c, std::uint32_t rgb, std::int32_t reach,
                       double* widest);

// road_colour.cpp: the colour that runs from the start click along the trace to the end click
// and is not the background, looked for within `reach` px of the clicks; false when there is
// none. skipTints: edge tints (EdgeTint) are not taken.
bool ChooseRoadColour(const ScreenPicture& picture, const std::vector<Pixel>& trace,
                      std::int32_t reach, RoadColour* colour, bool skipTints = false);

// road_edge_tint.cpp: whether most pixels of about this colour within `radius` of the point lie
// between two other colours across them, blended from both: the soft rim of a road or band.
bool EdgeTint(const ScreenPicture& picture, Pixel c, std::uint32_t rgb, std::int32_t radius);

// road_field.cpp: the part of the picture the search may use. The box is the trace's bounding
// box widened by the corridor radius and a margin for the cross-sections, clipped to the
// picture; every array is box-sized, colours are read only near the corridor.
struct RoadField {
    std::int32_t left = 0, top = 0, width = 0, height = 0;  // the box in picture pixels
    std::vector<std::uint8_t> membership;       // 0..255: how much each pixel looks like the road
    std::vector<std::uint16_t> colourDistance;  // to the road colour, in 1/64 (edges to a pixel)
    std::vector<std::uint8_t> corridor;      // 2 where the search may go, 1 where colours are read
    std::vector<std::uint8_t> edgeDistance;  // to the nearest pixel that is not road, 1/64 px
    bool Inside(std::int32_t x, std::int32_t y) const {
        return x >= left && y >= top && x < left + width && y < top + height;
    }
    std::int32_t Index(std::int32_t x, std::int32_t y) const {
        return (y - top) * width + (x - left);
    }
    // Membership 0..1 at a point, bilinear between pixel middles; 0 outside the box.
    double MembershipAt(double x, double y) const;
    // The colour distance to the road colour at a point, bilinear; the largest outside the box.
    double ColourDistanceAt(double x, double y) const;
};

constexpr std::int32_t kCorridorRadius = 20;
// The largest box the search allocates (a 3840 x 2160 screen).
constexpr std::int64_t kMaxBoxPixels = 3840LL * 2160LL;

// False when the box would be larger than kMaxBoxPixels.
bool BuildRoadField(const ScreenPicture& picture, const std::vector<Pixel>& trace,
                    const RoadColour& colour, RoadField* field);

// road_path.cpp: the least-cost 8-connected chain of pixels from the first to the last trace
// sample inside the corridor, start first; empty when the end cannot be reached. workBytes
// receives the bytes of the search's own buffers.
std::vector<Pixel> LeastCostPath(const RoadField& field, Pixel start, Pixel end,
                                 std::uint64_t* workBytes);

// road_cross_section.cpp: the cross-section of the road at p along the unit normal (nx, ny),
// reach px to either side; maxSpan: the widest road that runs either side of a label may make
// (0: the run nearest p alone).
struct CrossSection {
    double offset = 0.0;  // the middle between the road's two edges along the normal
    double width = 0.0;   // between the edges, px
    bool found = false;
    bool open = false;  // the road ran past the end of the cross-section
    int pieces = 0;     // runs of road joined (more than one: letters or a symbol between)
};
CrossSection Cut(const RoadField& field, Point p, double nx, double ny, double reach,
                 double maxSpan);

// road_refine.cpp: the chain moved onto the middle of the road, points about 1 px apart.
struct RefinedLine {
    std::vector<Point> points;
    double roadWidth = 0.0;      // median width of the cross-sections that found the road
    double foundShare = 0.0;     // share of the cross-sections that found the road
    std::vector<char> measured;  // per point: moved by its own cross-section, not bridged
};
// spanWidth: a road width known beforehand (0: none), so that from the first cross-sections on
// the runs either side of a label that wide are joined.
RefinedLine RefineCentreLine(const RoadField& field, const std::vector<Pixel>& chain,
                             double spanWidth = 0.0);
// Points `step` apart along the polyline, its first and last point kept (the last one moved onto
// the end when the remainder is under a quarter step).
std::vector<Point> Resample(const std::vector<Point>& in, double step);

// road_ends.cpp: how far the chain runs off the road, and the line cut back at both ends and
// carried to the clicks' projections; the verdict says whether it can be trusted (a click beside
// the road: kRoadClicksOffLine; clicks so far outside its half width that the length to their
// projections is less sure than a followed line promises: kRoadNotSure).
struct OffRoad {
    double longest = 0.0;  // the longest stretch off the road, px
    double share = 0.0;    // the share of the chain's length off the road
    // Chain indices around the longest stretch: the pixel before its first and the one after
    // its last (chain.size() when it runs to the end).
    std::size_t longestFrom = 0, longestTo = 0;
};
OffRoad MeasureOffRoad(const RoadField& field, const std::vector<Pixel>& chain);
RoadVerdict FinishEnds(const RefinedLine& line, Point startClick, Point endClick,
                       std::vector<Point>* ends);
// What a followed line is within, as a share of its length.
constexpr double kPromisedShare = 0.005;
// px from the middle a hand's click may miss a thin road.
constexpr double kClickAim = 2.0;
// The membership from which a pixel counts as the road.
constexpr double kOnRoad = 0.5;

// road_junction_end.cpp: false when a click lies in a junction so far beside the finished line's
// end (`ends`, from the start click's projection to the end's) that the road may turn towards it
// there by more than the accuracy a followed line promises.
bool JunctionEndsSure(const RoadField& field, const std::vector<Point>& ends, Point startClick,
                      Point endClick, double roadWidth);

// road_crossing.cpp: whether the longest stretch off the road is the crossing of a wider road:
// the centre line, measured on the road up to it and on from it, runs in a straight line across.
bool StraightCrossing(const RoadField& field, const std::vector<Pixel>& chain, const OffRoad& off,
                      const RefinedLine& line);

double PolylineLength(const std::vector<Point>& points);

// road_sharp_turn.cpp: px by which the sharp turns of a line on a thin road may be shorter than
// the road's own, as the cross-sections round them off.
double SharpTurnLoss(const std::vector<Point>& line, double roadWidth);

// road_trust.cpp: the centre line (between the clicks' projections) against the hand's trace.
struct TrustFigures {
    double lengthRatio = 0.0;    // the line's length over the hand's, both smoothed alike
    double jitter = 0.0;         // on straight stretches: the line's length over its own
                                 // smoothed length, less 1
    double worstJitter = 0.0;    // px: the most the line exceeds its smoothed length in a stretch
    double medianApart = 0.0;    // px between the line and the smoothed hand, median (where
                                 // the hand runs straight)
    double worstApart = 0.0;     // px: the same distance at its largest
    double medianSide = 0.0;     // px: the same distance signed by the side of the hand, median,
                                 // without its sign (a line the hand keeps to one side of)
    double straightRatio = 0.0;  // where the hand runs straight: the smoothed line's length
                                 // over the hand's
    double width = 0.0;          // the road's width the figures were taken with, px
};
TrustFigures MeasureTrust(const std::vector<Point>& line, const std::vector<Pixel>& trace,
                          double roadWidth);
// False when the figures say the line does not agree with the hand's trace.
bool TrustLine(const TrustFigures& figures, double roadWidth);

// A road a line or two of pixels wide, px: its clicks are carried onto its middle less exactly.
constexpr double kThinRoad = 3.0;

// road_click_colour.cpp: whether the road's colour lies within the hand's aim (kClickAim) of
// both clicks, as it does on a thin road the hand clicked on.
bool ClicksOnThinRoad(const RoadField& field, Point startClick, Point endClick);

// road_click_colour.cpp: the same on the picture: whether a pixel of the colour counting as the
// road (kOnRoad) lies within the hand's aim of both clicks.
bool ClicksOnInk(const ScreenPicture& picture, Pixel startClick, Pixel endClick,
                 const RoadColour& colour);

// road_one_colour.cpp: the steps after the colour choice for one colour, and the verdict on the
// line found; `length` is the trace's length in px. Fills `result` (centre line, length,
// search bytes) and `figures` as far as it got.
RoadVerdict FollowOneColour(const ScreenPicture& picture, const std::vector<Pixel>& samples,
                            double length, const RoadColour& colour, RoadResult* result,
                            TrustFigures* figures);

// road_following.cpp: FollowRoad, with the trust figures of a line found (zero otherwise).
RoadResult FollowRoadJudged(const ScreenPicture& picture, const std::vector<TracePoint>& trace,
                            TrustFigures* figures);

}  // namespace road
