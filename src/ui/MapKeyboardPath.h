#pragma once
// What the map offers beside the mouse click: Enter at the keyboard's crosshair clicks there as
// the mouse would; the map's context menu (a right click, or the Menu key at the crosshair)
// holds Add a place here and Copy coordinates (Measure from here is the measuring tool's);
// Edit > Copy coordinates (Ctrl+Shift+C) copies the readout of the pixel the status bar shows
// (the crosshair's while the map has the keyboard's focus, else the mouse's last one over the
// map).
//
// The copied text is two lines: the latitude and longitude as a list line writes them
// ("LAT; LON"), then in decimal degrees with the user's decimal separator, "; " between them.

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

#include "model/Calibration.h"
#include "ui/WindowParts.h"

class QAction;

class MapKeyboardPath : public QObject {
    Q_OBJECT

  public:
    explicit MapKeyboardPath(const WindowParts& parts);

    QAction* CopyCoordinatesAction;  // Edit menu, Ctrl+Shift+C
    QAction* AddPlaceHereAction;     // the map's context menu
    QAction* CopyHereAction;

    // The text Copy coordinates puts on the clipboard for bitmap pixel (x, y); empty while the
    // map is not calibrated.
    QString CoordinatesText(std::int32_t x, std::int32_t y) const;
    // Copies the coordinates of (x, y); false (and the clipboard unchanged) when there are none.
    bool CopyCoordinates(std::int32_t x, std::int32_t y);

  private:
    std::optional<PixelPosition> ReadoutPixel() const;

    TForm1& form_;
    const MainWindowCore& core_;
    MapCanvas& map_;
    std::optional<PixelPosition> mouse_;  // the mouse's last pixel over the bitmap
};
