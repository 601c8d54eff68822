#pragma once
// The teaching tools over the map: Measure (Tools menu), which draws the rhumb line and the
// great circle between two places with a legend box of their figures, and Show distortion (View
// menu), which draws Tissot's indicatrices; and the status-bar texts of the calibration's x/y
// scale check and of these tools. Everything is drawn over the bitmap through the map view's
// overlays, never into it.
//
// It follows the window: it claims a click on the map that ends a measure (the click then does
// nothing else), hears of a place the user selected in the list, and follows the core whenever
// it changed (a new calibration or map clears the routes and plans the indicatrices anew).

#include <QObject>
#include <cstdint>
#include <string>

#include "geodesy/Indicatrices.h"
#include "geodesy/RouteMeasure.h"
#include "geodesy/RouteOverlay.h"
#include "model/Calibration.h"
#include "model/MapOverlay.h"
#include "ui/MapBasis.h"
#include "ui/WindowParts.h"

class QLabel;
class QShortcut;
class TDefinedloc;

class MapTools : public QObject {
    Q_OBJECT

  public:
    // Adds Tools > Measure (MeasureAction, Ctrl+M), View > Show distortion
    // (ShowDistortionAction, Ctrl+T, checkable), and to the status bar's tool row the tools'
    // texts (ToolStatusLabel) and the calibration's x/y scale check (ScaleCheckLabel); to the
    // map's context menu Measure from here (MeasureFromHereAction).
    explicit MapTools(const WindowParts& parts);

    const RouteMeasure& Measure() const { return measure_; }
    const IndicatrixSet& Indicatrices() const { return indicatrices_; }

  private:
    // A click on bitmap pixel (x, y). True when it ended a measure: the click is then spent and
    // adds no line.
    bool MapClicked(std::int32_t x, std::int32_t y);
    // The user selected a list line (the window has handled the selection).
    void UserSelected();
    // Follows the core: the calibration, the map, the selection, the texts.
    void Refresh();

    void MeasureClick();
    // Starts a measure at bitmap pixel (x, y) of the calibrated map, named `name`.
    void MeasureFromPixel(std::int32_t x, std::int32_t y, const std::string& name);
    void ClearMeasure();
    void ShowDistortionToggled(bool on);

    // The selected list line's place (nullptr for none or a line that does not read), and its
    // name as the line shows it (only with a place selected).
    const TDefinedloc* SelectedPlace() const;
    std::string SelectedName() const;
    void PlanIndicatrices();
    void Redraw();
    // The corner of the map view farthest from both ends of `route`.
    OverlayCorner LegendCorner(const RouteOverlay& route) const;
    void ShowStatus();
    void UpdateEnabled();

    const MainWindowCore& core_;
    MapCanvas& map_;
    QAction* MeasureAction;
    QAction* ShowDistortionAction;
    QAction* MeasureFromHereAction;
    QLabel* ScaleCheckLabel;
    QLabel* ToolStatusLabel;
    QShortcut* clearShortcut_;
    RouteMeasure measure_;
    IndicatrixSet indicatrices_;
    MapBasis basis_;  // what the overlays were computed for; when it changes they are stale
};
