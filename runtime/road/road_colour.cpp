// Choosing the road's colour. Among the colours close to the start click, a colour is dropped
// when it is background (it fills much of the neighbourhood of a click, a neighbourhood a few
// times as wide as the colour runs across at the start click; at the end click, where streets
// meet, a fill must fill a window twice as wide too), when it is missing near the end click, or
// when it is missing near most trace samples; of the rest the one with most pixels near the clicks
// and the samples wins, so a road's fill beats its thinner casing. A road leaving a junction may
// begin some way from a click in the middle of the other road, hence the generous distance from the
// clicks (the reach, which the driver widens when the near one finds no road it trusts). The spread
// of the membership is the distance to the nearest other common colour near the start, so a
// white road on near-white paper still stands apart from the paper. In a noisy picture (saved as
// JPEG) no one colour near the start is common: each area's pixels scatter over many colours, and
// the background test counts a colour's pixels within the scatter (two inks), or the land between
// houses would be taken for a road. The colour's width at a click comes from road_colour_width.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

constexpr std::int32_t kSampleRadius = 14;       // and this near the trace samples
constexpr double kSampleShare = 0.6;             // near at least this share of them
constexpr double kNoisyInk = 2.0 * kSameColour;  // colour distance of one area in a noisy picture
constexpr std::int32_t kCommon = 50;  // a colour filling 1 / kCommon of a window is common there
// The window of the background test grows with the colour's width at the start click, so that
// a wide road's own fill at a junction stays under the share while the land stays over it.
constexpr std::int32_t kAreaRadius = 20;     // px: the least window, 41 x 41
constexpr std::int32_t kMaxAreaRadius = 40;  // px: the largest, 81 x 81
constexpr double kAreaWidths = 2.5;          // the window's radius in widths at the click
constexpr double kBackgroundShare = 0.4;     // a colour filling more of it is background
constexpr std::size_t kMaxCandidates = 16;
constexpr std::size_t kMaxSamplesTested = 64;
constexpr double kMinSpread = 16.0, kMaxSpread = 90.0;

struct Counted {
    std::uint32_t rgb;
    std::int32_t count;
};

// The colours of the pixels within a radius of a point, most frequent first.
std::vector<Counted> ColoursNear(const ScreenPicture& p, Pixel c, std::int32_t radius) {
    std::vector<std::uint32_t> seen;
    for (std::int32_t y = std::max(0, c.y - radius); y <= std::min(p.height - 1, c.y + radius);
         ++y) {
        for (std::int32_t x = std::max(0, c.x - radius); x <= std::min(p.width - 1, c.x + radius);
             ++x) {
            const std::int64_t dx = x - c.x, dy = y - c.y;
            if (dx * dx + dy * dy <= static_cast<std::int64_t>(radius) * radius) {
                seen.push_back(p.pixels[static_cast<std::size_t>(y) * p.width + x] & 0xFFFFFFu);
            }
        }
    }
    std::sort(seen.begin(), seen.end());
    std::vector<Counted> out;
    for (std::size_t i = 0; i < seen.size();) {
        std::size_t j = i;
        while (j < seen.size() && seen[j] == seen[i]) {
            ++j;
        }
        out.push_back({seen[i], static_cast<std::int32_t>(j - i)});
        i = j;
    }
    std::sort(out.begin(), out.end(), [](const Counted& a, const Counted& b) {
        return a.count != b.count ? a.count > b.count : a.rgb < b.rgb;
    });
    return out;
}

// Pixels of about this colour (within `ink` of it) within a square window around a point, and the
// window's size.
std::int32_t CountNear(const ScreenPicture& p, Pixel c, std::int32_t radius, std::uint32_t rgb,
                       std::int32_t* windowPixels, double ink = kSameColour) {
    std::int32_t n = 0, all = 0;
    for (std::int32_t y = std::max(0, c.y - radius); y <= std::min(p.height - 1, c.y + radius);
         ++y) {
        const std::uint32_t* row = &p.pixels[static_cast<std::size_t>(y) * p.width];
        for (std::int32_t x = std::max(0, c.x - radius); x <= std::min(p.width - 1, c.x + radius);
             ++x) {
            ++all;
            if (WithinInk(row[x], rgb, ink)) {
                ++n;
            }
        }
    }
    if (windowPixels != nullptr) {
        *windowPixels = all;
    }
    return n;
}

