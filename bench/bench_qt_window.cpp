// The real window's actions with ten thousand places on a map of many megapixels: loading the
// map with its section, a click that adds a place, selecting a place, deleting one.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/LocationLine.h"
#include "ui/U_Quillmap.h"

namespace {
constexpr int kPlaces = 10000;

struct Folder {
    std::string path;
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qm-qtbench-XXXXXX").string();
        path = std::string(mkdtemp(pattern.data())) + "/";
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

// A calibrated section with kPlaces list lines, and a 5000 x 4000 map (20 megapixels).
void WriteFixture(const std::string& folder) {
    std::ofstream ini(folder + "Mercator.ini", std::ios::binary);
    ini << "[USA.bmp]\r\nSname1=West\r\nLatitude1=48\r\nLongitude1=-124\r\nY1=100\r\nX1=100\r\n"
           "Y2=3900\r\nX2=4900\r\nSname2=East\r\nLatitude2=25\r\nLongitude2=-67\r\n";
    for (int k = 1; k <= kPlaces; ++k) {
        ini << "ListItem" << (k < 10 ? "0" : "") << k << "="
            << LocationLineText("Place " + std::to_string(k), 25 + (k % 2300) / 100.0L,
                                -124 + (k % 5700) / 100.0L)
            << "\r\n";
    }
    QImage map(5000, 4000, QImage::Format_RGB32);
    map.fill(Qt::white);
    map.save(QString::fromStdString(folder + "USA.bmp"), "BMP");
}

struct Window {
    Folder folder;
    TForm1 form{folder.path};
    std::string map = folder.path + "USA.bmp";
    Window() {
        WriteFixture(folder.path);
        // Started from the map's folder, the window loads it with its section on activation.
        std::filesystem::current_path(folder.path);
        form.show();
        form.activateWindow();
        const auto loaded = [this] {
            return !form.Core.Scaling && form.Core.List.Count() == kPlaces;
        };
        for (int i = 0; i < 100 && !loaded(); ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        if (!loaded()) {
            std::fprintf(stderr, "the benchmark map did not load calibrated\n");
            std::exit(1);
        }
    }
};

void BM_LoadMapWithSection(benchmark::State& state) {
    Window window;
    for (auto _ : state) {
        window.form.RunHandler([&] { window.form.Core.LoadMap(window.map); });
        QApplication::processEvents();
    }
}
BENCHMARK(BM_LoadMapWithSection)->Unit(benchmark::kMillisecond);

void BM_ClickAddsPlace(benchmark::State& state) {
    Window window;
    for (auto _ : state) {
        window.form.RunHandler([&] { window.form.Core.Image1Click(2500, 2000); });
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ClickAddsPlace)->Unit(benchmark::kMillisecond);

void BM_SelectPlace(benchmark::State& state) {
    Window window;
    int line = 0;
    for (auto _ : state) {
        window.form.Core.List.Select(line);
        window.form.RunHandler([&] { window.form.Core.LocationListClick(); });
        QApplication::processEvents();
        line = (line + 7) % kPlaces;
    }
}
BENCHMARK(BM_SelectPlace)->Unit(benchmark::kMicrosecond);

void BM_DeleteFirstPlace(benchmark::State& state) {
    Window window;
    for (auto _ : state) {
        window.form.Core.List.Select(0);
        window.form.RunHandler([&] { window.form.Core.LocationListKeyUp(DeleteKeyCode); });
        QApplication::processEvents();
    }
}
BENCHMARK(BM_DeleteFirstPlace)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
