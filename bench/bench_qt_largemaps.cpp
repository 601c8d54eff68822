// A 200-megapixel scan (16000 x 12500) as PNG and as LZW TIFF, written by the benchmark itself:
// opening it in the real window as Load Map does (the decode on its worker, the reduced copies,
// the section, the map shown) against a bare QImageReader of the same file in the same run,
// each with its peak resident memory above what the process held before, per decoded pixel at 4
// bytes (peak_x4; kept_x4 is what stays once the map is open). Then, on that map in a maximised
// window's map area, a click as the user makes it (the line added, its dot, the save, the
// repaint) and a repaint of the whole visible area, at zooms from the whole map to 8:1. Runs
// offscreen unless QT_QPA_PLATFORM names another platform.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "QtBenchmarkMain.h"
#include "ResidentMemory.h"
#include "ui/MapCanvas.h"
#include "ui/MapOpener.h"
#include "ui/U_Quillmap.h"
#include "ui/WindowTestAccess.h"

namespace {

namespace fs = std::filesystem;

constexpr int MapWidth = 16000;
constexpr int MapHeight = 12500;  // 200 megapixels
constexpr double DecodedBytes = double(MapWidth) * MapHeight * 4;

struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "qm-largemaps-XXXXXX").string();
        path = std::string(mkdtemp(pattern.data())) + "/";
    }
    ~Folder() { fs::remove_all(path); }
};

Folder& Scratch() {
    static Folder folder;
    return folder;
}

// Memory freed before a measurement goes back to the system, so that it does not hide a peak.
double SettledResident() {
    malloc_trim(0);
    return ResidentBytes("VmRSS:");
}

// A scan-like map: white paper, a graticule every 500 pixels, coloured coast-like bands.
void WriteLargeMap(const std::string& path, const char* format) {
    QImage map(MapWidth, MapHeight, QImage::Format_RGB32);
    map.fill(Qt::white);
    {
        QPainter painter(&map);
        painter.setPen(QPen(QColor(40, 90, 200), 3));
        for (int x = 0; x < MapWidth; x += 500) {
            painter.drawLine(x, 0, x, MapHeight - 1);
        }
        for (int y = 0; y < MapHeight; y += 500) {
            painter.drawLine(0, y, MapWidth - 1, y);
        }
        painter.setPen(QPen(QColor(200, 120, 40), 9));
        for (int k = 0; k < 40; ++k) {
            painter.drawEllipse(QPoint(MapWidth / 2, MapHeight / 2), 300 * k, 230 * k);
        }
    }
    QImageWriter writer(QString::fromStdString(path), format);
    if (std::strcmp(format, "tiff") == 0) {
        writer.setCompression(1);  // LZW, as scanners write it
    }
    if (!writer.write(map)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(),
                     qPrintable(writer.errorString()));
        std::exit(1);
    }
}

// The map file in `format` ("png" or "tiff"), written once per run.
const std::string& LargeMap(const std::string& format) {
    static std::string png = Scratch().path + "scan.png";
    static std::string tiff = Scratch().path + "scan.tif";
    const std::string& path = format == "png" ? png : tiff;
    if (!fs::exists(path)) {
        WriteLargeMap(path, format.c_str());
    }
    return path;
}

void WaitFor(const std::function<bool()>& done, const char* what) {
    // Two minutes at most, waiting for events (a decode's result comes as one).
    for (int i = 0; i < 6000 && !done(); ++i) {
        QTest::qWait(20);
    }
    if (!done()) {
        std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
        std::exit(1);
    }
}

// The real window, maximised on a 1920 x 1080 screen, its map page in front; the large maps have
// sections, so that they open calibrated.
TForm1& TheWindow() {
    static TForm1* form = [] {
        const std::string folder = Scratch().path + "program/";
        fs::create_directories(folder);
        QImage small(640, 600, QImage::Format_RGB32);
        small.fill(Qt::white);
        small.save(QString::fromStdString(folder + "USA.bmp"), "BMP");
        std::ofstream ini(folder + "Mercator.ini", std::ios::binary);
        for (const char* name : {"USA.bmp", "scan.png", "scan.tif"}) {
            ini << "[" << name << "]\r\nSname1=West\r\nLatitude1=48\r\nLongitude1=-124\r\n"
                << "Y1=100\r\nX1=100\r\nY2=12400\r\nX2=15900\r\nSname2=East\r\nLatitude2=25\r\n"
                << "Longitude2=-67\r\n";
        }
        ini.close();
        fs::current_path(folder);
        auto* window = new TForm1(folder);
        window->resize(1920, 1080);
        window->show();
        window->activateWindow();
        WaitFor([window] { return window->Core().MarkX == -1 && !window->Core().Scaling; },
                "the small map did not come up");
        window->ShowMapPage();
        QApplication::processEvents();
        return window;
    }();
    return *form;
}

MapCanvas& MapOf(const TForm1& form) {
    return *form.findChild<MapCanvas*>(QStringLiteral("Image1"));
}

void OpenInWindow(TForm1& form, const std::string& path) {
    const MapOpener& opener = *form.findChild<MapOpener*>(QStringLiteral("MapOpener"));
    form.OpenMap(path);
    WaitFor([&opener] { return !opener.Pending(); }, "the map did not open");
    QApplication::processEvents();
}

