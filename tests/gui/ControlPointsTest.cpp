// Control points on the real window over a calibrated map: Tools > Add control point takes the
// selected line's place or a typed one and then a click (to a fraction of a pixel when zoomed
// in; Esc cancels), a mark dragged moves its point, Remove removes one, each one undoable step;
// the Control points window shows the figures PlaneFit computes for the same points, re-fits
// when the transform is switched, and the map carries the marks and the residual vectors.

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QtTest>
#include <cmath>

#include "document/ControlReport.h"
#include "gui/WindowTestSupport.h"
#include "support/MessageRecorder.h"
#include "ui/ControlPointsTool.h"
#include "ui/CoreText.h"
#include "ui/LocationListView.h"
#include "ui/MapCanvas.h"

namespace {
const QString LayerName = QStringLiteral("control points");

// Places near where the test map's calibration puts them, off by a pixel or two as a hand
// clicks: the fits through them have residuals to show.
struct Offset {
    const char* Name;
    long double Latitude;
    long double Longitude;
    long double DX;
    long double DY;
};
const Offset Offsets[] = {
    {"Four Corners", 36.998889L, -109.045L, 1.5L, -0.5L},
    {"Pierre, SD", 44.368333L, -100.350556L, -2, 1},
    {"Gulf point", 29.0L, -95.0L, 0.75L, 2},
};
}  // namespace

class ControlPointsTest : public WindowTest {
    Q_OBJECT

  private:
    ControlPointsTool& Tool() const {
        return *Named<ControlPointsTool>(*form_, "ControlPointsTool");
    }
    MapCanvas& Map() const { return *Ui(*form_).Image1; }
    QAction& Undo() const { return *Ui(*form_).UndoAction; }
    const std::vector<FitPoint>& Controls() const { return form_->Core().ControlPoints; }
    QString Settings() const { return QString::fromUtf8(ReadFile(folder_->Path("Mercator.ini"))); }

    void StartCalibrated() {
        StartCalibratedWindow(*folder_, form_, dialog_);
        Map().ZoomToActualSize();
    }

    // A user's click at widget point `at` of the map.
    void ClickMap(QPoint at) {
        QCursor::setPos(Map().mapToGlobal(at));
        QTest::mouseClick(&Map(), Qt::LeftButton, {}, at);
    }

    void ClickLine(int row) {
        LocationListView* list = Ui(*form_).LocationList;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
        QCOMPARE(form_->Core().List.Selected(), row);
    }

    void PressKeys(const QKeySequence& keys) {
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QTest::keySequence(form_.get(), keys);
    }

    // Where the calibration puts `place`, moved by its offset: the control points' positions.
    FitPoint Placed(const Offset& place) const {
        const PixelPosition at = form_->Core().TypedLocationPixel(place.Latitude, place.Longitude);
        return FitPoint{place.Name, place.Latitude, place.Longitude, at.X + place.DX,
                        at.Y + place.DY};
    }

    // Adds the three places where the two-point calibration puts them, moved by their offsets
    // (positions taken before any is added: each addition re-fits the calibration).
    void AddThree() {
        added_.clear();
        for (const Offset& place : Offsets) {
            added_.push_back(Placed(place));
        }
        for (const FitPoint& point : added_) {
            CoreOf(*form_).AddControlPoint(point);
        }
        form_->RunHandler([] {});  // the window follows the core, as after any handler
        QCOMPARE(Controls().size(), std::size_t{3});
    }

    // Widget point of program coordinate (x, y) at the map's zoom and scroll.
    QPoint ViewOf(long double x, long double y) const {
        const ViewTransform& view = Map().Transform();
        return QPoint(static_cast<int>(std::floor(view.ViewX(x + 0.5L))),
                      static_cast<int>(std::floor(view.ViewY(y + 0.5L))));
    }

