#pragma once
// The map image: shows the bitmap through a view transform (zoom and scroll offset) with scroll
// bars when the zoomed map is larger than the widget. At 100 % without scrolling a point of the
// widget is the bitmap pixel with the same coordinates.
//
// Marks: the bitmap is never painted on. The dots of visited places and scale points (black)
// and of the selection (red) are a layer over it: at 100 % a dot covers exactly the pixels of
// its 6 x 6 box, at every other zoom it keeps that size on the screen. The layer keeps every dot
// drawn since the last load (a reload included) or ClearMarks, the latest on top. Show all
// places (SetPlaceNames, ShowPlaceNames) adds a mark for every place with its name beside it,
// the names placed so that none overlaps another (a name that finds no room is left out).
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
//                             map and its overlays; SetOverlayText({}) removes it. A click on
//                             it goes through to the map; a drag moves it, and it stays where
//                             it was dropped until it is removed.
//   SetLayer(name, layer)     a tool's own overlays beside those: pictures (ImageOverlay, one
//                             bitmap pixel per picture pixel, their transparent pixels letting
//                             the map through) and lines, both clipped at the bitmap's edge.
//                             Layers are kept by name, so tools do not replace each other's;
//                             all pictures are drawn below the marks, all lines above them.
// None touches the bitmap, and a change repaints only the rectangles it affects.
//
// Keyboard: the map takes the focus (Tab, a click), and a frame shows it has it. A crosshair
// then marks one bitmap pixel: the arrow keys move it one pixel (Shift: ten), Home brings it to
// the middle of the visible map, and Enter clicks there as a mouse click on that pixel would
// (pixelClicked). The view scrolls to keep the crosshair in sight, and cursorMoved() tells where
// it is, as a mouse move does. A right click or the Menu key opens the map's context menu
// (ContextMenu, whose items features add) for the pixel under the mouse or the crosshair
// (ContextPixel).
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
#include <unordered_map>
#include <vector>

#include "model/MapOverlay.h"
#include "ui/ReducedCopies.h"
#include "window/ScreenPort.h"
#include "window/ViewTransform.h"

