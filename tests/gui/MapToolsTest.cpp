// The teaching tools on the real window over a calibrated map: Measure from a selected place to
// the next place selected in the list or clicked on the map (which then adds no line), Esc and
// Measure again clear, Measure is disabled without a calibration or a selection; Show
// distortion draws the indicatrices and says what they show; the status bar shows the x/y
// scale check; and no overlay ever changes the bitmap.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>
#include <memory>

#include "geodesy/RouteFigures.h"
#include "gui/WindowTestSupport.h"
#include "support/MessageRecorder.h"
#include "ui/CoreText.h"
#include "ui/LocationListView.h"
#include "ui/MapCanvas.h"
#include "ui/MapTools.h"

class MapToolsTest : public WindowTest {
    Q_OBJECT

  private:
    MapTools& Tools() const { return *Named<MapTools>(*form_, "MapTools"); }

    void StartCalibrated() {
        StartCalibratedWindow(*folder_, form_, dialog_);
        QCOMPARE(form_->Core().List.Count(), std::size_t{3});
    }

    // A user's click on list line `row`.
    void ClickLine(int row) {
        LocationListView* list = Ui(*form_).LocationList;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
        QCOMPARE(form_->Core().List.Selected(), row);
    }

    // A user's click on bitmap pixel (x, y) at 100 % without scrolling.
    void ClickMap(int x, int y) {
        QCursor::setPos(Ui(*form_).Image1->mapToGlobal(QPoint(x, y)));
        QTest::mouseClick(Ui(*form_).Image1, Qt::LeftButton, {}, QPoint(x, y));
    }

    void PressKeys(const QKeySequence& keys) {
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QTest::keySequence(form_.get(), keys);
    }

    QString LegendText() const {
        const QLabel* box = Ui(*form_).Image1->OverlayTextBox();
        return box != nullptr && box->isVisible() ? box->text() : QString();
    }

  private slots:
    void init() { window_.Begin(); }
    void cleanup() { window_.End(); }