    // Answers the entry dialog that opens next, which asks for the control point's place.
    static void AnswerEntryDialog(const char* name, const char* latitude, const char* longitude) {
        HandleNextModal([=](QWidget* modal) {
            auto* dialog = qobject_cast<TAddLocDlg*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Add control point"));
            dialog->LocEdt->setText(name);
            dialog->Edit1->setText(latitude);
            dialog->Edit2->setText(longitude);
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
    }

    void SelectRow(int row) {
        Tool().Table->selectRow(row);
        QCOMPARE(Tool().Table->selectedRanges().first().topRow(), row);
    }

    std::vector<FitPoint> added_;

  private slots:
    void init() { window_.Begin(); }
    void cleanup() { window_.End(); }

    void addFromTheSelectedLineThenUndo() {
        StartCalibrated();
        ClickLine(0);  // Four Corners
        const std::size_t lines = form_->Core().List.Count();
        Tool().AddAction->trigger();
        QVERIFY(Tool().Placing());
        QVERIFY(Tool().StatusLabel->isVisible());
        QVERIFY(Tool().StatusLabel->text().contains(QStringLiteral("Four Corners")));
        ClickMap(QPoint(203, 301));
        QVERIFY(!Tool().Placing());
        QCOMPARE(Controls().size(), std::size_t{1});
        const FitPoint& point = Controls()[0];
        QCOMPARE(point.Name, std::string("Four Corners"));
        const TDefinedloc* record = form_->Core().List.Record(0);
        QCOMPARE(point.Latitude, record->Latitude);
        QCOMPARE(point.Longitude, record->Longitude);
        QCOMPARE(point.X, 203.0L);
        QCOMPARE(point.Y, 301.0L);
        // The click was the control point's, not a "Clicked point" line.
        QCOMPARE(form_->Core().List.Count(), lines);
        QVERIFY(Settings().contains(QStringLiteral("Control01=Four Corners;")));
        // The mark is over the map.
        QVERIFY(!Map().Layer(LayerName).Lines.empty());

        QVERIFY(Undo().isEnabled());
        Undo().trigger();
        QVERIFY(Controls().empty());
        QVERIFY(!Settings().contains(QStringLiteral("Control01")));
        QVERIFY(Map().Layer(LayerName).Lines.empty());
    }

    void addATypedPlaceAndEscCancels() {
        StartCalibrated();
        QCOMPARE(form_->Core().List.Selected(), -1);
        AnswerEntryDialog("Gulf point", "29 0 30 N", "95 W");
        Tool().AddAction->trigger();
        QVERIFY(Tool().Placing());
        ClickMap(QPoint(320, 500));
        QCOMPARE(Controls().size(), std::size_t{1});
        QCOMPARE(Controls()[0].Name, std::string("Gulf point"));
        QVERIFY(std::abs(Controls()[0].Latitude - (29 + 30.0L / 3600)) < 1e-12L);
        QCOMPARE(Controls()[0].Longitude, -95.0L);

        // Esc: the next click is the map's own again (a clicked point), no control point.
        AnswerEntryDialog("Elsewhere", "40 N", "100 W");
        Tool().AddAction->trigger();
        QVERIFY(Tool().Placing());
        // The window's Esc shortcut, as a key press would trigger it; a press itself depends on
        // which window the system has made active, which no test can rely on.
        auto* escape = form_->findChild<QShortcut*>(QStringLiteral("ControlPointEscapeShortcut"));
        QVERIFY(escape);
        QVERIFY(escape->isEnabled());
        QCOMPARE(escape->key(), QKeySequence(Qt::Key_Escape));
        QVERIFY(QMetaObject::invokeMethod(escape, "activated"));
        QVERIFY(!Tool().Placing());
        const std::size_t lines = form_->Core().List.Count();
        ClickMap(QPoint(300, 300));
        QCOMPARE(Controls().size(), std::size_t{1});
        QCOMPARE(form_->Core().List.Count(), lines + 1);

        // Cancelling the dialog starts no placing.
        HandleNextModal([](QWidget* modal) {
            auto* dialog = qobject_cast<TAddLocDlg*>(modal);
            QVERIFY(dialog);
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        });
        CoreOf(*form_).List.Select(-1);
        Tool().AddAction->trigger();
        QVERIFY(!Tool().Placing());
    }

    void placesToAFractionWhenZoomedIn_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // The click at widget (101, 41) without scrolling: the pixel under it below zoom 2,
        // the view pixel's centre from 2 on (stored, and so placed, to 3 decimals).
        QTest::newRow("100 %") << 1.0 << 101.0 << 41.0;
        QTest::newRow("50 %") << 0.5 << 202.0 << 82.0;
        QTest::newRow("200 %") << 2.0 << 50.25 << 20.25;
        QTest::newRow("400 %") << 4.0 << 24.875 << 9.875;
        QTest::newRow("800 %") << 8.0 << 12.188 << 4.688;
    }
    void placesToAFractionWhenZoomedIn() {
        QFETCH(double, zoom);
        QFETCH(double, x);
        QFETCH(double, y);
        StartCalibrated();
        Map().ZoomAbout(zoom, QPoint(0, 0));
        QCOMPARE(static_cast<double>(Map().Transform().Zoom()), zoom);
        QCOMPARE(Map().Transform().ScrollX(), 0);
        ClickLine(1);
        Tool().AddAction->trigger();
        ClickMap(QPoint(101, 41));
        QCOMPARE(Controls().size(), std::size_t{1});
        QVERIFY(std::abs(Controls()[0].X - x) < 1e-9L);
        QVERIFY(std::abs(Controls()[0].Y - y) < 1e-9L);
        // What was placed is what is stored: a reload reads the same.
        QVERIFY(CoreOf(*form_).LoadMapSettings("USA.bmp"));
        QVERIFY(std::abs(Controls()[0].X - x) < 1e-9L);
    }

    void dragAMarkThenUndo() {
        StartCalibrated();
        AddThree();
        const FitPoint before = Controls()[1];
        const QPoint from = ViewOf(before.X, before.Y);
        const QPoint to = from + QPoint(12, -7);
        QTest::mousePress(&Map(), Qt::LeftButton, {}, from);
        for (int k = 1; k <= 4; ++k) {
            QTest::mouseMove(&Map(), from + (to - from) * k / 4);
        }
        // Nothing changes until the release: the mark follows the cursor over the map.
        QCOMPARE(Controls()[1].X, before.X);
        QTest::mouseRelease(&Map(), Qt::LeftButton, {}, to);
        QCOMPARE(Controls()[1].X, static_cast<long double>(to.x()));
        QCOMPARE(Controls()[1].Y, static_cast<long double>(to.y()));
        QCOMPARE(Controls()[0], added_[0]);
        QVERIFY(Settings().contains(QStringLiteral("; %1; %2").arg(to.x()).arg(to.y())));
        // The drag added no list line, and the whole drag is one step.
        QCOMPARE(form_->Core().List.Count(), std::size_t{3});
        Undo().trigger();
        QCOMPARE(Controls()[1], before);
        QCOMPARE(Controls().size(), std::size_t{3});

        // A press away from every mark is an ordinary click.
        ClickMap(QPoint(300, 300));
        QCOMPARE(form_->Core().List.Count(), std::size_t{4});
        QCOMPARE(Controls()[1], before);
    }

    void removeThenUndo() {
        StartCalibrated();
        AddThree();
        Tool().WindowAction->trigger();
        QVERIFY(Tool().Dock->isVisible());
        QCOMPARE(Tool().Table->rowCount(), 5);
        // A scale point's row cannot be removed.
        SelectRow(1);
        QVERIFY(!Tool().RemoveButton->isEnabled());
        QVERIFY(!Tool().RemoveAction->isEnabled());
        // The third row is the first control point.
        SelectRow(2);
        QVERIFY(Tool().RemoveButton->isEnabled());
        QTest::mouseClick(Tool().RemoveButton, Qt::LeftButton);
        QCOMPARE(Controls().size(), std::size_t{2});
        QCOMPARE(Controls()[0].Name, std::string("Pierre, SD"));
        QCOMPARE(Tool().Table->rowCount(), 4);
        QVERIFY(Settings().contains(QStringLiteral("Control01=Pierre, SD;")));
        QVERIFY(!Settings().contains(QStringLiteral("Control03")));
        // The context menu's action removes the same way.
        SelectRow(3);
        QVERIFY(Tool().Table->actions().contains(Tool().RemoveAction));
        Tool().RemoveAction->trigger();
        QCOMPARE(Controls().size(), std::size_t{1});

        Undo().trigger();
        Undo().trigger();
        QCOMPARE(Controls().size(), std::size_t{3});
        QCOMPARE(Controls()[0], added_[0]);
        QCOMPARE(Tool().Table->rowCount(), 5);
    }

    void theTableShowsTheFitsFigures_data() {
        QTest::addColumn<int>("transform");  // the box's row
        QTest::newRow("axis") << 0;
        QTest::newRow("conformal") << 1;
        QTest::newRow("affine") << 2;
    }
    void theTableShowsTheFitsFigures() {
        QFETCH(int, transform);
        StartCalibrated();
        AddThree();
        Tool().WindowAction->trigger();
        // The user's choice of transform re-fits the same points.
        emit Tool().TransformBox->activated(transform);
        const FitTransform chosen =
            std::array{FitTransform::Axis, FitTransform::Conformal,
                       FitTransform::Affine}[static_cast<std::size_t>(transform)];
        QCOMPARE(form_->Core().Transform, chosen);
        QCOMPARE(Controls().size(), std::size_t{3});
        QCOMPARE(Tool().TransformBox->currentIndex(), transform);

        // The fit made here, from the points alone.
        std::vector<FitPoint> points = {
            FitPoint{"Cape Alava WA", 48.1666666666667L, -124.733333333333L, 40, 60},
            FitPoint{"Ballast Key FL", 24.5208333333333L, -81.9636111111111L, 600, 580}};
        for (const FitPoint& control : Controls()) {
            points.push_back(control);
        }
        const FitAnalysis expected = AnalyseFit(points, chosen, MapProjection::Spherical);
        QVERIFY(expected.Report);
        const FitReport& report = *expected.Report;
        QTableWidget* table = Tool().Table;
        QCOMPARE(table->rowCount(), 5);
        for (int row = 0; row < 5; ++row) {
            const std::size_t i = static_cast<std::size_t>(row);
            const std::vector<std::string> cells = ReportRow(points[i], report.Points[i]);
            // The scale points' names are the core's; every figure is the fit's.
            for (int column = 1; column < 10; ++column) {
                QCOMPARE(table->item(row, column)->text(),
                         FromCore(cells[static_cast<std::size_t>(column)]));
            }
            QCOMPARE(table->verticalHeaderItem(row)->text().endsWith(QStringLiteral(" worst")),
                     report.WorstLeaveOneOut == i);
        }
        QVERIFY(report.WorstLeaveOneOut);
        QVERIFY(Tool().PlainRmsLabel->text().contains(FromCore(PlainRmsText(report))));
        QVERIFY(Tool().CorrectedRmsLabel->text().contains(FromCore(CorrectedRmsText(report))));
        QVERIFY(Tool().PlainRmsLabel->text().contains(QStringLiteral("sqrt(sum / n)")));
        QVERIFY(Tool().CorrectedRmsLabel->text().contains(QStringLiteral("sqrt(sum / (2n - p))")));

        // Five points outnumber what every transform needs: the projections are compared, in
        // the window and in the status bar. The axis fit's comparison is made with one scale, by
        // the conformal fit, and the window says so under the sentence.
        const std::optional<ProjectionComparison> comparison = CompareProjections(points, chosen);
        QVERIFY(comparison);
        const QString usedFit = chosen == FitTransform::Axis
                                    ? QStringLiteral("\n(compared with one scale: conformal fit)")
                                    : QString();
        QCOMPARE(Tool().ComparisonLabel->text(), FromCore(comparison->Text) + usedFit);
        QVERIFY(Ui(*form_).ScaleCheckLabel->text().contains(FromCore(comparison->Text)));

        // On the map: each residual as a vector from its point, scaled by the tool's factor,
        // and a ring about the worst point.
        const OverlayLayer& layer = Map().Layer(LayerName);
        const long double scale = Tool().VectorScale();
        QVERIFY(scale >= 1);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const BitmapPoint at{points[i].X + 0.5L, points[i].Y + 0.5L};
            const BitmapPoint tip{at.X + report.Points[i].DX * scale,
                                  at.Y + report.Points[i].DY * scale};
            const bool drawn = std::any_of(layer.Lines.begin(), layer.Lines.end(), [&](auto& l) {
                return l.Points.size() >= 2 && std::abs(l.Points[0].X - at.X) < 1e-6L &&
                       std::abs(l.Points[0].Y - at.Y) < 1e-6L &&
                       std::abs(l.Points[1].X - tip.X) < 1e-6L &&
                       std::abs(l.Points[1].Y - tip.Y) < 1e-6L;
            });
            QVERIFY2(drawn || report.Points[i].Pixels * scale < 1, points[i].Name.c_str());
        }

        // Another projection: the points stay, the fit is made anew in it.
        emit Tool().ProjectionBox->activated(2);
        QCOMPARE(form_->Core().Projection, MapProjection::Equirectangular);
        QCOMPARE(Controls().size(), std::size_t{3});
        const FitAnalysis plate = AnalyseFit(points, chosen, MapProjection::Equirectangular);
        QVERIFY(plate.Report);
        QCOMPARE(table->item(4, 7)->text(), FromCore(FixedText(plate.Report->Points[4].Pixels, 2)));
        Undo().trigger();
        QCOMPARE(form_->Core().Projection, MapProjection::Spherical);
    }

    void anExactFitDrawsNoVectors() {
        StartCalibrated();
        AddThree();
        Tool().WindowAction->trigger();
        const std::size_t before = messages_->messages.size();
        emit Tool().TransformBox->activated(2);  // affine: fine with five points
        QVERIFY(Tool().ProblemLabel->isHidden());
        // Down to three points: still enough for the affine fit, exact, so no vectors.
        CoreOf(*form_).RemoveControlPoint(0);
        CoreOf(*form_).RemoveControlPoint(0);
        form_->RunHandler([] {});
        QCOMPARE(Tool().Table->rowCount(), 3);
        QCOMPARE(Tool().Table->item(0, 9)->text(), QStringLiteral("-"));
        QVERIFY(Tool().VectorScaleLabel->text().isEmpty());
        QCOMPARE(messages_->messages.size(), before);
    }
};

QTEST_MAIN(ControlPointsTest)
#include "ControlPointsTest.moc"
