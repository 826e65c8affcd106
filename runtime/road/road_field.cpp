// The field the search runs in: the box around the trace (its bounding box widened by the
// corridor radius and the reach of the cross-sections, clipped to the picture), the corridor
// inside it (pixels within the radius of the straight segments between the samples), each
// pixel's membership of the road colour (1 at the colour, falling linearly to 0 at the colour
// spread) and each road pixel's distance to the road's edge (up to a few pixels), which keeps
// the least-cost way in the middle of the road. Colours are looked at only near the corridor.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

constexpr double kFarColour = 442.0;        // beyond the largest distance of two colours
constexpr std::int32_t kColourMargin = 12;  // px beyond the corridor where colours are read
constexpr std::int32_t kEdgeReach = 3;      // edge distances are counted up to this

// Marks the pixels within radius of the segment a-b (box coordinates) with at least `mark`: a
// capsule, which meets each row in one span.
void MarkCapsule(std::vector<std::uint8_t>& marks, std::int32_t w, std::int32_t h, double ax,
                 double ay, double bx, double by, double r, std::uint8_t mark) {
    const double dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
    const std::int32_t rowFrom =
        std::max(0, static_cast<std::int32_t>(std::floor(std::min(ay, by) - r)));
    const std::int32_t rowTo =
        std::min(h - 1, static_cast<std::int32_t>(std::ceil(std::max(ay, by) + r)));
    for (std::int32_t y = rowFrom; y <= rowTo; ++y) {
        double lo = INFINITY, hi = -INFINITY;
        const double ends[2][2] = {{ax, ay}, {bx, by}};
        for (const auto& e : ends) {
            const double half = r * r - (y - e[1]) * (y - e[1]);
            if (half >= 0) {
                lo = std::min(lo, e[0] - std::sqrt(half));
                hi = std::max(hi, e[0] + std::sqrt(half));
            }
        }
        if (len > 0) {
            // Between the ends: limit0 <= c0 + cx * x <= limit1 across the segment (the
            // distance to its line) and along it (the position between its ends).
            double bandLo = -INFINITY, bandHi = INFINITY;
            auto within = [&](double cx, double c0, double limit0, double limit1) {
                if (cx == 0) {
                    if (c0 < limit0 || c0 > limit1)
                        bandLo = INFINITY;
                    return;
                }
                const double u = (limit0 - c0) / cx, v = (limit1 - c0) / cx;
                bandLo = std::max(bandLo, std::min(u, v));
                bandHi = std::min(bandHi, std::max(u, v));
            };
            const double nx = -dy / len, ny = dx / len, ux = dx / len, uy = dy / len;
            within(nx, -ax * nx + (y - ay) * ny, -r, r);
            within(ux, -ax * ux + (y - ay) * uy, 0.0, len);
            if (bandLo <= bandHi) {
                lo = std::min(lo, bandLo);
                hi = std::max(hi, bandHi);
            }
        }
        const std::int32_t from =
            std::max(0, static_cast<std::int32_t>(std::ceil(std::max(lo, -1.0))));
        const std::int32_t to =
            std::min(w - 1, static_cast<std::int32_t>(std::floor(std::min(hi, double(w)))));
        std::uint8_t* row = &marks[static_cast<std::size_t>(y) * w];
        for (std::int32_t x = from; x <= to; ++x) {
            row[x] = std::max(row[x], mark);
        }
    }
}

}  // namespace

double RoadField::MembershipAt(double x, double y) const {
    if (!(x > left - 1.0 && y > top - 1.0 && x < left + width && y < top + height)) {
        return 0.0;
    }
    const double fx = std::floor(x), fy = std::floor(y);
    const double ax = x - fx, ay = y - fy;
    const std::int32_t x0 = static_cast<std::int32_t>(fx), y0 = static_cast<std::int32_t>(fy);
    auto at = [this](std::int32_t px, std::int32_t py) {
        return Inside(px, py) ? membership[Index(px, py)] / 255.0 : 0.0;
    };
    return (1 - ay) * ((1 - ax) * at(x0, y0) + ax * at(x0 + 1, y0)) +
           ay * ((1 - ax) * at(x0, y0 + 1) + ax * at(x0 + 1, y0 + 1));
}

