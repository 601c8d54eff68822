#pragma once
// Tools > Rhumb line from here: from the selected list line's place, or else a place the user
// clicks on the map, and a bearing typed in any of the entry dialog's angle forms, the rhumb
// line is drawn to the map's edge, and the status bar gives its length to the edge and to the
// pole it spirals into ("never" for due east and west). Drawn over the map, never into it.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "geodesy/RhumbReach.h"
#include "ui/MapBasis.h"
#include "ui/WindowParts.h"

class QAction;
class QLabel;
class MainWindowCore;
class MapCanvas;
class TForm1;

class RhumbLineTool : public QObject {
    Q_OBJECT

  public:
    explicit RhumbLineTool(const WindowParts& parts);

    QAction* RhumbLineAction;  // Tools > Rhumb line from here
    QLabel* StatusLabel;       // what it asks for and what it found

    // Asks for the bearing; empty when the user cancels. A dialog unless a test replaces it.
    std::function<std::optional<QString>()> AskBearing;

    void Start();
    void Clear();
    // Follows the core after a handler: another map or calibration drops the line.
    void Refresh();

    bool AwaitingPlace() const { return awaitingPlace_; }
    bool Shown() const { return reach_.has_value(); }
    const std::optional<RhumbReach>& Reach() const { return reach_; }

  signals:
    void changed();

  private:
    // A click on bitmap pixel (x, y): spent when it gives the line's start.
    bool MapClicked(std::int32_t x, std::int32_t y);
    // Asks for the bearing and draws the line from `from`, called `name`.
    void DrawFrom(GeoPoint from, const std::string& name);
    void Redraw();

    TForm1& window_;
    const MainWindowCore& core_;
    MapCanvas& map_;
    MapBasis basis_;
    bool awaitingPlace_ = false;
    std::optional<RhumbReach> reach_;
    QString text_;
};
