#pragma once
// What the map offers beside the mouse click: Enter at the keyboard's crosshair clicks there as
// the mouse would; the map's context menu (a right click, or the Menu key at the crosshair)
// holds Add a place here, Measure from here and Copy coordinates; Edit > Copy coordinates
// (Ctrl+Shift+C) copies the readout of the pixel the status bar shows (the crosshair's while
// the map has the focus, else the mouse's last one over the map).
//
// The copied text is two lines: the latitude and longitude as a list line writes them
// ("LAT; LON"), then in decimal degrees with the user's decimal separator, "; " between them.

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

#include "model/Calibration.h"

class QAction;
class QMenu;
class TForm1;

class MapKeyboardPath : public QObject {
    Q_OBJECT

  public:
    explicit MapKeyboardPath(TForm1& form);

    QAction* CopyCoordinatesAction;  // Edit menu, Ctrl+Shift+C
    QMenu* ContextMenu;
    QAction* AddPlaceHereAction;
    QAction* MeasureFromHereAction;
    QAction* CopyHereAction;

    // The text Copy coordinates puts on the clipboard for bitmap pixel (x, y); empty while the
    // map is not calibrated.
    QString CoordinatesText(std::int32_t x, std::int32_t y) const;
    // Copies the coordinates of (x, y); false (and the clipboard unchanged) when there are none.
    bool CopyCoordinates(std::int32_t x, std::int32_t y);

  private:
    void ShowContextMenu(int x, int y, QPoint global);
    std::optional<PixelPosition> ReadoutPixel() const;

    TForm1& form_;
    std::optional<PixelPosition> mouse_;  // the mouse's last pixel over the bitmap
    PixelPosition menuPixel_{};           // the pixel the context menu was opened for
};
