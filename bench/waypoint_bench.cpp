// Time of measuring click by click on a 1920 x 1080 picture of the town plan (the build's
// stadtplan.ppm, tiled 3 x 2 and cut to the screen's size, so it is full of streets): the work
// at a click (the search from the point over the whole picture) and one live update (the way
// from the point to a cursor about 400 px of street away, walked back and refined). Beside
// them, in the same run, the 50 ms sample period of the cursor; read both as ratios to it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/road/road_waypoints.h"

namespace {

constexpr std::int32_t kWidth = 1920, kHeight = 1080;

const ScreenPicture& TownPlan() {
    static const ScreenPicture picture = [] {
        ScreenPicture p;
        std::ifstream in(std::string(KELVARO_ROAD_PICTURES) + "/stadtplan.ppm", std::ios::binary);
        std::string magic;
        std::int32_t w = 0, h = 0, depth = 0;
        in >> magic >> w >> h >> depth;
        in.get();
        std::vector<unsigned char> bytes(static_cast<std::size_t>(w > 0 && h > 0 ? w * h * 3 : 0));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!in || magic != "P6" || w <= 0 || h <= 0)
            return p;  // the benchmarks report the missing picture
        p.width = kWidth;
        p.height = kHeight;
        p.pixels.resize(static_cast<std::size_t>(kWidth) * kHeight);
        for (std::int32_t y = 0; y < kHeight; ++y) {
            for (std::int32_t x = 0; x < kWidth; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y % h) * w + x % w) * 3;
                p.pixels[static_cast<std::size_t>(y) * kWidth + x] =
                    (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) |
                    bytes[i + 2];
            }
        }
        return p;
    }();
    return picture;
}

// The Hauptstraße of the first tile, from near its west end to about 400 px east.
constexpr RoadPoint kClick{50.0, 295.0}, kCursor{450.0, 287.0};

void BM_WorkAtAClick(benchmark::State& state) {
    const ScreenPicture& picture = TownPlan();
    WaypointSearch search;
    for (auto _ : state) {
        search = SearchFromPoint(picture, kClick);
        benchmark::DoNotOptimize(search.state.get());
    }
    if (search.verdict != kRoadFollowed) {
        state.SkipWithError("no road at the click");
        return;
    }
    state.counters["search_bytes"] = static_cast<double>(search.searchBytes);
}
BENCHMARK(BM_WorkAtAClick)->Unit(benchmark::kMillisecond);

void BM_LiveUpdate(benchmark::State& state) {
    const WaypointSearch search = SearchFromPoint(TownPlan(), kClick);
    RoadResult way;
    for (auto _ : state) {
        way = WayToPoint(search, kCursor);
        benchmark::DoNotOptimize(way.length);
    }
    if (way.verdict != kRoadFollowed) {
        state.SkipWithError("no way to the cursor");
        return;
    }
    state.counters["way_px"] = way.length;
}
BENCHMARK(BM_LiveUpdate)->Unit(benchmark::kMillisecond);

void BM_SamplePeriodOfAClick(benchmark::State& state) {
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
BENCHMARK(BM_SamplePeriodOfAClick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
