// The map's keyboard path in the real window: Tab reaches the map, the arrows move a crosshair
// that the status bar reads out, Enter adds exactly the line a mouse click on that pixel adds,
// Home centres it; the context menu and Edit > Copy coordinates; the readout's separator
// under a decimal comma; and every control's accessible name and description.

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>
#include <clocale>
#include <memory>
#include <string>

#include "gui/WindowTestSupport.h"
#include "support/MessageRecorder.h"
#include "support/NumericLocale.h"
#include "ui/MapCanvas.h"
#include "ui/MapKeyboardPath.h"
#include "ui/MapTools.h"

class KeyboardPathTest : public CalibratedWindowTest {
    Q_OBJECT

  private:
    std::string LastLine() const { return form_->Core().List.Text(form_->Core().List.Count() - 1); }
    // Tab from the last control before the map, as a user reaches it.
    void TabToTheMap() {
        Ui(*form_).Button1->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(Ui(*form_).Button1, Qt::Key_Tab);
        QVERIFY(Map()->hasFocus());
    }

  private slots:
    void init() { StartCalibrated(); }
    void cleanup() { window_.End(); }

    void enterAtTheCrosshairAddsWhatAMouseClickThereAdds() {
        TabToTheMap();
        QVERIFY(Map()->Crosshair());
        // Home centres it; the arrows move it from there.
        QTest::keyClick(Map(), Qt::Key_Home);
        const PixelPosition centre = *Map()->Crosshair();
        const QRect shownMap = Map()->MapArea() & Map()->Bitmap().rect();  // at 100 %, unscrolled
        const PixelPosition middle = Map()->PixelAt(shownMap.center());
        QVERIFY(std::abs(centre.X - middle.X) <= 1 && std::abs(centre.Y - middle.Y) <= 1);
        Map()->SetCrosshair(290, 280);
        QTest::keyClick(Map(), Qt::Key_Right, Qt::ShiftModifier);  // ten
        QTest::keyClick(Map(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(Map(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(Map(), Qt::Key_Left);
        QTest::keyClick(Map(), Qt::Key_Right);
        QCOMPARE(Map()->Crosshair()->X, 300);
        QCOMPARE(Map()->Crosshair()->Y, 300);
        QCOMPARE(Ui(*form_).CursorPixelLbl->text(), QStringLiteral("X=300, Y=300"));
        const QString angles = Ui(*form_).CursorAnglesLbl->text();
        QTest::keyClick(Map(), Qt::Key_Return);
        const std::string byKeyboard = LastLine();
        QCOMPARE(QStringLiteral("Clicked point; ") + angles, QString::fromStdString(byKeyboard));
        const TDefinedloc* added = form_->Core().List.Record(form_->Core().List.Count() - 1);
        QVERIFY(added && added->PixelX == 300 && added->PixelY == 300);
        QVERIFY(folder_->Settings().contains(QByteArray("ListItem04=") + byKeyboard.c_str()));
        // The mouse at the same pixel adds the same line.
        QCursor::setPos(Map()->mapToGlobal(QPoint(300, 300)));
        QTest::mouseClick(Map(), Qt::LeftButton, {}, QPoint(300, 300));
        QCOMPARE(LastLine(), byKeyboard);
        QVERIFY(folder_->Settings().contains(QByteArray("ListItem05=") + byKeyboard.c_str()));
        QVERIFY(messages_->messages.empty());
        // The crosshair stays on the bitmap at its edges.
        Map()->SetCrosshair(-5, 100000);
        QCOMPARE(Map()->Crosshair()->X, 0);
        QCOMPARE(Map()->Crosshair()->Y, Map()->Bitmap().height() - 1);
    }

    void contextMenuAndCopyCoordinates() {
        TabToTheMap();
        Map()->SetCrosshair(300, 300);
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        const QString copied = QGuiApplication::clipboard()->text();
        const QStringList lines = copied.split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("38 10 11 ;  -104 52 33"));  // as the list line
        QVERIFY(lines[1].contains("; "));
        QCOMPARE(lines[1].section("; ", 0, 0).replace(',', '.').toDouble(), 38.169627);

        // The Menu key opens the map's menu at the crosshair.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1),
                              Map()->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(Map(), &key);
        QTRY_VERIFY(Map()->ContextMenu()->isVisible());
        QCOMPARE(Map()->ContextMenu()->actions().size(), 3);
        QVERIFY(Action("AddPlaceHereAction")->isEnabled());
        const std::size_t lines0 = form_->Core().List.Count();
        Action("AddPlaceHereAction")->trigger();
        Map()->ContextMenu()->hide();
        QCOMPARE(form_->Core().List.Count(), lines0 + 1);
        QCOMPARE(LastLine(), std::string("Clicked point;   38 10 11 ;  -104 52 33 "));
        Action("MeasureFromHereAction")->trigger();
        QVERIFY(form_->findChild<MapTools*>()->Measure().AwaitingEnd());

        // While scale points are being recorded, the menu offers nothing.
        AnswerNextQuestion();
        Ui(*form_).RescaleBtn->click();
        QTRY_VERIFY(form_->Core().Scaling);
        QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(20, 20),
                                Map()->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(Map(), &mouse);
        QTRY_VERIFY(Map()->ContextMenu()->isVisible());
        QVERIFY(!Action("AddPlaceHereAction")->isEnabled());
        QVERIFY(!Action("CopyHereAction")->isEnabled());
        Map()->ContextMenu()->hide();
    }

    void underADecimalCommaTheReadoutSeparatesWithASemicolon() {
        NumericLocale comma("de_DE.UTF-8");
        QVERIFY2(comma.ok(), "tools/setup.sh generates de_DE.UTF-8");
        TabToTheMap();
        Map()->SetCrosshair(300, 300);
        QCOMPARE(Ui(*form_).CursorDegreesLbl->text(),
                 QStringLiteral("38,169627\u00b0; -104,875962\u00b0"));
    }

    void statusBarKeepsItsHeightAndShowsTheReadoutOnlyOnTheMapPage() {
        QStatusBar* bar = Ui(*form_).StatusBar;
        const int height = bar->height();
        const int mapTop = Ui(*form_).Image1->mapTo(form_.get(), QPoint(0, 0)).y();
        TabToTheMap();
        Map()->SetCrosshair(300, 300);
        QVERIFY(Ui(*form_).CursorPixelLbl->isVisible());
        // A tool's line comes: nothing moves.
        QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::Key_T));  // Show distortion
        QTRY_VERIFY(Ui(*form_).ToolStatusLabel->isVisible());
        QCOMPARE(bar->height(), height);
        QCOMPARE(Ui(*form_).Image1->mapTo(form_.get(), QPoint(0, 0)).y(), mapTop);
        // The Introduction page shows no map readout.
        Ui(*form_).PageControl1->setCurrentWidget(Ui(*form_).TabSheet1);
        QVERIFY(!Ui(*form_).ZoomLbl->isVisible());
        QVERIFY(!Ui(*form_).CursorPixelLbl->isVisible());
        QVERIFY(!Ui(*form_).CursorDegreesLbl->isVisible());
        QCOMPARE(bar->height(), height);
        Ui(*form_).PageControl1->setCurrentWidget(Ui(*form_).TabSheet2);
        QVERIFY(Ui(*form_).ZoomLbl->isVisible());
    }

    void everyControlHasAnAccessibleNameAndDescription() {
        const QList<QWidget*> controls = form_->findChildren<QWidget*>();
        int checked = 0;
        QStringList missing;
        for (QWidget* control : controls) {
            if (control->objectName().isEmpty() || control->objectName().startsWith("qt_") ||
                control->window() != form_.get() || !control->isVisibleTo(form_.get())) {
                continue;  // Qt's own parts of a control, and what is not shown
            }
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY(accessible);
            if (accessible->text(QAccessible::Name).isEmpty() ||
                accessible->text(QAccessible::Description).isEmpty()) {
                missing << control->objectName();
            }
            ++checked;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        QVERIFY(checked >= 20);
        QCOMPARE(QAccessible::queryAccessibleInterface(Map())->text(QAccessible::Name),
                 QStringLiteral("Map"));
    }
};

QTEST_MAIN(KeyboardPathTest)
#include "KeyboardPathTest.moc"
