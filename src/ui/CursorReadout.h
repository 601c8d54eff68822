#pragma once
// The status bar's readout: the map's zoom and, under the cursor, the bitmap pixel a click
// records and, once the map is calibrated, what a click there adds (the angle texts of its line,
// decimal degrees, and the Mercator scale factor). Off the bitmap only the zoom shows. The
// readout follows the cursor over the map, the view's zoom and scrolling, and the core (a
// calibration may begin or end under a still cursor).
//
// The numbers are written here, with the user's decimal separator as the settings file has it.

#include <QObject>
#include <QPoint>
#include <QString>
#include <optional>

#include "document/MapDocument.h"
#include "model/Calibration.h"
#include "ui/WindowParts.h"

class QLabel;

// The zoom as a percentage: whole at the steps from 25 % up; 12.5 % and Fit's zooms keep one
// decimal.
QString ZoomText(long double zoom);

// The readout's texts for the bitmap pixel under the cursor (none off the bitmap) and what a click
// there adds (none while the map is not calibrated); an empty text is a label not shown.
struct CursorTexts {
    QString Pixel;
    QString Angles;
    QString Degrees;
    QString Scale;
};
CursorTexts ReadoutTexts(std::optional<PixelPosition> pixel,
                         const std::optional<ClickedPointReadout>& readout);

class CursorReadout : public QObject {
    Q_OBJECT

  public:
    // Adds the readout's labels (ZoomLbl, CursorPixelLbl, CursorAnglesLbl, CursorDegreesLbl,
    // CursorScaleLbl) to the status bar's readout row.
    explicit CursorReadout(const WindowParts& parts);

  private:
    // What a click at `point` of the map (the map view's coordinates) would record or add.
    void Show(std::optional<QPoint> point);
    // The same for where the cursor is now.
    void Refresh();

    const MainWindowCore& core_;
    const MapCanvas& map_;
    QLabel* zoom_;
    QLabel* pixel_;
    QLabel* angles_;
    QLabel* degrees_;
    QLabel* scale_;
};