const std::string& SmallMap() {
    static const std::string path = Scratch().path + "program/USA.bmp";
    return path;
}

const char* FormatOf(const benchmark::State& state) {
    return state.range(0) == 0 ? "png" : "tiff";
}

void BM_OpenInWindow(benchmark::State& state) {
    const std::string& path = LargeMap(FormatOf(state));
    TForm1& form = TheWindow();
    double peak = 0;
    double kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenInWindow(form, SmallMap());
        const double before = SettledResident();
        ResetPeakResident();
        state.ResumeTiming();
        OpenInWindow(form, path);
        state.PauseTiming();
        peak = std::max(peak, ResidentBytes("VmHWM:") - before);
        kept = ResidentBytes("VmRSS:") - before;
        if (MapOf(form).Bitmap().width() != MapWidth || form.Core().Scaling) {
            state.SkipWithError("the map did not open calibrated");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["peak_x4"] = peak / DecodedBytes;
    state.counters["kept_x4"] = kept / DecodedBytes;
    state.SetLabel(FormatOf(state));
}
BENCHMARK(BM_OpenInWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareImageReader(benchmark::State& state) {
    const std::string& path = LargeMap(FormatOf(state));
    TheWindow();  // the same process state as the window's open: Qt and its plugins loaded
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = SettledResident();
        ResetPeakResident();
        state.ResumeTiming();
        QImageReader reader(QString::fromStdString(path));
        QImage image = reader.read();
        state.PauseTiming();
        peak = std::max(peak, ResidentBytes("VmHWM:") - before);
        if (image.width() != MapWidth) {
            state.SkipWithError("the bare reader failed");
            break;
        }
        image = QImage();
        state.ResumeTiming();
    }
    state.counters["peak_x4"] = peak / DecodedBytes;
    state.SetLabel(FormatOf(state));
}
BENCHMARK(BM_BareImageReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The window showing the large PNG at zoom `zoom64` / 64, scrolled to the middle of the map.
TForm1& LargeMapAt(std::int64_t zoom64) {
    TForm1& form = TheWindow();
    if (MapOf(form).Bitmap().width() != MapWidth) {
        OpenInWindow(form, LargeMap("png"));
    }
    MapCanvas& canvas = MapOf(form);
    if (zoom64 == 0) {
        canvas.ZoomToFit();
    } else {
        const long double zoom = static_cast<long double>(zoom64) / 64;
        canvas.ZoomAbout(zoom, QPoint(0, 0));
        canvas.ScrollTo(ViewTransform::ZoomedLength(MapWidth / 2, zoom),
                        ViewTransform::ZoomedLength(MapHeight / 2, zoom));
    }
    QApplication::processEvents();
    return form;
}

std::string ZoomLabel(const MapCanvas& canvas) {
    return "zoom " + std::to_string(static_cast<double>(canvas.Transform().Zoom()));
}

void BM_RepaintLargeMap(benchmark::State& state) {
    TForm1& form = LargeMapAt(state.range(0));
    for (auto _ : state) {
        MapOf(form).repaint();
    }
    state.SetLabel(ZoomLabel(MapOf(form)) + ", " + std::to_string(MapOf(form).width()) + " x " +
                   std::to_string(MapOf(form).height()));
}
BENCHMARK(BM_RepaintLargeMap)
    ->Arg(0)
    ->Arg(4)
    ->Arg(8)
    ->Arg(32)
    ->Arg(64)
    ->Arg(512)
    ->Unit(benchmark::kMillisecond);

// A click on the map where the pointer rests: a new bitmap pixel each time, so that each click
// adds a line of its own and saves it; the list is kept at its size.
void BM_ClickOnLargeMap(benchmark::State& state) {
    TForm1& form = LargeMapAt(state.range(0));
    const std::size_t lines = form.Core().List.Count();
    // A step of at least one bitmap pixel, so that no click repeats an earlier one's line.
    const int step = std::max(1, static_cast<int>(std::ceil(MapOf(form).Transform().Zoom())));
    int n = 0;
    for (auto _ : state) {
        const int across = 700 / step;
        const QPoint at(100 + (n % across) * step, 100 + ((n / across) * step) % 500);
        ++n;
        // The handler reads the pointer: it moves there first, as a hand does before it clicks.
        state.PauseTiming();
        QCursor::setPos(MapOf(form).mapToGlobal(at));
        QApplication::processEvents();
        state.ResumeTiming();
        QTest::mousePress(&MapOf(form), Qt::LeftButton, {}, at);
        QTest::mouseRelease(&MapOf(form), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        state.PauseTiming();
        if (form.Core().List.Count() != lines + 1 ||
            form.Core().List.Record(lines)->PixelX != MapOf(form).PixelAt(at).X) {
            state.SkipWithError("the click added no line at its pixel");
            break;
        }
        TForm1TestAccess::Core(form).List.Remove(lines);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(ZoomLabel(MapOf(form)));
}
BENCHMARK(BM_ClickOnLargeMap)->Arg(0)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
