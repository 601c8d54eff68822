#include "ui/MapCanvas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "platform/ImageCheck.h"
#include "ui/CoreText.h"

namespace {

constexpr int MaxMapMegabytes = 2048;

std::string CannotLoad(const QString& file, const QString& reason) {
    return ToCore(QStringLiteral("Cannot load the picture \"%1\": %2.")
                      .arg(QDir::toNativeSeparators(file), reason));
}

// The first bytes of the file at `path`, as many as the format check reads.
std::string ReadHead(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string head(ImageHeadBytes, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    return head;
}

// The pixels of a dot in its 6 x 6 box, as a one-pixel pen and a fill of the same colour cover
// them for an ellipse inscribed in that box: a disc with the four corner pixels left out.
// A fixed mask keeps every dot identical on every platform and at every scale factor.
constexpr std::array<const char*, 6> DotMask = {
    ".####.", "######", "######", "######", "######", ".####.",
};

QRgb DotRgb(DotColour colour) {
    return colour == DotColour::Red ? qRgb(255, 0, 0) : qRgb(0, 0, 0);
}

constexpr int ScrollStep = 20;    // view pixels per wheel line and per arrow of a scroll bar
constexpr int LinesPerNotch = 3;  // wheel lines per notch, as desktops scroll
constexpr int WheelNotch = 120;   // angle delta of one notch, in eighths of a degree
constexpr qreal MarkRadius = 3;   // the red mark drawn over a reduced map: 6 screen pixels
constexpr int TextBoxMargin = 6;  // between the text box and the map area's edges

QColor ToQColor(const OverlayColour& colour) {
    return QColor(colour.Red, colour.Green, colour.Blue, colour.Alpha);
}

QScrollBar* MakeScrollBar(Qt::Orientation orientation, const char* name, QWidget* parent) {
    auto* bar = new QScrollBar(orientation, parent);
    bar->setObjectName(QString::fromLatin1(name));
    // Like the map, the bars never take the focus from a scale-point box.
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setSingleStep(ScrollStep);
    bar->hide();
    return bar;
}

}  // namespace

MapCanvas::MapCanvas(QWidget* parent)
    : QWidget(parent),
      horizontal_(MakeScrollBar(Qt::Horizontal, "HorizontalScrollBar", this)),
      vertical_(MakeScrollBar(Qt::Vertical, "VerticalScrollBar", this)),
      textBox_(new QLabel(this)) {
    // The map never takes the keyboard focus, so a click on it leaves the focus where it is.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    connect(horizontal_, &QScrollBar::valueChanged, this, &MapCanvas::OnScrollBarMoved);
    connect(vertical_, &QScrollBar::valueChanged, this, &MapCanvas::OnScrollBarMoved);
    textBox_->setObjectName(QStringLiteral("OverlayTextBox"));
    textBox_->setAttribute(Qt::WA_TransparentForMouseEvents);
    textBox_->setFrameStyle(QFrame::Box | QFrame::Plain);
    textBox_->setMargin(4);
    textBox_->setAutoFillBackground(true);
    QPalette palette = textBox_->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 240));
    palette.setColor(QPalette::WindowText, Qt::black);
    textBox_->setPalette(palette);
    textBox_->hide();
}

MapCanvas::MapFileCheck MapCanvas::CheckMapFile(const std::string& path) {
    // Qt refuses pictures above 256 MB by default; maps of a few hundred megapixels are fine.
    QImageReader::setAllocationLimit(MaxMapMegabytes);
    MapFileCheck check;
    check.file = FromPath(path);
    QString reason;
    if (!QFileInfo(check.file).isFile()) {
        reason = QStringLiteral("the file does not exist");
    } else {
        // The content, not the name, tells which decoder reads the file; the check refuses a
        // file that is no map picture, or whose headers promise more than it holds, before a
        // decoder allocates what they promise.
        const FileKind kind = SniffFileKind(ReadHead(path));
        // BMP is built into Qt; asking for the list of formats would load every image plugin,
        // a noticeable part of the start-up, for the format of the bundled maps.
        const bool installed =
            kind.Format == MapFormat::Bmp ||
            QImageReader::supportedImageFormats().contains(QByteArray::fromStdString(kind.Reader));
        reason = FromCore(
            WhyMapFileCannotLoad(path, ToCore(QFileInfo(check.file).suffix()), kind, installed));
        check.reader = QByteArray::fromStdString(kind.Reader);
    }
    if (!reason.isEmpty()) {
        check.error = CannotLoad(check.file, reason);
    }
    return check;
}

