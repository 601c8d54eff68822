/*
 * Lets the user place, drag and remove control points on a calibrated map and shows how well the
 * fit meets them. Start leaves a chosen place in placing_ until Claim takes a map click for it; a
 * press on an existing mark starts a drag, whose release hands the new position to the core. The
 * points live in the core, and its coreChanged signal leads to Refresh, which redraws the map
 * layer and updates the dock's figures when they are visible. The dock is built on first use, so
 * its widget pointers may be null before that.
 */
#include "ui/ControlPointsTool.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/ControlReport.h"
#include "model/LocationLine.h"
#include "model/MapOverlay.h"
#include "ui/CoreText.h"
#include "ui/MapCanvas.h"
#include "ui/U_Quillmap.h"
#include "window/MainWindowCore.h"

namespace {
const QString LayerName = QStringLiteral("control points");
// Control point marks in magenta, which the bundled maps do not use; residual vectors in
// orange; the worst leave-one-out point ringed in red.
constexpr OverlayColour MarkColour{200, 0, 200, 255};
constexpr OverlayColour VectorColour{235, 120, 0, 255};
constexpr OverlayColour WorstColour{220, 0, 0, 255};
// Screen pixels: the mark's radius (also how near a press must be to grab it), the worst
// point's ring, and the vectors' arrowheads.
constexpr long double MarkRadius = 6;
constexpr long double WorstRadius = 11;
constexpr long double ArrowHead = 5;
// The longest residual vector is drawn at most this share of the map's longer side.
constexpr long double VectorShare = 0.06L;
constexpr QSize DockSize(840, 460);
// From this zoom on a click places a point to a fraction of a pixel.
constexpr long double FractionZoom = 2;

// The order has to match the texts ReportRow returns, since FillTable uses one column number for
// both.
const char* const Headers[] = {"Name", "Latitude", "Longitude",   "X",          "Y",
                               "dX",   "dY",       "Residual px", "Residual m", "Leave-one-out px"};
constexpr int ColumnCount = 10;
// Columns from here on hold errors and stay blank while there is no fit report.
constexpr int FirstErrorColumn = 5;

// Shares its order with TransformNames below: the index chosen in the combo box picks the entry
// here, so a new transform needs its line at the same position in both.
const FitTransform Transforms[] = {FitTransform::Axis, FitTransform::Conformal,
                                   FitTransform::Affine};
const char* const TransformNames[] = {"Axis-aligned (scale and offset per axis)",
                                      "Conformal (scale, rotation, offset)",
                                      "Affine (six parameters)"};

// Continuous bitmap coordinates (what the view's layers take) of a program coordinate.
BitmapPoint OnBitmap(long double x, long double y) {
    // A program coordinate names a pixel by its centre, while a continuous one counts from the
    // pixel's edge: pixel 10 spans 10 to 11 and its centre is 10.5.
    return BitmapPoint{x + 0.5L, y + 0.5L};
}

// Approximates the circle by a polygon of 16 corners without repeating the first at the end. The
// radius is in bitmap pixels, so callers divide a screen radius by the zoom.
MapOverlay Circle(BitmapPoint centre, long double radius, OverlayColour colour, double pen) {
    MapOverlay circle{{}, true, colour, pen};
    constexpr int Corners = 16;
    for (int i = 0; i < Corners; ++i) {
        const long double angle = 2 * std::numbers::pi_v<long double> * i / Corners;
        circle.Points.push_back(
            BitmapPoint{centre.X + radius * std::cos(angle), centre.Y + radius * std::sin(angle)});
    }
    return circle;
}

// The largest of 1, 2, 5, 10, 20, ... that draws `longest` pixels at most `room` long (at
// least 1).
long double RoundScale(long double longest, long double room) {
    // With a longest residual of 3 and room for 60, step 1 raises the scale to 5, step 10 raises
    // it to 20 (3 * 20 = 60 still fits), and step 100 ends the loop. A residual of zero fits at
    // every step, so the bound on the step is what ends the loop then. One already longer than the
    // room keeps scale 1.
    long double scale = 1;
    for (long double step = 1; longest * step <= room && step <= 1e6L; step *= 10) {
        for (const long double factor : {1.0L, 2.0L, 5.0L}) {
            if (longest * step * factor <= room) {
                scale = step * factor;
            }
        }
    }
    return scale;
}
}  // namespace

