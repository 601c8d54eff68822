#include "ui/MapCanvas.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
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
#include "window/NameLayout.h"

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

// Greyscale, indexed and 1-bit maps stay at their own depth, a quarter or less of the 32 bits
// a colour map takes; painting, the reduced copies and every reader of the bitmap take them as
// they are. Every other picture becomes RGB32, in place where its depth allows (a 32-bit
// picture), so that a large map is not held twice. A palette is made whole and opaque: a pixel
// shows its colour on the map, as a colour map's transparent pixels do.
void KeepDepth(QImage& image) {
    switch (image.format()) {
        case QImage::Format_Grayscale8:
            return;
        case QImage::Format_Indexed8:
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB: {
            QList<QRgb> table = image.colorTable();
            table.resize(image.format() == QImage::Format_Indexed8 ? 256 : 2, qRgb(0, 0, 0));
            for (QRgb& colour : table) {
                colour |= 0xff000000u;
            }
            image.setColorTable(table);
            return;
        }
        default:
            image.convertTo(QImage::Format_RGB32);
    }
}

constexpr int ScrollStep = 20;    // view pixels per wheel line and per arrow of a scroll bar
constexpr int LinesPerNotch = 3;  // wheel lines per notch, as desktops scroll
constexpr int WheelNotch = 120;   // angle delta of one notch, in eighths of a degree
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
      textBox_(new QLabel(this)),
      contextMenu_(new QMenu(this)) {
    contextMenu_->setObjectName(QStringLiteral("MapContextMenu"));
    // The map takes the focus, from Tab and a click, for its keyboard path.
    setFocusPolicy(Qt::StrongFocus);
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

MapCanvas::~MapCanvas() {
    emit closing();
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
    KeepDepth(image);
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
    dots_.clear();
    latest_.clear();
    namesPlaced_ = false;
    if (!reloaded) {
        crosshair_.reset();
    }
    path_ = map.absolutePath;
    // 100 % as Actual Size gives it: at a device scale each map pixel a whole number of device
    // pixels, so that the map's lines are even from the start.
    SetTransform(reloaded ? view_ : ViewTransform(ViewTransform::Snapped(1, devicePixelRatioF())));
    update();
    emit mapLoaded(!reloaded);
}

namespace {
std::uint64_t PixelKey(int x, int y) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
           static_cast<std::uint32_t>(y);
}
}  // namespace

void MapCanvas::DrawDot(int x, int y, DotColour colour) {
    const std::uint64_t serial = ++serial_;
    latest_[PixelKey(x, y)] = serial;
    dots_.push_back(LayerDot{Dot{x, y, colour}, serial});
    // A place visited again and again must not make the layer grow without end.
    if (dots_.size() > 64 && dots_.size() > 2 * latest_.size()) {
        std::erase_if(dots_, [this](const LayerDot& entry) {
            return latest_.at(PixelKey(entry.dot.X, entry.dot.Y)) != entry.serial;
        });
    }
    update(DotRect(x, y).intersected(MapArea()));
}

void MapCanvas::ClearMarks() {
    dots_.clear();
    latest_.clear();
    update(MapArea());
}

std::vector<MapCanvas::Dot> MapCanvas::Marks() const {
    std::vector<Dot> marks;
    for (const LayerDot& entry : dots_) {
        if (latest_.at(PixelKey(entry.dot.X, entry.dot.Y)) == entry.serial) {
            marks.push_back(entry.dot);
        }
    }
    return marks;
}

QImage MapCanvas::MarkedBitmap() const {
    QImage marked = bitmap_.convertToFormat(QImage::Format_RGB32);
    for (const Dot& dot : Marks()) {
        const QRgb rgb = DotRgb(dot.Colour);
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 6; ++column) {
                const int px = dot.X - 3 + column;
                const int py = dot.Y - 3 + row;
                if (DotMask[row][column] == '#' && marked.valid(px, py)) {
                    marked.setPixel(px, py, rgb);
                }
            }
        }
    }
    return marked;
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
    SetTransform(
        view_.ZoomedAbout(ViewTransform::Snapped(zoom, devicePixelRatioF()), at.x(), at.y()));
}