MapCanvas::DecodedMap MapCanvas::DecodeMapFile(const MapFileCheck& check, QIODevice& device,
                                               const std::function<bool()>& cancelled) {
    const auto stop = [&cancelled] { return cancelled && cancelled(); };
    DecodedMap map;
    if (!device.isOpen() && !device.open(QIODevice::ReadOnly)) {
        map.error = CannotLoad(check.file, device.errorString());
        return map;
    }
    QImage image;
    {
        QImageReader reader(&device, check.reader);
        reader.setDecideFormatFromContent(false);
        reader.setAutoDetectImageFormat(false);
        image = reader.read();
        if (image.isNull()) {
            map.error = stop() ? std::string() : CannotLoad(check.file, reader.errorString());
            return map;
        }
    }
    if (stop()) {
        return map;
    }
    // In place where the depth allows (a 32-bit picture), so that a large map is not held
    // twice; an 8-bit map's own pixels go as soon as the converted ones exist.
    image.convertTo(QImage::Format_RGB32);
    map.bitmap = std::move(image);
    if (stop()) {
        return {};
    }
    map.reduced.Build(map.bitmap);
    map.absolutePath = QFileInfo(check.file).absoluteFilePath();
    return map;
}

void MapCanvas::OfferDecoded(std::string path, DecodedMap map) {
    offeredPath_ = std::move(path);
    offered_ = std::move(map);
}

void MapCanvas::LoadBitmap(const std::string& path) {
    if (!offeredPath_.empty() && offeredPath_ == path) {
        offeredPath_.clear();
        ShowDecoded(std::exchange(offered_, {}));
        return;
    }
    const MapFileCheck check = CheckMapFile(path);
    if (!check.error.empty()) {
        throw std::runtime_error(check.error);
    }
    QFile file(check.file);
    ShowDecoded(DecodeMapFile(check, file));
}

void MapCanvas::ShowDecoded(DecodedMap map) {
    if (!map.error.empty()) {
        throw std::runtime_error(map.error);
    }
    const bool reloaded = map.absolutePath == path_;
    bitmap_ = std::move(map.bitmap);
    reduced_ = std::move(map.reduced);
    redMark_.reset();
    path_ = map.absolutePath;
    SetTransform(reloaded ? view_ : ViewTransform());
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
    const QRect onBitmap = QRect(x - 3, y - 3, 6, 6).intersected(bitmap_.rect());
    if (!onBitmap.isEmpty()) {
        reduced_.Update(bitmap_, onBitmap);
    }
    const QRect markBefore = MarkRect();
    if (colour == DotColour::Red) {
        redMark_ = QPoint(x, y);
    } else if (redMark_ == QPoint(x, y)) {
        redMark_.reset();
    }
    update(ViewRect(x - 3, y - 3, x + 3, y + 3).intersected(MapArea()));
    update(markBefore);
    update(MarkRect());
}

// ---------------------------------------------------------------- view

QRect MapCanvas::MapArea() const {
    return QRect(0, 0, width() - (vertical_->isHidden() ? 0 : vertical_->width()),
                 height() - (horizontal_->isHidden() ? 0 : horizontal_->height()));
}

QRect MapCanvas::VisibleBitmapArea() const {
    return ViewRect(0, 0, bitmap_.width(), bitmap_.height()).intersected(MapArea());
}

PixelPosition MapCanvas::PixelAt(QPoint point) const {
    return view_.PixelAt(point.x(), point.y());
}

bool MapCanvas::OverBitmap(QPoint point) const {
    const PixelPosition pixel = PixelAt(point);
    return MapArea().contains(point) && bitmap_.valid(pixel.X, pixel.Y);
}

void MapCanvas::ZoomAbout(long double zoom, std::optional<QPoint> point) {
    const QPoint at = point.value_or(MapArea().center());
    SetTransform(view_.ZoomedAbout(zoom, at.x(), at.y()));
}

void MapCanvas::ZoomIn() {
    ZoomAbout(ViewTransform::ZoomInStep(view_.Zoom()));
}

void MapCanvas::ZoomOut() {
    ZoomAbout(ViewTransform::ZoomOutStep(view_.Zoom()));
}

void MapCanvas::ZoomToActualSize() {
    ZoomAbout(1);
}

void MapCanvas::ZoomToFit() {
    // At the fitting zoom no scroll bar is needed, so the whole widget is the map area.
    SetTransform(ViewTransform(
        ViewTransform::FitZoom(bitmap_.width(), bitmap_.height(), width(), height())));
}

void MapCanvas::ScrollTo(std::int64_t x, std::int64_t y) {
    SetTransform(ViewTransform(view_.Zoom(), x, y));
}

