#include "ui/MapTools.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <vector>

#include "geodesy/RouteOverlay.h"
#include "model/LocationLine.h"
#include "model/MapOverlay.h"
#include "platform/ValueText.h"
#include "ui/CoreText.h"
#include "ui/MapCanvas.h"
#include "ui/U_Quillmap.h"
#include "window/ViewTransform.h"

namespace {
// The two routes in colours apart from the map's black outlines, its grey graticule, the black
// and red dots and the coloured rings of the bundled maps; the circles thinner, below them.
constexpr OverlayColour GreatCircleColour{0, 90, 230, 255};
constexpr OverlayColour RhumbLineColour{235, 110, 0, 255};
constexpr OverlayColour IndicatrixColour{150, 0, 170, 255};
constexpr double RoutePenWidth = 2.5;
// The overlays are traced for the view's largest zoom, so that they stay within half a screen
// pixel of the true curves at every zoom.
constexpr long double OverlayTolerance = TraceTolerancePixels / ViewTransform::MaxZoom;
constexpr double IndicatrixPenWidth = 1.5;

QString HexColour(const OverlayColour& c) {
    return QStringLiteral("#%1%2%3")
        .arg(c.Red, 2, 16, QLatin1Char('0'))
        .arg(c.Green, 2, 16, QLatin1Char('0'))
        .arg(c.Blue, 2, 16, QLatin1Char('0'));
}

void AddPieces(std::vector<MapOverlay>& overlays, const std::vector<OverlayPolyline>& pieces,
               OverlayColour colour, double width, bool closed) {
    for (const OverlayPolyline& piece : pieces) {
        overlays.push_back(MapOverlay{piece, closed, colour, width});
    }
}

// The legend: a swatch of each route's colour before its name, the figures under it.
QString LegendText(const RouteFigures& figures) {
    const std::vector<std::string> lines = RouteFigureLines(figures);
    const auto row = [](const QString& swatch, const std::string& text) {
        return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
            .arg(swatch, FromCore(text).toHtmlEscaped().replace(QLatin1Char(' '),
                                                                QStringLiteral("&nbsp;")));
    };
    const auto swatch = [](const OverlayColour& colour) {
        return QStringLiteral(
                   "<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;"
                   "</span>")
            .arg(HexColour(colour));
    };
    return QStringLiteral("<table cellspacing=\"1\">") + row(swatch(GreatCircleColour), lines[0]) +
           row({}, lines[1]) + row(swatch(RhumbLineColour), lines[2]) + row({}, lines[3]) +
           row({}, lines[4]) + QStringLiteral("</table>");
}
}  // namespace

MapTools::MapTools(const WindowParts& parts)
    : QObject(&parts.Window), core_(parts.Core), map_(parts.Map), measure_(OverlayTolerance) {
    setObjectName(QStringLiteral("MapTools"));
    TForm1& form = parts.Window;
    MeasureAction = parts.Menus.Tools->addAction(QStringLiteral("&Measure"));
    MeasureAction->setObjectName(QStringLiteral("MeasureAction"));
    MeasureAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(MeasureAction, &QAction::triggered, this, [this] { MeasureClick(); });

    parts.Menus.View->addSeparator();
    ShowDistortionAction = parts.Menus.View->addAction(QStringLiteral("Show &distortion"));
    ShowDistortionAction->setObjectName(QStringLiteral("ShowDistortionAction"));
    ShowDistortionAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    ShowDistortionAction->setCheckable(true);
    connect(ShowDistortionAction, &QAction::toggled, this, &MapTools::ShowDistortionToggled);

    // The map's context menu measures from the pixel it was opened for.
    MeasureFromHereAction = map_.ContextMenu()->addAction(QStringLiteral("&Measure from here"));
    MeasureFromHereAction->setObjectName(QStringLiteral("MeasureFromHereAction"));
    connect(map_.ContextMenu(), &QMenu::aboutToShow, this, [this] {
        const PixelPosition at = map_.ContextPixel();
        MeasureFromHereAction->setEnabled(core_.ClickReadout(at.X, at.Y).has_value());
    });
    connect(MeasureFromHereAction, &QAction::triggered, this, [this, &form] {
        const PixelPosition at = map_.ContextPixel();
        form.RunHandler([this, at] {
            if (const auto readout = core_.ClickReadout(at.X, at.Y)) {
                MeasureFromPixel(at.X, at.Y,
                                 "the point at " + std::string(TrimBlanks(readout->AnglesText)));
            }
        });
    });

    // Esc clears the routes; it is taken from the window only while there is something to clear.
    clearShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), &form);
    clearShortcut_->setObjectName(QStringLiteral("ClearMeasureShortcut"));
    clearShortcut_->setEnabled(false);
    connect(clearShortcut_, &QShortcut::activated, this, &MapTools::ClearMeasure);
    // True size takes Esc too; a press they share clears the routes as well.
    connect(clearShortcut_, &QShortcut::activatedAmbiguously, this, &MapTools::ClearMeasure);

    ScaleCheckLabel = new QLabel(&form);
    ScaleCheckLabel->setObjectName(QStringLiteral("ScaleCheckLabel"));
    ToolStatusLabel = new QLabel(&form);
    ToolStatusLabel->setObjectName(QStringLiteral("ToolStatusLabel"));
    parts.Menus.ToolRow->addWidget(ToolStatusLabel, 1);
    parts.Menus.ToolRow->addWidget(ScaleCheckLabel);
    form.ClaimMapClicks([this](std::int32_t x, std::int32_t y) { return MapClicked(x, y); });
    connect(&form, &TForm1::userSelected, this, &MapTools::UserSelected);
    connect(&form, &TForm1::coreChanged, this, &MapTools::Refresh);
    basis_ = CurrentMapBasis(core_, map_);
    Refresh();
}