    void measureNeedsACalibrationAndASelection() {
        // A map without settings is not calibrated.
        WriteBitmap(folder_->Path("USA.bmp"));
        form_ = std::make_unique<TForm1>(folder_->Folder());
        StartWindow(*form_);
        QVERIFY(form_->Core().Scaling);
        QVERIFY(!Ui(*form_).MeasureAction->isEnabled());
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_M));
        QCOMPARE(Tools().Measure().CurrentStage(), RouteMeasure::Stage::Idle);

        StartCalibrated();
        QCOMPARE(form_->Core().List.Selected(), -1);
        QVERIFY(!Ui(*form_).MeasureAction->isEnabled());
        ClickLine(0);
        QVERIFY(Ui(*form_).MeasureAction->isEnabled());
        QCOMPARE(Ui(*form_).MeasureAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
        QVERIFY(Ui(*form_).ToolsMenu->actions().contains(Ui(*form_).MeasureAction));
        // Rescale ends the calibration: Measure is disabled again.
        AnswerNextQuestion();
        QTest::mouseClick(Ui(*form_).RescaleBtn, Qt::LeftButton);
        QVERIFY(form_->Core().Scaling);
        QVERIFY(!Ui(*form_).MeasureAction->isEnabled());
    }

    void aListSelectionEndsTheMeasure() {
        StartCalibrated();
        const QByteArray settings = folder_->Settings();
        ClickLine(0);  // Four Corners
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_M));
        QVERIFY(Tools().Measure().AwaitingEnd());
        QVERIFY(Ui(*form_).ToolStatusLabel->text().startsWith("Measure from Four Corners"));
        QVERIFY(Ui(*form_).Image1->Overlays().empty());

        ClickLine(1);  // Estcourt Station, ME
        QCOMPARE(Tools().Measure().CurrentStage(), RouteMeasure::Stage::Shown);
        const std::vector<MapOverlay>& overlays = Ui(*form_).Image1->Overlays();
        QCOMPARE(overlays.size(), std::size_t{2});  // rhumb line and great circle
        QVERIFY(!(overlays[0].Colour.Red == overlays[1].Colour.Red &&
                  overlays[0].Colour.Green == overlays[1].Colour.Green &&
                  overlays[0].Colour.Blue == overlays[1].Colour.Blue));
        // The routes run between the two places' positions.
        const TDefinedloc& from = *form_->Core().List.Record(0);
        const TDefinedloc& to = *form_->Core().List.Record(1);
        for (const MapOverlay& route : overlays) {
            QVERIFY(std::abs(static_cast<double>(route.Points.front().X) - from.PixelX) < 1.5);
            QVERIFY(std::abs(static_cast<double>(route.Points.front().Y) - from.PixelY) < 1.5);
            QVERIFY(std::abs(static_cast<double>(route.Points.back().X) - to.PixelX) < 1.5);
            QVERIFY(std::abs(static_cast<double>(route.Points.back().Y) - to.PixelY) < 1.5);
        }
        const std::optional<RouteFigures> figures =
            MeasureRoute({from.Latitude, from.Longitude}, {to.Latitude, to.Longitude});
        QVERIFY(figures);
        const QString legend = LegendText();
        const QString km =
            QString::number(static_cast<double>(figures->GreatCircleDistance / 1000), 'f', 1);
        QVERIFY2(legend.contains("Great&nbsp;circle:&nbsp;" + km + "&nbsp;km"), qPrintable(legend));
        QVERIFY(legend.contains("Rhumb&nbsp;line"));
        QVERIFY(legend.contains("%&nbsp;longer"));
        QVERIFY2(Ui(*form_).ToolStatusLabel->text().startsWith(
                     "Routes from Four Corners to Estcourt Station, ME"),
                 qPrintable(Ui(*form_).ToolStatusLabel->text()));
        // The ending selection still highlights its place, as any selection does, and adds
        // nothing.
        QCOMPARE(form_->Core().List.Count(), std::size_t{3});
        QCOMPARE(folder_->Settings(), settings);
        // A further selection does not start or end anything.
        ClickLine(2);
        QCOMPARE(Tools().Measure().CurrentStage(), RouteMeasure::Stage::Shown);
        QCOMPARE(Tools().Measure().Overlay()->To.Latitude, to.Latitude);
    }

    void aMapClickEndsTheMeasureAndAddsNoLine() {
        StartCalibrated();
        ClickLine(2);  // Cape Alava
        const QByteArray settings = folder_->Settings();
        const QImage before = Ui(*form_).Image1->MarkedBitmap();
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_M));
        ClickMap(300, 300);
        QCOMPARE(Tools().Measure().CurrentStage(), RouteMeasure::Stage::Shown);
        QCOMPARE(form_->Core().List.Count(), std::size_t{3});
        QCOMPARE(form_->Core().List.Selected(), 2);
        QCOMPARE(folder_->Settings(), settings);
        QCOMPARE(Ui(*form_).Image1->MarkedBitmap(), before);  // no dot either
        const MapOverlay& route = Ui(*form_).Image1->Overlays().back();
        QVERIFY(std::abs(static_cast<double>(route.Points.back().X) - 300) < 1e-3);
        QVERIFY(std::abs(static_cast<double>(route.Points.back().Y) - 300) < 1e-3);
        QVERIFY(Ui(*form_).ToolStatusLabel->text().contains("the clicked point"));
        // The next click is an ordinary click again.
        ClickMap(300, 300);
        QCOMPARE(form_->Core().List.Count(), std::size_t{4});
        QCOMPARE(form_->Core().List.Text(3),
                 std::string("Clicked point;   38 10 11 ;  -104 52 33 "));
    }

    void escAndMeasureAgainClear() {
        StartCalibrated();
        ClickLine(0);
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_M));
        ClickLine(1);
        QVERIFY(!Ui(*form_).Image1->Overlays().empty());
        PressKeys(QKeySequence(Qt::Key_Escape));
        QCOMPARE(Tools().Measure().CurrentStage(), RouteMeasure::Stage::Idle);
        QVERIFY(Ui(*form_).Image1->Overlays().empty());
        QVERIFY(LegendText().isEmpty());
        QVERIFY(Ui(*form_).ToolStatusLabel->text().isEmpty());

        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_M));
        ClickLine(0);
        QVERIFY(!Ui(*form_).Image1->Overlays().empty());
        Ui(*form_).MeasureAction->trigger();  // Measure again
        QVERIFY(Ui(*form_).Image1->Overlays().empty());
        QVERIFY(LegendText().isEmpty());

        // Esc also drops a measure that waits for its end.
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_M));
        QVERIFY(Tools().Measure().AwaitingEnd());
        PressKeys(QKeySequence(Qt::Key_Escape));
        QCOMPARE(Tools().Measure().CurrentStage(), RouteMeasure::Stage::Idle);
        ClickMap(300, 300);
        QCOMPARE(form_->Core().List.Count(), std::size_t{4});  // an ordinary click again
    }

    void showDistortionDrawsTheIndicatrices() {
        StartCalibrated();
        QAction* toggle = Ui(*form_).ShowDistortionAction;
        QVERIFY(toggle->isCheckable());
        QVERIFY(Ui(*form_).ViewMenu->actions().contains(toggle));
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_T));
        QVERIFY(toggle->isChecked());
        const IndicatrixSet& set = Tools().Indicatrices();
        QVERIFY(!set.Circles.empty());
        QCOMPARE(Ui(*form_).Image1->Overlays().size(), set.Circles.size());
        for (const MapOverlay& circle : Ui(*form_).Image1->Overlays()) {
            QVERIFY(circle.Closed);
        }
        QCOMPARE(Ui(*form_).ToolStatusLabel->text(), FromCore(IndicatrixDescription(set)));
        // Routes go over the circles, and clearing them leaves the circles.
        ClickLine(0);
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_M));
        ClickLine(1);
        QCOMPARE(Ui(*form_).Image1->Overlays().size(), set.Circles.size() + 2);
        // While the routes show, the status bar speaks of them; then of the circles again.
        QVERIFY(Ui(*form_).ToolStatusLabel->text().startsWith("Routes from"));
        PressKeys(QKeySequence(Qt::Key_Escape));
        QCOMPARE(Ui(*form_).Image1->Overlays().size(), set.Circles.size());
        QCOMPARE(Ui(*form_).ToolStatusLabel->text(), FromCore(IndicatrixDescription(set)));
        // Rescale: no calibration, no circles, and the status says when they come back.
        AnswerNextQuestion();
        QTest::mouseClick(Ui(*form_).RescaleBtn, Qt::LeftButton);
        QVERIFY(Ui(*form_).Image1->Overlays().empty());
        QVERIFY(Ui(*form_).ToolStatusLabel->text().contains("once the map is calibrated"));
        toggle->trigger();
        QVERIFY(!toggle->isChecked());
        QVERIFY(Ui(*form_).ToolStatusLabel->text().isEmpty());
    }

    // What the map view shows of the bitmap's top-left part, against the bitmap with its marks.
    bool ShownIsBitmap() const {
        const QRect area = Ui(*form_).Image1->MapArea() & Ui(*form_).Image1->Bitmap().rect();
        const QImage shown =
            Ui(*form_).Image1->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        return shown ==
               Ui(*form_).Image1->MarkedBitmap().copy(area).convertToFormat(QImage::Format_RGB32);
    }

    void overlaysNeverChangeTheBitmap() {
        StartCalibrated();
        ClickLine(0);
        const QImage before = Ui(*form_).Image1->Bitmap().copy();
        QVERIFY(ShownIsBitmap());
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_T));
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_M));
        ClickMap(500, 300);  // ends the measure without a dot
        QVERIFY(Ui(*form_).Image1->Overlays().size() > 2);
        QVERIFY2(!ShownIsBitmap(), "the circles and routes are on the screen");
        QCOMPARE(Ui(*form_).Image1->Bitmap(), before);
        PressKeys(QKeySequence(Qt::Key_Escape));
        QVERIFY2(!ShownIsBitmap(), "the circles stay");
        QCOMPARE(Ui(*form_).Image1->Bitmap(), before);
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_T));
        QVERIFY(Ui(*form_).Image1->Overlays().empty());
        QCOMPARE(Ui(*form_).Image1->Bitmap(), before);
        QVERIFY2(ShownIsBitmap(), "cleared overlays leave nothing behind");
    }

    void statusBarShowsTheScaleCheck() {
        StartCalibrated();
        // The settings' calibration (Cape Alava at 40, 60; Ballast Key at 600, 580) is no
        // true Mercator map: x/y scale 0.750.
        QVERIFY(
            Ui(*form_).ScaleCheckLabel->text().startsWith("x/y scale 0.750: not a Mercator map"));
        QVERIFY(Ui(*form_).StatusBar->isAncestorOf(Ui(*form_).ScaleCheckLabel));
        QCOMPARE(Ui(*form_).SetScaleLbl->text(),
                 QStringLiteral("Scaling complete. Click a point to see its Lat Long or a  list "
                                "location to see it on the map."));
        AnswerNextQuestion();
        QTest::mouseClick(Ui(*form_).RescaleBtn, Qt::LeftButton);
        QCOMPARE(Ui(*form_).ScaleCheckLabel->text(), QString());
    }

    // At the window's designed size, with the cursor's readout filled, the tools' prompt and
    // result and the scale check's warning are shown whole, not cut off mid-word.
    void statusTextsFitBesideTheCursorReadout() {
        StartCalibrated();
        QCOMPARE(Ui(*form_).ClientArea->size(), QSize(1056, 710));
        ClickLine(1);  // Estcourt Station, ME
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_M));
        QTest::mouseMove(Ui(*form_).Image1, QPoint(300, 300));
        for (int shown = 0; shown < 2; ++shown) {
            QTRY_VERIFY(!Ui(*form_).CursorDegreesLbl->text().isEmpty());
            const QLabel* const labels[] = {Ui(*form_).ZoomLbl,         Ui(*form_).CursorPixelLbl,
                                            Ui(*form_).CursorAnglesLbl, Ui(*form_).CursorDegreesLbl,
                                            Ui(*form_).CursorScaleLbl,  Ui(*form_).ToolStatusLabel,
                                            Ui(*form_).ScaleCheckLabel};
            for (const QLabel* label : labels) {
                // The status bar lays its lines out again once the texts have changed.
                QTRY_VERIFY2(label->isVisible() && label->width() >= label->sizeHint().width(),
                             qPrintable(label->objectName() + ": " + label->text()));
            }
            ClickLine(2);  // ends the measure: the routes' result replaces the prompt
            QTest::mouseMove(Ui(*form_).Image1, QPoint(310, 300));
        }
        QVERIFY(Ui(*form_).ToolStatusLabel->text().startsWith("Routes from"));
    }
};

QTEST_MAIN(MapToolsTest)
#include "MapToolsTest.moc"
