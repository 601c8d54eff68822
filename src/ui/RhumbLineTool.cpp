#include "ui/RhumbLineTool.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QBoxLayout>

#include "angles/UAngles.h"
#include "model/LocationLine.h"
#include "model/MapOverlay.h"
#include "ui/CoreText.h"
#include "ui/MapCanvas.h"
#include "ui/MapTools.h"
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

RhumbLineTool::RhumbLineTool(TForm1& form) : QObject(&form), form_(form) {
    RhumbLineAction = form.Tools->ToolsMenu->addAction(QStringLiteral("&Rhumb line from here"));
    RhumbLineAction->setObjectName(QStringLiteral("RhumbLineAction"));
    connect(RhumbLineAction, &QAction::triggered, this, [this] { form_.RunHandler([this] { Start(); }); });
    StatusLabel = new QLabel(&form);
    StatusLabel->setObjectName(QStringLiteral("RhumbLineStatusLabel"));
    StatusLabel->hide();
    form.StatusToolRow->insertWidget(1, StatusLabel, 1);
    AskBearing = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(
            &form_, QString::fromLatin1(Title),
            QStringLiteral("Bearing, degrees clockwise from north (as the entry dialog reads "
                           "angles, such as 45, 45.5 or 45 30 0):"),
            QLineEdit::Normal, QString(), &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
    form.Image1->installEventFilter(this);
    basis_ = CurrentMapBasis(form);
    Refresh();
}

void RhumbLineTool::Start() {
    if (!basis_.Calibrated) {
        return;
    }
    const int selected = form_.Core.List.Selected();
    const TDefinedloc* place =
        selected < 0 ? nullptr : form_.Core.List.Record(static_cast<std::size_t>(selected));
    if (place != nullptr) {
        awaitingPlace_ = false;
        DrawFrom(GeoPoint{place->Latitude, place->Longitude},
                 LocationLineName(form_.Core.List.Text(static_cast<std::size_t>(selected))));
        return;
    }
    awaitingPlace_ = true;
    reach_.reset();
    text_ = QStringLiteral("Rhumb line: click the map where it starts.");
    Redraw();
}

void RhumbLineTool::DrawFrom(GeoPoint from, const std::string& name) {
    const std::optional<QString> typed = AskBearing();
    long double bearing = 0;
    if (!typed || !StrToAngle(ToCore(*typed), bearing)) {
        return;  // cancelled, or a bearing that does not read (StrToAngle has said why)
    }
    reach_ = TraceRhumbToEdge(from, bearing, basis_.Reference, basis_.Width, basis_.Height,
                              LineTolerance);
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
    const MapBasis now = CurrentMapBasis(form_);
    if (!(now == basis_)) {
        basis_ = now;
        Clear();
    }
    RhumbLineAction->setEnabled(basis_.Calibrated);
}

bool RhumbLineTool::eventFilter(QObject* watched, QEvent* event) {
    if (watched != form_.Image1 || !awaitingPlace_) {
        return false;
    }
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    const QPoint at = mouse->position().toPoint();
    if (type == QEvent::MouseButtonPress) {
        pressed_ = form_.Image1->OverBitmap(at);
        return true;
    }
    if (pressed_ && form_.Image1->OverBitmap(at)) {
        pressed_ = false;
        awaitingPlace_ = false;
        // The place a click on that pixel records.
        const PixelPosition pixel = form_.Image1->PixelAt(at);
        GeoPoint from;
        PixelToAngles(pixel.X, pixel.Y, basis_.Reference, from.Latitude, from.Longitude);
        text_.clear();
        form_.RunHandler([&] { DrawFrom(from, "the clicked place"); });
        Redraw();
    }
    return true;
}

void RhumbLineTool::Redraw() {
    OverlayLayer layer;
    if (reach_) {
        layer.Lines.push_back(MapOverlay{reach_->Line, false, LineColour, LinePenWidth});
    }
    form_.Image1->SetLayer(LayerName, std::move(layer));
    StatusLabel->setText(text_);
    StatusLabel->setToolTip(text_);
    StatusLabel->setVisible(!text_.isEmpty());
    emit changed();
}
