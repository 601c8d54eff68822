// The overlays' cost on the bundled maps: a route traced within half a pixel (what ending a
// measure costs), and the indicatrices of a whole map (what Show distortion and each new
// calibration cost while it is on).

#include <benchmark/benchmark.h>

#include "angles/UAngles.h"
#include "geodesy/Indicatrices.h"
#include "geodesy/RouteOverlay.h"

namespace {

// The window traces for half a screen pixel at its largest zoom, 8.
constexpr long double WindowTolerance = TraceTolerancePixels / 8;

// USA.bmp as the shipped settings calibrate it.
ScaleReference UsaReference() {
    TDefinedloc sanDiego;
    sanDiego.ProjX = MercatorX(-117.161111111111L);
    sanDiego.ProjY = MercatorY(32.7158333333333L);
    sanDiego.PixelX = 94;
    sanDiego.PixelY = 255;
    ScaleReference ref{0, 0, MercatorX(-69.2252777777778L), MercatorY(47.4608333333333L), 603, 49};
    ComputeScale(sanDiego, ref);
    return ref;
}

void SeattleToMiami(benchmark::State& state) {
    const ScaleReference ref = UsaReference();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            TraceRoute({47.6062L, -122.3321L}, {25.7617L, -80.1918L}, ref, WindowTolerance));
    }
}
BENCHMARK(SeattleToMiami)->Unit(benchmark::kMicrosecond);

void NearlyAntipodalOnTheUsaMap(benchmark::State& state) {
    // Far off the map and over a pole: the longest tracing a user can ask for here.
    const ScaleReference ref = UsaReference();
    for (auto _ : state) {
        benchmark::DoNotOptimize(TraceRoute({30, -100}, {-29.9L, 79.8L}, ref, WindowTolerance));
    }
}
BENCHMARK(NearlyAntipodalOnTheUsaMap)->Unit(benchmark::kMicrosecond);

void UsaIndicatrices(benchmark::State& state) {
    const ScaleReference ref = UsaReference();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlanIndicatrices(ref, 638, 373, WindowTolerance));
    }
}
BENCHMARK(UsaIndicatrices)->Unit(benchmark::kMillisecond);

}  // namespace
