// The map view in the real window over a calibrated map larger than its area: a click at each
// zoom, scrolled and not, records floor((cursor + scroll) / zoom) and saves the line of that
// pixel; the status bar shows exactly what that click adds; Fit shows the whole map; the zoom
// items and keys step through the zooms.

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

#include "gui/WindowTestSupport.h"
#include "platform/ValueText.h"
#include "support/MessageRecorder.h"
#include "ui/LocationListView.h"
#include "ui/MapCanvas.h"
#include "ui/SystemColours.h"

namespace {

// The three pixels whose lines are known from the calibration itself: the two scale points
// (their own angles) and the worked example's click.
struct KnownPixel {
    std::int32_t x, y;
    const char* line;
};
const KnownPixel Point300{300, 300, "Clicked point;   38 10 11 ;  -104 52 33 "};
const KnownPixel Point1{40, 60, "Clicked point;   48 10  0 ;  -124 44  0 "};
const KnownPixel Point2{600, 580, "Clicked point;   24 31 15 ;  -81 57 49 "};

struct ClickRow {
    const char* what;
    int zoomSteps;  // Zoom In (+) or Zoom Out (-) presses from 100 %
    int scrollX, scrollY;
    QPoint view;  // where the click lands in the map's view
    KnownPixel expected;
};

const ClickRow ClickRows[] = {
    {"100 %", 0, 0, 0, {300, 300}, Point300},
    {"100 %, scrolled", 0, 250, 200, {50, 100}, Point300},
    {"200 %", 1, 0, 0, {601, 601}, Point300},
    {"200 %, scrolled", 1, 1100, 1000, {101, 161}, Point2},
    {"800 %", 3, 0, 0, {327, 487}, Point1},
    {"800 %, scrolled", 3, 2100, 2100, {303, 307}, Point300},
    {"800 %, scrolled far", 3, 4600, 4400, {200, 240}, Point2},
    {"50 %", -1, 0, 0, {150, 150}, Point300},
    {"50 %, the first scale point", -1, 0, 0, {20, 30}, Point1},
    {"50 %, scrolled", -1, 200, 150, {100, 140}, Point2},
};

constexpr QSize MapSize(2000, 1600);

}  // namespace

class MapViewTest : public WindowTest {
    Q_OBJECT

  private:
    MapCanvas* Map() const { return Ui(*form_).Image1; }

    void Zoom(int steps) {
        Ui(*form_).ActualSizeAction->trigger();
        for (int i = 0; i < std::abs(steps); ++i) {
            (steps > 0 ? Ui(*form_).ZoomInAction : Ui(*form_).ZoomOutAction)->trigger();
        }
    }

    // Scrolls as a user dragging the scroll bars would.
    void Scroll(int x, int y) {
        Map()->HorizontalScrollBar()->setValue(x);
        Map()->VerticalScrollBar()->setValue(y);
        QCOMPARE(Map()->Transform().ScrollX(), x);
        QCOMPARE(Map()->Transform().ScrollY(), y);
    }

    void MoveTo(QPoint view) {
        QCursor::setPos(Map()->mapToGlobal(view));
        QMouseEvent move(QEvent::MouseMove, view, Map()->mapToGlobal(view), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Map(), &move);
    }

    std::string LastLine() const {
        return std::string(form_->Core().List.Text(form_->Core().List.Count() - 1));
    }

