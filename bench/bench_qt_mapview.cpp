// The map view on a 100-megapixel map: loading it (reduced copies included) at 24 and 8 bits
// and RLE8, painting the visible map area (the map's own painting, without its scroll bars) at
// 1/8, 1 and 8, the status readout per mouse move (the core's part and the whole event with the
// status bar's repaint), and start-up against a minimal Qt program, both as whole processes run
// in turn and ended the same way, offscreen and (when a display is there, as under xvfb-run) on
// X.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTabWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ResidentMemory.h"
#include "support/BmpFiles.h"
#include "ui/MapCanvas.h"
#include "ui/U_Quillmap.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "qm-mapbench-XXXXXX").string();
        path = std::string(mkdtemp(pattern.data())) + "/";
    }
    ~Folder() { fs::remove_all(path); }
};

Folder& Scratch() {
    static Folder folder;
    return folder;
}

constexpr int MapSide = 10000;  // 100 megapixels

// The map file of one depth, written once per run.
std::string HundredMegapixelMap(std::uint16_t bits, bmp::Compression compression) {
    const std::string path = Scratch().path + "map" + std::to_string(bits) + "-" +
                             std::to_string(static_cast<int>(compression)) + ".bmp";
    if (!fs::exists(path)) {
        bmp::Write(path, bmp::MapPicture(MapSide, MapSide, bits, compression));
    }
    return path;
}

void BM_LoadHundredMegapixelMap(benchmark::State& state) {
    const auto bits = static_cast<std::uint16_t>(state.range(0));
    const auto compression = static_cast<bmp::Compression>(state.range(1));
    const std::string path = HundredMegapixelMap(bits, compression);
    MapCanvas canvas;
    for (auto _ : state) {
        canvas.LoadBitmap(path);
    }
    double bytes = static_cast<double>(canvas.Bitmap().sizeInBytes());
    for (int level = 1; level <= ReducedCopies::Levels; ++level) {
        bytes += static_cast<double>(canvas.Reduced().Level(level).sizeInBytes());
    }
    const double pixelBytes = double(MapSide) * MapSide * 4;
    state.counters["kept_per_pixel_x4"] = bytes / pixelBytes;
    // What a first load costs at its peak, the decoder's own copy included: a new canvas,
    // measured from the resident memory before it.
    {
        MapCanvas fresh;
        const double before = ResidentBytes("VmRSS:");
        ResetPeakResident();
        fresh.LoadBitmap(path);
        state.counters["load_peak_per_pixel_x4"] = (ResidentBytes("VmHWM:") - before) / pixelBytes;
    }
    // Rescale reloads while the shown map stays, in case the file no longer loads.
    const double before = ResidentBytes("VmRSS:");
    ResetPeakResident();
    canvas.LoadBitmap(path);
    state.counters["reload_peak_per_pixel_x4"] = (ResidentBytes("VmHWM:") - before) / pixelBytes;
}
BENCHMARK(BM_LoadHundredMegapixelMap)
    ->Args({24, int(bmp::Compression::None)})
    ->Args({8, int(bmp::Compression::None)})
    ->Args({8, int(bmp::Compression::Rle8)})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A maximised window's map area on a 1920 x 1080 screen, showing the middle of the map: the
// canvas's own paint event over its map area, rendered into an image of the widget's size. The
// scroll bars are child widgets beside that area and are left out, as is the window system's
// flush; their painting does not change with the zoom and would otherwise be most of the time.
void BM_RepaintVisibleArea(benchmark::State& state) {
    static MapCanvas* canvas = [] {
        auto* shown = new MapCanvas;
        shown->resize(1500, 930);
        shown->LoadBitmap(HundredMegapixelMap(24, bmp::Compression::None));
        shown->show();
        QApplication::processEvents();
        return shown;
    }();
    const long double zoom = static_cast<long double>(state.range(0)) / 8;
    canvas->ZoomAbout(zoom, QPoint(0, 0));
    const std::int64_t middle = ViewTransform::ZoomedLength(MapSide / 2, zoom);
    canvas->ScrollTo(middle, middle);
    QApplication::processEvents();
    QImage target(canvas->size(), QImage::Format_RGB32);
    const QRegion area(canvas->MapArea());
    for (auto _ : state) {
        canvas->render(&target, QPoint(), area, QWidget::DrawWindowBackground);
    }
    state.SetLabel("zoom " + std::to_string(static_cast<double>(zoom)));
}
BENCHMARK(BM_RepaintVisibleArea)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