// A colour filling more than a share of a window around a point, sized from its width there;
// its pixels counted within `ink` of it. With `junction`, a colour that runs across the start
// click as a fill (kMinFillWidth or wider) must also fill that share of the window twice as
// wide: where roads of its width meet, they fill much of the window, but their share halves when
// the window doubles, while the land's stays.
bool Background(const ScreenPicture& p, Pixel c, std::uint32_t rgb, double width, double ink,
                bool junction) {
    std::int32_t all = 0;
    const std::int32_t radius = std::clamp(
        static_cast<std::int32_t>(std::lround(kAreaWidths * width)), kAreaRadius, kMaxAreaRadius);
    const std::int32_t n = CountNear(p, c, radius, rgb, &all, ink);
    if (all == 0 || n <= kBackgroundShare * all) {
        return false;
    }
    if (!junction || width < kMinFillWidth) {
        return true;
    }
    const std::int32_t wider = CountNear(p, c, 2 * radius, rgb, &all, ink);
    return wider > kBackgroundShare * all;
}

// The distance from the road colour to the nearest other colour common near the start click
// (`around`: the colours there, most frequent first).
double Spread(const std::vector<Counted>& around, std::uint32_t rgb) {
    std::int32_t all = 0;
    for (const Counted& c : around) {
        all += c.count;
    }
    double nearest = kMaxSpread;
    for (const Counted& c : around) {
        const double d = ColourDistance(c.rgb, rgb);
        if (c.count * kCommon >= all && d > kSameColour) {
            nearest = std::min(nearest, d);
        }
    }
    return std::max(kMinSpread, nearest);
}

}  // namespace

double ColourDistance(std::uint32_t a, std::uint32_t b) {
    const double dr = static_cast<double>((a >> 16) & 0xFF) - static_cast<double>((b >> 16) & 0xFF);
    const double dg = static_cast<double>((a >> 8) & 0xFF) - static_cast<double>((b >> 8) & 0xFF);
    const double db = static_cast<double>(a & 0xFF) - static_cast<double>(b & 0xFF);
    return std::sqrt(dr * dr + dg * dg + db * db);
}

bool ChooseRoadColour(const ScreenPicture& picture, const std::vector<Pixel>& trace,
                      std::int32_t reach, RoadColour* colour, bool skipTints) {
    const Pixel start = trace.front(), end = trace.back();
    std::vector<Counted> candidates = ColoursNear(picture, start, reach);
    if (candidates.size() > kMaxCandidates) {
        candidates.resize(kMaxCandidates);
    }
    // Samples tested for the colour's presence: evenly spread over the trace.
    std::vector<Pixel> samples;
    const std::size_t n = std::min(trace.size(), kMaxSamplesTested);
    for (std::size_t i = 0; i < n; ++i) {
        samples.push_back(trace[n == 1 ? 0 : i * (trace.size() - 1) / (n - 1)]);
    }
    // A noisy picture: no one colour is common near the start.
    const std::vector<Counted> around = ColoursNear(picture, start, kAreaRadius);
    std::int32_t aroundPixels = 0;
    for (const Counted& c : around) {
        aroundPixels += c.count;
    }
    const double ink =
        !around.empty() && around.front().count * kCommon < aroundPixels ? kNoisyInk : kSameColour;
    bool found = false;
    std::int32_t best = 0;
    for (const Counted& c : candidates) {
        double widest = 0.0;
        const double width = ColourWidthNear(picture, start, c.rgb, reach, &widest);
        // The end click often lies where the road meets another; at the start click a junction
        // still counts as background: a fill let through there has led to corners cut off. A
        // sliver of the colour nearest the start click (between the strokes of a symbol drawn
        // on the road) sizes the start click's window by the colour's width beside it.
        if (c.count < 3 || (skipTints && EdgeTint(picture, start, c.rgb, reach)) ||
            Background(picture, start, c.rgb, widest, ink, false) ||
            Background(picture, end, c.rgb, width, ink, true)) {
            continue;
        }
        const std::int32_t atEnd = CountNear(picture, end, reach, c.rgb, nullptr);
        if (atEnd == 0) {
            continue;
        }
        std::size_t near = 0;
        std::int32_t alongTrace = 0;
        for (const Pixel& s : samples) {
            const std::int32_t count = CountNear(picture, s, kSampleRadius, c.rgb, nullptr);
            near += count > 0 ? 1 : 0;
            alongTrace += count;
        }
        if (near < kSampleShare * static_cast<double>(samples.size())) {
            continue;
        }
        const std::int32_t score = c.count + atEnd + alongTrace;
        if (!found || score > best) {
            found = true;
            best = score;
            colour->rgb = c.rgb;
            colour->clickWidth = width;
        }
    }
    if (found) {
        colour->spread = Spread(around, colour->rgb);
    }
    return found;
}

}  // namespace road