void MapCanvas::ZoomIn() {
    // A step that snapping takes back to the zoom shown goes on to the next step.
    long double step = view_.Zoom();
    while (ViewTransform::ZoomInStep(step) != step &&
           ViewTransform::Snapped(step, devicePixelRatioF()) <= view_.Zoom()) {
        step = ViewTransform::ZoomInStep(step);
    }
    ZoomAbout(step);
}

void MapCanvas::ZoomOut() {
    long double step = view_.Zoom();
    while (ViewTransform::ZoomOutStep(step) != step &&
           ViewTransform::Snapped(step, devicePixelRatioF()) >= view_.Zoom()) {
        step = ViewTransform::ZoomOutStep(step);
    }
    ZoomAbout(step);
}

void MapCanvas::ZoomToActualSize() {
    ZoomAbout(1);
}

void MapCanvas::ZoomToFit() {
    // At the fitting zoom no scroll bar is needed, so the whole widget is the map area.
    SetTransform(ViewTransform(ViewTransform::FitZoom(bitmap_.width(), bitmap_.height(), width(),
                                                      height(), devicePixelRatioF())));
}

MapCanvas::ViewCentre MapCanvas::Centre() const {
    const QRect area = MapArea();
    return ViewCentre{view_.Zoom(), view_.BitmapX(area.width() / 2.0L),
                      view_.BitmapY(area.height() / 2.0L)};
}

void MapCanvas::ShowCentre(const ViewCentre& centre) {
    const long double zoom = ViewTransform::Snapped(centre.Zoom, devicePixelRatioF());
    // The scroll bars that this zoom needs come first: they narrow the area whose centre it is.
    SetTransform(ViewTransform(zoom, view_.ScrollX(), view_.ScrollY()));
    const QRect area = MapArea();
    SetTransform(ViewTransform(zoom, std::llround(centre.X * zoom - area.width() / 2.0L),
                               std::llround(centre.Y * zoom - area.height() / 2.0L)));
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
    if (text.isEmpty()) {
        boxDropped_.reset();  // the next box starts in its corner
    }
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
    if (boxDropped_) {
        // Where the user put it, kept inside the map area.
        textBox_->setGeometry(std::clamp(boxDropped_->x(), area.left(),
                                         std::max(area.left(), area.right() + 1 - size.width())),
                              std::clamp(boxDropped_->y(), area.top(),
                                         std::max(area.top(), area.bottom() + 1 - size.height())),
                              size.width(), size.height());
        return;
    }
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

void MapCanvas::paintEvent(QPaintEvent* event) {
    const QRect exposed = event->rect().intersected(MapArea());
    if (exposed.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setClipRegion(event->region().intersected(MapArea()));
    PaintMap(painter, exposed);
    PaintLayers(painter, exposed, true);
    PaintMarks(painter, exposed);
    PaintPlaceNames(painter, exposed);
    PaintLines(painter, exposed, overlays_);
    PaintLayers(painter, exposed, false);
    PaintFocus(painter);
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
    // A level that the bitmap's depth has no copy for (the half-size copy of an indexed or
    // 1-bit map) is drawn from the next larger one, or, where that would read more than four
    // of its pixels for each one shown, enlarged from the next smaller one.
    if (level > 0 && reduced_.Level(level).isNull()) {
        if (zoom < scale && level < ReducedCopies::Levels && !reduced_.Level(level + 1).isNull()) {
            scale /= 2;
            ++level;
        } else {
            --level;
            scale *= 2;
        }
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
    // Smoothed between zoom steps below 100 %, crisp at a step and above.
    const bool smooth = zoom < 1 && ratio != 1;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    const QRect from(left, top, right - left, bottom - top);
    if (smooth && source.depth() != 32) {
        // Qt smooths 32-bit pictures several times faster than others: the part drawn, at most
        // four pixels for each one shown, is converted first.
        painter.drawImage(target, source.copy(from).convertToFormat(QImage::Format_RGB32));
        return;
    }
    painter.drawImage(target, source, QRectF(from));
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

// A dot keeps its size on the screen at every zoom: 6 view pixels across, centred half a view
// pixel above and left of its pixel's centre, as the 6 x 6 box lies around the pixel at 100 %.
QRect MapCanvas::DotBox(int x, int y) const {
    const long double left = view_.ViewX(x + 0.5L) - 0.5L - 3;
    const long double top = view_.ViewY(y + 0.5L) - 0.5L - 3;
    return QRect(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)), 6, 6);
}

QRect MapCanvas::DotRect(int x, int y) const {
    // Between whole pixels (below 100 %, or at a device scale) the round dot may reach a pixel
    // further.
    const bool exact = view_.Zoom() == 1 && devicePixelRatioF() == 1;
    return exact ? DotBox(x, y) : DotBox(x, y).adjusted(-1, -1, 1, 1);
}

void MapCanvas::PaintDot(QPainter& painter, int x, int y, const QColor& colour) const {
    if (devicePixelRatioF() == 1) {
        // The pixels of the 6 x 6 box without its corners, as at 100 % on every zoom.
        const QRect box = DotBox(x, y);
        painter.fillRect(QRect(box.left() + 1, box.top(), 4, 1), colour);
        painter.fillRect(QRect(box.left(), box.top() + 1, 6, 4), colour);
        painter.fillRect(QRect(box.left() + 1, box.top() + 5, 4, 1), colour);
        return;
    }
    // At a device scale the disc is drawn at the device's resolution.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(static_cast<qreal>(view_.ViewX(x + 0.5L) - 0.5L),
                                static_cast<qreal>(view_.ViewY(y + 0.5L) - 0.5L)),
                        3.0, 3.0);
}

