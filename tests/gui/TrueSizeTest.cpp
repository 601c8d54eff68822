// The size tools on the real window over a calibrated map: True size outlines a region by its
// corners (Enter or a double-click closes, Esc drops the outline) or freehand, drags it to
// another latitude where its pixels are drawn as a picture over the map, shows the core's
// figures in its panel, refuses an outline that crosses itself, and Esc or Clear overlays
// removes it all; the scale bar follows the cursor's latitude; Rhumb line from here draws to
// the map's edge with its lengths. No click spent on them adds a list line, and the bitmap
// never changes.

#include <QAction>
#include <QLabel>
#include <QtTest>
#include <cmath>
#include <memory>

#include "angles/UAngles.h"
#include "geodesy/CurveTrace.h"
#include "geodesy/RegionMove.h"
#include "geodesy/RegionRaster.h"
#include "geodesy/RhumbReach.h"
#include "geodesy/ScaleBar.h"
#include "gui/MapDepths.h"
#include "gui/WindowTestSupport.h"
#include "support/MessageRecorder.h"
#include "ui/CoreText.h"
#include "ui/LocationListView.h"
#include "ui/MapCanvas.h"
#include "ui/RhumbLineTool.h"
#include "ui/ScaleBarOverlay.h"
#include "ui/TrueSizeTool.h"

namespace {
// A bitmap whose every pixel tells where it is, so that a picture shows where it came from.
void WriteGradient(const QString& path) {
    QImage image(640, 600, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, 60 * (x / 256) + 40 * (y / 256)));
        }
    }
    QVERIFY(image.save(path, "BMP"));
}

const QString LayerName = QStringLiteral("true size");
}  // namespace

class TrueSizeTest : public WindowTest {
    Q_OBJECT

  private:
    TrueSizeTool& Tool() const { return *Named<TrueSizeTool>(*form_, "TrueSizeTool"); }
    RhumbLineTool& Rhumb() const { return *Named<RhumbLineTool>(*form_, "RhumbLineTool"); }
    ScaleBarOverlay& Bar() const { return *Named<ScaleBarOverlay>(*form_, "ScaleBarOverlay"); }
    MapCanvas& Map() const { return *Named<MapCanvas>(*form_, "Image1"); }

    void StartCalibrated() {
        WriteGradient(folder_->Path("USA.bmp"));
        StartCalibratedWindow(*folder_, form_, dialog_);
        Map().ZoomToActualSize();
    }

    void PressKeys(const QKeySequence& keys) {
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QTest::keySequence(form_.get(), keys);
    }

    void Click(QPoint at) { QTest::mouseClick(&Map(), Qt::LeftButton, {}, at); }

