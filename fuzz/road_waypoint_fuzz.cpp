// libFuzzer target for measuring click by click. The input draws a small picture (up to
// 160 x 160, a few colours, square strokes) at a screen point anywhere in the 32-bit range,
// sometimes with a wrong pixel count, then a start point and up to 16 points to find ways to,
// near the picture, far outside it, or not numbers at all; every other search keeps the road
// of the one before, one in four looks for the colour at both points.
//
// The checks are the promises of SearchFromPoint and WayToPoint: a verdict from the list; a way
// found has at least two points, all finite and near the picture, and a finite length; anything
// else has no line and length 0.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "runtime/road/road_waypoints.h"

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

RoadPoint NextPoint(Bytes& in, const ScreenPicture& p) {
    const std::uint8_t kind = in.Next();
    if (kind % 32 == 0)
        return {std::numeric_limits<double>::quiet_NaN(), 0.0};
    if (kind % 32 == 1)
        return {static_cast<double>(in.NextInt32()), static_cast<double>(in.NextInt32())};
    return {p.left - p.width / 4.0 + in.Next() * (p.width * 1.5) / 256.0,
            p.top - p.height / 4.0 + in.Next() * (p.height * 1.5) / 256.0};
}

void CheckWay(const RoadResult& way, const ScreenPicture& p) {
    CHECK(way.verdict >= kRoadFollowed && way.verdict <= kRoadTooLarge);
    if (way.verdict != kRoadFollowed) {
        CHECK(way.centreLine.empty());
        CHECK(way.length == 0.0);
        return;
    }
    CHECK(way.centreLine.size() >= 2);
    CHECK(std::isfinite(way.length) && way.length >= 0.0);
    const double margin = 64.0;
    for (const RoadPoint& q : way.centreLine) {
        CHECK(std::isfinite(q.x) && std::isfinite(q.y));
        CHECK(q.x >= p.left - margin && q.x <= p.left + p.width + margin);
        CHECK(q.y >= p.top - margin && q.y <= p.top + p.height + margin);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    ScreenPicture picture;
    picture.width = 1 + in.Next() % 160;
    picture.height = 1 + in.Next() % 160;
    const std::uint8_t flags = in.Next();
    picture.left = (flags & 1) ? in.NextInt32() : static_cast<std::int8_t>(in.Next()) * 8;
    picture.top = (flags & 1) ? in.NextInt32() : static_cast<std::int8_t>(in.Next()) * 8;
    std::uint32_t palette[4];
    for (std::uint32_t& c : palette)
        c = (std::uint32_t{in.Next()} << 16) | (std::uint32_t{in.Next()} << 8) | in.Next();
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, palette[0]);
    for (int strokes = in.Next() % 6; strokes > 0; --strokes) {
        const std::int32_t x0 = in.Next() * picture.width / 256,
                           y0 = in.Next() * picture.height / 256;
        const std::int32_t x1 = in.Next() * picture.width / 256,
                           y1 = in.Next() * picture.height / 256;
        const std::uint8_t style = in.Next();
        const std::int32_t r = style % 6, steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (std::int32_t k = 0; k <= steps; ++k) {
            const std::int32_t cx = steps ? x0 + (x1 - x0) * k / steps : x0;
            const std::int32_t cy = steps ? y0 + (y1 - y0) * k / steps : y0;
            for (std::int32_t y = std::max(0, cy - r); y <= std::min(picture.height - 1, cy + r);
                 ++y)
                for (std::int32_t x = std::max(0, cx - r); x <= std::min(picture.width - 1, cx + r);
                     ++x)
                    picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
                        palette[1 + style % 3];
        }
    }
    if (flags & 2)
        picture.pixels.pop_back();  // one pixel short (or none at all)

    RoadPoint from = NextPoint(in, picture);
    WaypointSearch search = SearchFromPoint(picture, from);
    CHECK(search.verdict >= kRoadFollowed && search.verdict <= kRoadTooLarge);
    CHECK((search.verdict == kRoadFollowed) == (search.state != nullptr));
    for (int i = 0; i < 16 && !in.Empty(); ++i) {
        const RoadPoint to = NextPoint(in, picture);
        const std::uint8_t how = in.Next();
        RoadResult way = WayToPoint(search, to);
        CheckWay(way, picture);
        if (how % 4 == 0) {
            way = WayToPoint(SearchTowards(picture, from, to), to);
            CheckWay(way, picture);
        }
        if (way.verdict == kRoadFollowed)
            from = way.centreLine.back();
        search = SearchFromPoint(picture, from, how % 2 ? &search : nullptr);
    }
    return 0;
}