void MapCanvas::PaintMarks(QPainter& painter, QRect exposed) const {
    for (const LayerDot& entry : dots_) {
        const Dot& dot = entry.dot;
        if (DotRect(dot.X, dot.Y).intersects(exposed) &&
            latest_.at(PixelKey(dot.X, dot.Y)) == entry.serial) {
            PaintDot(painter, dot.X, dot.Y, QColor::fromRgb(DotRgb(dot.Colour)));
        }
    }
}

// ---------------------------------------------------------------- all places

namespace {
constexpr int NameGap = 6;  // view pixels between a place's mark and its name
}  // namespace

void MapCanvas::SetPlaceNames(std::vector<PlaceName> places) {
    places_ = std::move(places);
    const QFontMetrics metrics(font());
    nameWidths_.clear();
    nameWidths_.reserve(places_.size());
    for (const PlaceName& place : places_) {
        nameWidths_.push_back(metrics.horizontalAdvance(place.Name) + 2);
    }
    namesPlaced_ = false;
    if (showNames_) {
        update(MapArea());
    }
}

void MapCanvas::ShowPlaceNames(bool show) {
    if (show != showNames_) {
        showNames_ = show;
        update(MapArea());
    }
}

const std::vector<QRect>& MapCanvas::NameBoxes() const {
    PlaceNames();
    return nameBoxes_;
}

// The names are placed on the zoomed map, so that scrolling moves them with it; only a new zoom
// or new places place them again.
void MapCanvas::PlaceNames() const {
    if (namesPlaced_ && namesZoom_ == view_.Zoom()) {
        return;
    }
    const int height = QFontMetrics(font()).height();
    std::vector<NameToPlace> names;
    names.reserve(places_.size());
    for (std::size_t i = 0; i < places_.size(); ++i) {
        const QPoint pixel = places_[i].Pixel;
        names.push_back(
            NameToPlace{static_cast<std::int64_t>(std::floor((pixel.x() + 0.5L) * view_.Zoom())),
                        static_cast<std::int64_t>(std::floor((pixel.y() + 0.5L) * view_.Zoom())),
                        nameWidths_[i], height});
    }
    const std::vector<std::optional<NameBox>> boxes = LayOutNames(names, NameGap);
    nameBoxes_.assign(boxes.size(), QRect());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i]) {
            nameBoxes_[i] =
                QRect(static_cast<int>(boxes[i]->Left), static_cast<int>(boxes[i]->Top),
                      static_cast<int>(boxes[i]->Width), static_cast<int>(boxes[i]->Height));
        }
    }
    namesZoom_ = view_.Zoom();
    namesPlaced_ = true;
}