double RoadField::ColourDistanceAt(double x, double y) const {
    if (!(x > left - 1.0 && y > top - 1.0 && x < left + width && y < top + height)) {
        return kFarColour;
    }
    const double fx = std::floor(x), fy = std::floor(y);
    const double ax = x - fx, ay = y - fy;
    const std::int32_t x0 = static_cast<std::int32_t>(fx), y0 = static_cast<std::int32_t>(fy);
    auto at = [this](std::int32_t px, std::int32_t py) {
        return Inside(px, py) ? colourDistance[Index(px, py)] / 64.0 : kFarColour;
    };
    return (1 - ay) * ((1 - ax) * at(x0, y0) + ax * at(x0 + 1, y0)) +
           ay * ((1 - ax) * at(x0, y0 + 1) + ax * at(x0 + 1, y0 + 1));
}

bool BuildRoadField(const ScreenPicture& picture, const std::vector<Pixel>& trace,
                    const RoadColour& colour, RoadField* field) {
    std::int32_t x0 = trace.front().x, x1 = x0, y0 = trace.front().y, y1 = y0;
    for (const Pixel& p : trace) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const std::int32_t margin = kCorridorRadius + kColourMargin;
    x0 = std::max(0, x0 - margin);
    y0 = std::max(0, y0 - margin);
    x1 = std::min(picture.width - 1, x1 + margin);
    y1 = std::min(picture.height - 1, y1 + margin);
    const std::int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (static_cast<std::int64_t>(w) * h > kMaxBoxPixels) {
        return false;
    }
    field->left = x0;
    field->top = y0;
    field->width = w;
    field->height = h;
    const std::size_t n = static_cast<std::size_t>(w) * h;

    // 2: the corridor the search may use; 1: the margin where colours are read as well.
    std::vector<std::uint8_t>& marks = field->corridor;
    marks.assign(n, 0);
    for (std::size_t i = 0; i + 1 < trace.size(); ++i) {
        const double ax = trace[i].x - x0, ay = trace[i].y - y0;
        const double bx = trace[i + 1].x - x0, by = trace[i + 1].y - y0;
        MarkCapsule(marks, w, h, ax, ay, bx, by, margin, 1);
        MarkCapsule(marks, w, h, ax, ay, bx, by, kCorridorRadius, 2);
    }

    field->membership.assign(n, 0);
    field->colourDistance.assign(n, static_cast<std::uint16_t>(kFarColour * 64.0));
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint32_t* row =
            &picture.pixels[static_cast<std::size_t>(y0 + y) * picture.width + x0];
        for (std::int32_t x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (marks[i] == 0) {
                continue;
            }
            const double d = ColourDistance(row[x], colour.rgb);
            const double m = 1.0 - d / colour.spread;
            field->colourDistance[i] = static_cast<std::uint16_t>(std::lround(d * 64.0));
            field->membership[i] =
                m <= 0.0 ? 0 : static_cast<std::uint8_t>(std::lround(std::min(1.0, m) * 255.0));
        }
    }

    // The distance of each road pixel of the corridor to the nearest pixel that is not road,
    // looked for among the pixels up to kEdgeReach away, nearest first.
    struct Offset {
        std::int32_t dx, dy;
        float distance;
    };
    std::vector<Offset> around;
    for (std::int32_t dy = -kEdgeReach; dy <= kEdgeReach; ++dy) {
        for (std::int32_t dx = -kEdgeReach; dx <= kEdgeReach; ++dx) {
            const float d = static_cast<float>(std::hypot(dx, dy));
            if ((dx != 0 || dy != 0) && d <= kEdgeReach)
                around.push_back({dx, dy, d});
        }
    }
    std::sort(around.begin(), around.end(),
              [](const Offset& a, const Offset& b) { return a.distance < b.distance; });
    field->edgeDistance.assign(n, 0);
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (marks[i] != 2 || field->membership[i] < 128) {
                continue;
            }
            float d = static_cast<float>(kEdgeReach);
            for (const Offset& o : around) {
                const std::int32_t ox = x + o.dx, oy = y + o.dy;
                if (ox >= 0 && oy >= 0 && ox < w && oy < h &&
                    field->membership[static_cast<std::size_t>(oy) * w + ox] < 128) {
                    d = o.distance;
                    break;
                }
            }
            field->edgeDistance[i] = static_cast<std::uint8_t>(std::lround(d * 64.0f));
        }
    }
    return true;
}

}  // namespace road
