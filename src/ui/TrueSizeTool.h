#pragma once
// Tools > True size: the user outlines a region on the map and drags it to another latitude,
// where it is drawn as the map shows it there, its pixels taken from where it was outlined
// (RegionResampler), with a panel of what the map does to its size. Tools > Clear overlays
// (and Esc while no outline is being drawn) removes the regions and the rhumb line.
//
// Outlining (after Ctrl+U): each click on the map adds a corner; a double-click or Enter closes
// the outline, a Shift-drag draws a freehand one that closes where the button is let go, and Esc
// drops it. A closed outline that crosses itself is refused with a message. A press on a moved
// region drags it; the region keeps the point the user grabbed under the cursor. Several regions
// can be outlined; the panel shows the figures of the last one outlined or dragged. All of it is
// drawn through the map view's layers, so the bitmap never changes, and clicks spent on it add
// no list line.

#include <QObject>
#include <QPoint>
#include <memory>
#include <optional>
#include <vector>

#include "geodesy/RegionMove.h"
#include "geodesy/RegionRaster.h"
#include "ui/MapBasis.h"
#include "ui/WindowParts.h"

class QAction;
class QLabel;
class QShortcut;
class MapCanvas;
class MainWindowCore;
class RhumbLineTool;
class TForm1;

class TrueSizeTool : public QObject {
    Q_OBJECT

  public:
    TrueSizeTool(const WindowParts& parts, RhumbLineTool& rhumbLine);
    ~TrueSizeTool() override;

    QAction* TrueSizeAction;       // Tools > True size, Ctrl+U
    QAction* ClearOverlaysAction;  // Tools > Clear overlays
    QLabel* Panel;                 // over the map's bottom-left corner, the figures
    QLabel* StatusLabel;           // in the status bar's tool row, what outlining asks for

    void Start();
    // Closes the outline drawn so far into a region (nothing with fewer than three corners).
    void CloseOutline();
    // Esc: drops the outline being drawn, or else removes every overlay.
    void Escape();
    void ClearOverlays();
    // Follows the core after a handler: another map or calibration drops the regions.
    void Refresh();

    bool Outlining() const { return outlining_; }
    std::size_t RegionCount() const { return regions_.size(); }
    const MovableRegion& Region(std::size_t index) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Placed;

    // The continuous bitmap position under widget point `point` of the map.
    BitmapPoint BitmapAt(QPoint point) const;
    bool OverBitmap(QPoint point) const;
    bool MousePressed(QPoint point, Qt::KeyboardModifiers modifiers);
    void MouseMoved(QPoint point);
    bool MouseReleased();
    // The region whose moved outline holds `point` (the topmost), or none.
    std::optional<std::size_t> RegionAt(BitmapPoint point) const;
    // Moves region `index` so that its centre lies at bitmap position `centre`; false (and
    // nothing moved) where that would take it over a pole.
    bool MoveRegion(std::size_t index, BitmapPoint centre);
    void Render(Placed& region) const;
    void Redraw();
    void ShowPanel();
    void UpdateEnabled();

    void ShowPrompt(bool on);

    TForm1& window_;
    const MainWindowCore& core_;
    MapCanvas& map_;
    RhumbLineTool& rhumbLine_;
    QShortcut* escape_;
    QShortcut* enter_;
    QShortcut* returnKey_;
    MapBasis basis_;
    bool outlining_ = false;
    bool freehand_ = false;  // a Shift-drag is drawing the outline
    std::vector<BitmapPoint> corners_;
    std::optional<BitmapPoint> cursor_;  // while outlining, where the next corner would go
    std::vector<std::unique_ptr<Placed>> regions_;
    std::optional<std::size_t> dragged_;
    BitmapPoint grabOffset_;  // from the cursor to the dragged region's centre, bitmap pixels
    std::optional<std::size_t> shown_;  // the region whose figures the panel shows
};
