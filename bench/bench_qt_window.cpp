// The real window with 10,000 and 30,000 places on a 25-megapixel map, the View Map page in
// front: a click on the map as the user makes it (the button pressed and released where the
// pointer rests, the line added, its dot drawn, the section saved, the window painted), the list
// kept at its size; and a place selected in the list by a click on its line (the selection, the
// red mark moved on the map, the list and the map repainted). Each click figure stands beside,
// from the same run, a plain write + fsync + rename + folder fsync of the settings file's bytes
// (x_plain, the median of the per-pair ratios) and the same mouse events on a minimal window
// that repaints what was clicked (minimal_ms). The pointer is moved to where the next click
// lands before that click is timed, as a user's hand moves before it clicks. Runs offscreen
// unless QT_QPA_PLATFORM names another platform (for example xcb under Xvfb).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "QtBenchmarkMain.h"
#include "SideBySide.h"
#include "model/LocationLine.h"
#include "ui/LocationListView.h"
#include "ui/MapCanvas.h"
#include "ui/U_Quillmap.h"
#include "ui/WindowTestAccess.h"

namespace {

constexpr int kMapSide = 5000;  // 5000 x 5000: 25 megapixels

struct Folder {
    std::string path;
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qm-qtbench-XXXXXX").string();
        path = std::string(mkdtemp(pattern.data())) + "/";
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

// A calibrated section with `places` list lines, and the map.
void WriteFixture(const std::string& folder, int places) {
    std::ofstream ini(folder + "Mercator.ini", std::ios::binary);
    ini << "[USA.bmp]\r\nSname1=West\r\nLatitude1=48\r\nLongitude1=-124\r\nY1=100\r\nX1=100\r\n"
           "Y2=4900\r\nX2=4900\r\nSname2=East\r\nLatitude2=25\r\nLongitude2=-67\r\n";
    for (int k = 1; k <= places; ++k) {
        ini << "ListItem" << (k < 10 ? "0" : "") << k << "="
            << LocationLineText("Place " + std::to_string(k), 25 + (k % 2300) / 100.0L,
                                -124 + (k % 5700) / 100.0L)
            << "\r\n";
    }
    QImage map(kMapSide, kMapSide, QImage::Format_RGB888);
    map.fill(Qt::white);
    map.save(QString::fromStdString(folder + "USA.bmp"), "BMP");
}

void WaitFor(const std::function<bool()>& done, const char* what) {
    for (int i = 0; i < 200 && !done(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (!done()) {
        std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
        std::exit(1);
    }
}

struct Window {
    Folder folder;
    TForm1 form{folder.path};
    explicit Window(int places) {
        WriteFixture(folder.path, places);
        // Started from the map's folder, the window loads it with its section on activation.
        std::filesystem::current_path(folder.path);
        form.show();
        form.activateWindow();
        WaitFor(
            [&] { return !form.Core().Scaling && form.Core().List.Count() == std::size_t(places); },
            "the map did not load calibrated");
        form.ShowMapPage();
        WaitFor([&] { return form.findChild<MapCanvas*>("Image1")->isVisible(); },
                "the map page is not in front");
        QApplication::processEvents();
    }
};

// The user's click at `at` (the target's own coordinates), where the pointer already is: the
// button goes down and up, and the window handles and paints everything that follows.
void ClickAt(QWidget* target, QPoint at) {
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

// The floor of a click in this toolkit: a window of the same size that repaints the square
// around the pixel clicked, from an image of the map's size.
class MinimalWindow : public QWidget {
  public:
    MinimalWindow() : image_(kMapSide, kMapSide, QImage::Format_RGB32) { image_.fill(Qt::white); }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        QPainter(&image_).fillRect(at.x() - 3, at.y() - 3, 7, 7, Qt::red);
        update(QRect(at - QPoint(3, 3), QSize(7, 7)));
    }
    void paintEvent(QPaintEvent* event) override {
        QPainter(this).drawImage(event->rect(), image_, event->rect());
    }

  private:
    QImage image_;
};

// The pointer moves to `at` on `target` the way a pointer does, outside the timing: the warp,
// then the window system's leave, enter and move events, all handled before the click is timed.
void PointerTo(QWidget* target, QPoint at) {
    QCursor::setPos(target->mapToGlobal(at));
    QTest::qWait(10);  // the window system's leave and enter events arrive first
    QTest::mouseMove(target, at);
    QApplication::processEvents();
}

QPoint NthPixel(int n) {
    // A new pixel each time, so each click adds a line no earlier click added and saves it.
    return QPoint(50 + n % 600, 50 + (n / 600) % 400);
}

void BM_ClickOnMap(benchmark::State& state) {
    const int places = static_cast<int>(state.range(0));
    Window window(places);
    SideBySide measure(window.folder.path);
    MapCanvas* const map = window.form.findChild<MapCanvas*>("Image1");
    MinimalWindow minimal;
    minimal.resize(map->size());
    minimal.show();
    SideBySide minimalMeasure(window.folder.path);
    int click = 0;
    for (auto _ : state) {
        // Only the click counts for the CPU time too: everything else in the iteration (the
        // pointer's move, during which the window's settings watcher reads back the save of the
        // click before, the plain write, the minimal window, the list's repair) runs paused, as
        // it runs outside the manual timing. Without the pauses the CPU figure was about twice
        // the click's time.
        state.PauseTiming();
        const QPoint at = NthPixel(click++);
        PointerTo(map, at);
        state.ResumeTiming();
        measure.Time(state, [&] { ClickAt(map, at); });
        state.PauseTiming();
        if (window.form.Core().List.Count() != std::size_t(places) + 1) {
            state.SkipWithError("the click added no line");
            break;
        }
        if (measure.WantsPlainWrite()) {
            measure.TimePlainWrite(state, SideBySide::FileBytes(window.form.Core().IniPath));
            PointerTo(&minimal, at);
            minimalMeasure.Record([&] { ClickAt(&minimal, at); });
        }
        // Back to its size; the file keeps the added line, the next click's line replaces it.
        TForm1TestAccess::Core(window.form).List.Remove(window.form.Core().List.Count() - 1);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    measure.Report(state);
    state.counters["minimal_ms"] = SideBySide::Median(minimalMeasure.Ours()) * 1e3;
}
BENCHMARK(BM_ClickOnMap)->Arg(10000)->Arg(30000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A click on a line of the list selects its place: the view's selection, the red mark drawn on
// the map (the last one turned black), and the list and the map repainted. Lines from all over
// the list are picked in turn; the one picked is scrolled into view first, outside the timing.
void BM_SelectPlace(benchmark::State& state) {
    const int places = static_cast<int>(state.range(0));
    Window window(places);
    auto* list = window.form.findChild<LocationListView*>(QStringLiteral("LocationList"));
    if (list == nullptr) {
        state.SkipWithError("no list of places");
        return;
    }
    int row = 0;
    for (auto _ : state) {
        row = (row + 7919) % places;  // a prime stride visits every line before any again
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QApplication::processEvents();
        const QPoint at = list->visualRect(index).center();
        PointerTo(list->viewport(), at);
        const auto start = std::chrono::steady_clock::now();
        ClickAt(list->viewport(), at);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        const TDefinedloc* record = window.form.Core().List.Record(static_cast<std::size_t>(row));
        if (window.form.Core().List.Selected() != row || record == nullptr ||
            window.form.Core().MarkX != record->PixelX ||
            window.form.Core().MarkY != record->PixelY) {
            state.SkipWithError("the click did not select the place and mark it");
            break;
        }
    }
}
BENCHMARK(BM_SelectPlace)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
