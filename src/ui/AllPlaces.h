#pragma once
// View > Show all places (Ctrl+P): every place of the location list drawn over the map as a
// mark with its name beside it (the map view places the names so that none overlaps another).
// It follows the core: the list and the calibration may change with any handler.

#include <QObject>
#include <cstdint>
#include <vector>

#include "ui/WindowParts.h"

class QAction;

class AllPlaces : public QObject {
    Q_OBJECT

  public:
    explicit AllPlaces(const WindowParts& parts);

    QAction* ShowAllPlacesAction;  // checkable

    // Follows the list: its places and their pixels, once the map is calibrated.
    void Refresh();

  private:
    const MainWindowCore& core_;
    MapCanvas& map_;
    // What the names were last made from: each place's pixel and line.
    std::vector<std::int64_t> shownKey_;
};
