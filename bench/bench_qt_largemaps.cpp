// A 200-megapixel scan (16000 x 12500) as PNG and as LZW TIFF in colour, and as greyscale,
// indexed and 1-bit PNG, written by the benchmark itself: opening it in the real window as Load
// Map does (the decode on its worker, the reduced copies, the section, the map shown) against a
// bare QImageReader of the same file in the same run, each with its peak resident memory above
// what the process held before, per decoded pixel at 4 bytes (peak_x4; kept_x4 is what stays
// once the map is open) and per byte of the picture as its file holds it (peak_per_byte: 4 bytes
// a pixel for colour, 1 for greyscale and indexed, 1/8 for 1 bit). Then, on the colour PNG in a
// maximised window's map area, a click as the user makes it (the line added, its dot, the save,
// the repaint) and a repaint of the whole visible area, at zooms from the whole map to 8:1, the
// same repaints on the greyscale, indexed and 1-bit maps, and a Rescale. Runs offscreen unless
// QT_QPA_PLATFORM names another platform.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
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
constexpr double Pixels = double(MapWidth) * MapHeight;
constexpr double DecodedBytes = Pixels * 4;

// The kinds of map file: benchmark argument, file name, what Qt's writer is given, and the
// bytes a pixel of the picture as the file holds it.
struct MapKind {
    const char* Name;
    const char* Format;
    QImage::Format Depth;
    double BytesPerPixel;
};
constexpr MapKind Kinds[] = {
    {"scan.png", "png", QImage::Format_RGB32, 4},
    {"scan.tif", "tiff", QImage::Format_RGB32, 4},
    {"grey.png", "png", QImage::Format_Grayscale8, 1},
    {"indexed.png", "png", QImage::Format_Indexed8, 1},
    {"mono.png", "png", QImage::Format_Mono, 0.125},
};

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
void WriteLargeMap(const std::string& path, const MapKind& kind) {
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
    if (kind.Depth != QImage::Format_RGB32) {
        // The few colours of the drawing give an exact palette.
        map = map.convertToFormat(kind.Depth, Qt::ThresholdDither);
    }
    QImageWriter writer(QString::fromStdString(path), kind.Format);
    if (std::strcmp(kind.Format, "tiff") == 0) {
        writer.setCompression(1);  // LZW, as scanners write it
    }
    if (!writer.write(map)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(),
                     qPrintable(writer.errorString()));
        std::exit(1);
    }
}

// The map file of kind `kind`, written once per run.
std::string LargeMap(const MapKind& kind) {
    const std::string path = Scratch().path + kind.Name;
    if (!fs::exists(path)) {
        WriteLargeMap(path, kind);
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
        for (const char* name :
             {"USA.bmp", "scan.png", "scan.tif", "grey.png", "indexed.png", "mono.png"}) {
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

const MapKind& KindOf(const benchmark::State& state) {
    return Kinds[state.range(0)];
}

void BM_OpenInWindow(benchmark::State& state) {
    const std::string path = LargeMap(KindOf(state));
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
    state.counters["peak_per_byte"] = peak / (Pixels * KindOf(state).BytesPerPixel);
    state.SetLabel(KindOf(state).Name);
}
BENCHMARK(BM_OpenInWindow)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareImageReader(benchmark::State& state) {
    const std::string path = LargeMap(KindOf(state));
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
    state.counters["peak_per_byte"] = peak / (Pixels * KindOf(state).BytesPerPixel);
    state.SetLabel(KindOf(state).Name);
}
BENCHMARK(BM_BareImageReader)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

// One large map replaced by another (the first argument's kind by the second's): the peak above
// what the process held with the first one open, per byte of the second picture as its file
// holds it (peak_per_new_byte), and the whole peak above the process before either map, per
// byte of both pictures (peak_per_both_bytes). The map shown stays shown and usable while the
// other decodes, and stays as it was when that fails, so both are held until the new one is
// shown.
void BM_ReplaceLargeMap(benchmark::State& state) {
    const MapKind& first = Kinds[state.range(0)];
    const MapKind& second = Kinds[state.range(1)];
    const std::string from = LargeMap(first);
    const std::string to = LargeMap(second);
    TForm1& form = TheWindow();
    double peakNew = 0;
    double peakBoth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenInWindow(form, SmallMap());
        const double bare = SettledResident();
        OpenInWindow(form, from);
        const double withFirst = SettledResident();
        ResetPeakResident();
        state.ResumeTiming();
        OpenInWindow(form, to);
        state.PauseTiming();
        const double peak = ResidentBytes("VmHWM:");
        peakNew = std::max(peakNew, peak - withFirst);
        peakBoth = std::max(peakBoth, peak - bare);
        if (MapOf(form).MapFile() != QString::fromStdString(to)) {
            state.SkipWithError("the second map did not open");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["peak_per_new_byte"] = peakNew / (Pixels * second.BytesPerPixel);
    state.counters["peak_per_both_bytes"] =
        peakBoth / (Pixels * (first.BytesPerPixel + second.BytesPerPixel));
    state.SetLabel(std::string(first.Name) + " to " + second.Name);
}
BENCHMARK(BM_ReplaceLargeMap)
    ->Args({0, 1})
    ->Args({2, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The window showing the large map of kind `kind` at zoom `zoom64` / 64, scrolled to the middle
// of the map.
TForm1& LargeMapAt(std::int64_t zoom64, const MapKind& kind = Kinds[0]) {
    TForm1& form = TheWindow();
    const std::string path = LargeMap(kind);
    if (MapOf(form).MapFile() != QString::fromStdString(path)) {
        OpenInWindow(form, path);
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

// The same on each kind of map (the first argument), with zooms between the steps as well.
void BM_RepaintMapOfKind(benchmark::State& state) {
    TForm1& form = LargeMapAt(state.range(1), KindOf(state));
    for (auto _ : state) {
        MapOf(form).repaint();
    }
    state.SetLabel(std::string(KindOf(state).Name) + ", " + ZoomLabel(MapOf(form)));
}
BENCHMARK(BM_RepaintMapOfKind)
    ->ArgsProduct({{0, 2, 3, 4}, {0, 4, 8, 24, 32, 48, 64, 512}})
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

// Rescale of the large colour PNG, its question answered Yes as soon as it shows. Last, since it
// leaves the map uncalibrated.
void BM_RescaleLargeMap(benchmark::State& state) {
    TForm1& form = LargeMapAt(64);
    QTimer answer;
    answer.setInterval(1);
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->button(QMessageBox::Yes)->click();
        }
    });
    answer.start();
    for (auto _ : state) {
        TForm1TestAccess::Core(form).RescaleBtnClick();
        QApplication::processEvents();
        if (!form.Core().Scaling) {
            state.SkipWithError("Rescale did not start scaling");
            break;
        }
    }
}
BENCHMARK(BM_RescaleLargeMap)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
