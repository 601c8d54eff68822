// The cost of the user's actions on a calibrated map with many places: each must feel instant.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/LocationLine.h"
#include "window/MainWindowCore.h"

namespace {
struct Fixture {
    NullScreen screen;
    std::string folder;
    MainWindowCore core;

    static std::string MakeFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-bench-XXXXXX").string();
        return std::string(mkdtemp(pattern.data())) + "/";
    }
    explicit Fixture(int places) : folder(MakeFolder()), core(screen, folder) {
        core.DecimalSeparator = [] { return '.'; };
        core.List.Clear();
        for (int i = 0; i < places; ++i) {
            core.List.Append(LocationLineText("Place " + std::to_string(i),
                                              25 + (i % 2300) / 100.0L,
                                              -124 + (i % 5700) / 100.0L));
        }
        core.ParseAllLocations();
        core.Scaling = true;
        core.ScaleClicks = 0;
        core.Image1Click(40, 60);
        core.Image1Click(600, 580);
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

void BM_ClickOnCalibratedMap(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        fixture.core.Image1Click(300, 300);  // adds a line, highlights it, saves the section
        state.PauseTiming();
        fixture.core.List.Remove(fixture.core.List.Count() - 1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClickOnCalibratedMap)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SelectPlace(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    int line = 0;
    for (auto _ : state) {
        fixture.core.List.Select(line);
        fixture.core.LocationListClick();
        line = (line + 1) % static_cast<int>(fixture.core.List.Count());
    }
}
BENCHMARK(BM_SelectPlace)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_SecondScaleClick(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {  // recalibrates and re-projects every place
        fixture.core.Scaling = true;
        fixture.core.ScaleClicks = 1;
        fixture.core.Image1Click(600, 580);
    }
}
BENCHMARK(BM_SecondScaleClick)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LoadMapWithSection(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    fixture.core.SaveMapSettings(fixture.core.MapName);
    for (auto _ : state) {  // reads the section, parses every line, replays both clicks
        fixture.core.LoadMap("USA.bmp");
    }
}
BENCHMARK(BM_LoadMapWithSection)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DeleteLine(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        fixture.core.List.Select(0);
        fixture.core.LocationListKeyUp(DeleteKeyCode);  // removes and rewrites the list keys
        state.PauseTiming();
        fixture.core.List.Append("Refill; 30; -100");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteLine)->Arg(10000)->Unit(benchmark::kMillisecond);
}  // namespace
