#include "ui/MapCanvas.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <array>
#include <stdexcept>

#include "ui/CoreText.h"

namespace {

constexpr int MaxMapMegabytes = 2048;

// The pixels of a dot in its 6 x 6 box, as a one-pixel pen and a fill of the same colour cover
// them for an ellipse inscribed in that box: a disc with the four corner pixels left out.
// A fixed mask keeps every dot identical on every platform and at every scale factor.
constexpr std::array<const char*, 6> DotMask = {
    ".####.", "######", "######", "######", "######", ".####.",
};

QRgb DotRgb(DotColour colour) {
    return colour == DotColour::Red ? qRgb(255, 0, 0) : qRgb(0, 0, 0);
}

}  // namespace

MapCanvas::MapCanvas(QWidget* parent) : QWidget(parent) {
    // The map never takes the keyboard focus, so a click on it leaves the focus where it is.
    setFocusPolicy(Qt::NoFocus);
}

void MapCanvas::LoadBitmap(const std::string& path) {
    const QString file = FromPath(path);
    // Qt refuses pictures above 256 MB by default; maps of a few hundred megapixels are fine.
    QImageReader::setAllocationLimit(MaxMapMegabytes);
    QImageReader reader(file);
    // The extension alone picks the decoder: a file whose content does not match it, or an
    // extension no decoder knows, is an error rather than a guess.
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    const QByteArray suffix = QFileInfo(file).suffix().toLower().toLatin1();
    const bool known = QImageReader::supportedImageFormats().contains(suffix);
    QImage image;
    QString reason;
    if (!QFileInfo(file).isFile()) {
        reason = QStringLiteral("the file does not exist");
    } else if (suffix.isEmpty() || !known) {
        reason = QStringLiteral("its extension names no known picture format");
    } else {
        reader.setFormat(suffix);
        image = reader.read();
        reason = reader.errorString();
    }
    if (image.isNull()) {
        throw std::runtime_error(ToCore(QStringLiteral("Cannot load the picture \"%1\": %2.")
                                            .arg(QDir::toNativeSeparators(file), reason)));
    }
    bitmap_ = image.convertToFormat(QImage::Format_RGB32);
    update();
}

void MapCanvas::DrawDot(int x, int y, DotColour colour) {
    const QRgb rgb = DotRgb(colour);
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
            const int px = x - 3 + column;
            const int py = y - 3 + row;
            if (DotMask[row][column] == '#' && bitmap_.valid(px, py)) {
                bitmap_.setPixel(px, py, rgb);
            }
        }
    }
    update(QRect(x - 3, y - 3, 6, 6));
}

void MapCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(QPoint(0, 0), bitmap_);
}

void MapCanvas::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}
