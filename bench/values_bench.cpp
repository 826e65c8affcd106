// Speed of the value conversions beside the C library calls they are built on: TextToValue
// against strtod on the same texts, RealToText against snprintf("%.*f") with the same places,
// DistanceText against one snprintf of the same "k,mmm km" text. Read the results as ratios
// within one run (ours / baseline), never as absolute times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "app/distance.h"
#include "runtime/values/number_text.h"

namespace {

// What the scale fields and the measured values typically hold.
const char* const kNumberTexts[] = {"1000", "200", "1234.5678", "0,5", "  12  ", "141.42135623"};
const double kReals[] = {0.0, 141.42135623730951, 1234.5678, 2.5, 99999.999, 0.0006};

void BM_TextToValue(benchmark::State& state) {
    SetDecimals(0);
    const RtString text(kNumberTexts[state.range(0)]);
    for (auto _ : state) {
        RtValue value = TextToValue(text);
        benchmark::DoNotOptimize(value.integer);
    }
    state.SetLabel(kNumberTexts[state.range(0)]);
}
BENCHMARK(BM_TextToValue)->DenseRange(0, 5);

void BM_Strtod(benchmark::State& state) {
    const char* text = kNumberTexts[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strtod(text, nullptr));
    }
    state.SetLabel(text);
}
BENCHMARK(BM_Strtod)->DenseRange(0, 5);

void BM_RealToText(benchmark::State& state) {
    SetDecimals(static_cast<std::int32_t>(state.range(1)));
    const double value = kReals[state.range(0)];
    for (auto _ : state) {
        RtString text = RealToText(value);
        benchmark::DoNotOptimize(text.Data());
    }
}
BENCHMARK(BM_RealToText)->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {0, 3}});

void BM_SnprintfFixed(benchmark::State& state) {
    const double value = kReals[state.range(0)];
    const int places = static_cast<int>(state.range(1));
    char buffer[64];
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.*f", places, value));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SnprintfFixed)->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {0, 3}});

// A path of 1234.5 pixels at the default scale of 1000 metres per 200 pixels.
void BM_DistanceText(benchmark::State& state) {
    double path = 1234.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path);
        RtString text = DistanceText(1000.0, 200.0, path);
        benchmark::DoNotOptimize(text.Data());
    }
}
BENCHMARK(BM_DistanceText);

void BM_SnprintfDistance(benchmark::State& state) {
    double path = 1234.5;
    char buffer[64];
    for (auto _ : state) {
        benchmark::DoNotOptimize(path);
        const double distance = 1000.0 / 200.0 * path;
        const int kilometres = static_cast<int>(distance * 0.001);
        const int metres = static_cast<int>(distance - kilometres * 1000);
        benchmark::DoNotOptimize(
            std::snprintf(buffer, sizeof buffer, "%d,%03d km", kilometres, metres));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SnprintfDistance);

}  // namespace

BENCHMARK_MAIN();