void MapCanvas::PaintPlaceNames(QPainter& painter, QRect exposed) const {
    if (!showNames_ || places_.empty()) {
        return;
    }
    PlaceNames();
    const QColor ink(0, 0, 0);
    for (const PlaceName& place : places_) {
        if (DotRect(place.Pixel.x(), place.Pixel.y()).intersects(exposed)) {
            PaintDot(painter, place.Pixel.x(), place.Pixel.y(), ink);
        }
    }
    const QPoint scroll(static_cast<int>(view_.ScrollX()), static_cast<int>(view_.ScrollY()));
    const QColor paper(255, 255, 255, 200);
    painter.setPen(ink);
    for (std::size_t i = 0; i < places_.size(); ++i) {
        const QRect box = nameBoxes_[i].translated(-scroll);
        if (box.isEmpty() || !box.intersects(exposed)) {
            continue;
        }
        painter.fillRect(box, paper);
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, places_[i].Name);
    }
}

// ---------------------------------------------------------------- keyboard

namespace {
constexpr int CrosshairArm = 8;  // view pixels from the crosshair's centre to its arms' ends
}  // namespace

QPoint MapCanvas::CrosshairPoint() const {
    if (!crosshair_) {
        return {};
    }
    // The view point in the middle of the pixel's square (its top-left one below 100 %).
    return QPoint(static_cast<int>(std::floor(view_.ViewX(crosshair_->X + 0.5L))),
                  static_cast<int>(std::floor(view_.ViewY(crosshair_->Y + 0.5L))));
}

QRect MapCanvas::CrosshairRect() const {
    if (!crosshair_) {
        return {};
    }
    const QPoint at = CrosshairPoint();
    return QRect(at - QPoint(CrosshairArm + 1, CrosshairArm + 1),
                 QSize(2 * CrosshairArm + 3, 2 * CrosshairArm + 3));
}

void MapCanvas::SetCrosshair(int x, int y) {
    if (bitmap_.isNull()) {
        return;
    }
    const QRect before = CrosshairRect();
    crosshair_ = PixelPosition{std::clamp(x, 0, bitmap_.width() - 1),
                               std::clamp(y, 0, bitmap_.height() - 1)};
    // Scrolled into view with a margin, as far as the map allows.
    const QRect area = MapArea();
    const QPoint at = CrosshairPoint();
    const int margin = std::min({CrosshairArm * 2, area.width() / 4, area.height() / 4});
    std::int64_t scrollX = view_.ScrollX();
    std::int64_t scrollY = view_.ScrollY();
    if (at.x() < margin) {
        scrollX -= margin - at.x();
    } else if (at.x() > area.width() - 1 - margin) {
        scrollX += at.x() - (area.width() - 1 - margin);
    }
    if (at.y() < margin) {
        scrollY -= margin - at.y();
    } else if (at.y() > area.height() - 1 - margin) {
        scrollY += at.y() - (area.height() - 1 - margin);
    }
    ScrollTo(scrollX, scrollY);
    update(before);
    update(CrosshairRect());
    emit cursorMoved(CrosshairPoint());
}

void MapCanvas::CentreCrosshair() {
    const QRect area = MapArea().intersected(
        QRect(QPoint(0, 0),
              QSize(static_cast<int>(ViewTransform::ZoomedLength(bitmap_.width(), view_.Zoom()) -
                                     view_.ScrollX()),
                    static_cast<int>(ViewTransform::ZoomedLength(bitmap_.height(), view_.Zoom()) -
                                     view_.ScrollY()))));
    const PixelPosition middle = PixelAt(area.center());
    SetCrosshair(middle.X, middle.Y);
}

