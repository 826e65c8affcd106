// The field the search runs in: the box around the trace (its bounding box widened by the
// corridor radius, clipped to the picture), the corridor inside it (pixels within the radius
// of the straight segments between the samples), each pixel's membership of the road colour
// (1 at the colour, falling linearly to 0 at the colour spread) and each road pixel's distance
// to the road's edge, which keeps the least-cost way in the middle of the road.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

constexpr double kFarColour = 442.0;  // beyond the largest distance of two colours

// Two-pass chamfer distance (steps 1 and sqrt 2): d holds 0 at the sources and a large value
// elsewhere, and the distance to the nearest source afterwards.
void ChamferDistance(std::vector<float>& d, std::int32_t w, std::int32_t h) {
    const float diagonal = static_cast<float>(std::sqrt(2.0));
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            float& v = d[static_cast<std::size_t>(y) * w + x];
            if (x > 0)
                v = std::min(v, d[static_cast<std::size_t>(y) * w + x - 1] + 1.0f);
            if (y > 0) {
                const std::size_t up = static_cast<std::size_t>(y - 1) * w + x;
                v = std::min(v, d[up] + 1.0f);
                if (x > 0)
                    v = std::min(v, d[up - 1] + diagonal);
                if (x + 1 < w)
                    v = std::min(v, d[up + 1] + diagonal);
            }
        }
    }
    for (std::int32_t y = h - 1; y >= 0; --y) {
        for (std::int32_t x = w - 1; x >= 0; --x) {
            float& v = d[static_cast<std::size_t>(y) * w + x];
            if (x + 1 < w)
                v = std::min(v, d[static_cast<std::size_t>(y) * w + x + 1] + 1.0f);
            if (y + 1 < h) {
                const std::size_t down = static_cast<std::size_t>(y + 1) * w + x;
                v = std::min(v, d[down] + 1.0f);
                if (x > 0)
                    v = std::min(v, d[down - 1] + diagonal);
                if (x + 1 < w)
                    v = std::min(v, d[down + 1] + diagonal);
            }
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
    x0 = std::max(0, x0 - kCorridorRadius);
    y0 = std::max(0, y0 - kCorridorRadius);
    x1 = std::min(picture.width - 1, x1 + kCorridorRadius);
    y1 = std::min(picture.height - 1, y1 + kCorridorRadius);
    const std::int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (static_cast<std::int64_t>(w) * h > kMaxBoxPixels) {
        return false;
    }
    field->left = x0;
    field->top = y0;
    field->width = w;
    field->height = h;
    const std::size_t n = static_cast<std::size_t>(w) * h;
    const float far = std::numeric_limits<float>::max() / 4;

    // The corridor: the distance to the trace's segments, each walked pixel by pixel.
    std::vector<float> distance(n, far);
    for (std::size_t i = 0; i + 1 < trace.size(); ++i) {
        const Pixel a = trace[i], b = trace[i + 1];
        const std::int32_t steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        for (std::int32_t k = 0; k <= steps; ++k) {
            const double t = steps == 0 ? 0.0 : static_cast<double>(k) / steps;
            const std::int32_t x = static_cast<std::int32_t>(std::lround(a.x + (b.x - a.x) * t));
            const std::int32_t y = static_cast<std::int32_t>(std::lround(a.y + (b.y - a.y) * t));
            distance[field->Index(x, y)] = 0.0f;
        }
    }
    ChamferDistance(distance, w, h);
    field->corridor.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        field->corridor[i] = distance[i] <= static_cast<float>(kCorridorRadius) ? 1 : 0;
    }

    // Membership, and the distance of road pixels to the nearest pixel that is not road.
    field->membership.assign(n, 0);
    field->colourDistance.assign(n, 0);
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint32_t* row =
            &picture.pixels[static_cast<std::size_t>(y0 + y) * picture.width + x0];
        for (std::int32_t x = 0; x < w; ++x) {
            const double d = ColourDistance(row[x], colour.rgb);
            const double m = 1.0 - d / colour.spread;
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            field->colourDistance[i] = static_cast<std::uint16_t>(std::lround(d * 64.0));
            field->membership[i] =
                m <= 0.0 ? 0 : static_cast<std::uint8_t>(std::lround(std::min(1.0, m) * 255.0));
            distance[i] = field->membership[i] >= 128 ? far : 0.0f;
        }
    }
    ChamferDistance(distance, w, h);
    field->edgeDistance.swap(distance);
    return true;
}

}  // namespace road