const TDefinedloc* MapTools::SelectedPlace() const {
    const int selected = core_.List.Selected();
    return selected < 0 ? nullptr : core_.List.Record(static_cast<std::size_t>(selected));
}

std::string MapTools::SelectedName() const {
    return LocationLineName(core_.List.Text(static_cast<std::size_t>(core_.List.Selected())));
}

bool MapTools::MapClicked(std::int32_t x, std::int32_t y) {
    if (!measure_.AwaitingEnd()) {
        return false;
    }
    measure_.EndAtPixel(x, y, core_.Reference());
    Redraw();
    return true;
}

void MapTools::UserSelected() {
    const TDefinedloc* place = SelectedPlace();
    if (measure_.AwaitingEnd() && place != nullptr) {
        measure_.EndAt(*place, SelectedName(), core_.Reference());
        Redraw();
    }
}

void MapTools::MeasureClick() {
    if (measure_.CurrentStage() != RouteMeasure::Stage::Idle) {
        ClearMeasure();
        return;
    }
    const TDefinedloc* place = SelectedPlace();
    if (RouteMeasure::CanStart(!core_.Scaling, place)) {
        measure_.Start(*place, SelectedName());
        Redraw();
    }
}

void MapTools::MeasureFromPixel(std::int32_t x, std::int32_t y, const std::string& name) {
    const std::optional<ClickedPointReadout> readout = core_.ClickReadout(x, y);
    if (!readout) {
        return;  // no calibrated map: nothing to measure on
    }
    TDefinedloc start;
    start.Latitude = readout->Latitude;
    start.Longitude = readout->Longitude;
    measure_.Clear();
    measure_.Start(start, name);
    Redraw();
}

void MapTools::ClearMeasure() {
    measure_.Clear();
    Redraw();
}

void MapTools::ShowDistortionToggled(bool) {
    PlanIndicatrices();
    Redraw();
}

void MapTools::PlanIndicatrices() {
    const MapBasis& b = basis_;
    indicatrices_ = ShowDistortionAction->isChecked() && b.Calibrated
                        ? ::PlanIndicatrices(b.Reference, b.Width, b.Height, OverlayTolerance)
                        : IndicatrixSet{};
}

void MapTools::Refresh() {
    const MapBasis now = CurrentMapBasis(core_, map_);
    if (!(now == basis_)) {
        // Another map or another calibration: routes and circles of the old one would lie.
        basis_ = now;
        measure_.Clear();
        PlanIndicatrices();
        Redraw();
    }
    UpdateEnabled();
    ScaleCheckLabel->setText(FromCore(core_.ScaleCheckCaption));
    ScaleCheckLabel->setVisible(!ScaleCheckLabel->text().isEmpty());
}

void MapTools::UpdateEnabled() {
    // Measure also stays usable while it waits or shows routes, so that it can clear them.
    const bool busy = measure_.CurrentStage() != RouteMeasure::Stage::Idle;
    MeasureAction->setEnabled(busy || RouteMeasure::CanStart(basis_.Calibrated, SelectedPlace()));
}

void MapTools::Redraw() {
    std::vector<MapOverlay> overlays;
    for (const Indicatrix& circle : indicatrices_.Circles) {
        overlays.push_back(MapOverlay{circle.Outline, true, IndicatrixColour, IndicatrixPenWidth});
    }
    const RouteOverlay* route = measure_.Overlay();
    if (route != nullptr) {
        AddPieces(overlays, route->RhumbLine, RhumbLineColour, RoutePenWidth, false);
        AddPieces(overlays, route->GreatCircle, GreatCircleColour, RoutePenWidth, false);
    }
    MapCanvas& map = map_;
    map.SetOverlays(std::move(overlays));
    map.SetOverlayText(route != nullptr ? LegendText(route->Figures) : QString());
    if (route != nullptr) {
        // Placed once its size is known, where it hides least of the routes.
        map.SetOverlayText(map.OverlayTextBox()->text(), LegendCorner(*route));
    }
    clearShortcut_->setEnabled(measure_.CurrentStage() != RouteMeasure::Stage::Idle);
    ShowStatus();
}

OverlayCorner MapTools::LegendCorner(const RouteOverlay& route) const {
    // The part of the bitmap the view shows, and the box's size there, in bitmap pixels.
    const MapCanvas& map = map_;
    const ViewTransform& view = map.Transform();
    const QRect area = map.MapArea();
    const QSize box = map.OverlayTextBox()->size();
    const BitmapRect visible{view.BitmapX(area.left()), view.BitmapY(area.top()),
                             view.BitmapX(area.right() + 1), view.BitmapY(area.bottom() + 1)};
    return FarthestCorner(route, visible, box.width() / view.Zoom(), box.height() / view.Zoom());
}

void MapTools::ShowStatus() {
    // What Measure asks for or shows comes first; the circles are described while it is idle.
    QString text = FromCore(measure_.Message());
    if (text.isEmpty() && ShowDistortionAction->isChecked()) {
        text = basis_.Calibrated ? FromCore(IndicatrixDescription(indicatrices_))
                                 : QStringLiteral(
                                       "Show distortion: the indicatrices appear once "
                                       "the map is calibrated.");
    }
    ToolStatusLabel->setText(text);
    ToolStatusLabel->setToolTip(text);
    ToolStatusLabel->setVisible(!text.isEmpty());
    UpdateEnabled();
}