    // Outlines the square of pixels (left, top) to (left + side, top + side) by its corners.
    void OutlineSquare(int left, int top, int side) {
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_U));
        QVERIFY(Tool().Outlining());
        Click({left, top});
        Click({left + side, top});
        Click({left + side, top + side});
        Click({left, top + side});
        PressKeys(QKeySequence(Qt::Key_Return));
        QVERIFY(!Tool().Outlining());
    }

    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(&Map(), Qt::LeftButton, {}, from);
        // In steps, as a hand moves.
        for (int k = 1; k <= 4; ++k) {
            QTest::mouseMove(&Map(), from + (to - from) * k / 4);
        }
        QTest::mouseRelease(&Map(), Qt::LeftButton, {}, to);
    }

    // The place whose pixel centre a click at widget point `at` (100 %, no scroll) lies on.
    GeoPoint PlaceAt(QPoint at) const {
        return BitmapToGround(BitmapPoint{at.x() + 0.5L, at.y() + 0.5L}, form_->Core().Reference());
    }

    // The picture of the region outlined from (100, 100) to (200, 200) and dragged 250 pixels
    // south, as the map shown gives it.
    QImage MovedSquare() {
        OutlineSquare(100, 100, 100);
        Drag({120, 160}, {120, 410});
        const std::vector<ImageOverlay>& images = Map().Layer(LayerName).Images;
        return images.size() == 1 ? images.front().Image.copy() : QImage();
    }

  private slots:
    void init() { window_.Begin(); }
    void cleanup() { window_.End(); }

    // A map kept at less than 32 bits a pixel gives the moved region the pixels that the same
    // picture in colour gives it.
    void movesTheSamePixelsOnEveryDepth_data() {
        AddDepthColumns();
        AddDepthRows();
    }

    void movesTheSamePixelsOnEveryDepth() {
        const DepthRow row = WriteDepthRow(QDir(folder_->Path(".")), QSize(640, 600));
        QVERIFY(!row.path.isEmpty());
        QVERIFY(row.picture.convertToFormat(QImage::Format_RGB32)
                    .save(folder_->Path("USA.bmp"), "BMP"));
        StartCalibratedWindow(*folder_, form_, dialog_);
        Map().ZoomToActualSize();
        const QImage expected = MovedSquare();
        QVERIFY(!expected.isNull());
        PressKeys(QKeySequence(Qt::Key_Escape));
        QCOMPARE(Tool().RegionCount(), std::size_t{0});

        // The same calibration for the map at its own depth.
        QByteArray section = CalibratedSettings;
        section.replace("[USA.bmp]", "[" + row.name.toUtf8() + "]");
        WriteFile(folder_->Path("Mercator.ini"), CalibratedSettings + section);
        OpenMapAndWait(*form_, row.path);
        QCOMPARE(int(Map().Bitmap().format()), row.kept);
        QVERIFY(!form_->Core().Scaling);
        Map().ZoomToActualSize();
        const QImage before = Map().Bitmap().copy();
        QCOMPARE(MovedSquare(), expected);
        QCOMPARE(Map().Bitmap(), before);
    }

    void outlineMoveAndThePanelFigures() {
        StartCalibrated();
        const QImage before = Map().Bitmap().copy();
        OutlineSquare(100, 100, 100);
        QCOMPARE(Tool().RegionCount(), std::size_t{1});
        QCOMPARE(form_->Core().List.Count(), std::size_t{3});  // the clicks added no line

        // The core's own region of the same corners.
        std::optional<MovableRegion> expected = MovableRegion::FromCorners(
            {PlaceAt({100, 100}), PlaceAt({200, 100}), PlaceAt({200, 200}), PlaceAt({100, 200})});
        QVERIFY(expected);
        const MovableRegion& region = Tool().Region(0);
        QVERIFY(std::abs(region.OriginalCentre().Latitude - expected->OriginalCentre().Latitude) <
                1e-9L);
        // Not moved yet: the outline only, no picture.
        QVERIFY(Map().Layer(LayerName).Images.empty());
        QVERIFY(!Map().Layer(LayerName).Lines.empty());

        // Grabbed off its centre and dragged 250 pixels south: the grabbed point stays under the
        // cursor, so the centre moves 250 pixels too.
        const BitmapPoint centreBefore = GroundToBitmap(region.Centre(), form_->Core().Reference());
        Drag({120, 160}, {120, 410});
        const BitmapPoint centreAfter = GroundToBitmap(region.Centre(), form_->Core().Reference());
        QVERIFY(std::abs(centreAfter.Y - centreBefore.Y - 250) < 1.5L);
        QVERIFY(std::abs(centreAfter.X - centreBefore.X) < 1.5L);
        QCOMPARE(form_->Core().List.Count(), std::size_t{3});
        QCOMPARE(Map().Bitmap(), before);

        // The panel shows the core's figures for the region moved there.
        expected->MoveTo(region.Centre());
        expected->MeasureGround();
        QStringList lines;
        for (const std::string& line : expected->FigureLines()) {
            lines << FromCore(line);
        }
        QVERIFY(Tool().Panel->isVisible());
        QCOMPARE(Tool().Panel->text(), lines.join('\n'));
        const RegionFigures& figures = region.Figures();
        // The area on the ground is kept; further south the map shows it smaller, near the
        // squared ratio of the cosines for a region this small.
        const long double oldLat = DegToRad(region.OriginalCentre().Latitude);
        const long double newLat = DegToRad(region.Centre().Latitude);
        QVERIFY(std::abs(figures.GroundArea / expected->Figures().GroundArea - 1) < 1e-12L);
        QVERIFY(figures.Ratio < 0.9L);
        const long double closed = std::pow(std::cos(oldLat) / std::cos(newLat), 2);
        QVERIFY2(std::abs(figures.Ratio / closed - 1) < 0.02L,
                 qPrintable(QString::number(static_cast<double>(figures.Ratio))));
        QVERIFY(Tool().Panel->text().contains("times as large as at"));

        // Its picture: the pixel at the moved centre came from the original centre.
        const std::vector<ImageOverlay>& images = Map().Layer(LayerName).Images;
        QCOMPARE(images.size(), std::size_t{1});
        const ImageOverlay& picture = images.front();
        const QPoint to(static_cast<int>(centreAfter.X) - picture.TopLeft.x(),
                        static_cast<int>(centreAfter.Y) - picture.TopLeft.y());
        const QRgb moved = picture.Image.pixel(to);
        const QRgb source =
            before.pixel(static_cast<int>(centreBefore.X), static_cast<int>(centreBefore.Y));
        QVERIFY(std::abs(qRed(moved) - qRed(source)) <= 2);
        QVERIFY(std::abs(qGreen(moved) - qGreen(source)) <= 2);
        QCOMPARE(qAlpha(picture.Image.pixel(0, 0)), 0);  // a corner outside the region
    }

    void aDoubleClickClosesAndEscapeCancelsAndClears() {
        StartCalibrated();
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_U));
        Click({300, 300});
        Click({380, 300});
        // A double-click's first click adds its corner, its second press closes the outline.
        Click({340, 380});
        QTest::mouseDClick(&Map(), Qt::LeftButton, {}, QPoint(340, 380));
        QTest::mouseRelease(&Map(), Qt::LeftButton, {}, QPoint(340, 380));
        QVERIFY(!Tool().Outlining());
        QCOMPARE(Tool().RegionCount(), std::size_t{1});

        // A second one, dropped half-drawn by Esc; the first stays.
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_U));
        Click({50, 400});
        Click({90, 400});
        PressKeys(QKeySequence(Qt::Key_Escape));
        QVERIFY(!Tool().Outlining());
        QCOMPARE(Tool().RegionCount(), std::size_t{1});

        // A freehand one by a Shift-drag.
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_U));
        QTest::mousePress(&Map(), Qt::LeftButton, Qt::ShiftModifier, QPoint(450, 100));
        for (int k = 0; k <= 24; ++k) {
            const double angle = k * 2 * M_PI / 24;
            QTest::mouseMove(&Map(), QPoint(450 + static_cast<int>(40 * std::sin(angle)),
                                            140 - static_cast<int>(40 * std::cos(angle))));
        }
        QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::ShiftModifier, QPoint(450, 100));
        QCOMPARE(Tool().RegionCount(), std::size_t{2});
        QVERIFY(Tool().Region(1).Original().size() > 24);
        QCOMPARE(form_->Core().List.Count(), std::size_t{3});

        // Esc removes them all; so does Clear overlays.
        PressKeys(QKeySequence(Qt::Key_Escape));
        QCOMPARE(Tool().RegionCount(), std::size_t{0});
        QVERIFY(Map().Layer(LayerName).Lines.empty());
        QVERIFY(!Tool().Panel->isVisible());
        OutlineSquare(100, 100, 60);
        QVERIFY(Tool().ClearOverlaysAction->isEnabled());
        Tool().ClearOverlaysAction->trigger();
        QCOMPARE(Tool().RegionCount(), std::size_t{0});
        QVERIFY(!Tool().ClearOverlaysAction->isEnabled());
    }

    void anOutlineThatCrossesItselfIsRefused() {
        StartCalibrated();
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_U));
        // A bow tie.
        Click({100, 100});
        Click({200, 200});
        Click({200, 100});
        Click({100, 200});
        PressKeys(QKeySequence(Qt::Key_Enter));
        QCOMPARE(Tool().RegionCount(), std::size_t{0});
        QCOMPARE(messages_->messages.size(), std::size_t{1});
        QVERIFY(FromCore(messages_->messages.front()).contains("crosses itself"));
        QVERIFY(Map().Layer(LayerName).Lines.empty());
    }

    void theScaleBarFollowsTheCursorsLatitude() {
        StartCalibrated();
        ScaleBarOverlay& bar = Bar();
        bar.SetMiles(false);
        QVERIFY(!bar.isVisible());
        bar.ScaleBarAction->trigger();
        // Away from the map: the latitude of the view's middle.
        QVERIFY(bar.isVisible());
        QVERIFY(bar.Kilometres());
        const struct { int row; } rows[] = {{80}, {540}};
        std::vector<ScaleBarPlan> plans;
        for (const auto& [row] : rows) {
            QTest::mouseMove(&Map(), QPoint(300, row));
            QVERIFY(bar.Kilometres());
            const ScaleBarPlan plan = *bar.Kilometres();
            const long double latitude = PlaceAt({300, row}).Latitude;
            QVERIFY(std::abs(plan.Latitude - latitude) < 1e-9L);
            QCOMPARE(FromCore(plan.LatitudeLabel), "at " + FromCore(LatitudeText(latitude)));
            const long double length =
                EastWestBitmapLength(latitude, plan.Distance, form_->Core().Reference());
            QVERIFY(std::abs(plan.BitmapLength - length) < 1e-9L);
            QVERIFY(!bar.Miles());
            plans.push_back(plan);
        }
        // Further north a kilometre is longer on the map.
        QVERIFY(plans[0].BitmapLength / plans[0].Distance >
                plans[1].BitmapLength / plans[1].Distance * 1.1L);
        bar.SetMiles(true);
        QVERIFY(bar.Miles());
        QVERIFY(FromCore(bar.Miles()->Label).endsWith(" mi"));
        bar.ScaleBarAction->trigger();
        QVERIFY(!bar.isVisible());
    }

    void theRhumbLineRunsToTheEdgeWithItsLengths() {
        StartCalibrated();
        RhumbLineTool& tool = Rhumb();
        QString typed;
        tool.AskBearing = [&typed]() -> std::optional<QString> { return typed; };
        const struct {
            QString bearing;
            long double degrees;
            bool reachesPole;
        } cases[] = {{"45", 45, true}, {"90 0 0", 90, false}, {"-112 30", -112.5L, true}};
        // From the selected list line (Four Corners).
        LocationListView* list = Named<LocationListView>(*form_, "LocationList");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        const TDefinedloc& place = *form_->Core().List.Record(0);
        for (const auto& c : cases) {
            typed = c.bearing;
            tool.RhumbLineAction->trigger();
            QVERIFY(tool.Reach());
            const RhumbReach& reach = *tool.Reach();
            QVERIFY(std::abs(reach.Bearing - c.degrees) < 1e-12L);
            QCOMPARE(reach.DistanceToPole.has_value(), c.reachesPole);
            const std::optional<RhumbReach> expected = TraceRhumbToEdge(
                {place.Latitude, place.Longitude}, c.degrees, form_->Core().Reference(), 640, 600,
                TraceTolerancePixels / ViewTransform::MaxZoom);
            QVERIFY(expected);
            QCOMPARE(tool.StatusLabel->text(), FromCore(RhumbReachText(*expected, "Four Corners")));
            QCOMPARE(tool.StatusLabel->text().contains("never"), !c.reachesPole);
            QVERIFY(!Map().Layer("rhumb line").Lines.empty());
        }
        // From a click on the map, which then adds no line.
        CoreOf(*form_).List.Select(-1);
        typed = "180";
        tool.RhumbLineAction->trigger();
        QVERIFY(tool.AwaitingPlace());
        Click({320, 100});
        QVERIFY(!tool.AwaitingPlace());
        QVERIFY(tool.Reach());
        QCOMPARE(form_->Core().List.Count(), std::size_t{3});
        QVERIFY(std::abs(tool.Reach()->Edge.Latitude - PlaceAt({320, 599}).Latitude) < 0.05L);
        // Clear overlays removes it.
        Tool().ClearOverlaysAction->trigger();
        QVERIFY(!tool.Reach());
        QVERIFY(Map().Layer("rhumb line").Lines.empty());
        QVERIFY(!tool.StatusLabel->isVisible());
    }
};

QTEST_MAIN(TrueSizeTest)
#include "TrueSizeTest.moc"