// Sets up what is needed from the start: the two menu actions, the status label, the Escape
// shortcut and the hooks into the map. The closing Refresh brings the enabled states and the layer
// in line with the core before any signal arrives.
ControlPointsTool::ControlPointsTool(const WindowParts& parts)
    : QObject(&parts.Window), window_(parts.Window), core_(parts.Core), map_(parts.Map) {
    setObjectName(QStringLiteral("ControlPointsTool"));
    TForm1& form = parts.Window;
    QMenu* menu = parts.Menus.Tools;
    menu->addSeparator();
    AddAction = menu->addAction(QStringLiteral("Add control &point"));
    AddAction->setObjectName(QStringLiteral("AddControlPointAction"));
    AddAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(AddAction, &QAction::triggered, this, [this] { Start(); });

    // The window is built when it is first shown: hidden, it would only cost the start-up.
    WindowAction = new QAction(QStringLiteral("Control points &window"), this);
    WindowAction->setObjectName(QStringLiteral("ControlPointsWindowAction"));
    WindowAction->setCheckable(true);
    WindowAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    // Listens to triggered, not toggled: the dock's own action sets this one's tick through
    // setChecked, which emits toggled but not triggered, so the two actions do not set each other
    // off in a loop.
    connect(WindowAction, &QAction::triggered, this, [this] {
        BuildWindow();
        Dock->toggleViewAction()->trigger();
    });
    menu->addAction(WindowAction);

    StatusLabel = new QLabel(&form);
    StatusLabel->setObjectName(QStringLiteral("ControlPointStatusLabel"));
    StatusLabel->hide();
    parts.Menus.ToolRow->insertWidget(0, StatusLabel, 1);

    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), &form);
    escape_->setObjectName(QStringLiteral("ControlPointEscapeShortcut"));
    // Enabled only while a point waits for its click, which leaves Escape to other uses the rest
    // of the time.
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, [this] { Cancel(); });
    // Qt sends this signal instead of activated when another enabled shortcut has the same key, so
    // both must cancel.
    connect(escape_, &QShortcut::activatedAmbiguously, this, [this] { Cancel(); });

    // The pixel passed in is ignored; Claim reads the cursor itself, because a whole pixel is too
    // coarse when zoomed in.
    form.ClaimMapClicks([this](std::int32_t, std::int32_t) { return Claim(); });
    map_.installEventFilter(this);
    connect(&map_, &MapCanvas::viewChanged, this, [this] { Redraw(); });
    connect(&form, &TForm1::coreChanged, this, [this] { Refresh(); });
    Refresh();
}

