// Time and memory of road following after the stop click, on a 1920 x 1080 picture of roads
// drawn here (white roads with grey casings on near-white paper, anti-aliased): a long
// winding road across the screen, and a mountain road with tight hairpins, each traced by a
// wobbling hand with a sample every 15 px; and the worst a refused trace costs, the long road
// on a noisy copy of the picture traced beside the road, which the finder tries again with the
// road's colour looked for farther from the clicks. Beside them, in the same run: the 50 ms sample
// period of the cursor (the time the program waits between two samples anyway) and one copy
// of the 1920 x 1080 picture. Read FollowRoad as ratios to those. The counter search_bytes is
// the memory of the search's buffers, picture_bytes that of the picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "runtime/road/road_following.h"

namespace {

constexpr std::int32_t kWidth = 1920, kHeight = 1080;
constexpr double kPi = 3.14159265358979323846;

struct Line {
    std::vector<RoadPoint> points;
};

Line LongRoad(double toX = 1900) {
    Line l;
    for (double x = 20; x <= toX; x += 2) {
        l.points.push_back({x, 540 + 300 * std::sin(2 * kPi * x / 900) + 40 * std::sin(x / 37)});
    }
    return l;
}

Line Hairpins() {
    Line l;
    for (double y = 1000; y >= 80; y -= 0.5) {
        l.points.push_back({1500 + 60 * std::sin(2 * kPi * y / 140), y});
    }
    return l;
}

// Max coverage of a stroke of this width along the line, blended in the colour.
void Stroke(std::vector<std::uint32_t>& px, const Line& line, double width, std::uint32_t colour) {
    const double r = width / 2;
    std::vector<float> cover(px.size(), 0.0f);
    for (std::size_t i = 1; i < line.points.size(); ++i) {
        const RoadPoint a = line.points[i - 1], b = line.points[i];
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        const int x0 = std::max(0, static_cast<int>(std::min(a.x, b.x) - r - 1));
        const int x1 = std::min(kWidth - 1, static_cast<int>(std::max(a.x, b.x) + r + 2));
        const int y0 = std::max(0, static_cast<int>(std::min(a.y, b.y) - r - 1));
        const int y1 = std::min(kHeight - 1, static_cast<int>(std::max(a.y, b.y) + r + 2));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double t =
                    l2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
                const double c = r + 0.5 - std::hypot(x - a.x - t * dx, y - a.y - t * dy);
                float& v = cover[static_cast<std::size_t>(y) * kWidth + x];
                v = std::max(v, static_cast<float>(std::min(1.0, c)));
            }
        }
    }
    for (std::size_t i = 0; i < px.size(); ++i) {
        if (cover[i] <= 0)
            continue;
        std::uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const double from = (px[i] >> shift) & 0xFF, to = (colour >> shift) & 0xFF;
            out |= static_cast<std::uint32_t>(std::lround(from + (to - from) * cover[i])) << shift;
        }
        px[i] = out;
    }
}

const ScreenPicture& Picture() {
    static const ScreenPicture picture = [] {
        ScreenPicture p;
        p.width = kWidth;
        p.height = kHeight;
        p.pixels.assign(static_cast<std::size_t>(kWidth) * kHeight, 0xF4F2EDu);
        for (const Line& l : {LongRoad(), Hairpins()}) {
            Stroke(p.pixels, l, 9.0, 0x707070u);
        }
        for (const Line& l : {LongRoad(), Hairpins()}) {
            Stroke(p.pixels, l, 6.5, 0xFFFFFFu);
        }
        return p;
    }();
    return picture;
}

// The same picture with noise in every pixel (up to 3 levels of each channel either way), as a
// JPEG or a dithered screen has: the road's white is a spread of shades, so each reach of the
// colour choice may pick another of them.
const ScreenPicture& NoisyPicture() {
    static const ScreenPicture picture = [] {
        ScreenPicture p = Picture();
        std::uint32_t state = 12345;
        for (std::uint32_t& px : p.pixels) {
            std::uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                state = state * 1103515245u + 12345u;
                const int level = static_cast<int>((px >> shift) & 0xFF) +
                                  static_cast<int>((state >> 16) % 7) - 3;
                out |= static_cast<std::uint32_t>(std::clamp(level, 0, 255)) << shift;
            }
            px = out;
        }
        return p;
    }();
    return picture;
}

