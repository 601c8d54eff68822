// Loading a map bitmap from any bytes, through the map image the window shows: a file either
// loads into a picture or is refused with a message that names it, and a refused file leaves the
// previous picture in place. Sanitizers and libFuzzer's allocation limit catch a crash or a
// huge allocation that a small file provokes.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "ui/MapCanvas.h"

namespace {

struct Session {
    QTemporaryDir folder;
    std::string path = QDir(folder.path()).filePath(QStringLiteral("map.bmp")).toStdString();
    std::unique_ptr<MapCanvas> canvas = std::make_unique<MapCanvas>();
};

Session* session = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    session = new Session;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(session->path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const qint64 before = session->canvas->Bitmap().cacheKey();
    try {
        session->canvas->LoadBitmap(session->path);
    } catch (const std::runtime_error& error) {
        if (std::string(error.what()).find("map.bmp") == std::string::npos ||
            session->canvas->Bitmap().cacheKey() != before) {
            std::abort();  // a refusal names the file and keeps the previous picture
        }
        return 0;
    }
    if (session->canvas->Bitmap().isNull()) {
        std::abort();  // a load that did not throw gave a picture
    }
    return 0;
}
