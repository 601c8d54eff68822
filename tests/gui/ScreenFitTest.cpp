// The window on the screens its users have: it starts at its designed size where that fits and
// maximised where it does not, never larger than the screen; it can be made as small as
// 800 x 560, every control then reached by scrolling and the map whole beside them; every
// control shows its text whole; at a device scale the marks are drawn at the device's own
// resolution.
//
// Each run sees one screen, given to the offscreen platform by a configuration file of
// tests/gui/screens (see tests/CMakeLists.txt), some of them with a scale factor.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "gui/WindowTestSupport.h"

namespace {

// What the window does on each screen the tests are run on.
struct ScreenRow {
    const char* name;  // of the offscreen platform's screen
    bool designedFits;
};

const ScreenRow Screens[] = {
    {"desktop", true},   // 1920 x 1200
    {"laptop", false},   // 1366 x 768: the design is 765 high without its frame
    {"netbook", false},  // 1024 x 600
    {"hidpi", true},     // 3200 x 2000 at scale 2: 1600 x 1000
    {"fullhd", false},   // 1920 x 1080 at scale 1.5: 1280 x 720
    {"small", false},    // 1600 x 1000 at scale 2: 800 x 500, less than the smallest window
};

const ScreenRow* ThisScreen() {
    const QString name = QGuiApplication::primaryScreen()->name();
    for (const ScreenRow& row : Screens) {
        if (name == QLatin1String(row.name)) {
            return &row;
        }
    }
    return nullptr;
}

// The controls a user works with, which scrolling must bring into sight.
const char* const Controls[] = {
    "SetScaleLbl", "Label2",       "LocationList",   "AddlocBtn",      "RescaleBtn",
    "Button1",     "GroupBox1",    "Label3",         "ScaleLoc1Edt",   "Scale1PixelLbl",
    "Label4",      "ScaleLoc2Edt", "Scale2PixelLbl", "ChangeScaleBtn", "StaticText1",
};

// The text a control shows in one line, if it is one that shows one.
QString OneLineText(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->wordWrap() ? QString() : label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    return {};
}

// Why `control` does not show its text whole and fits in its parent, or nothing.
QString NotWhole(const QWidget* control) {
    const QString name = control->objectName();
    const QWidget* parent = control->parentWidget();
    const bool scrolled =
        qobject_cast<const QScrollArea*>(parent ? parent->parentWidget() : nullptr) != nullptr;
    // A scroll area's widget is larger than its viewport by design; anything else lies inside
    // its parent.
    if (parent && !scrolled && !parent->rect().contains(control->geometry())) {
        return name + QStringLiteral(" reaches out of ") + parent->objectName();
    }
    const bool showsText = qobject_cast<const QLabel*>(control) ||
                           qobject_cast<const QAbstractButton*>(control) ||
                           qobject_cast<const QLineEdit*>(control);
    if (!showsText) {
        return {};
    }
    const QFontMetrics metrics(control->font());
    if (metrics.height() > control->height()) {
        return QStringLiteral("%1 is %2 high for a text of %3")
            .arg(name)
            .arg(control->height())
            .arg(metrics.height());
    }
    const QString text = OneLineText(control);
    if (text.isEmpty()) {
        return {};
    }
    const int needed = metrics.horizontalAdvance(QString(text).remove(QLatin1Char('&')));
    if (needed > control->contentsRect().width()) {
        return QStringLiteral("%1 is %2 wide for its text \"%3\" of %4")
            .arg(name)
            .arg(control->contentsRect().width())
            .arg(text)
            .arg(needed);
    }
    return {};
}

}  // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<MessageRecorder> messages_;
    std::unique_ptr<TForm1> form_;

    QScrollArea* Scroller() const { return Named<QScrollArea>(*form_, "ClientScroller"); }

    void Start() {
        form_ = std::make_unique<TForm1>(folder_->Folder());
        StartWindow(*form_);
        form_->ShowMapPage();
    }

    // The window's outer edges lie on the screen's available area.
    void VerifyOnScreen() const {
        const QRect area = form_->screen()->availableGeometry();
        QVERIFY2(area.contains(form_->frameGeometry()),
                 qPrintable(QStringLiteral("window %1,%2 %3x%4 on %5x%6")
                                .arg(form_->frameGeometry().x())
                                .arg(form_->frameGeometry().y())
                                .arg(form_->frameGeometry().width())
                                .arg(form_->frameGeometry().height())
                                .arg(area.width())
                                .arg(area.height())));
    }

  private slots:
    void init() {
        folder_ = std::make_unique<ProgramFolder>();
        WriteBitmap(folder_->Path("USA.bmp"));
        WriteFile(folder_->Path("Mercator.ini"), CalibratedSettings);
        messages_ = std::make_unique<MessageRecorder>();
        QVERIFY2(ThisScreen(), qPrintable(QGuiApplication::primaryScreen()->name()));
    }

    void cleanup() {
        form_.reset();
        messages_.reset();
        folder_.reset();
    }

    void startsDesignedWhereItFitsMaximisedElsewhere() {
        Start();
        VerifyOnScreen();
        if (ThisScreen()->designedFits) {
            QVERIFY(!form_->isMaximized());
            QCOMPARE(Ui(*form_).ClientArea->size(), QSize(1056, 710));
            QCOMPARE(Scroller()->viewport()->size(), QSize(1056, 710));
            QCOMPARE(Ui(*form_).Image1->geometry(), QRect(391, 8, 638, 649));
        } else {
            QVERIFY(form_->isMaximized());
            // Within a device pixel: the screen's size need not be a whole number of pixels
            // at the scale.
            const QRect area = form_->screen()->availableGeometry();
            QTRY_VERIFY(form_->frameGeometry().adjusted(-1, -1, 1, 1).contains(area));
            // Restored, the window fits the screen too.
            form_->showNormal();
            QTRY_VERIFY(!form_->isMaximized());
            VerifyOnScreen();
        }
    }

    // As small as 800 x 560; on a screen with less room than that, small enough for the screen.
    void smallestWindowIsAtMost800By560() {
        Start();
        form_->showNormal();
        QTRY_VERIFY(!form_->isMaximized());
        form_->resize(300, 200);
        const QSize room = form_->screen()->availableGeometry().size();
        const QSize smallest = form_->minimumSize();
        QTRY_COMPARE(form_->size(), smallest);
        if (room.width() >= 900 && room.height() >= 660) {
            QCOMPARE(smallest, QSize(800, 560));
        } else {
            QVERIFY(smallest.width() <= 800 && smallest.height() <= 560);
            QVERIFY(smallest.width() < room.width() && smallest.height() < room.height());
        }
    }

    // At the smallest size the map shows whole in what the window shows, unscrolled; every
    // control comes into sight when it is scrolled to, whole; the status bar still shows
    // the readout's lines.
    void everyControlIsReachedByScrolling() {
        Start();
        form_->showNormal();
        // 800 x 560, or less on a screen that has less room.
        form_->resize(form_->minimumSize());
        QTRY_COMPARE(form_->size(), form_->minimumSize());
        QScrollArea* scroller = Scroller();
        QWidget* viewport = scroller->viewport();
        QTRY_VERIFY(viewport->width() < 1056);
        // The controls keep their designed size, so the area scrolls.
        QCOMPARE(Ui(*form_).ClientArea->size(), QSize(1056, 710));
        QCOMPARE(Ui(*form_).GroupBox1->geometry(), QRect(0, 464, 385, 185));
        QCOMPARE(Ui(*form_).LocationList->geometry(), QRect(16, 104, 289, 209));
        scroller->horizontalScrollBar()->setValue(0);
        scroller->verticalScrollBar()->setValue(0);
        const MapCanvas* map = Ui(*form_).Image1;
        const QRect mapShown(map->mapTo(viewport, QPoint(0, 0)), map->size());
        QVERIFY2(viewport->rect().contains(mapShown),
                 qPrintable(QStringLiteral("map %1,%2 %3x%4 in %5x%6")
                                .arg(mapShown.x())
                                .arg(mapShown.y())
                                .arg(mapShown.width())
                                .arg(mapShown.height())
                                .arg(viewport->width())
                                .arg(viewport->height())));
        QVERIFY(map->width() >= 300 && map->height() >= 300);
        // Scrolled to, a control shows whole; one larger than the viewport (the credit line,
        // the help text) fills it.
        const auto verifyReached = [&](const char* name) {
            QWidget* control = Named<QWidget>(*form_, name);
            scroller->ensureWidgetVisible(control, 0, 0);
            const QRect shown(control->mapTo(viewport, QPoint(0, 0)), control->size());
            QVERIFY2(shown.intersected(viewport->rect()).size() ==
                         control->size().boundedTo(viewport->size()),
                     name);
        };
        for (const char* name : Controls) {
            verifyReached(name);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        Ui(*form_).PageControl1->setCurrentWidget(Ui(*form_).TabSheet1);
        verifyReached("Memo1");
        Ui(*form_).PageControl1->setCurrentWidget(Ui(*form_).TabSheet2);
        const QStatusBar* status = Ui(*form_).StatusBar;
        for (const QLabel* label : status->findChildren<QLabel*>()) {
            if (label->isVisibleTo(form_.get())) {
                const QRect inBar(label->mapTo(status, QPoint(0, 0)), label->size());
                QVERIFY2(status->rect().contains(inBar), qPrintable(label->objectName()));
            }
        }
    }

    // Tab reaches the last control of the page even where it lies below what the window
    // shows: the area scrolls to it.
    void theFocusScrollsIntoSight() {
        Start();
        form_->showNormal();
        form_->resize(800, 560);
        QScrollArea* scroller = Scroller();
        QTRY_VERIFY(scroller->viewport()->height() < 710);
        scroller->verticalScrollBar()->setValue(0);
        QLineEdit* box = Ui(*form_).ScaleLoc2Edt;
        QVERIFY(FocusOn(Ui(*form_).ScaleLoc1Edt, Qt::TabFocusReason));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), box);
        const QRect shown(box->mapTo(scroller->viewport(), QPoint(0, 0)), box->size());
        QVERIFY(scroller->viewport()->rect().contains(shown));
    }

    // Every control of both pages, the menus' bar and the status bar, at the scale of this
    // run: its text fits it and it fits in its parent.
    void everyControlIsWhole_data() {
        QTest::addColumn<bool>("smallest");
        QTest::newRow("as started") << false;
        QTest::newRow("smallest") << true;
    }

    void everyControlIsWhole() {
        QFETCH(bool, smallest);
        Start();
        if (smallest) {
            form_->showNormal();
            form_->resize(form_->minimumSize());
            QTRY_COMPARE(form_->size(), form_->minimumSize());
        }
        // The readout's longest line, the mouse's over a calibrated map.
        MapCanvas* map = Ui(*form_).Image1;
        QTest::mouseMove(map, map->rect().center());
        QTRY_VERIFY(!Ui(*form_).CursorDegreesLbl->text().isEmpty());
        for (QWidget* page : {Ui(*form_).TabSheet1, Ui(*form_).TabSheet2}) {
            Ui(*form_).PageControl1->setCurrentWidget(page);
            QCoreApplication::processEvents();
            for (const QWidget* control : form_->findChildren<QWidget*>()) {
                if (!control->isVisibleTo(form_.get()) || control->isWindow() ||
                    control->objectName().isEmpty()) {
                    continue;
                }
                const QString fault = NotWhole(control);
                QVERIFY2(fault.isEmpty(), qPrintable(fault));
            }
        }
        for (QAction* menu : form_->menuBar()->actions()) {
            const QRect item = form_->menuBar()->actionGeometry(menu);
            QVERIFY2(form_->menuBar()->rect().contains(item), qPrintable(menu->text()));
            const QString text = QString(menu->text()).remove(QLatin1Char('&'));
            QVERIFY2(QFontMetrics(form_->menuBar()->font()).horizontalAdvance(text) < item.width(),
                     qPrintable(text));
        }
    }

    // At a device scale a mark's edge is drawn at the device's resolution: it is no picture
    // of screen pixels enlarged, whose pixels come in blocks of the scale. The map's own
    // pixels do come in such blocks, each map pixel a whole number of device pixels.
    void marksAreDrawnAtDeviceResolution() {
        if (qApp->devicePixelRatio() < 1.5) {
            QSKIP("a device scale of at least 1.5 is the point of this test");
        }
        Start();
        MapCanvas* map = Ui(*form_).Image1;
        // The map a window starts with shows each of its pixels as whole device pixels.
        const long double devicePixels = map->Transform().Zoom() * map->devicePixelRatioF();
        QCOMPARE(static_cast<double>(devicePixels), static_cast<double>(std::round(devicePixels)));
        map->DrawDot(100, 100, DotColour::Red);
        map->SetOverlays({MapOverlay{{{150.3, 100}, {250.7, 180.2}}, false, {0, 0, 255}, 2}});
        const QImage shot = map->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        QCOMPARE(ratio, qApp->devicePixelRatio());
        const auto device = [ratio](qreal logical) { return static_cast<int>(logical * ratio); };
        // An enlarged picture of screen pixels gives every device pixel inside one screen
        // pixel that pixel's colour; on a dot's or a line's edge some of them differ.
        const auto finerThanScreenPixels = [&](QRect logical) {
            std::map<std::pair<int, int>, QRgb> seen;
            for (int y = device(logical.top()); y < device(logical.bottom() + 1); ++y) {
                for (int x = device(logical.left()); x < device(logical.right() + 1); ++x) {
                    const std::pair<int, int> screenPixel(static_cast<int>(x / ratio),
                                                          static_cast<int>(y / ratio));
                    const auto [at, added] = seen.emplace(screenPixel, shot.pixel(x, y));
                    if (!added && at->second != shot.pixel(x, y)) {
                        return true;
                    }
                }
            }
            return false;
        };
        const auto view = [map](long double x, long double y) {
            return QPoint(static_cast<int>(map->Transform().ViewX(x)),
                          static_cast<int>(map->Transform().ViewY(y)));
        };
        const QPoint dot = view(100.5L, 100.5L);
        QVERIFY(finerThanScreenPixels(QRect(dot - QPoint(5, 5), QSize(10, 10))));
        const QPoint line = view(200.5L, 140.2L);
        QVERIFY(finerThanScreenPixels(QRect(line - QPoint(5, 5), QSize(10, 10))));
        // Far from both the map pixel shows as one block of white.
        const QPoint plain = view(40.5L, 300.5L);
        QVERIFY(!finerThanScreenPixels(QRect(plain - QPoint(2, 2), QSize(4, 4))));
    }
};

QTEST_MAIN(ScreenFitTest)
#include "ScreenFitTest.moc"