// A hand along the line: a sample every 15 px, wobbling 4 px across it about a point `side` px
// to the left of the line.
std::vector<TracePoint> Trace(const Line& line, double side = 0.0) {
    std::vector<TracePoint> out;
    double walked = 0, next = 0;
    for (std::size_t i = 1; i < line.points.size(); ++i) {
        const RoadPoint a = line.points[i - 1], b = line.points[i];
        const double seg = std::hypot(b.x - a.x, b.y - a.y);
        while (next <= walked + seg) {
            const double t = (next - walked) / seg, wobble = side + 4 * std::sin(next / 23);
            out.push_back({static_cast<std::int32_t>(
                               std::lround(a.x + (b.x - a.x) * t - (b.y - a.y) / seg * wobble)),
                           static_cast<std::int32_t>(
                               std::lround(a.y + (b.y - a.y) * t + (b.x - a.x) / seg * wobble))});
            next += 15;
        }
        walked += seg;
    }
    out.front() = {static_cast<std::int32_t>(std::lround(line.points.front().x)),
                   static_cast<std::int32_t>(std::lround(line.points.front().y))};
    out.push_back({static_cast<std::int32_t>(std::lround(line.points.back().x)),
                   static_cast<std::int32_t>(std::lround(line.points.back().y))});
    return out;
}

void BM_FollowRoad(benchmark::State& state) {
    const ScreenPicture& picture = Picture();
    const Line line = state.range(0) == 0 ? LongRoad() : Hairpins();
    const std::vector<TracePoint> trace = Trace(line);
    RoadResult result;
    for (auto _ : state) {
        result = FollowRoad(picture, trace);
        benchmark::DoNotOptimize(result.length);
    }
    if (result.verdict != kRoadFollowed) {
        state.SkipWithError("the traced road was not followed");
        return;
    }
    state.SetLabel(state.range(0) == 0 ? "long road" : "hairpins");
    state.counters["road_px"] = result.length;
    state.counters["search_bytes"] = static_cast<double>(result.searchBytes);
    state.counters["picture_bytes"] =
        static_cast<double>(picture.pixels.size() * sizeof(std::uint32_t));
}
BENCHMARK(BM_FollowRoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The worst case of a refused trace: the long road on the noisy picture, traced by a hand that
// keeps 7 px beside its middle, from the left up to the x of the argument. The line found is
// refused, and each wider reach of the colour choice finds another shade and searches again
// as far as the budget of the searches lets it: the whole road (3500 px of trace) is searched
// once, its first 1970 px twice, its first 1320 px three times.
void BM_RefusedRoad(benchmark::State& state) {
    const ScreenPicture& picture = NoisyPicture();
    const std::vector<TracePoint> trace = Trace(LongRoad(static_cast<double>(state.range(0))), 7.0);
    RoadResult result;
    for (auto _ : state) {
        result = FollowRoad(picture, trace);
        benchmark::DoNotOptimize(result.length);
    }
    if (result.verdict == kRoadFollowed) {
        state.SkipWithError("the trace beside the road was followed");
        return;
    }
    double tracePx = 0;
    for (std::size_t i = 1; i < trace.size(); ++i) {
        tracePx += std::hypot(trace[i].x - trace[i - 1].x, trace[i].y - trace[i - 1].y);
    }
    state.SetLabel("refused long road");
    state.counters["trace_px"] = tracePx;
    state.counters["search_bytes"] = static_cast<double>(result.searchBytes);
}
BENCHMARK(BM_RefusedRoad)->Arg(1900)->Arg(1100)->Arg(750)->Unit(benchmark::kMillisecond);

void BM_SamplePeriod(benchmark::State& state) {
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
BENCHMARK(BM_SamplePeriod)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyPicture(benchmark::State& state) {
    const ScreenPicture& picture = Picture();
    for (auto _ : state) {
        std::vector<std::uint32_t> copy = picture.pixels;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyPicture)->Unit(benchmark::kMillisecond);

}  // namespace
