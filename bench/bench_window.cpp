// The cost of the user's actions on a calibrated map with many places: each must feel instant.
// Each figure stands beside a plain write + fsync + rename + folder fsync of the settings file's
// bytes measured in the same run (counter x_plain, the median of the per-pair ratios). Every timed
// action that saves changes the file, so that it really writes: a click lands on a pixel no
// earlier click used, a scale click moves its point. Selecting a place is measured in the real
// window (bench_qt_window.cpp), where its marks are painted.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "SideBySide.h"
#include "model/LocationLine.h"
#include "window/MainWindowCore.h"

namespace {

struct Fixture {
    NullScreen screen;
    std::string folder;
    MainWindowCore core;
    SideBySide measure{folder};

    static std::string MakeFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-bench-XXXXXX").string();
        return std::string(mkdtemp(pattern.data())) + "/";
    }
    explicit Fixture(int places) : folder(MakeFolder()), core(screen, folder) {
        core.DecimalSeparator = [] { return '.'; };
        // The screen reads no bitmap; the load makes the map the one saved to.
        core.LoadMap(folder + "USA.bmp");
        core.ScaleLoc1Text = "Cape Alava, WA; 48 10 N; 124 44 W";
        core.ScaleLoc2Text = "Ballast Key, FL; 24 31 15 N; 81 57 49 W";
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
        if (core.Scaling || !std::filesystem::exists(core.IniPath)) {
            std::abort();  // the fixture must be a calibrated map with its section saved
        }
    }
    ~Fixture() { std::filesystem::remove_all(folder); }

    void PlainWrite(benchmark::State& state) {
        if (measure.WantsPlainWrite()) {
            measure.TimePlainWrite(state, SideBySide::FileBytes(core.IniPath));
        }
    }
};

void BM_ClickOnCalibratedMap(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    int click = 0;
    for (auto _ : state) {
        // A new pixel each time: the line added differs from the one removed below.
        const int x = 100 + click % 400;
        const int y = 100 + (click / 400) % 400;
        ++click;
        fixture.measure.Time(state, [&] { fixture.core.Image1Click(x, y); });
        fixture.PlainWrite(state);
        fixture.core.List.Remove(fixture.core.List.Count() - 1);  // keeps the list at its size
    }
    fixture.measure.Report(state);
}
BENCHMARK(BM_ClickOnCalibratedMap)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SecondScaleClick(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    int column = 600;
    for (auto _ : state) {  // recalibrates, re-projects every place and saves the moved point
        column = column == 600 ? 601 : 600;
        fixture.measure.Time(state, [&] {
            fixture.core.Scaling = true;
            fixture.core.ScaleClicks = 1;
            fixture.core.Image1Click(column, 580);
        });
        fixture.PlainWrite(state);
    }
    fixture.measure.Report(state);
}
BENCHMARK(BM_SecondScaleClick)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadMapWithSection(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {  // reads the section, parses every line, replays both clicks
        fixture.measure.Time(state, [&] { fixture.core.LoadMap(fixture.folder + "USA.bmp"); });
        fixture.PlainWrite(state);
    }
    fixture.measure.Report(state);
}
BENCHMARK(BM_LoadMapWithSection)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_DeleteLine(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    int refill = 0;
    for (auto _ : state) {
        fixture.measure.Time(state, [&] {
            fixture.core.List.Select(0);
            fixture.core.LocationListKeyUp(DeleteKeyCode);  // removes and rewrites the list keys
        });
        fixture.PlainWrite(state);
        fixture.core.List.Append("Refill " + std::to_string(++refill) + "; 30; -100");
    }
    fixture.measure.Report(state);
}
BENCHMARK(BM_DeleteLine)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
