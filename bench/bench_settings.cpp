// The cost of saving and reading a map's section, each beside a plain write + fsync + rename +
// folder fsync of the same bytes measured in the same run (counter x_plain, the median of the
// per-pair ratios). Lists of 10, 1,000 and 10,000 lines; the CPU time is that of the timed
// operation alone (the rest of each iteration runs with the timing paused). Every timed save
// changes the file (point 1's pixel row differs from the stored one), so every one of them
// writes.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "SideBySide.h"
#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "settings/MapSettings.h"

namespace {

namespace fs = std::filesystem;

const std::string kLoc1 = "Cape Alava, WA; 48 10 N; 124 44 W";
const std::string kLoc2 = "Ballast Key, FL; 24 31 15 N; 81 57 49 W";
const std::string kPixel2 = "Pixel location Y=611, X=468";

// A folder with a settings file holding another map's section and this map's saved section.
class SettingsFixture {
  public:
    explicit SettingsFixture(int lines) {
        std::string pattern = (fs::temp_directory_path() / "bench-settings-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder = pattern + "/";
        path = folder + "Mercator.ini";
        for (int k = 1; k <= lines; ++k) {
            list.Append("Place number " + std::to_string(k) + ";   36 59 56 ;  -109  2 42 ");
        }
        IniFile(path).Update(
            [&](IniDocument& d) { d.WriteString("World.bmp", "Sname1", "Somewhere else"); });
        Save();
    }
    ~SettingsFixture() { fs::remove_all(folder); }

    // A save whose pixel row has not been stored before, so that it writes.
    void Save() {
        const std::string pixel1 = "Pixel location Y=" + std::to_string(++row_) + ", X=31";
        SaveMapSettings(path, "USA.bmp", {kLoc1, kLoc2, pixel1, kPixel2, 2, list}, '.');
    }

    std::string folder;
    std::string path;
    LocationList list;

  private:
    int row_ = 0;
};

void BM_SaveMapSettings(benchmark::State& state) {
    SettingsFixture fixture(static_cast<int>(state.range(0)));
    SideBySide measure(fixture.folder);
    for (auto _ : state) {
        measure.Time(state, [&] { fixture.Save(); });
        // The plain write runs paused, so that the CPU time is the save's alone.
        state.PauseTiming();
        if (measure.WantsPlainWrite()) {
            measure.TimePlainWrite(state, SideBySide::FileBytes(fixture.path));
        }
        state.ResumeTiming();
    }
    measure.Report(state);
}

void BM_ReadMapSection(benchmark::State& state) {
    SettingsFixture fixture(static_cast<int>(state.range(0)));
    SideBySide measure(fixture.folder);
    const std::string bytes = SideBySide::FileBytes(fixture.path);
    for (auto _ : state) {
        measure.Time(
            state, [&] { benchmark::DoNotOptimize(ReadMapSection(fixture.path, "USA.bmp", '.')); });
        state.PauseTiming();
        if (measure.WantsPlainWrite()) {
            measure.TimePlainWrite(state, bytes);
        }
        state.ResumeTiming();
    }
    measure.Report(state);
}

// A save that deletes 16,000 surplus list keys (left by a longer list written elsewhere) from a
// section that also holds one key twice, beside the same save without them (counter
// x_without, per pair) and the plain write of what it leaves (x_plain).
void BM_SaveDeletingSurplusKeys(benchmark::State& state) {
    constexpr int kSurplus = 16000;
    SettingsFixture fixture(static_cast<int>(state.range(0)));
    SideBySide measure(fixture.folder);
    SideBySide without(fixture.folder);
    const std::size_t lines = fixture.list.Count();
    for (auto _ : state) {
        state.PauseTiming();  // the set-up, the plain write and the save without: not the save's
        IniFile(fixture.path).Update([&](IniDocument& d) {
            d.WriteString("USA.bmp", "Sname1", "first copy");
            for (std::size_t k = lines + 1; k <= lines + kSurplus; ++k) {
                d.WriteString("USA.bmp", "ListItem" + std::to_string(k), "surplus; 1; 2");
            }
        });
        // The repeated key: a second "Sname1" line at the end of the section.
        std::string bytes = SideBySide::FileBytes(fixture.path);
        bytes += "Sname1=second copy\r\n";
        SideBySide::WriteFileBytes(fixture.path, bytes);
        state.ResumeTiming();
        measure.Time(state, [&] { fixture.Save(); });
        state.PauseTiming();
        measure.TimePlainWrite(state, SideBySide::FileBytes(fixture.path));
        without.Record([&] { fixture.Save(); });
        state.ResumeTiming();
    }
    measure.Report(state);
    state.counters["x_without"] = SideBySide::MedianRatio(measure.Ours(), without.Ours());
}

}  // namespace

BENCHMARK(BM_SaveMapSettings)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadMapSection)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveDeletingSurplusKeys)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