void MapCanvas::SetTransform(const ViewTransform& view) {
    const ViewTransform before = view_;
    const QRect areaBefore = MapArea();
    view_ = view;
    LayOutScrollBars();
    if (view_ == before && MapArea() == areaBefore) {
        return;
    }
    update(MapArea().united(areaBefore));
    emit viewChanged();
}

// Shows a scroll bar for each direction in which the zoomed map is longer than the map area
// (which a bar in the other direction shortens), and keeps the offset inside the range.
void MapCanvas::LayOutScrollBars() {
    const std::int64_t zoomedWidth = ViewTransform::ZoomedLength(bitmap_.width(), view_.Zoom());
    const std::int64_t zoomedHeight = ViewTransform::ZoomedLength(bitmap_.height(), view_.Zoom());
    const int barWidth = vertical_->sizeHint().width();
    const int barHeight = horizontal_->sizeHint().height();
    bool across = zoomedWidth > width();
    bool down = zoomedHeight > height();
    down = down || (across && zoomedHeight > height() - barHeight);
    across = across || (down && zoomedWidth > width() - barWidth);
    const int areaWidth = std::max(0, width() - (down ? barWidth : 0));
    const int areaHeight = std::max(0, height() - (across ? barHeight : 0));
    view_ = view_.Clamped(bitmap_.width(), bitmap_.height(), areaWidth, areaHeight);
    const QSignalBlocker quietAcross(horizontal_);
    const QSignalBlocker quietDown(vertical_);
    horizontal_->setGeometry(0, height() - barHeight, areaWidth, barHeight);
    horizontal_->setRange(0, static_cast<int>(std::max<std::int64_t>(0, zoomedWidth - areaWidth)));
    horizontal_->setPageStep(std::max(1, areaWidth));
    horizontal_->setValue(static_cast<int>(view_.ScrollX()));
    horizontal_->setVisible(across);
    vertical_->setGeometry(width() - barWidth, 0, barWidth, areaHeight);
    vertical_->setRange(0, static_cast<int>(std::max<std::int64_t>(0, zoomedHeight - areaHeight)));
    vertical_->setPageStep(std::max(1, areaHeight));
    vertical_->setValue(static_cast<int>(view_.ScrollY()));
    vertical_->setVisible(down);
    PlaceTextBox();
}

void MapCanvas::OnScrollBarMoved() {
    ScrollTo(horizontal_->value(), vertical_->value());
}

// ---------------------------------------------------------------- overlays

void MapCanvas::SetOverlays(std::vector<MapOverlay> overlays) {
    const QRegion before = OverlayBounds(overlays_);
    overlays_ = std::move(overlays);
    update((before + OverlayBounds(overlays_)).intersected(MapArea()));
}

void MapCanvas::SetOverlayText(const QString& text, OverlayCorner corner) {
    textBox_->setText(text);
    textCorner_ = corner;
    textBox_->setVisible(!text.isEmpty());
    PlaceTextBox();
}

void MapCanvas::PlaceTextBox() {
    if (textBox_->isHidden()) {
        return;
    }
    const QRect area =
        MapArea().adjusted(TextBoxMargin, TextBoxMargin, -TextBoxMargin, -TextBoxMargin);
    const QSize size = textBox_->sizeHint().boundedTo(area.size());
    const bool left =
        textCorner_ == OverlayCorner::TopLeft || textCorner_ == OverlayCorner::BottomLeft;
    const bool top =
        textCorner_ == OverlayCorner::TopLeft || textCorner_ == OverlayCorner::TopRight;
    textBox_->setGeometry(left ? area.left() : area.right() + 1 - size.width(),
                          top ? area.top() : area.bottom() + 1 - size.height(), size.width(),
                          size.height());
}

void MapCanvas::SetLayer(const QString& name, OverlayLayer layer) {
    QRegion changed;
    const auto old = layers_.find(name);
    if (old != layers_.end()) {
        changed += LayerBounds(old->second);
        layers_.erase(old);
    }
    changed += LayerBounds(layer);
    if (!layer.Images.empty() || !layer.Lines.empty()) {
        layers_.emplace(name, std::move(layer));
    }
    update(changed.intersected(MapArea()));
}

const OverlayLayer& MapCanvas::Layer(const QString& name) const {
    static const OverlayLayer none;
    const auto found = layers_.find(name);
    return found == layers_.end() ? none : found->second;
}

QRegion MapCanvas::LayerBounds(const OverlayLayer& layer) const {
    QRegion bounds = OverlayBounds(layer.Lines);
    for (const ImageOverlay& image : layer.Images) {
        const QPoint at = image.TopLeft;
        bounds +=
            ViewRect(at.x(), at.y(), at.x() + image.Image.width(), at.y() + image.Image.height())
                .adjusted(-1, -1, 1, 1);
    }
    return bounds;
}

