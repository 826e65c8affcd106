// Choosing the road's colour. Among the colours close to the start click, a colour is dropped
// when it is background (it fills much of the neighbourhood of a click), when it is missing
// near the end click, or when it is missing near most trace samples; of the rest the one with
// most pixels near the two clicks wins, so a road's fill beats its thinner casing. The spread
// of the membership is the distance to the nearest other common colour near the start, so a
// white road on near-white paper still stands apart from the paper.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/road/road_steps.h"

namespace road {
namespace {

constexpr double kSameColour = 10.0;        // colour distance of one ink (rendering noise)
constexpr std::int32_t kClickRadius = 12;   // candidates come from this near the start click,
                                            // and the road must reach this near the end click
constexpr std::int32_t kSampleRadius = 14;  // and this near the trace samples
constexpr double kSampleShare = 0.6;        // near at least this share of them
constexpr std::int32_t kAreaRadius = 20;    // the 41 x 41 window of the background test
constexpr double kBackgroundShare = 0.4;    // a colour filling more of it is background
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

// Pixels of about this colour within a square window around a point, and the window's size.
std::int32_t CountNear(const ScreenPicture& p, Pixel c, std::int32_t radius, std::uint32_t rgb,
                       std::int32_t* windowPixels) {
    std::int32_t n = 0, all = 0;
    for (std::int32_t y = std::max(0, c.y - radius); y <= std::min(p.height - 1, c.y + radius);
         ++y) {
        const std::uint32_t* row = &p.pixels[static_cast<std::size_t>(y) * p.width];
        for (std::int32_t x = std::max(0, c.x - radius); x <= std::min(p.width - 1, c.x + radius);
             ++x) {
            ++all;
            if (ColourDistance(row[x], rgb) <= kSameColour) {
                ++n;
            }
        }
    }
    if (windowPixels != nullptr) {
        *windowPixels = all;
    }
    return n;
}

bool Background(const ScreenPicture& p, Pixel c, std::uint32_t rgb) {
    std::int32_t all = 0;
    const std::int32_t n = CountNear(p, c, kAreaRadius, rgb, &all);
    return all > 0 && n > kBackgroundShare * all;
}

// The distance from the road colour to the nearest other colour common near the start click.
double Spread(const ScreenPicture& p, Pixel start, std::uint32_t rgb) {
    const std::vector<Counted> around = ColoursNear(p, start, kAreaRadius);
    std::int32_t all = 0;
    for (const Counted& c : around) {
        all += c.count;
    }
    double nearest = kMaxSpread;
    for (const Counted& c : around) {
        const double d = ColourDistance(c.rgb, rgb);
        if (c.count * 50 >= all && d > kSameColour) {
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
                      RoadColour* colour) {
    const Pixel start = trace.front(), end = trace.back();
    std::vector<Counted> candidates = ColoursNear(picture, start, kClickRadius);
    if (candidates.size() > kMaxCandidates) {
        candidates.resize(kMaxCandidates);
    }
    // Samples tested for the colour's presence: evenly spread over the trace.
    std::vector<Pixel> samples;
    const std::size_t n = std::min(trace.size(), kMaxSamplesTested);
    for (std::size_t i = 0; i < n; ++i) {
        samples.push_back(trace[n == 1 ? 0 : i * (trace.size() - 1) / (n - 1)]);
    }
    bool found = false;
    std::int32_t best = 0;
    for (const Counted& c : candidates) {
        if (c.count < 3 || Background(picture, start, c.rgb) || Background(picture, end, c.rgb)) {
            continue;
        }
        const std::int32_t atEnd = CountNear(picture, end, kClickRadius, c.rgb, nullptr);
        if (atEnd == 0) {
            continue;
        }
        std::size_t near = 0;
        for (const Pixel& s : samples) {
            near += CountNear(picture, s, kSampleRadius, c.rgb, nullptr) > 0 ? 1 : 0;
        }
        if (near < kSampleShare * static_cast<double>(samples.size())) {
            continue;
        }
        const std::int32_t score = c.count + CountNear(picture, end, kClickRadius, c.rgb, nullptr);
        if (!found || score > best) {
            found = true;
            best = score;
            colour->rgb = c.rgb;
        }
    }
    if (found) {
        colour->spread = Spread(picture, start, colour->rgb);
    }
    return found;
}

}  // namespace road
