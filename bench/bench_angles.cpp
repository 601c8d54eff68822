// Costs of the angle texts and the projection: StrToAngle runs for every list line on each
// parse, AngleToStr for every written line, and the projections for every mapped point.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "angles/UAngles.h"

namespace {

void BM_StrToAngle(benchmark::State& state, const std::string& text) {
    long double value = 0.0L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StrToAngle(text, value));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK_CAPTURE(BM_StrToAngle, decimal, std::string("74.625"));
BENCHMARK_CAPTURE(BM_StrToAngle, dms_marker, std::string("117 9 26 W"));
BENCHMARK_CAPTURE(BM_StrToAngle, written, std::string(" -117  9 26 "));
BENCHMARK_CAPTURE(BM_StrToAngle, signs, std::string("33\u00B0 52\u2032 04\u2033 S"));

void BM_AngleToStr(benchmark::State& state) {
    const std::vector<long double> values = {-117.157222L, 47.241667L, -0.5L, 37.35L, 179.999L};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(AngleToStr(values[i]));
        i = (i + 1) % values.size();
    }
}
BENCHMARK(BM_AngleToStr);

void BM_MercatorY(benchmark::State& state) {
    long double latitude = 37.35L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(latitude);
        benchmark::DoNotOptimize(MercatorY(latitude));
    }
}
BENCHMARK(BM_MercatorY);

void BM_InvMercatorY(benchmark::State& state) {
    long double y = 40.31643675L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(InvMercatorY(y));
    }
}
BENCHMARK(BM_InvMercatorY);

}  // namespace
