// The marks are a layer over the map: clicks, selections, zooms and Show all places change
// what the screen shows, never the bitmap; at 100 % a dot covers exactly its 6 x 6 box without
// the corners, at other zooms it keeps that size on the screen. Fit goes above 100 %, and a
// map comes back at the zoom and place it was left at.

#include <QAction>
#include <QMessageBox>
#include <QScrollBar>
#include <QSettings>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "gui/WindowTestSupport.h"
#include "support/MessageRecorder.h"
#include "ui/AllPlaces.h"
#include "ui/LocationListView.h"
#include "ui/MapCanvas.h"
#include "ui/MapOpener.h"

namespace {

// The view pixels of `shown` in colour `rgb`.
int CountOf(const QImage& shown, QRgb rgb) {
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            count += shown.pixel(x, y) == rgb ? 1 : 0;
        }
    }
    return count;
}

// The pixels of a dot at (x, y) at 100 %: its 6 x 6 box without the four corners.
bool InDot(int x, int y, QPoint dot) {
    const int dx = x - (dot.x() - 3);
    const int dy = y - (dot.y() - 3);
    const bool corner = (dx == 0 || dx == 5) && (dy == 0 || dy == 5);
    return dx >= 0 && dx < 6 && dy >= 0 && dy < 6 && !corner;
}

constexpr QRgb Red = 0xffff0000;
constexpr QRgb Black = 0xff000000;
constexpr QRgb White = 0xffffffff;

}  // namespace

class MarksLayerTest : public CalibratedWindowTest {
    Q_OBJECT

