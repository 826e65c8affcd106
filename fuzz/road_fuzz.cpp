// libFuzzer target for road following. The input draws a small picture (up to 200 x 200, a
// few colours, thick anti-aliased-free strokes so that lines of one colour occur) at a screen
// point that may be anywhere in the 32-bit range, and a trace whose samples lie near the
// picture or at the 32-bit extremes. Sometimes the picture's pixel count is wrong.
//
// The checks are the promises of FollowRoad: a verdict from the list; a followed road has a
// finite length that is the length of its centre line, at least two points, all near the
// picture; anything else has no line and length 0.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "runtime/road/road_following.h"

namespace {

class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    std::int32_t NextInt32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | Next();
        return static_cast<std::int32_t>(v);
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

void Stroke(ScreenPicture& p, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
            std::int32_t radius, std::uint32_t colour) {
    const std::int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (std::int32_t k = 0; k <= steps; ++k) {
        const std::int32_t cx = steps ? x0 + (x1 - x0) * k / steps : x0;
        const std::int32_t cy = steps ? y0 + (y1 - y0) * k / steps : y0;
        for (std::int32_t y = std::max(0, cy - radius); y <= std::min(p.height - 1, cy + radius);
             ++y) {
            for (std::int32_t x = std::max(0, cx - radius); x <= std::min(p.width - 1, cx + radius);
                 ++x) {
                p.pixels[static_cast<std::size_t>(y) * p.width + x] = colour;
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    ScreenPicture picture;
    picture.width = 1 + in.Next() % 200;
    picture.height = 1 + in.Next() % 200;
    const std::uint8_t flags = in.Next();
    if (flags & 1) {
        picture.left = in.NextInt32();
        picture.top = in.NextInt32();
    } else {
        picture.left = static_cast<std::int8_t>(in.Next()) * 8;
        picture.top = static_cast<std::int8_t>(in.Next()) * 8;
    }
    std::uint32_t palette[4];
    for (std::uint32_t& c : palette) {
        c = (std::uint32_t{in.Next()} << 16) | (std::uint32_t{in.Next()} << 8) | in.Next();
    }
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, palette[0]);
    for (int strokes = in.Next() % 6; strokes > 0; --strokes) {
        const std::int32_t x0 = in.Next() * picture.width / 256,
                           y0 = in.Next() * picture.height / 256;
        const std::int32_t x1 = in.Next() * picture.width / 256,
                           y1 = in.Next() * picture.height / 256;
        const std::uint8_t style = in.Next();
        Stroke(picture, x0, y0, x1, y1, style % 6, palette[1 + style % 3]);
    }
    if (flags & 2) {
        picture.pixels.pop_back();  // one pixel short (or none at all)
    }
    std::vector<TracePoint> trace;
    while (!in.Empty() && trace.size() < 400) {
        const std::uint8_t kind = in.Next();
        if (kind % 16 == 0) {
            const std::int32_t extremes[] = {INT32_MIN, INT32_MAX, 0, -1};
            trace.push_back({extremes[(kind >> 4) % 4], extremes[(kind >> 6) % 4]});
            continue;
        }
        // Near the picture: up to a quarter of its size beyond each edge.
        const std::int64_t x = static_cast<std::int64_t>(picture.left) - picture.width / 4 +
                               in.Next() * (picture.width + picture.width / 2) / 256;
        const std::int64_t y = static_cast<std::int64_t>(picture.top) - picture.height / 4 +
                               in.Next() * (picture.height + picture.height / 2) / 256;
        trace.push_back(
            {static_cast<std::int32_t>(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX)),
             static_cast<std::int32_t>(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX))});
    }

    const RoadResult result = FollowRoad(picture, trace);
    CHECK(result.verdict >= kRoadFollowed && result.verdict <= kRoadNotSure);
    if (result.verdict != kRoadFollowed) {
        CHECK(result.centreLine.empty());
        CHECK(result.length == 0.0);
        return 0;
    }
    CHECK(result.centreLine.size() >= 2);
    CHECK(std::isfinite(result.length) && result.length >= 0.0);
    double length = 0.0;
    const double margin = 64.0;
    for (std::size_t i = 0; i < result.centreLine.size(); ++i) {
        const RoadPoint& p = result.centreLine[i];
        CHECK(std::isfinite(p.x) && std::isfinite(p.y));
        CHECK(p.x >= picture.left - margin && p.x <= picture.left + picture.width + margin);
        CHECK(p.y >= picture.top - margin && p.y <= picture.top + picture.height + margin);
        if (i > 0) {
            length +=
                std::hypot(p.x - result.centreLine[i - 1].x, p.y - result.centreLine[i - 1].y);
        }
    }
    // The line is given in screen points, the length was measured in picture pixels: at screen
    // points far out in the 32-bit range the two differ by the rounding of the sums.
    const double far = std::fabs(static_cast<double>(picture.left)) +
                       std::fabs(static_cast<double>(picture.top)) + picture.width + picture.height;
    CHECK(std::fabs(length - result.length) <=
          1e-9 * (1.0 + length) + 1e-15 * far * static_cast<double>(result.centreLine.size()));
    return 0;
}
