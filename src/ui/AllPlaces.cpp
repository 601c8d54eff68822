/*
 * Keeps the names drawn over the map in step with the location list while the menu action is
 * ticked. Each core change leads to Refresh, which builds a fingerprint of the places and passes
 * new names to the map only when it differs from the last one.
 */
#include "ui/AllPlaces.h"

#include <QAction>
#include <QMenu>
#include <functional>
#include <string>

#include "ui/CoreText.h"
#include "ui/MapCanvas.h"
#include "ui/U_Quillmap.h"

AllPlaces::AllPlaces(const WindowParts& parts)
    : QObject(&parts.Window), core_(parts.Core), map_(parts.Map) {
    setObjectName(QStringLiteral("AllPlaces"));
    ShowAllPlacesAction = new QAction(QStringLiteral("Show all &places"), &parts.Window);
    ShowAllPlacesAction->setObjectName(QStringLiteral("ShowAllPlacesAction"));
    ShowAllPlacesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ShowAllPlacesAction->setCheckable(true);
    parts.Menus.View->addAction(ShowAllPlacesAction);
    connect(ShowAllPlacesAction, &QAction::toggled, this, [this](bool on) {
        // Refresh runs first so that the names are current when they appear; on unticking it
        // returns at once.
        Refresh();
        map_.ShowPlaceNames(on);
    });
    connect(&parts.Window, &TForm1::coreChanged, this, &AllPlaces::Refresh);
}

void AllPlaces::Refresh() {
    if (!ShowAllPlacesAction->isChecked()) {
        return;
    }
    const LocationList& list = core_.List;
    // Only a change of the places themselves places the names anew: most handlers change
    // neither the list nor the calibration.
    std::vector<std::int64_t> key;
    std::vector<MapCanvas::PlaceName> places;
    // Without a calibration both vectors stay empty, which clears names shown earlier.
    if (core_.Calibrated()) {
        key.reserve(list.Count() * 3);
        for (std::size_t k = 0; k < list.Count(); ++k) {
            const TDefinedloc* record = list.Record(k);
            if (record == nullptr) {
                continue;  // a line that does not read has no place
            }
            const std::string_view text = list.Text(k);
            key.push_back(record->PixelX);
            key.push_back(record->PixelY);
            key.push_back(static_cast<std::int64_t>(std::hash<std::string_view>{}(text)));
            // The name is the text before the first semicolon, or the whole line when it has none.
            places.push_back(MapCanvas::PlaceName{QPoint(record->PixelX, record->PixelY),
                                                  FromCore(text.substr(0, text.find(';')))});
        }
    }
    if (key == shownKey_) {
        return;
    }
    shownKey_ = std::move(key);
    map_.SetPlaceNames(std::move(places));
}