// Creates the dock and its widgets once; later calls return at once. The dock stays hidden here
// and its table empty, until the action that shows it makes the figures catch up.
void ControlPointsTool::BuildWindow() {
    if (Dock != nullptr) {
        return;
    }
    Dock = new QDockWidget(QStringLiteral("Control points"), &window_);
    Dock->setObjectName(QStringLiteral("ControlPointsDock"));
    Dock->hide();
    window_.addDockWidget(Qt::RightDockWidgetArea, Dock);
    // It first opens as a window of its own: docked beside the map it would widen the main
    // window, whose page has a fixed layout, past many screens. The user may dock it.
    Dock->setFloating(true);
    Dock->resize(DockSize);
    // Its first showing puts it below the main window where the screen has room, else in the
    // screen's bottom-right corner, clear of the map's top-left part where work begins.
    connect(Dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        // Places the dock a single time, so a position the user gives it later is kept. A showing
        // while docked does not use up that one time.
        if (!visible || placed_ || !Dock->isFloating() || window_.screen() == nullptr) {
            return;
        }
        placed_ = true;
        const QRect screen = window_.screen()->availableGeometry();
        const QRect frame = window_.frameGeometry();
        QPoint at(frame.left(), frame.bottom() + 1);
        if (at.y() + Dock->frameGeometry().height() > screen.bottom()) {
            // QRect's bottom right is the last pixel inside, hence the added one. On a screen of
            // 1920 by 1080 at the origin, a frame of 840 by 460 goes to 1080, 620 and ends exactly
            // at 1919, 1079.
            at = screen.bottomRight() -
                 QPoint(Dock->frameGeometry().width(), Dock->frameGeometry().height()) +
                 QPoint(1, 1);
        }
        Dock->move(at);
    });
    connect(Dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && figuresBehind_) {
            ShowFigures();
            UpdateEnabled();
        }
    });

    auto* page = new QWidget(Dock);
    auto* layout = new QVBoxLayout(page);
    Table = new QTableWidget(0, ColumnCount, page);
    Table->setObjectName(QStringLiteral("ControlPointsTable"));
    for (int column = 0; column < ColumnCount; ++column) {
        Table->setHorizontalHeaderItem(column,
                                       new QTableWidgetItem(QString::fromLatin1(Headers[column])));
    }
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The context menu and the Remove button share this action, so both end in RemoveSelected.
    RemoveAction = new QAction(QStringLiteral("&Remove control point"), Table);
    RemoveAction->setObjectName(QStringLiteral("RemoveControlPointAction"));
    connect(RemoveAction, &QAction::triggered, this, [this] { RemoveSelected(); });
    Table->addAction(RemoveAction);
    Table->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(Table, &QTableWidget::itemSelectionChanged, this, [this] { UpdateEnabled(); });
    layout->addWidget(Table, 1);

    const auto label = [page](const char* name) {
        auto* l = new QLabel(page);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    PlainRmsLabel = label("ControlPlainRmsLabel");
    CorrectedRmsLabel = label("ControlCorrectedRmsLabel");
    VectorScaleLabel = label("ControlVectorScaleLabel");
    ComparisonLabel = label("ControlComparisonLabel");
    ProblemLabel = label("ControlProblemLabel");
    ProblemLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    RemoveButton = new QPushButton(QStringLiteral("Remove"), page);
    RemoveButton->setObjectName(QStringLiteral("RemoveControlPointButton"));
    connect(RemoveButton, &QPushButton::clicked, RemoveAction, &QAction::trigger);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RemoveButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(PlainRmsLabel);
    layout->addWidget(CorrectedRmsLabel);
    layout->addWidget(VectorScaleLabel);

    auto* choices = new QFormLayout;
    TransformBox = new QComboBox(page);
    TransformBox->setObjectName(QStringLiteral("ControlTransformBox"));
    for (const char* name : TransformNames) {
        TransformBox->addItem(QString::fromLatin1(name));
    }
    ProjectionBox = new QComboBox(page);
    ProjectionBox->setObjectName(QStringLiteral("ControlProjectionBox"));
    // Items are added in the order of AllProjections, because the chosen index is used directly to
    // look up the projection there.
    for (const MapProjection projection : AllProjections) {
        QString name = FromCore(ProjectionName(projection));
        name[0] = name[0].toUpper();
        ProjectionBox->addItem(name);
    }
    // Alt+A and Alt+J: the menus' own letters stay free.
    choices->addRow(QStringLiteral("Tr&ansform:"), TransformBox);
    choices->addRow(QStringLiteral("Pro&jection:"), ProjectionBox);
    layout->addLayout(choices);
    layout->addWidget(ComparisonLabel);
    layout->addWidget(ProblemLabel);
    Dock->setWidget(page);
    // Only the user's choice re-fits: a refresh that sets the boxes is no choice.
    connect(TransformBox, &QComboBox::activated, this, [this](int index) {
        window_.RunHandler([this, index] { core_.SetTransform(Transforms[index]); });
    });
    connect(ProjectionBox, &QComboBox::activated, this, [this](int index) {
        window_.RunHandler([this, index] { core_.SetProjection(AllProjections[index]); });
    });

    // The menu's action shows whether the window is shown, also after its own close button.
    connect(Dock->toggleViewAction(), &QAction::toggled, WindowAction, &QAction::setChecked);
    // Redraw may have worked out the vector scale before this label existed, so the stored values
    // are shown now.
    ShowVectorScale();
    UpdateEnabled();
}

