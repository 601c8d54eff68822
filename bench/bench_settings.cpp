// The cost of saving and reading a map's section against the cost of moving the same bytes once,
// for lists of 10, 1,000 and 10,000 lines. A save that changes nothing writes nothing, so each
// benchmarked save alternates point 1's pixel row to force a write.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
        folder_ = pattern;
        path = (folder_ / "Mercator.ini").string();
        for (int k = 1; k <= lines; ++k) {
            list.Append("Place number " + std::to_string(k) + ";   36 59 56 ;  -109  2 42 ");
        }
        IniFile(path).Update(
            [&](IniDocument& d) { d.WriteString("World.bmp", "Sname1", "Somewhere else"); });
        Save(1);
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        content = bytes.str();
    }
    ~SettingsFixture() { fs::remove_all(folder_); }

    void Save(int row) {
        const std::string pixel1 = "Pixel location Y=" + std::to_string(row) + ", X=31";
        SaveMapSettings(path, "USA.bmp", {kLoc1, kLoc2, pixel1, kPixel2, 2, list}, '.');
    }

    std::string path;
    std::string content;
    LocationList list;

  private:
    fs::path folder_;
};

void BM_SaveMapSettings(benchmark::State& state) {
    SettingsFixture fixture(static_cast<int>(state.range(0)));
    int row = 1;
    for (auto _ : state) {
        fixture.Save(row = 3 - row);  // 2, 1, 2, ...: every save changes the file
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.content.size()));
}

void BM_ReadMapSection(benchmark::State& state) {
    SettingsFixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadMapSection(fixture.path, "USA.bmp", '.'));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.content.size()));
}

// The floor for a save: the same bytes written once over the file, with and without the flush
// to disk that a save does.
void PlainWrite(benchmark::State& state, bool flush) {
    SettingsFixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const int fd = open(fixture.path.c_str(), O_WRONLY | O_TRUNC);
        if (write(fd, fixture.content.data(), fixture.content.size()) < 0 ||
            (flush && fsync(fd) != 0)) {
            state.SkipWithError("write failed");
        }
        close(fd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.content.size()));
}

void BM_PlainWrite(benchmark::State& state) {
    PlainWrite(state, false);
}
void BM_PlainWriteAndFlush(benchmark::State& state) {
    PlainWrite(state, true);
}

// The floor for a load: the same bytes read once.
void BM_PlainRead(benchmark::State& state) {
    SettingsFixture fixture(static_cast<int>(state.range(0)));
    std::string buffer(fixture.content.size() + 1, '\0');
    for (auto _ : state) {
        const int fd = open(fixture.path.c_str(), O_RDONLY);
        benchmark::DoNotOptimize(read(fd, buffer.data(), buffer.size()));
        close(fd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.content.size()));
}

}  // namespace

BENCHMARK(BM_SaveMapSettings)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWriteAndFlush)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWrite)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadMapSection)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRead)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