class QIODevice;
class QLabel;
class QMenu;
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
    ~MapCanvas() override;

    // Loads the picture file at `path` (the file system's bytes), the decoder chosen by the
    // file's content (platform/ImageCheck.h). Throws std::runtime_error naming the file and
    // what it is when it cannot be read; the old picture stays. A new file starts at 100 % (as
    // Actual Size snaps it at a device scale) at the top-left corner; reloading the same file
    // keeps the zoom and scroll position.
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
        // Greyscale8, Indexed8, Mono or MonoLSB as the file holds it, every other picture
        // RGB32; null when `error` says why.
        QImage bitmap;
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

    // Adds a dot to the layer, centred on pixel (x, y): the 6 x 6 box (x-3, y-3)..(x+2, y+2)
    // with its corners cut, in one colour. A dot at the same pixel as an earlier one replaces it.
    void DrawDot(int x, int y, DotColour colour);
    // Takes every dot off the layer.
    void ClearMarks();
    struct Dot {
        int X = 0;
        int Y = 0;
        DotColour Colour = DotColour::Black;
    };
    // The layer's dots, the oldest first.
    std::vector<Dot> Marks() const;

    // A place of Show all places: its pixel and its name.
    struct PlaceName {
        QPoint Pixel;
        QString Name;
    };
    void SetPlaceNames(std::vector<PlaceName> places);
    void ShowPlaceNames(bool show);
    bool PlaceNamesShown() const { return showNames_; }
    // Where each shown name was placed (view coordinates of the zoomed map, before scrolling),
    // by the index of its place; an empty rectangle for a name left out.
    const std::vector<QRect>& NameBoxes() const;

    // The bitmap as loaded (its format as DecodedMap's); marks never change it.
    const QImage& Bitmap() const { return bitmap_; }
    // The bitmap in RGB32 with the layer's dots on it, as the screen shows them at 100 %.
    QImage MarkedBitmap() const;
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
    // Where the view is: its zoom and the bitmap point (continuous) at the map area's centre.
    struct ViewCentre {
        long double Zoom = 1;
        long double X = 0;
        long double Y = 0;
    };
    ViewCentre Centre() const;
    // Shows the bitmap at `centre`'s zoom (snapped) with its point at the area's centre, as far
    // as the scroll range allows.
    void ShowCentre(const ViewCentre& centre);
    // The absolute path of the picture shown; empty before one loaded.
    const QString& MapFile() const { return path_; }
    QScrollBar* HorizontalScrollBar() const { return horizontal_; }
    QScrollBar* VerticalScrollBar() const { return vertical_; }

    // --- The keyboard's crosshair: the bitmap pixel it marks (nullopt before the map first had
    // the focus, and after a load).
    std::optional<PixelPosition> Crosshair() const { return crosshair_; }
    // Puts the crosshair on bitmap pixel (x, y), within the bitmap, scrolling it into view.
    void SetCrosshair(int x, int y);
    // The crosshair's view point: the point of the view inside its pixel's square.
    QPoint CrosshairPoint() const;
    // The map has the focus from the keyboard (Tab, or a key used on it): the crosshair shows,
    // and the readout is the crosshair's.
    bool KeyboardFocused() const { return hasFocus() && keyboardFocus_ && crosshair_.has_value(); }
    // The map's context menu, and the bitmap pixel it was last opened for.
    QMenu* ContextMenu() const { return contextMenu_; }
    PixelPosition ContextPixel() const { return contextPixel_; }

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
    // Enter at the crosshair on bitmap pixel (x, y).
    void pixelClicked(int x, int y);
    // The canvas is being destroyed: what follows it may still read it now.
    void closing();
    // The zoom or the scroll offset changed.
    void viewChanged();
    // A picture was loaded: another file than before (`newFile`), or the same one again.
    void mapLoaded(bool newFile);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void SetTransform(const ViewTransform& view);
    void LayOutScrollBars();
    void PlaceTextBox();
    void OnScrollBarMoved();
    void PaintMap(QPainter& painter, QRect exposed) const;
    void PaintMarks(QPainter& painter, QRect exposed) const;
    void PaintDot(QPainter& painter, int x, int y, const QColor& colour) const;
    void PaintPlaceNames(QPainter& painter, QRect exposed) const;
    void PaintFocus(QPainter& painter) const;
    QRect CrosshairRect() const;
    void CentreCrosshair();
    // The 6 x 6 view box of a dot at pixel (x, y), and the rectangle its painting may cover.
    QRect DotBox(int x, int y) const;
    QRect DotRect(int x, int y) const;
    void PlaceNames() const;
    // The view rectangle that covers bitmap rectangle `bitmap` (continuous coordinates).
    QRect ViewRect(long double left, long double top, long double right, long double bottom) const;
    QRegion OverlayBounds(const std::vector<MapOverlay>& overlays) const;
    QRegion LayerBounds(const OverlayLayer& layer) const;
    void PaintLines(QPainter& painter, QRect exposed, const std::vector<MapOverlay>& lines) const;
    void PaintLayers(QPainter& painter, QRect exposed, bool images) const;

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
    // The layer: dots in the order drawn, each with the number of its drawing; a dot drawn
    // again at the same pixel leaves its older entry stale (its number no longer the latest).
    struct LayerDot {
        Dot dot;
        std::uint64_t serial;
    };
    std::vector<LayerDot> dots_;
    std::unordered_map<std::uint64_t, std::uint64_t> latest_;  // pixel key -> serial
    std::uint64_t serial_ = 0;
    std::vector<PlaceName> places_;
    std::vector<int> nameWidths_;
    bool showNames_ = false;
    // The names' placement, for the zoom it was made at; made again when that changes.
    mutable std::vector<QRect> nameBoxes_;
    mutable long double namesZoom_ = 0;
    mutable bool namesPlaced_ = false;
    std::optional<PixelPosition> crosshair_;
    bool keyboardFocus_ = false;  // the focus came from the keyboard, or a key was used
    QMenu* contextMenu_;
    PixelPosition contextPixel_{};
    bool pressed_ = false;
    // A left press on the text box, which may become a drag of it.
    std::optional<QPoint> boxPress_;
    QPoint boxFrom_;
    bool boxDragging_ = false;
    std::optional<QPoint> boxDropped_;  // where the user left the box (map area coordinates)
    bool panning_ = false;
    QPoint panFrom_;
    std::int64_t panScrollX_ = 0;
    std::int64_t panScrollY_ = 0;
    int wheelZoomDelta_ = 0;  // a high-resolution wheel's eighths of a notch not yet used
};
