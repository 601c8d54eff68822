#pragma once
// The map image: shows the bitmap through a view transform (zoom and scroll offset) with scroll
// bars when the zoomed map is larger than the widget. At 100 % without scrolling a point of the
// widget is the bitmap pixel with the same coordinates. Dots are drawn into the bitmap itself;
// only loading a file erases them.
//
// Painting covers only the exposed rectangle: at 100 % and above from the bitmap (crisp
// squares), below from reduced copies (ReducedCopies), smoothed only between zoom steps.
//
// Overlays, for figures the core computes (routes, indicatrices; see model/MapOverlay.h):
//   SetOverlays({...})        polylines or polygons in bitmap coordinates, drawn over the map at
//                             every zoom and scroll position in their colour and pen width
//                             (screen pixels); SetOverlays({}) clears them.
//   SetOverlayText(text, c)   a small text box (plain or Qt rich text, such as a legend or a
//                             table of figures) in corner c of the visible map area, over the
//                             map and its overlays; SetOverlayText({}) removes it. It never
//                             takes the mouse: clicks go through to the map.
//   SetLayer(name, layer)     a tool's own overlays beside those: pictures (ImageOverlay, one
//                             bitmap pixel per picture pixel, their transparent pixels letting
//                             the map through) and lines, both clipped at the bitmap's edge.
//                             Layers are kept by name, so tools do not replace each other's;
//                             all pictures are drawn below all lines.
// None touches the bitmap, and a change repaints only the rectangles it affects.
//
// Mouse: a left click (press and release inside the map area; the second press of a
// double-click does not count) emits clicked(); the wheel scrolls vertically, Shift+wheel
// horizontally, Ctrl+wheel zooms about the cursor, a middle-button drag pans. Every move over
// the map emits cursorMoved(); viewChanged() follows any change of zoom or scroll offset.

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/MapOverlay.h"
#include "ui/ReducedCopies.h"
#include "window/ScreenPort.h"
#include "window/ViewTransform.h"

class QIODevice;
class QLabel;
class QScrollBar;

// A picture over the map, placed with its top-left pixel on bitmap pixel `TopLeft`.
struct ImageOverlay {
    QImage Image;  // ARGB32 (premultiplied or not)
    QPoint TopLeft;
};

struct OverlayLayer {
    std::vector<ImageOverlay> Images;
    std::vector<MapOverlay> Lines;
};

class MapCanvas : public QWidget {
    Q_OBJECT

  public:
    explicit MapCanvas(QWidget* parent = nullptr);

    // Loads the picture file at `path` (the file system's bytes), the decoder chosen by the
    // file's content (platform/ImageCheck.h). Throws std::runtime_error naming the file and
    // what it is when it cannot be read; the old picture stays. A new file starts at 100 % at the
    // top-left corner; reloading the same file (Rescale) keeps the zoom and scroll position.
    void LoadBitmap(const std::string& path);

    // --- Loading in steps, for a decode on a worker thread (ui/MapLoader.h).
    // What a decode needs to know first: the file's decoder, or why the file cannot load. Runs
    // on the GUI thread, because finding the decoder may load Qt's image plugins.
    struct MapFileCheck {
        QString file;
        QByteArray reader;
        std::string error;  // empty when the file can be decoded
    };
    static MapFileCheck CheckMapFile(const std::string& path);
    // A picture file read and made ready to show, or why it could not be.
    struct DecodedMap {
        QImage bitmap;  // Format_RGB32; null when `error` says why
        ReducedCopies reduced;
        QString absolutePath;
        std::string error;
    };
    // Decodes a checked file from `device` (the file, opened here unless it is open); any thread.
    // Between its steps it asks `cancelled` and gives up with an empty map once that says so.
    static DecodedMap DecodeMapFile(const MapFileCheck& check, QIODevice& device,
                                    const std::function<bool()>& cancelled = {});
    // The next LoadBitmap of `path` shows `map` instead of reading the file again; an empty
    // `path` withdraws the offer.
    void OfferDecoded(std::string path, DecodedMap map);

