// Costs of the angle texts and the projection: StrToAngle runs for every list line on each
// parse, AngleToStr for every written line, and the projections for every mapped point. Each
// benchmark walks a table of 4,096 inputs spread over the whole range it is used on, so that
// neither the compiler nor the branch predictor is handed one constant input.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "angles/UAngles.h"

namespace {

constexpr std::size_t kInputs = 4096;  // a power of two: the index wraps with a mask

// Angles in degrees, uniform over [low, high), the same every run.
std::vector<long double> Angles(long double low, long double high, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> spread(static_cast<double>(low),
                                                  static_cast<double>(high));
    std::vector<long double> values(kInputs);
    for (long double& value : values) {
        value = static_cast<long double>(spread(random));
    }
    return values;
}

// The angle texts of one form, for every angle of the table.
// Latitudes for the form with N and S, longitudes for the others.
std::vector<std::string> Texts(const std::string& form) {
    std::vector<std::string> texts;
    const long double range = form == "signs" ? 89.9L : 179.9L;
    for (const long double angle : Angles(-range, range, 7)) {
        const long double size = angle < 0 ? -angle : angle;
        const int degrees = static_cast<int>(size);
        const int minutes = static_cast<int>((size - degrees) * 60);
        const int seconds = static_cast<int>(((size - degrees) * 60 - minutes) * 60);
        char text[64];
        if (form == "decimal") {
            std::snprintf(text, sizeof text, "%.6Lf", angle);
        } else if (form == "dms_marker") {
            std::snprintf(text, sizeof text, "%d %d %d %c", degrees, minutes, seconds,
                          angle < 0 ? 'W' : 'E');
        } else if (form == "written") {
            std::snprintf(text, sizeof text, " %4d %2d %2d ", angle < 0 ? -degrees : degrees,
                          minutes, seconds);
        } else {  // signs: degree, minute and second signs, hemisphere letter
            std::snprintf(text, sizeof text, "%d\u00B0 %02d\u2032 %02d\u2033 %c", degrees, minutes,
                          seconds, angle < 0 ? 'S' : 'N');
        }
        texts.emplace_back(text);
    }
    return texts;
}

void BM_StrToAngle(benchmark::State& state, const std::string& form) {
    const std::vector<std::string> texts = Texts(form);
    long double value = 0.0L;
    for (const std::string& text : texts) {
        if (!StrToAngle(text, value)) {
            state.SkipWithError(("an input does not read: " + text).c_str());
            return;
        }
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StrToAngle(texts[i], value));
        benchmark::DoNotOptimize(value);
        i = (i + 1) & (kInputs - 1);
    }
}
BENCHMARK_CAPTURE(BM_StrToAngle, decimal, std::string("decimal"));
BENCHMARK_CAPTURE(BM_StrToAngle, dms_marker, std::string("dms_marker"));
BENCHMARK_CAPTURE(BM_StrToAngle, written, std::string("written"));
BENCHMARK_CAPTURE(BM_StrToAngle, signs, std::string("signs"));

void BM_AngleToStr(benchmark::State& state) {
    const std::vector<long double> values = Angles(-180.0L, 180.0L, 11);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(AngleToStr(values[i]));
        i = (i + 1) & (kInputs - 1);
    }
}
BENCHMARK(BM_AngleToStr);

// Latitudes of every map's range, poles excluded.
void BM_MercatorY(benchmark::State& state) {
    const std::vector<long double> latitudes = Angles(-85.0L, 85.0L, 13);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MercatorY(latitudes[i]));
        i = (i + 1) & (kInputs - 1);
    }
}
BENCHMARK(BM_MercatorY);

// The Mercator ordinates of those latitudes.
void BM_InvMercatorY(benchmark::State& state) {
    std::vector<long double> ordinates = Angles(-85.0L, 85.0L, 17);
    for (long double& y : ordinates) {
        y = MercatorY(y);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(InvMercatorY(ordinates[i]));
        i = (i + 1) & (kInputs - 1);
    }
}
BENCHMARK(BM_InvMercatorY);

}  // namespace