// Show all places with 10,000 places spread over the bundled USA map's size, in a maximised
// window's map area: a repaint of the whole area at 1/2, 1 and 4 (the names placed once per
// zoom, as scrolling does not place them again), and the placing itself.
std::vector<MapCanvas::PlaceName> TenThousandPlaces(QSize over) {
    std::vector<MapCanvas::PlaceName> places;
    std::uint32_t seed = 12345;
    const auto next = [&seed](int below) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
    };
    for (int i = 0; i < 10000; ++i) {
        places.push_back({QPoint(next(over.width()), next(over.height())),
                          QStringLiteral("Place number %1").arg(i)});
    }
    return places;
}

MapCanvas& AllPlacesCanvas() {
    static MapCanvas* canvas = [] {
        auto* shown = new MapCanvas;
        shown->resize(1500, 930);
        shown->LoadBitmap(std::string(QUILLMAP_BUNDLED_DATA) + "/USA.bmp");
        shown->SetPlaceNames(TenThousandPlaces(shown->Bitmap().size()));
        shown->ShowPlaceNames(true);
        shown->show();
        QApplication::processEvents();
        return shown;
    }();
    return *canvas;
}

void BM_RepaintAllPlaces(benchmark::State& state) {
    MapCanvas& canvas = AllPlacesCanvas();
    const long double zoom = static_cast<long double>(state.range(0)) / 2;
    canvas.ZoomAbout(zoom, QPoint(0, 0));
    canvas.ScrollTo(0, 0);
    canvas.repaint();
    int placed = 0;
    for (const QRect& box : canvas.NameBoxes()) {
        placed += box.isEmpty() ? 0 : 1;
    }
    for (auto _ : state) {
        canvas.repaint();
    }
    state.SetLabel("zoom " + std::to_string(static_cast<double>(zoom)) + ", " +
                   std::to_string(placed) + " names placed");
}
BENCHMARK(BM_RepaintAllPlaces)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_PlaceTenThousandNames(benchmark::State& state) {
    MapCanvas& canvas = AllPlacesCanvas();
    canvas.ZoomAbout(1, QPoint(0, 0));
    const std::vector<MapCanvas::PlaceName> places = TenThousandPlaces(canvas.Bitmap().size());
    for (auto _ : state) {
        canvas.SetPlaceNames(places);
        benchmark::DoNotOptimize(canvas.NameBoxes().data());
    }
}
BENCHMARK(BM_PlaceTenThousandNames)->Unit(benchmark::kMillisecond);

// The real window, calibrated on the bundled USA map, its map page in front.
TForm1& CalibratedWindow() {
    static TForm1* form = [] {
        const std::string folder = Scratch().path + "program/";
        fs::create_directories(folder);
        for (const char* name : {"USA.bmp", "Mercator.ini"}) {
            fs::copy_file(std::string(QUILLMAP_BUNDLED_DATA) + "/" + name, folder + name,
                          fs::copy_options::overwrite_existing);
        }
        fs::current_path(folder);
        auto* window = new TForm1(folder);
        window->show();
        window->activateWindow();
        for (int i = 0; i < 100 && window->Core().MarkX != -1; ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        if (window->Core().Scaling) {
            std::fprintf(stderr, "the bundled map did not come up calibrated\n");
            std::exit(1);
        }
        window->ShowMapPage();
        QApplication::processEvents();
        return window;
    }();
    return *form;
}

void BM_ClickReadoutInTheCore(benchmark::State& state) {
    TForm1& form = CalibratedWindow();
    std::int32_t x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(form.Core().ClickReadout(x, 300));
        x = (x + 1) % 600;
    }
}
BENCHMARK(BM_ClickReadoutInTheCore)->Unit(benchmark::kMicrosecond);