// Takes the place from the selected list line, or asks for it in a dialog when nothing is selected
// or the selected line does not read. Nothing reaches the core yet: the point still lacks its
// pixel, which Claim adds.
void ControlPointsTool::Start() {
    if (!core_.Calibrated()) {
        return;
    }
    ScreenPort& screen = window_;
    const int selected = core_.List.Selected();
    const TDefinedloc* record =
        selected >= 0 ? core_.List.Record(static_cast<std::size_t>(selected)) : nullptr;
    FitPoint point;
    if (record != nullptr) {
        point.Name = LocationLineName(core_.List.Text(static_cast<std::size_t>(selected)));
        point.Latitude = record->Latitude;
        point.Longitude = record->Longitude;
    } else {
        screen.SetDialogFields(LocationEntry{{}, 0, 0, true, false});
        if (!screen.ExecuteDialog("Add control point")) {
            // A cancelled dialog leaves the state as it was, including the status label and the
            // shortcut.
            return;
        }
        const LocationEntry entry = screen.DialogFields();
        point.Name = LocationLineName(entry.LocName);
        point.Latitude = entry.Latitude;
        point.Longitude = entry.Longitude;
    }
    placing_ = point;
    window_.ShowMapPage();
    StatusLabel->setText(FromCore("Click where " + point.Name + " lies on the map (Esc cancels)."));
    UpdateEnabled();
}

void ControlPointsTool::Cancel() {
    placing_.reset();
    UpdateEnabled();
}

// Offered each map click by the window. The result tells whether the click was used: false while
// no point is being placed, so that the click keeps its usual meaning.
bool ControlPointsTool::Claim() {
    if (!placing_) {
        return false;
    }
    FitPoint point = *placing_;
    const PlanePoint at = ProgramPointAt(map_.mapFromGlobal(QCursor::pos()));
    point.X = at.X;
    point.Y = at.Y;
    // Cleared before the core changes, so that anything reacting to the new point already finds
    // the placing finished.
    placing_.reset();
    core_.AddControlPoint(point);
    UpdateEnabled();
    return true;
}

// Converts a position in the map view to program coordinates, whole pixels at low zoom and
// fractions from FractionZoom on. Placing and dragging both go through here, so they round alike.
PlanePoint ControlPointsTool::ProgramPointAt(QPoint point) const {
    const ViewTransform& view = map_.Transform();
    if (view.Zoom() >= FractionZoom) {
        // The view pixel's centre; its continuous bitmap coordinate less half a pixel.
        const long double x = view.BitmapX(point.x() + 0.5L) - 0.5L;
        // At zoom 3, with the bitmap's edge at the view's edge, view pixel 11 has its centre at
        // 11.5, which is 3.8333 on the bitmap and 3.3333 after the half pixel; it is kept as
        // 3.333.
        const long double y = view.BitmapY(point.y() + 0.5L) - 0.5L;
        // Stored with three decimals: round here, so that the point placed is the point kept.
        return PlanePoint{std::round(x * 1000) / 1000, std::round(y * 1000) / 1000};
    }
    const PixelPosition pixel = map_.PixelAt(point);
    return PlanePoint{static_cast<long double>(pixel.X), static_cast<long double>(pixel.Y)};
}

void ControlPointsTool::RemoveSelected() {
    const QList<QTableWidgetSelectionRange> ranges =
        Table != nullptr ? Table->selectedRanges() : QList<QTableWidgetSelectionRange>();
    if (ranges.isEmpty()) {
        return;
    }
    const std::size_t row = static_cast<std::size_t>(ranges.first().topRow());
    // The table lists the scale points first and the control points after them, so the difference
    // in size is the number of leading scale rows. With two of them, row 3 is control point 1,
    // counted from zero, and rows 0 and 1 cannot be removed here.
    const std::size_t scalePoints = core_.CalibrationPoints().size() - core_.ControlPoints.size();
    if (row < scalePoints) {
        return;
    }
    window_.RunHandler([this, index = row - scalePoints] { core_.RemoveControlPoint(index); });
}