  private:
    QImage Shown() const {
        return Map()->grab(Map()->MapArea()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    void ClickMap(QPoint at) {
        QCursor::setPos(Map()->mapToGlobal(at));
        QTest::mouseClick(Map(), Qt::LeftButton, {}, at);
    }
    void ClickLine(int row) {
        LocationListView* list = Ui(*form_).LocationList;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
        QCOMPARE(form_->Core().List.Selected(), row);
    }

  private slots:
    void init() { StartCalibrated(); }
    void cleanup() { window_.End(); }

    void theBitmapStaysAsLoadedWhileTheMarksShow() {
        const QImage loaded = Map()->Bitmap().copy();
        const QByteArray bytes(reinterpret_cast<const char*>(loaded.constBits()),
                               static_cast<int>(loaded.sizeInBytes()));
        const auto unchanged = [&] {
            const QImage& now = Map()->Bitmap();
            return now.size() == loaded.size() &&
                   QByteArray(reinterpret_cast<const char*>(now.constBits()),
                              static_cast<int>(now.sizeInBytes())) == bytes;
        };
        // The replayed scale points show black at 100 %, exactly their dots' pixels.
        QImage shown = Shown();
        const QPoint point1(40, 60);
        for (int y = 50; y < 70; ++y) {
            for (int x = 30; x < 50; ++x) {
                QVERIFY2(shown.pixel(x, y) == (InDot(x, y, point1) ? Black : White),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
        QVERIFY(unchanged());

        ClickMap(QPoint(300, 300));
        shown = Shown();
        QCOMPARE(CountOf(shown.copy(290, 290, 20, 20), Red), 32);
        QVERIFY(InDot(298, 297, QPoint(300, 300)) && shown.pixel(298, 297) == Red);
        QCOMPARE(shown.pixel(296, 296), White);  // the corner of the box
        QVERIFY(unchanged());

        // Selecting a place turns the red dot black and marks the place red.
        ClickLine(0);
        const TDefinedloc* place = form_->Core().List.Record(0);
        QVERIFY(place);
        shown = Shown();
        QCOMPARE(CountOf(shown.copy(290, 290, 20, 20), Black), 32);
        QCOMPARE(shown.pixel(place->PixelX, place->PixelY), Red);
        const QRect common = Map()->Bitmap().rect() & QRect(QPoint(0, 0), shown.size());
        QCOMPARE(Map()->MarkedBitmap().copy(common), shown.copy(common));
        QVERIFY(unchanged());

        // At every zoom a dot is 6 view pixels across, the map showing around it.
        for (QAction* zoom :
             {Ui(*form_).ZoomInAction, Ui(*form_).ZoomInAction, Ui(*form_).ZoomInAction,
              Ui(*form_).ActualSizeAction, Ui(*form_).ZoomOutAction, Ui(*form_).ZoomOutAction}) {
            zoom->trigger();
            const long double z = Map()->Transform().Zoom();
            Map()->ScrollTo(std::int64_t(300 * z) - 300, std::int64_t(300 * z) - 300);
            const ViewTransform& view = Map()->Transform();
            const QPoint at(int(std::lround(view.ViewX(300.5L) - 0.5L)),
                            int(std::lround(view.ViewY(300.5L) - 0.5L)));
            const QImage around = Shown().copy(QRect(at - QPoint(8, 8), QSize(16, 16)));
            const int black = CountOf(around, Black);
            QVERIFY2(black >= 28 && black <= 32, qPrintable(QString::number(double(z))));
            QVERIFY(unchanged());
        }
        // Show all places marks every place with its name.
        Ui(*form_).ActualSizeAction->trigger();
        const QImage before = Shown();
        Action("ShowAllPlacesAction")->trigger();
        QVERIFY(Map()->PlaceNamesShown());
        QVERIFY(Shown() != before);
        QVERIFY(unchanged());
        Action("ShowAllPlacesAction")->trigger();
        QCOMPARE(Shown(), before);
    }

    void aDeletedPlaceKeepsItsDotUntilRescale() {
        ClickLine(0);
        const TDefinedloc* place = form_->Core().List.Record(0);
        QVERIFY(place);
        const QPoint at(place->PixelX, place->PixelY);
        QTest::keyClick(Ui(*form_).LocationList, Qt::Key_Delete);
        QCOMPARE(form_->Core().List.Count(), std::size_t{2});
        QCOMPARE(Shown().pixel(at), Red);
        AnswerNextQuestion();
        Ui(*form_).RescaleBtn->click();
        QTRY_VERIFY(form_->Core().Scaling);
        QVERIFY(Map()->Marks().empty());
        QCOMPARE(Shown().pixel(at), White);
    }

    // Rescale takes the marks off the map as loaded, without reading the file again: a map
    // whose file is gone since it opened still rescales, keeps its pixels and its view.
    void rescaleDoesNotReadTheMapAgain() {
        ClickMap(QPoint(300, 300));
        QVERIFY(!Map()->Marks().empty());
        const QImage loaded = Map()->Bitmap().copy();
        Ui(*form_).ZoomInAction->trigger();
        Map()->ScrollTo(123, 45);
        const ViewTransform view = Map()->Transform();
        QVERIFY(QFile::remove(folder_->Path("USA.bmp")));
        AnswerNextQuestion();
        Ui(*form_).RescaleBtn->click();
        QTRY_VERIFY(form_->Core().Scaling);
        QVERIFY(messages_->messages.empty());
        QVERIFY(Map()->Marks().empty());
        QCOMPARE(Map()->Bitmap(), loaded);
        QCOMPARE(Map()->Transform(), view);
        // At 100 % as well: the map shown unmarked, where it was.
        Ui(*form_).ActualSizeAction->trigger();
        Map()->ScrollTo(0, 0);
        AnswerNextQuestion();
        Ui(*form_).RescaleBtn->click();
        QTRY_COMPARE(form_->Core().ScaleClicks, 0);
        QCOMPARE(Map()->Transform().Zoom(), 1.0L);
        QCOMPARE(Shown().pixel(300, 300), White);
        const QRect common = Map()->Bitmap().rect() & QRect(QPoint(0, 0), Shown().size());
        QCOMPARE(Shown().copy(common), loaded.convertToFormat(QImage::Format_RGB32).copy(common));
    }

    void rescaleAsksAndUndoBringsTheFileBackByteForByte() {
        const QByteArray calibrated = folder_->Settings();
        AnswerNextQuestion(QMessageBox::No);
        Ui(*form_).RescaleBtn->click();
        QVERIFY(!form_->Core().Scaling);  // No: nothing forgotten
        form_->activateWindow();          // shortcuts go to the active window
        QTRY_COMPARE(QApplication::activeWindow(), form_.get());
        AnswerNextQuestion();
        QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::Key_R));
        QTRY_VERIFY(form_->Core().Scaling);
        ClickMap(QPoint(50, 70));
        ClickMap(QPoint(590, 570));
        QVERIFY(!form_->Core().Scaling);
        QVERIFY(folder_->Settings() != calibrated);
        form_->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), form_.get());
        for (int i = 0; i < 3; ++i) {
            QVERIFY(Ui(*form_).UndoAction->isEnabled());
            QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        }
        QCOMPARE(folder_->Settings(), calibrated);
        QVERIFY(!form_->Core().Scaling);
        QCOMPARE(form_->Core().ScaleLocs[0].PixelX, 40);
        QCOMPARE(Shown().pixel(40, 60), Black);  // the scale point's mark again
    }

    void allPlacesNamesNeverOverlap() {
        // Many places, some on top of each other: every place is marked, no two names overlap,
        // and a name that finds no room is left out.
        std::vector<TDefinedloc> places;
        for (int i = 0; i < 60; ++i) {
            TDefinedloc place;
            place.LocName = "Place " + std::to_string(i);
            place.Latitude = 35 + (i % 6) * 0.2L;
            place.Longitude = -100 + (i / 6) * 0.3L;
            places.push_back(place);
        }
        form_->RunHandler([&] { CoreOf(*form_).AddLocations(places); });
        QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::Key_P));
        QVERIFY(Action("ShowAllPlacesAction")->isChecked());
        const std::vector<QRect>& boxes = Map()->NameBoxes();
        QCOMPARE(boxes.size(), form_->Core().List.Count());
        int placed = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].isEmpty()) {
                continue;
            }
            ++placed;
            for (std::size_t j = 0; j < i; ++j) {
                QVERIFY2(!boxes[i].intersects(boxes[j]),
                         qPrintable(QString("%1 %2").arg(i).arg(j)));
            }
        }
        QVERIFY(placed > 3);
        QVERIFY(placed < int(boxes.size()));
        // A new place gets its mark and name at once.
        const std::size_t before = boxes.size();
        ClickMap(QPoint(500, 100));
        QCOMPARE(Map()->NameBoxes().size(), before + 1);
    }

    void fitGoesAbove100PercentWithWholePixels() {
        dialog_.reset();
        form_.reset();
        WriteBitmap(folder_->Path("USA.bmp"), QSize(100, 80));
        StartCalibratedWindow(*folder_, form_, dialog_);
        const QSize area = Map()->size();
        Ui(*form_).FitAction->trigger();
        const long double zoom = Map()->Transform().Zoom();
        QCOMPARE(zoom, std::floor(std::min(area.width() / 100.0L, area.height() / 80.0L)));
        QVERIFY(zoom > 1);
        QVERIFY(Map()->HorizontalScrollBar()->isHidden());
        QVERIFY(Map()->VerticalScrollBar()->isHidden());
    }

    void aMapComesBackAtItsZoomAndPlace() {
        dialog_.reset();
        form_.reset();
        WriteBitmap(folder_->Path("USA.bmp"), QSize(2000, 1600));
        StartCalibratedWindow(*folder_, form_, dialog_);
        Ui(*form_).ZoomInAction->trigger();
        Ui(*form_).ZoomInAction->trigger();
        Map()->ScrollTo(1234, 2345);
        const ViewTransform left = Map()->Transform();
        const QByteArray settings = folder_->Settings();
        dialog_.reset();
        form_.reset();  // writes what waits to be written
        const QSettings config(MapOpener::RecentMapsFile(), QSettings::IniFormat);
        QVERIFY(!config.childGroups().filter(QStringLiteral("MapViews")).isEmpty());
        QCOMPARE(folder_->Settings(), settings);  // nothing of it in the maps' settings file
        StartCalibratedWindow(*folder_, form_, dialog_);
        QCOMPARE(Map()->Transform().Zoom(), left.Zoom());
        QVERIFY(std::abs(Map()->Transform().ScrollX() - left.ScrollX()) <= 1);
        QVERIFY(std::abs(Map()->Transform().ScrollY() - left.ScrollY()) <= 1);
        // Rescale keeps the view; another map starts at 100 %.
        AnswerNextQuestion();
        Ui(*form_).RescaleBtn->click();
        QTRY_VERIFY(form_->Core().Scaling);
        QCOMPARE(Map()->Transform().Zoom(), left.Zoom());
    }
};

QTEST_MAIN(MarksLayerTest)
#include "MarksLayerTest.moc"