QRegion MapCanvas::OverlayBounds(const std::vector<MapOverlay>& overlays) const {
    QRegion bounds;
    for (const MapOverlay& overlay : overlays) {
        const int pen = static_cast<int>(std::ceil(overlay.PenWidth)) + 2;
        QRect figure;
        for (const BitmapPoint& point : overlay.Points) {
            if (std::isfinite(point.X) && std::isfinite(point.Y)) {
                const QPoint at(static_cast<int>(std::floor(view_.ViewX(point.X))),
                                static_cast<int>(std::floor(view_.ViewY(point.Y))));
                figure = figure.united(QRect(at, at).adjusted(-pen, -pen, pen, pen));
            }
        }
        bounds += figure;
    }
    return bounds;
}

// ---------------------------------------------------------------- painting

QRect MapCanvas::ViewRect(long double left, long double top, long double right,
                          long double bottom) const {
    const auto floorOf = [](long double v) { return static_cast<int>(std::floor(v)); };
    const auto ceilOf = [](long double v) { return static_cast<int>(std::ceil(v)); };
    return QRect(QPoint(floorOf(view_.ViewX(left)), floorOf(view_.ViewY(top))),
                 QPoint(ceilOf(view_.ViewX(right)) - 1, ceilOf(view_.ViewY(bottom)) - 1));
}

QRect MapCanvas::MarkRect() const {
    if (!redMark_ || view_.Zoom() >= 1) {
        return {};
    }
    const QPointF centre(static_cast<qreal>(view_.ViewX(redMark_->x())),
                         static_cast<qreal>(view_.ViewY(redMark_->y())));
    return QRectF(centre - QPointF(MarkRadius, MarkRadius), QSizeF(2 * MarkRadius, 2 * MarkRadius))
        .toAlignedRect()
        .adjusted(-1, -1, 1, 1);
}

void MapCanvas::paintEvent(QPaintEvent* event) {
    const QRect exposed = event->rect().intersected(MapArea());
    if (exposed.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setClipRegion(event->region().intersected(MapArea()));
    PaintMap(painter, exposed);
    PaintLayers(painter, exposed, true);
    PaintLines(painter, exposed, overlays_);
    PaintLayers(painter, exposed, false);
    PaintMark(painter);
}

// Draws the part of the map under `exposed`: at 100 % and above from the bitmap, one square
// per pixel; below from the smallest reduced copy that is still at least as large as the zoom,
// copied 1:1 at a zoom step and smoothed between steps.
void MapCanvas::PaintMap(QPainter& painter, QRect exposed) const {
    if (bitmap_.isNull()) {
        return;
    }
    const long double zoom = view_.Zoom();
    int level = 0;
    long double scale = 1;
    while (level < ReducedCopies::Levels && scale / 2 >= zoom) {
        scale /= 2;
        ++level;
    }
    const QImage& source = level == 0 ? bitmap_ : reduced_.Level(level);
    const long double ratio = zoom / scale;  // view pixels per source pixel
    const auto first = [ratio](long double view, std::int64_t scroll, int length) {
        return std::clamp(static_cast<int>(std::floor((view + scroll) / ratio)), 0, length);
    };
    const auto last = [ratio](long double view, std::int64_t scroll, int length) {
        return std::clamp(static_cast<int>(std::ceil((view + scroll) / ratio)), 0, length);
    };
    const int left = first(exposed.left(), view_.ScrollX(), source.width());
    const int right = last(exposed.right() + 1, view_.ScrollX(), source.width());
    const int top = first(exposed.top(), view_.ScrollY(), source.height());
    const int bottom = last(exposed.bottom() + 1, view_.ScrollY(), source.height());
    if (left >= right || top >= bottom) {
        return;
    }
    const QRectF target(static_cast<qreal>(left * ratio - view_.ScrollX()),
                        static_cast<qreal>(top * ratio - view_.ScrollY()),
                        static_cast<qreal>((right - left) * ratio),
                        static_cast<qreal>((bottom - top) * ratio));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, ratio < 1);
    painter.drawImage(target, source, QRectF(left, top, right - left, bottom - top));
}

