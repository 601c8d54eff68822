/*
 * Draws a line of constant bearing from a place to the edge of the calibrated map and shows its
 * text in the status bar. The place is the selected list line's or, with none, the next click on
 * the map; either way DrawFrom asks for the bearing and traces the line. The traced line, the text
 * and the flag that a click is awaited are the whole state, and Redraw passes the first two to the
 * map layer and the label. A change of map or calibration clears all three.
 */
#include "ui/RhumbLineTool.h"

#include <QAction>
#include <QBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include "angles/UAngles.h"
#include "model/LocationLine.h"
#include "model/MapOverlay.h"
#include "ui/CoreText.h"
#include "ui/MapCanvas.h"
#include "ui/U_Quillmap.h"
#include "window/ViewTransform.h"

namespace {
const QString LayerName = QStringLiteral("rhumb line");
// The colour of Measure's rhumb line, a little darker, so the two read as the same kind.
constexpr OverlayColour LineColour{200, 80, 0, 255};
constexpr double LinePenWidth = 2.5;
// Traced for the largest zoom, as the other overlays are.
constexpr long double LineTolerance = TraceTolerancePixels / ViewTransform::MaxZoom;
const char* const Title = "Rhumb line from here";
}  // namespace

RhumbLineTool::RhumbLineTool(const WindowParts& parts)
    : QObject(&parts.Window), window_(parts.Window), core_(parts.Core), map_(parts.Map) {
    setObjectName(QStringLiteral("RhumbLineTool"));
    RhumbLineAction = parts.Menus.Tools->addAction(QStringLiteral("&Rhumb line from here"));
    RhumbLineAction->setObjectName(QStringLiteral("RhumbLineAction"));
    connect(RhumbLineAction, &QAction::triggered, this,
            [this] { window_.RunHandler([this] { Start(); }); });
    StatusLabel = new QLabel(&parts.Window);
    StatusLabel->setObjectName(QStringLiteral("RhumbLineStatusLabel"));
    StatusLabel->hide();
    parts.Menus.ToolRow->insertWidget(0, StatusLabel, 1);
    // An empty optional means the dialog was cancelled; an empty text accepted with OK is still
    // passed on to be read as an angle.
    AskBearing = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(
            &window_, QString::fromLatin1(Title),
            QStringLiteral("Bearing, degrees clockwise from north (as the entry dialog reads "
                           "angles, such as 45, 45.5 or 45 30 0):"),
            QLineEdit::Normal, QString(), &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
    window_.ClaimMapClicks([this](std::int32_t x, std::int32_t y) { return MapClicked(x, y); });
    connect(&window_, &TForm1::coreChanged, this, &RhumbLineTool::Refresh);
    // Set before Refresh, which then finds the basis unchanged and only sets whether the action is
    // enabled, without a Clear.
    basis_ = CurrentMapBasis(core_, map_);
    Refresh();
}

// With a usable place selected this goes straight to the bearing; otherwise it drops the old line,
// puts up the prompt and leaves the rest to MapClicked.
void RhumbLineTool::Start() {
    if (!basis_.Calibrated) {
        return;
    }
    const int selected = core_.List.Selected();
    const TDefinedloc* place =
        selected < 0 ? nullptr : core_.List.Record(static_cast<std::size_t>(selected));
    // A selected line without a record counts as no selection, so the user is asked for a click
    // instead.
    if (place != nullptr) {
        awaitingPlace_ = false;
        DrawFrom(GeoPoint{place->Latitude, place->Longitude},
                 LocationLineName(core_.List.Text(static_cast<std::size_t>(selected))));
        return;
    }
    awaitingPlace_ = true;
    reach_.reset();
    text_ = QStringLiteral("Rhumb line: click the map where it starts.");
    Redraw();
}

// Both ways of choosing a place end here. Leaving early does not touch reach_, so a cancelled
// dialog keeps a line drawn before from a selected place.
void RhumbLineTool::DrawFrom(GeoPoint from, const std::string& name) {
    const std::optional<QString> typed = AskBearing();
    long double bearing = 0;
    if (!typed || !StrToAngle(ToCore(*typed), bearing)) {
        return;  // cancelled, or a bearing that does not read (StrToAngle has said why)
    }
    reach_ = TraceRhumbToEdge(from, bearing, basis_.Reference, basis_.Width, basis_.Height,
                              LineTolerance);
    // No reach means the trace found no line from this place within the map; the text then says so
    // and Redraw draws nothing.
    text_ = reach_ ? FromCore(RhumbReachText(*reach_, name))
                   : QStringLiteral("Rhumb line: the place is not on the map.");
    if (!awaitingPlace_) {
        Redraw();
    }
}

void RhumbLineTool::Clear() {
    awaitingPlace_ = false;
    reach_.reset();
    text_.clear();
    Redraw();
}

void RhumbLineTool::Refresh() {
    const MapBasis now = CurrentMapBasis(core_, map_);
    // The core also reports changes that leave map and calibration alone; the line outlives those.
    // When the basis differs, the line was traced for another one, and a click still awaited is
    // called off too.
    if (!(now == basis_)) {
        basis_ = now;
        Clear();
    }
    RhumbLineAction->setEnabled(basis_.Calibrated);
}

// Takes a click only while Start is waiting for one, and only one: the flag falls before the
// dialog opens. The click counts as spent even if the bearing is then cancelled.
bool RhumbLineTool::MapClicked(std::int32_t x, std::int32_t y) {
    if (!awaitingPlace_) {
        return false;
    }
    awaitingPlace_ = false;
    // The place a click on that pixel records.
    GeoPoint from;
    PixelToAngles(x, y, basis_.Reference, from.Latitude, from.Longitude);
    // Removes the prompt first, so that after a cancelled or unreadable bearing, when DrawFrom
    // returns without drawing, the Redraw below leaves the status text empty.
    text_.clear();
    DrawFrom(from, "the clicked place");
    Redraw();
    return true;
}

void RhumbLineTool::Redraw() {
    OverlayLayer layer;
    if (reach_) {
        layer.Lines.push_back(MapOverlay{reach_->Line, false, LineColour, LinePenWidth});
    }
    // The layer is handed over even when empty, which is how a cleared line leaves the map.
    map_.SetLayer(LayerName, std::move(layer));
    StatusLabel->setText(text_);
    // The tool tip repeats the text for when the label is too narrow to show it whole.
    StatusLabel->setToolTip(text_);
    StatusLabel->setVisible(!text_.isEmpty());
    emit changed();
}
