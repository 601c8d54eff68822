// One redraw of a region being dragged in True size: the region moved to the cursor, its
// outline put on the bitmap and its pixels resampled from the original map, for a moved region
// of about 200,000 pixels (a frame at 60 Hz leaves 16 ms).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "geodesy/RegionMove.h"
#include "geodesy/RegionRaster.h"

namespace {

// A map of 10 pixels per projected degree, 2000 x 2000 pixels centred on 0;0, filled with a
// pattern so that every sample differs.
struct PatternMap {
    static constexpr std::int32_t Side = 2000;
    ScaleReference ref{10, -10, 0, 0, Side / 2, Side / 2};
    std::vector<std::uint32_t> pixels;
    PatternMap() : pixels(static_cast<std::size_t>(Side) * Side) {
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = 0xff000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
        }
    }
    PixelView View() const { return PixelView{pixels.data(), Side, Side, Side}; }
};

void DragRedraw(benchmark::State& state) {
    const PatternMap map;
    // 20 by 30 degrees outlined at the equator, dragged to about 57 N, where it covers some
    // 200,000 pixels.
    auto region = MovableRegion::FromCorners({{0, 0}, {0, 30}, {20, 30}, {20, 0}});
    const RegionResampler resampler(region->Original(), region->OriginalCentre(), map.ref);
    std::size_t pixels = 0;
    long double step = 0;
    for (auto _ : state) {
        // A slightly different place each time, as the cursor moves.
        const GeoPoint to{57.0L + step, 10.0L + step};
        step = step > 0.5L ? 0 : step + 0.01L;
        region->MoveTo(to);
        const PixelPatch patch =
            resampler.Resample(OutlineOnBitmap(region->Moved(), map.ref), to, map.View());
        pixels = 0;
        for (const std::uint32_t p : patch.Pixels) {
            pixels += p != 0;
        }
        benchmark::DoNotOptimize(patch.Pixels.data());
    }
    state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK(DragRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