    // How often `change` makes each widget in the window paint. What is already due is painted
    // first; then `change` runs, and the repaints it asks for are delivered at once: the posted
    // events (the window's update request, layout requests) and what they post in turn, with no
    // pass of the event loop in between. So no timer, window system event or late paint of a
    // busy machine falls into the count, and no time is waited for. Eight passes go deeper than
    // any chain of posted events a change here starts.
    QHash<QObject*, int> PaintsOf(const std::function<void()>& change) {
        struct PaintCounter : QObject {
            QHash<QObject*, int> paints;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Paint) {
                    ++paints[watched];
                }
                return false;
            }
        } counter;
        const auto deliverPosted = [] {
            for (int pass = 0; pass < 8; ++pass) {
                QCoreApplication::sendPostedEvents();
            }
        };
        QCoreApplication::processEvents();
        deliverPosted();
        const QList<QWidget*> widgets = form_->findChildren<QWidget*>();
        for (QWidget* widget : widgets) {
            widget->installEventFilter(&counter);
        }
        change();
        deliverPosted();
        for (QWidget* widget : widgets) {
            widget->removeEventFilter(&counter);
        }
        return counter.paints;
    }

  private slots:
    void init() {
        window_.Begin();
        WriteBitmap(folder_->Path("USA.bmp"), MapSize);
        StartCalibratedWindow(*folder_, form_, dialog_);
        QCOMPARE(Map()->Bitmap().size(), MapSize);
        QCOMPARE(Map()->size(), QSize(638, 649));
    }

    void cleanup() { window_.End(); }

    void clickRecordsThePixelUnderTheCursorAtEveryZoom_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < std::size(ClickRows); ++i) {
            QTest::newRow(ClickRows[i].what) << int(i);
        }
    }

    void clickRecordsThePixelUnderTheCursorAtEveryZoom() {
        QFETCH(int, row);
        const ClickRow& click = ClickRows[row];
        Zoom(click.zoomSteps);
        QCOMPARE(Map()->Transform().Zoom(), std::pow(2.0L, click.zoomSteps));
        Scroll(click.scrollX, click.scrollY);

        // Before the click, the status bar shows what the click will add.
        MoveTo(click.view);
        QCOMPARE(Ui(*form_).CursorPixelLbl->text(),
                 QStringLiteral("X=%1, Y=%2").arg(click.expected.x).arg(click.expected.y));
        const QString angles = Ui(*form_).CursorAnglesLbl->text();

        QTest::mouseClick(Map(), Qt::LeftButton, {}, click.view);
        QCOMPARE(LastLine(), std::string(click.expected.line));
        const TDefinedloc* added = form_->Core().List.Record(form_->Core().List.Count() - 1);
        QVERIFY(added);
        QCOMPARE(added->PixelX, click.expected.x);
        QCOMPARE(added->PixelY, click.expected.y);
        QCOMPARE(QStringLiteral("Clicked point; ") + angles,
                 QString::fromLatin1(click.expected.line));
        QVERIFY(folder_->Settings().contains(QByteArray("ListItem04=") + click.expected.line));
        // The red dot marks the recorded pixel, whatever the zoom.
        QCOMPARE(Map()->MarkedBitmap().pixel(click.expected.x, click.expected.y), qRgb(255, 0, 0));
        QVERIFY(messages_->messages.empty());
    }

    // Every readout the status bar shows over the map is the click's: same pixel, same angle
    // texts, the decimal degrees and scale factor of the same angles.
    void statusBarShowsWhatAClickAdds() {
        Zoom(2);
        Scroll(333, 777);
        for (const QPoint view : {QPoint(0, 0), QPoint(5, 9), QPoint(400, 300), QPoint(600, 600)}) {
            MoveTo(view);
            const QString pixel = Ui(*form_).CursorPixelLbl->text();
            const QString angles = Ui(*form_).CursorAnglesLbl->text();
            const QString degrees = Ui(*form_).CursorDegreesLbl->text();
            const QString scale = Ui(*form_).CursorScaleLbl->text();
            QCOMPARE(Ui(*form_).ZoomLbl->text(), QStringLiteral("400 %"));
            QTest::mouseClick(Map(), Qt::LeftButton, {}, view);
            const TDefinedloc* added = form_->Core().List.Record(form_->Core().List.Count() - 1);
            QVERIFY(added);
            QCOMPARE(pixel, QStringLiteral("X=%1, Y=%2").arg(added->PixelX).arg(added->PixelY));
            QCOMPARE((QStringLiteral("Clicked point; ") + angles).toStdString(), LastLine());
            // Under a decimal comma "; " keeps latitude and longitude apart.
            const char separator = UserDecimalSeparator();
            QString expected = QString::number(double(added->Latitude), 'f', 6) + "\u00b0" +
                               (separator == ',' ? "; " : ", ") +
                               QString::number(double(added->Longitude), 'f', 6) + "\u00b0";
            QCOMPARE(degrees, expected.replace('.', QLatin1Char(separator)));
            const double secant = 1 / std::cos(double(added->Latitude) * M_PI / 180);
            QCOMPARE(scale, QStringLiteral("scale %1 \u00d7 the equator's")
                                .arg(secant, 0, 'f', 2)
                                .replace('.', QLatin1Char(UserDecimalSeparator())));
        }
        // Off the bitmap (a map smaller than the area at 1/8) only the zoom shows.
        Zoom(-3);
        MoveTo(QPoint(600, 600));
        QCOMPARE(Ui(*form_).ZoomLbl->text(), QStringLiteral("12.5 %"));
        QVERIFY(Ui(*form_).CursorPixelLbl->text().isEmpty());
        QVERIFY(Ui(*form_).CursorAnglesLbl->isHidden());
        MoveTo(QPoint(10, 10));
        QCOMPARE(Ui(*form_).CursorPixelLbl->text(), QStringLiteral("X=80, Y=80"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(Map(), &leave);
        QVERIFY(Ui(*form_).CursorPixelLbl->text().isEmpty());
    }

    void whileScalingTheStatusShowsThePixelAlone() {
        AnswerNextQuestion();
        Ui(*form_).RescaleBtn->click();
        QVERIFY(form_->Core().Scaling);
        MoveTo(QPoint(40, 60));
        QCOMPARE(Ui(*form_).CursorPixelLbl->text(), QStringLiteral("X=40, Y=60"));
        QVERIFY(Ui(*form_).CursorAnglesLbl->text().isEmpty());
        QVERIFY(Ui(*form_).CursorScaleLbl->isHidden());
    }

    void fitShowsTheWholeMap() {
        Ui(*form_).FitAction->trigger();
        const long double zoom = Map()->Transform().Zoom();
        QVERIFY(zoom < 1);
        QVERIFY(Map()->HorizontalScrollBar()->isHidden());
        QVERIFY(Map()->VerticalScrollBar()->isHidden());
        const std::int64_t width = ViewTransform::ZoomedLength(MapSize.width(), zoom);
        const std::int64_t height = ViewTransform::ZoomedLength(MapSize.height(), zoom);
        QVERIFY(width <= 638 && height <= 649);
        QVERIFY(width == 638 || height == 649);  // it touches the area's edge: the largest zoom
        // The map's last pixel is on view, and a click there records it.
        const QPoint corner(int(width) - 1, int(height) - 1);
        // (Below 100 % a view pixel stands for 1 / zoom bitmap pixels.)
        QVERIFY(Map()->PixelAt(corner).X > MapSize.width() - 1 - 1 / zoom);
        QVERIFY(Map()->PixelAt(corner).Y > MapSize.height() - 1 - 1 / zoom);
        QVERIFY(Map()->OverBitmap(corner));
        QVERIFY(!Map()->OverBitmap(corner + QPoint(1, 1)));
        // Zoom In from Fit goes to the next step above it; 100 % comes back.
        Ui(*form_).ZoomInAction->trigger();
        QCOMPARE(Map()->Transform().Zoom(), ViewTransform::ZoomInStep(zoom));
        QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::Key_0));
        QCOMPARE(Map()->Transform().Zoom(), 1.0L);
    }

    void zoomKeysStepThroughTheZooms() {
        const struct {
            QKeySequence keys;
            long double zoom;
        } presses[] = {
            {QKeySequence(Qt::CTRL | Qt::Key_Equal), 2},
            {QKeySequence(Qt::CTRL | Qt::Key_Plus), 4},
            {QKeySequence(Qt::CTRL | Qt::Key_Plus), 8},
            {QKeySequence(Qt::CTRL | Qt::Key_Plus), 8},
            {QKeySequence(Qt::CTRL | Qt::Key_0), 1},
            {QKeySequence(Qt::CTRL | Qt::Key_Minus), 0.5L},
            {QKeySequence(Qt::CTRL | Qt::Key_Minus), 0.25L},
            {QKeySequence(Qt::CTRL | Qt::Key_Minus), 0.125L},
            {QKeySequence(Qt::CTRL | Qt::Key_Minus), 0.125L},
        };
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        for (const auto& press : presses) {
            QTest::keySequence(form_.get(), press.keys);
            QCOMPARE(Map()->Transform().Zoom(), press.zoom);
        }
        // From the Introduction page, a zoom brings the map to the front.
        Ui(*form_).PageControl1->setCurrentWidget(Ui(*form_).TabSheet1);
        Ui(*form_).ZoomInAction->trigger();
        QCOMPARE(Ui(*form_).PageControl1->currentWidget(), Ui(*form_).TabSheet2);
    }

    // Below 100 % the red mark is drawn over the map 6 screen pixels across, and moves with
    // the highlight; the bitmap keeps its dots.
    void redMarkStaysFindableBelowOneHundredPercent() {
        Zoom(-3);
        MoveTo(QPoint(75, 72));  // (600, 576) at 1/8
        QTest::mouseClick(Map(), Qt::LeftButton, {}, QPoint(75, 72));
        QCOMPARE(form_->Core().MarkX, 600);
        const QImage shown = Map()->grab().toImage();
        QRect red;
        for (int y = 60; y < 85; ++y) {
            for (int x = 60; x < 90; ++x) {
                const QRgb p = shown.pixel(x, y);
                if (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80) {
                    red |= QRect(x, y, 1, 1);
                }
            }
        }
        // A disc 6 across where the reduced copy alone would show a pixel of pink.
        QVERIFY2(red.width() >= 6 && red.height() >= 6,
                 qPrintable(QStringLiteral("%1 x %2").arg(red.width()).arg(red.height())));
        QCOMPARE(Map()->MarkedBitmap().pixel(600, 576), qRgb(255, 0, 0));
    }

    // A mouse move changes the status bar's texts and nothing else on the screen: the map and
    // the rest of the window are not repainted.
    void aMouseMoveRepaintsOnlyTheStatusBar() {
        // The focus in the list, which has no blinking text cursor to repaint meanwhile.
        Ui(*form_).LocationList->setFocus();
        QTRY_VERIFY(Ui(*form_).LocationList->hasFocus());
        MoveTo(QPoint(100, 100));
        const QHash<QObject*, int> painted = PaintsOf([this] { MoveTo(QPoint(101, 103)); });
        QVERIFY(painted.contains(Ui(*form_).CursorPixelLbl));
        for (auto it = painted.begin(); it != painted.end(); ++it) {
            auto* widget = qobject_cast<QWidget*>(it.key());
            QVERIFY2(
                widget &&
                    (widget == Ui(*form_).StatusBar || Ui(*form_).StatusBar->isAncestorOf(widget)),
                qPrintable(it.key()->objectName() + " " + it.key()->metaObject()->className()));
        }
        QVERIFY(!painted.contains(Map()));
    }

    // Bringing the map page to the front paints the panel, and the map on it, once each (not
    // a second time in the window's pass over the page), and the panel keeps its colour.
    void showingTheMapPagePaintsItOnce() {
        Ui(*form_).PageControl1->setCurrentWidget(Ui(*form_).TabSheet1);
        QTRY_VERIFY(!Map()->isVisible());
        const QHash<QObject*, int> painted =
            PaintsOf([this] { Ui(*form_).PageControl1->setCurrentWidget(Ui(*form_).TabSheet2); });
        QCOMPARE(painted.value(Ui(*form_).Panel1), 1);
        QCOMPARE(painted.value(Map()), 1);
        const QImage panel = Ui(*form_).Panel1->grab().toImage();
        QCOMPARE(QColor(panel.pixel(200, 430)), ActiveBorderColour());
    }
};

QTEST_MAIN(MapViewTest)
#include "MapViewTest.moc"
