#pragma once
// View > Scale bar: a bar for a round length in the map's bottom-left corner, as long as the map
// draws that distance east-west at the latitude of the cursor, or of the middle of the visible
// map while the cursor is away, with the latitude written under it. It grows as the cursor
// moves away from the equator, which is the lesson. Kilometres always; statute miles below
// them where the locale measures in miles.

#include <QWidget>
#include <optional>

#include "geodesy/ScaleBar.h"
#include "ui/MapBasis.h"
#include "ui/WindowParts.h"

class QAction;
class MainWindowCore;
class MapCanvas;

class ScaleBarOverlay : public QWidget {
    Q_OBJECT

  public:
    explicit ScaleBarOverlay(const WindowParts& parts);

    QAction* ScaleBarAction;  // View > Scale bar, checkable

    // Whether a bar in miles is drawn too; the locale's measurement system by default.
    void SetMiles(bool miles);
    // Follows the core after a handler: the calibration may have begun or ended.
    void Refresh();

    // The bars as drawn now (empty while hidden).
    const std::optional<ScaleBarPlan>& Kilometres() const { return kilometres_; }
    const std::optional<ScaleBarPlan>& Miles() const { return miles_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Plans the bars for the latitude under `cursor` (map coordinates), or the view's middle.
    void Follow(std::optional<QPoint> cursor);

    const MainWindowCore& core_;
    MapCanvas& map_;
    bool showMiles_;
    std::optional<QPoint> cursor_;
    std::optional<ScaleBarPlan> kilometres_;
    std::optional<ScaleBarPlan> miles_;
};
