#pragma once
// View > Show all places (Ctrl+P): every place of the location list drawn over the map as a
// mark with its name beside it (the map view places the names so that none overlaps another).
// The window owns one and tells it, after every handler, that the list or the calibration may
// have changed.

#include <QObject>
#include <cstdint>
#include <vector>

class QAction;
class TForm1;

class AllPlaces : public QObject {
    Q_OBJECT

  public:
    explicit AllPlaces(TForm1& form);

    QAction* ShowAllPlacesAction;  // checkable

    // Follows the list: its places and their pixels, once the map is calibrated.
    void Refresh();

  private:
    TForm1& form_;
    // What the names were last made from: each place's pixel and line.
    std::vector<std::int64_t> shownKey_;
};