    // Draws a filled dot centred on pixel (x, y): the 6 x 6 box (x-3, y-3)..(x+2, y+2) with its
    // corners cut, outline and fill in one colour, clipped to the bitmap.
    void DrawDot(int x, int y, DotColour colour);

    const QImage& Bitmap() const { return bitmap_; }
    const ReducedCopies& Reduced() const { return reduced_; }

    // --- The view.
    const ViewTransform& Transform() const { return view_; }
    // The part of the widget that shows the map: all of it but the scroll bars shown.
    QRect MapArea() const;
    // The part of the map area that the bitmap covers (all of it once the map is larger), where
    // boxes over the map go.
    QRect VisibleBitmapArea() const;
    // The bitmap pixel that a click at `point` (widget coordinates) records.
    PixelPosition PixelAt(QPoint point) const;
    // True when `point` lies in the map area over a pixel of the bitmap.
    bool OverBitmap(QPoint point) const;
    // Sets the zoom about `point` of the map area (its centre by default), keeping the bitmap
    // point there in place as far as the scroll range allows.
    void ZoomAbout(long double zoom, std::optional<QPoint> point = std::nullopt);
    void ZoomIn();
    void ZoomOut();
    void ZoomToActualSize();  // 100 %
    void ZoomToFit();         // the whole map, at most 100 %
    // Scrolls so that view pixel (x, y) of the zoomed map is at the area's top-left corner,
    // within the scroll range.
    void ScrollTo(std::int64_t x, std::int64_t y);
    QScrollBar* HorizontalScrollBar() const { return horizontal_; }
    QScrollBar* VerticalScrollBar() const { return vertical_; }

    // --- Overlays (see the head of this file).
    void SetOverlays(std::vector<MapOverlay> overlays);
    const std::vector<MapOverlay>& Overlays() const { return overlays_; }
    void SetOverlayText(const QString& text, OverlayCorner corner = OverlayCorner::TopRight);
    QLabel* OverlayTextBox() const { return textBox_; }
    // An empty layer removes it.
    void SetLayer(const QString& name, OverlayLayer layer);
    // The layer `name` (empty when there is none).
    const OverlayLayer& Layer(const QString& name) const;

  signals:
    // A left click (press and release inside the map area) has ended.
    void clicked();
    // The mouse moved to `point` (widget coordinates) over the widget; cursorLeft when it left.
    void cursorMoved(QPoint point);
    void cursorLeft();
    // The zoom or the scroll offset changed.
    void viewChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void SetTransform(const ViewTransform& view);
    void LayOutScrollBars();
    void PlaceTextBox();
    void OnScrollBarMoved();
    void PaintMap(QPainter& painter, QRect exposed) const;
    void PaintMark(QPainter& painter) const;
    // The view rectangle that covers bitmap rectangle `bitmap` (continuous coordinates).
    QRect ViewRect(long double left, long double top, long double right, long double bottom) const;
    QRegion OverlayBounds(const std::vector<MapOverlay>& overlays) const;
    QRegion LayerBounds(const OverlayLayer& layer) const;
    void PaintLines(QPainter& painter, QRect exposed, const std::vector<MapOverlay>& lines) const;
    void PaintLayers(QPainter& painter, QRect exposed, bool images) const;
    QRect MarkRect() const;

    void ShowDecoded(DecodedMap map);

    QImage bitmap_;
    ReducedCopies reduced_;
    std::string offeredPath_;
    DecodedMap offered_;
    QString path_;
    ViewTransform view_;
    QScrollBar* horizontal_;
    QScrollBar* vertical_;
    std::vector<MapOverlay> overlays_;
    std::map<QString, OverlayLayer> layers_;
    QLabel* textBox_;
    OverlayCorner textCorner_ = OverlayCorner::TopRight;
    // Where the red dot is, drawn over the map below 100 % as well so that it stays findable.
    std::optional<QPoint> redMark_;
    bool pressed_ = false;
    bool panning_ = false;
    QPoint panFrom_;
    std::int64_t panScrollX_ = 0;
    std::int64_t panScrollY_ = 0;
    int wheelZoomDelta_ = 0;  // a high-resolution wheel's eighths of a notch not yet used
};