void MapCanvas::PaintLayers(QPainter& painter, QRect exposed, bool images) const {
    if (layers_.empty() || bitmap_.isNull()) {
        return;
    }
    painter.save();
    // What leaves the bitmap is not drawn beside it.
    painter.setClipRect(ViewRect(0, 0, bitmap_.width(), bitmap_.height()), Qt::IntersectClip);
    for (const auto& [name, layer] : layers_) {
        if (!images) {
            PaintLines(painter, exposed, layer.Lines);
            continue;
        }
        for (const ImageOverlay& image : layer.Images) {
            const QPoint at = image.TopLeft;
            const QRect target = ViewRect(at.x(), at.y(), at.x() + image.Image.width(),
                                          at.y() + image.Image.height());
            if (target.intersects(exposed)) {
                // Smoothed only when reduced, as the map itself is.
                painter.setRenderHint(QPainter::SmoothPixmapTransform, view_.Zoom() < 1);
                painter.drawImage(target, image.Image);
            }
        }
    }
    painter.restore();
}

void MapCanvas::PaintLines(QPainter& painter, QRect exposed,
                           const std::vector<MapOverlay>& lines) const {
    if (lines.empty()) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const MapOverlay& overlay : lines) {
        QPen pen(ToQColor(overlay.Colour));
        pen.setWidthF(overlay.PenWidth);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        const qreal reach = overlay.PenWidth + 2;
        QPolygonF piece;
        const auto draw = [&] {
            const QRectF bounds = piece.boundingRect().adjusted(-reach, -reach, reach, reach);
            if (!piece.isEmpty() && bounds.intersects(exposed)) {
                if (piece.size() == 1) {
                    painter.drawPoint(piece.front());
                } else if (overlay.Closed) {
                    painter.drawPolygon(piece);
                } else {
                    painter.drawPolyline(piece);
                }
            }
            piece.clear();
        };
        for (const BitmapPoint& point : overlay.Points) {
            if (!std::isfinite(point.X) || !std::isfinite(point.Y)) {
                draw();
                continue;
            }
            piece << QPointF(static_cast<qreal>(view_.ViewX(point.X)),
                             static_cast<qreal>(view_.ViewY(point.Y)));
        }
        draw();
    }
}

void MapCanvas::PaintMark(QPainter& painter) const {
    if (!redMark_ || view_.Zoom() >= 1) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 0, 0));
    painter.drawEllipse(QPointF(static_cast<qreal>(view_.ViewX(redMark_->x())),
                                static_cast<qreal>(view_.ViewY(redMark_->y()))),
                        MarkRadius, MarkRadius);
}

// ---------------------------------------------------------------- input

void MapCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SetTransform(view_);
}

void MapCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        pressed_ = MapArea().contains(at);
    } else if (event->button() == Qt::MiddleButton) {
        panning_ = true;
        panFrom_ = at;
        panScrollX_ = view_.ScrollX();
        panScrollY_ = view_.ScrollY();
        setCursor(Qt::ClosedHandCursor);
    }
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const bool wasPressed = pressed_;
        pressed_ = false;
        if (wasPressed && MapArea().contains(event->position().toPoint())) {
            emit clicked();
        }
    } else if (event->button() == Qt::MiddleButton && panning_) {
        panning_ = false;
        unsetCursor();
    }
}

void MapCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double-click is no new click: its release must not click again.
    event->accept();
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (panning_) {
        ScrollTo(panScrollX_ - (at.x() - panFrom_.x()), panScrollY_ - (at.y() - panFrom_.y()));
    }
    emit cursorMoved(at);
}

void MapCanvas::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    event->accept();
    if (event->modifiers() & Qt::ControlModifier) {
        // One zoom step per notch; a high-resolution wheel adds its small steps up first.
        wheelZoomDelta_ += delta.y();
        for (; wheelZoomDelta_ >= WheelNotch; wheelZoomDelta_ -= WheelNotch) {
            ZoomAbout(ViewTransform::ZoomInStep(view_.Zoom()), event->position().toPoint());
        }
        for (; wheelZoomDelta_ <= -WheelNotch; wheelZoomDelta_ += WheelNotch) {
            ZoomAbout(ViewTransform::ZoomOutStep(view_.Zoom()), event->position().toPoint());
        }
        return;
    }
    // Some systems turn Shift+wheel into a sideways wheel themselves; either way it is across.
    const bool across = (event->modifiers() & Qt::ShiftModifier) || delta.y() == 0;
    const int amount = across && delta.x() != 0 ? delta.x() : delta.y();
    const std::int64_t pixels =
        -static_cast<std::int64_t>(amount) * LinesPerNotch * ScrollStep / WheelNotch;
    if (across) {
        ScrollTo(view_.ScrollX() + pixels, view_.ScrollY());
    } else {
        ScrollTo(view_.ScrollX(), view_.ScrollY() + pixels);
    }
}

void MapCanvas::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit cursorLeft();
}
