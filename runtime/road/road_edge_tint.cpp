// Edge tints. A road drawn with soft edges, or a band drawn on land of a near colour, leaves a
// rim of pixels blended from the two: each rim pixel lies between the colour on one side of it
// and the colour on the other. Such a tint runs beside the road the hand meant, a pixel or so
// off its middle, and where it fades into the next tint along the road it breaks off; a line
// on it wanders from one edge of the band to the other. The road's own colour is not a blend
// of its neighbours: across the road both sides of a pixel are road (or the land either side
// of a line one pixel wide).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

constexpr double kNearTint = 1.0;      // colour distance of pixels counted as the tint
constexpr double kMinEdgeStep = 12.0;  // the two sides differ by at least this: an edge
constexpr double kMinSideStep = 3.0;   // and the tint differs from each side by this
constexpr double kMaxOffBlend = 0.15;  // of the sides' distance: how far off their blend
constexpr double kMinBlend = 0.15;     // the tint lies this far into the blend from either side
constexpr double kMinTintShare = 0.6;  // of the tint's pixels near the click
constexpr std::int32_t kMinTintPixels = 4;

std::uint32_t At(const ScreenPicture& p, std::int32_t x, std::int32_t y) {
    return p.pixels[static_cast<std::size_t>(y) * p.width + x] & 0xFFFFFFu;
}

void Rgb(std::uint32_t c, double v[3]) {
    v[0] = (c >> 16) & 0xFF;
    v[1] = (c >> 8) & 0xFF;
    v[2] = c & 0xFF;
}

// Whether colour c lies on the blend of a and b, well inside it.
bool Between(std::uint32_t c, std::uint32_t a, std::uint32_t b) {
    const double ab = ColourDistance(a, b);
    if (ab < kMinEdgeStep || ColourDistance(c, a) < kMinSideStep ||
        ColourDistance(c, b) < kMinSideStep) {
        return false;
    }
    double va[3], vb[3], vc[3];
    Rgb(a, va);
    Rgb(b, vb);
    Rgb(c, vc);
    double t = 0.0;
    for (int k = 0; k < 3; ++k) {
        t += (vc[k] - va[k]) * (vb[k] - va[k]);
    }
    t /= ab * ab;
    if (t < kMinBlend || t > 1.0 - kMinBlend) {
        return false;
    }
    double off = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double d = vc[k] - (va[k] + t * (vb[k] - va[k]));
        off += d * d;
    }
    return std::sqrt(off) <= kMaxOffBlend * ab;
}

}  // namespace

bool EdgeTint(const ScreenPicture& p, Pixel c, std::uint32_t rgb, std::int32_t radius) {
    const int dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    std::int32_t tint = 0, between = 0;
    for (std::int32_t y = std::max(1, c.y - radius); y <= std::min(p.height - 2, c.y + radius);
         ++y) {
        for (std::int32_t x = std::max(1, c.x - radius); x <= std::min(p.width - 2, c.x + radius);
             ++x) {
            const std::uint32_t here = At(p, x, y);
            if (ColourDistance(here, rgb) > kNearTint) {
                continue;
            }
            ++tint;
            for (const auto& d : dirs) {
                if (Between(here, At(p, x - d[0], y - d[1]), At(p, x + d[0], y + d[1]))) {
                    ++between;
                    break;
                }
            }
        }
    }
    return tint >= kMinTintPixels && between >= kMinTintShare * tint;
}

}  // namespace road