void MapCanvas::PaintFocus(QPainter& painter) const {
    if (!hasFocus() || !keyboardFocus_) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor highlight = palette().color(QPalette::Highlight);
    QPen frame(highlight, 2);
    frame.setJoinStyle(Qt::MiterJoin);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(MapArea()).adjusted(1, 1, -1, -1));
    if (crosshair_) {
        // Black arms with a white edge show on every map colour.
        const QPointF at = QPointF(CrosshairPoint()) + QPointF(0.5, 0.5);
        for (const auto& [colour, width] :
             {std::pair{QColor(Qt::white), 3.0}, std::pair{QColor(Qt::black), 1.0}}) {
            painter.setPen(QPen(colour, width));
            painter.drawLine(at - QPointF(CrosshairArm, 0), at - QPointF(2, 0));
            painter.drawLine(at + QPointF(2, 0), at + QPointF(CrosshairArm, 0));
            painter.drawLine(at - QPointF(0, CrosshairArm), at - QPointF(0, 2));
            painter.drawLine(at + QPointF(0, 2), at + QPointF(0, CrosshairArm));
        }
    }
}

void MapCanvas::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The frame and the crosshair are for the keyboard: they show when the focus came by Tab
    // or a key is used on the map, not when a click or the window's activation brought it.
    const Qt::FocusReason reason = event->reason();
    keyboardFocus_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                     reason == Qt::ShortcutFocusReason;
    if (!crosshair_ && !bitmap_.isNull()) {
        CentreCrosshair();
    }
    update(MapArea());
}

void MapCanvas::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update(MapArea());
}

void MapCanvas::keyPressEvent(QKeyEvent* event) {
    if (bitmap_.isNull()) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!keyboardFocus_) {
        keyboardFocus_ = true;
        update(MapArea());
    }
    const int step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    const PixelPosition at = crosshair_.value_or(PixelPosition{0, 0});
    switch (event->key()) {
        case Qt::Key_Left:
            SetCrosshair(at.X - step, at.Y);
            break;
        case Qt::Key_Right:
            SetCrosshair(at.X + step, at.Y);
            break;
        case Qt::Key_Up:
            SetCrosshair(at.X, at.Y - step);
            break;
        case Qt::Key_Down:
            SetCrosshair(at.X, at.Y + step);
            break;
        case Qt::Key_Home:
            CentreCrosshair();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (crosshair_) {
                emit pixelClicked(crosshair_->X, crosshair_->Y);
            }
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void MapCanvas::contextMenuEvent(QContextMenuEvent* event) {
    if (bitmap_.isNull()) {
        return;
    }
    if (event->reason() == QContextMenuEvent::Mouse) {
        contextPixel_ = PixelAt(event->pos());
        contextMenu_->popup(event->globalPos());
        return;
    }
    if (!crosshair_) {
        CentreCrosshair();
    }
    contextPixel_ = *crosshair_;
    contextMenu_->popup(mapToGlobal(CrosshairPoint()));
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
        if (textBox_->isVisible() && textBox_->geometry().contains(at)) {
            boxPress_ = at;
            boxFrom_ = textBox_->pos();
        }
        if (OverBitmap(at)) {
            // The keyboard goes on from the pixel last clicked.
            update(CrosshairRect());
            crosshair_ = PixelAt(at);
            update(CrosshairRect());
        }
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
        boxPress_.reset();
        if (std::exchange(boxDragging_, false)) {
            unsetCursor();
            return;  // a drag of the text box is no click
        }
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
    if (boxPress_ && (boxDragging_ ||
                      (at - *boxPress_).manhattanLength() >= QApplication::startDragDistance())) {
        if (!boxDragging_) {
            boxDragging_ = true;
            setCursor(Qt::ClosedHandCursor);
        }
        boxDropped_ = boxFrom_ + (at - *boxPress_);
        PlaceTextBox();
        return;
    }
    if (panning_) {
        ScrollTo(panScrollX_ - (at.x() - panFrom_.x()), panScrollY_ - (at.y() - panFrom_.y()));
    }
    emit cursorMoved(at);
}

void MapCanvas::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    event->accept();
    if (event->modifiers() & Qt::ControlModifier) {
        // One step of about the cube root of 2 per notch; a high-resolution wheel adds its
        // small steps up first.
        wheelZoomDelta_ += delta.y();
        const int notches = wheelZoomDelta_ / WheelNotch;
        wheelZoomDelta_ -= notches * WheelNotch;
        if (notches != 0) {
            const QPoint at = event->position().toPoint();
            SetTransform(view_.ZoomedAbout(
                ViewTransform::WheelZoom(view_.Zoom(), notches, devicePixelRatioF()), at.x(),
                at.y()));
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