// Finds the control point nearest to a view position, measured in screen pixels so that the reach
// is the same at every zoom. Scale points are not searched and so cannot be dragged.
std::optional<std::size_t> ControlPointsTool::MarkAt(QPoint point) const {
    const ViewTransform& view = map_.Transform();
    std::optional<std::size_t> nearest;
    // Starting just beyond the mark's radius makes this the limit of reach: a mark 7 pixels away
    // is missed. Of two equally near marks the earlier one wins.
    long double best = MarkRadius + 1;
    for (std::size_t i = 0; i < core_.ControlPoints.size(); ++i) {
        const BitmapPoint mark = OnBitmap(core_.ControlPoints[i].X, core_.ControlPoints[i].Y);
        const long double distance = std::hypot(view.ViewX(mark.X) - (point.x() + 0.5L),
                                                view.ViewY(mark.Y) - (point.y() + 0.5L));
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

// Handles dragging ahead of the map view. Returning true keeps an event from the map, so a drag
// does not also act as a click or a pan there; everything else passes through.
bool ControlPointsTool::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched != &map_ ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
         type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint point = mouse->position().toPoint();
    if (type == QEvent::MouseMove) {
        if (!dragged_) {
            return false;
        }
        // Only the tool's own position changes during the drag; the core and its fit stay as they
        // are until the release.
        dragAt_ = ProgramPointAt(point);
        Redraw();
        return true;
    }
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    if (type == QEvent::MouseButtonRelease) {
        if (!dragged_) {
            return false;
        }
        const std::size_t index = *dragged_;
        // Ended before the handler runs, so redrawing caused by the move uses the core's position
        // rather than the dragged one. The index and target are copied first for the same reason.
        dragged_.reset();
        const PlanePoint to = dragAt_;
        window_.RunHandler([this, index, to] { core_.MoveControlPoint(index, to.X, to.Y); });
        return true;
    }
    // A press (or a double-click's second press) on a mark grabs it; one elsewhere is the map's.
    if (placing_ || !map_.OverBitmap(point)) {
        // While a point is being placed, a press on an old mark must still reach the map, or Claim
        // would not get its click.
        return false;
    }
    const std::optional<std::size_t> hit = MarkAt(point);
    if (!hit) {
        return false;
    }
    dragged_ = hit;
    // Starts at the point's stored position, not the pointer's, so a press and release without
    // movement hands back the same coordinates.
    dragAt_ = PlanePoint{core_.ControlPoints[*hit].X, core_.ControlPoints[*hit].Y};
    return true;
}

// Brings the tool in line with the core after any change. Another map ends both a pending
// placement and a drag, as both belong to the old picture.
void ControlPointsTool::Refresh() {
    if (core_.MapName != mapName_) {
        mapName_ = core_.MapName;
        placing_.reset();
        dragged_.reset();
    }
    if (dragged_ && *dragged_ >= core_.ControlPoints.size()) {
        // The dragged point is held by index, which must not outlive a list that has become
        // shorter.
        dragged_.reset();
    }
    // The window's figures follow the core while it is shown, and catch up when it is shown
    // again: measuring and filling a hidden table after every change was a noticeable part of
    // the start-up, which changes the core a dozen times.
    if (Dock != nullptr && Dock->isVisible()) {
        ShowFigures();
    } else {
        figuresBehind_ = true;
    }
    Redraw();
    UpdateEnabled();
}

// Fills the dock from the core and clears the mark that it lags behind. It uses the dock's widgets
// without testing them, so BuildWindow must have run.
void ControlPointsTool::ShowFigures() {
    figuresBehind_ = false;
    FillTable();
    TransformBox->setCurrentIndex(
        static_cast<int>(std::find(std::begin(Transforms), std::end(Transforms), core_.Transform) -
                         std::begin(Transforms)));
    ProjectionBox->setCurrentIndex(static_cast<int>(
        std::find(std::begin(AllProjections), std::end(AllProjections), core_.Projection) -
        std::begin(AllProjections)));
    ComparisonLabel->setText(
        core_.Comparison
            ? FromCore(ComparisonLines(*core_.Comparison, core_.Transform))
            : QStringLiteral("The three projections are compared once the points outnumber "
                             "what the transform needs."));
    ProblemLabel->setText(FromCore(core_.FitProblem));
    ProblemLabel->setVisible(!core_.FitProblem.empty());
}

// Rewrites the whole table from a fresh report. The selection is restored by row number, so after
// a removal it rests on the point that moved up into that row, or on none if the row is gone.
void ControlPointsTool::FillTable() {
    const ControlReport table = ReportOf(core_);
    const std::size_t scalePoints = table.Points.size() - core_.ControlPoints.size();
    const int selected =
        Table->selectedRanges().isEmpty() ? -1 : Table->selectedRanges().first().topRow();
    Table->setRowCount(static_cast<int>(table.Points.size()));
    for (std::size_t i = 0; i < table.Points.size(); ++i) {
        const int row = static_cast<int>(i);
        // Without a report a default residual stands in so that ReportRow can still be called; the
        // error columns made from it are left blank below.
        const PointResidual residual = table.Report ? table.Report->Points[i] : PointResidual{};
        const std::vector<std::string> texts = ReportRow(table.Points[i], residual);
        const bool worst = table.Report && table.Report->WorstLeaveOneOut == i;
        // With two scale points the rows read Scale 1, Scale 2, 1, 2 and so on, so control points
        // count from one again.
        QString header = i < scalePoints ? QStringLiteral("Scale %1").arg(row + 1)
                                         : QString::number(i - scalePoints + 1);
        if (worst) {
            header += QStringLiteral(" worst");
        }
        Table->setVerticalHeaderItem(row, new QTableWidgetItem(header));
        for (int column = 0; column < ColumnCount; ++column) {
            const bool shown = table.Report || column < FirstErrorColumn;
            auto* item = new QTableWidgetItem(
                shown ? FromCore(texts[static_cast<std::size_t>(column)]) : QString());
            if (column >= 3) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            if (worst) {
                item->setBackground(QColor(255, 205, 205));
                item->setToolTip(QStringLiteral("The worst leave-one-out error"));
            }
            // The table takes ownership of the item and deletes the one it replaces.
            Table->setItem(row, column, item);
        }
    }
    if (selected >= 0 && selected < Table->rowCount()) {
        Table->selectRow(selected);
    }
    Table->resizeColumnsToContents();
    if (table.Report) {
        PlainRmsLabel->setText(QStringLiteral("Plain: ") + FromCore(PlainRmsText(*table.Report)));
        CorrectedRmsLabel->setText(QStringLiteral("Corrected for the fitted parameters: ") +
                                   FromCore(CorrectedRmsText(*table.Report)));
    } else {
        PlainRmsLabel->setText(QStringLiteral("Plain: RMS residual (sqrt(sum / n)): -"));
        CorrectedRmsLabel->setText(QStringLiteral(
            "Corrected for the fitted parameters: corrected RMS (sqrt(sum / (2n - p))): -"));
    }
}

// Builds the whole layer anew on each call. Sizes meant for the screen are divided by the zoom,
// which is why a change of view has to come through here too.
void ControlPointsTool::Redraw() {
    OverlayLayer layer;
    const long double zoom = map_.Transform().Zoom();
    const ControlReport table = core_.Calibrated() ? ReportOf(core_) : ControlReport{};
    // Without a calibration the report has no points while the core may still hold some; the
    // minimum keeps this unsigned subtraction from wrapping below zero.
    const std::size_t scalePoints =
        table.Points.size() - std::min(table.Points.size(), core_.ControlPoints.size());
    long double longest = 0;
    // A fit exact by construction (two points, or as many as the transform needs) has only
    // rounding noise to draw.
    const bool vectors = table.Report && table.Report->CorrectedRms;
    if (vectors) {
        for (const PointResidual& residual : table.Report->Points) {
            longest = std::max(longest, residual.Pixels);
        }
    }
    const QSize size = map_.Bitmap().size();
    vectorScale_ = RoundScale(longest, VectorShare * std::max(size.width(), size.height()));
    vectors_ = vectors;
    ShowVectorScale();
    for (std::size_t i = 0; i < table.Points.size(); ++i) {
        const FitPoint& point = table.Points[i];
        // The dragged point is drawn under the pointer. Its residual still belongs to the old
        // position, so the vector and the ring are left out further down.
        const bool dragging = dragged_ && i >= scalePoints && i - scalePoints == *dragged_;
        const BitmapPoint at =
            dragging ? OnBitmap(dragAt_.X, dragAt_.Y) : OnBitmap(point.X, point.Y);
        if (i >= scalePoints) {
            layer.Lines.push_back(Circle(at, MarkRadius / zoom, MarkColour, 2));
            // Half the mark's radius, for the arms of a small cross inside the circle. The NAN
            // point separates its two strokes.
            const long double r = MarkRadius / zoom / 2;
            layer.Lines.push_back(MapOverlay{{{at.X - r, at.Y},
                                              {at.X + r, at.Y},
                                              {NAN, NAN},
                                              {at.X, at.Y - r},
                                              {at.X, at.Y + r}},
                                             false,
                                             MarkColour,
                                             1});
        }
        if (!table.Report || dragging) {
            continue;
        }
        const PointResidual& residual = table.Report->Points[i];
        if (table.Report->WorstLeaveOneOut == i) {
            layer.Lines.push_back(Circle(at, WorstRadius / zoom, WorstColour, 2));
        }
        if (!vectors || residual.Pixels * vectorScale_ * zoom < 1) {
            // A vector shorter than one screen pixel is not drawn. That also drops zero residuals,
            // whose direction could not be worked out by the division below.
            continue;
        }
        const BitmapPoint tip{at.X + residual.DX * vectorScale_, at.Y + residual.DY * vectorScale_};
        // An arrowhead of two strokes back from the tip, the same size at every zoom.
        const long double length = std::hypot(tip.X - at.X, tip.Y - at.Y);
        const long double ux = (tip.X - at.X) / length;
        const long double uy = (tip.Y - at.Y) / length;
        // At most half the vector's length, so that the head of a short arrow does not cover its
        // shaft.
        const long double head = std::min(ArrowHead / zoom, length / 2);
        // The strokes go back along the vector and half as far sideways. For a vector pointing
        // right with a head of 5, the two ends lie 5 left of the tip and 2.5 below and above it.
        const BitmapPoint left{tip.X - head * (ux + uy * 0.5L), tip.Y - head * (uy - ux * 0.5L)};
        const BitmapPoint right{tip.X - head * (ux - uy * 0.5L), tip.Y - head * (uy + ux * 0.5L)};
        layer.Lines.push_back(
            MapOverlay{{at, tip, {NAN, NAN}, left, tip, right}, false, VectorColour, 2});
    }
    map_.SetLayer(LayerName, std::move(layer));
}

// Does nothing before the dock is built. An empty text is set when no vectors are drawn, so an old
// factor does not linger.
void ControlPointsTool::ShowVectorScale() {
    if (VectorScaleLabel == nullptr) {
        return;
    }
    VectorScaleLabel->setText(
        vectors_ ? QStringLiteral("On the map each residual is drawn %1 times its length, "
                                  "from the point towards where the fit puts its place.")
                       .arg(static_cast<double>(vectorScale_))
                 : QString());
}

// Derives the enabled and visible states from placing_, the calibration and the table's selection.
// It must follow each change of these, or Escape and the status text would outlast the placement.
void ControlPointsTool::UpdateEnabled() {
    AddAction->setEnabled(core_.Calibrated() && !placing_);
    escape_->setEnabled(placing_.has_value());
    StatusLabel->setVisible(placing_.has_value());
    if (Table == nullptr) {
        return;
    }
    const QList<QTableWidgetSelectionRange> ranges = Table->selectedRanges();
    const std::size_t scalePoints = core_.CalibrationPoints().size() - core_.ControlPoints.size();
    // True only for a row past the scale points, the same limit that RemoveSelected applies.
    const bool control =
        !ranges.isEmpty() && static_cast<std::size_t>(ranges.first().topRow()) >= scalePoints;
    RemoveAction->setEnabled(control);
    RemoveButton->setEnabled(control);
}