// One mouse move over the map: the event, the readout, the labels, the status bar's repaint.
void BM_StatusUpdatePerMouseMove(benchmark::State& state) {
    TForm1& form = CalibratedWindow();
    MapCanvas* const map = form.findChild<MapCanvas*>("Image1");
    int x = 100;
    for (auto _ : state) {
        const QPointF at(x, 300);
        QMouseEvent move(QEvent::MouseMove, at, map->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(map, &move);
        QApplication::processEvents();
        x = x == 100 ? 101 : 100;
    }
}
BENCHMARK(BM_StatusUpdatePerMouseMove)->Unit(benchmark::kMicrosecond);

// Runs `program` in `folder` with QT_QPA_PLATFORM=`platform` (and `setting`, NAME=value, when
// given) and waits for it; false unless it exited with status 0.
bool RunProcess(const std::string& program, const std::string& folder, const char* platform,
                const char* setting = nullptr) {
    // Spawned rather than forked: a fork copies this process's page tables, which after the
    // 100-megapixel benchmarks would add tens of milliseconds to each start-up measured.
    std::vector<std::string> settings;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0) {
            settings.emplace_back(*entry);
        }
    }
    const bool offscreen = std::strcmp(platform, "offscreen") == 0;
    settings.push_back(std::string("QT_QPA_PLATFORM=") +
                       (offscreen ? QUILLMAP_BENCH_OFFSCREEN : platform));
    if (setting != nullptr) {
        settings.emplace_back(setting);
    }
    std::vector<char*> environment;
    for (std::string& setting : settings) {
        environment.push_back(setting.data());
    }
    environment.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::string name = program;
    char* arguments[] = {name.data(), nullptr};
    pid_t child = 0;
    const int failed =
        posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return false;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The probe runs as the window program does, from a folder that holds it with the bundled
// USA map and its settings, so it finds them beside itself.
std::string ProbeFolder() {
    const std::string folder = Scratch().path + "probe/";
    if (!fs::exists(folder)) {
        fs::create_directories(folder);
        fs::copy_file(QUILLMAP_STARTUP_PROBE, folder + "quillmap");
        for (const char* name :
             {"USA.bmp", "Europe.bmp", "Mexico.bmp", "Canada.bmp", "Mercator.ini"}) {
            fs::copy_file(std::string(QUILLMAP_BUNDLED_DATA) + "/" + name, folder + name);
        }
    }
    return folder;
}

// Start-up of the program to its calibrated map shown, beside the yardstick: each iteration
// runs the program (timed) and then the yardstick (recorded beside it), so both see the same
// machine at the same moment. Both end the same way, with _Exit once their first paint is done.
// x_yardstick is the median of the per-iteration ratios of the two. With `firstScreen` the
// program ends on the screen it starts with (the probe's QUILLMAP_PROBE_FIRST_SCREEN).
void Startup(benchmark::State& state, const char* platform, bool firstScreen) {
    const std::string program = ProbeFolder() + "quillmap";
    const std::string yardstickFolder = Scratch().path;
    std::vector<double> yardstick;
    std::vector<double> ratios;
    const char* const probeSetting = firstScreen ? "QUILLMAP_PROBE_FIRST_SCREEN=1" : nullptr;
    const auto timed = [platform](const std::string& binary, const std::string& folder,
                                  const char* setting) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = RunProcess(binary, folder, platform, setting);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        return ok ? took.count() : -1.0;
    };
    for (auto _ : state) {
        const double took = timed(program, ProbeFolder(), probeSetting);
        const double floor = timed(QUILLMAP_STARTUP_YARDSTICK, yardstickFolder, nullptr);
        if (took < 0 || floor < 0) {
            state.SkipWithError("the process failed");
            return;
        }
        state.SetIterationTime(took);
        yardstick.push_back(floor);
        ratios.push_back(took / floor);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["yardstick_ms"] = median(yardstick) * 1e3;
    state.counters["x_yardstick"] = median(ratios);
}

}  // namespace

int main(int argc, char** argv) {
    // The probe and the yardstick choose their own platform; this process paints offscreen.
    const char* display = std::getenv("DISPLAY");
    const bool onX = display != nullptr && *display != '\0';
    qputenv("QT_QPA_PLATFORM", QUILLMAP_BENCH_OFFSCREEN);
    QApplication app(argc, argv);
    std::vector<const char*> platforms = {"offscreen"};
    if (onX) {
        platforms.push_back("xcb");
    }
    for (const char* platform : platforms) {
        for (const bool firstScreen : {false, true}) {
            const std::string name =
                std::string(firstScreen ? "BM_StartupFirstScreen/" : "BM_Startup/") + platform;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [platform, firstScreen](benchmark::State& state) {
                                             Startup(state, platform, firstScreen);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(40);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
