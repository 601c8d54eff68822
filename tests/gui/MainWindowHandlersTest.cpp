// The window's handlers on the real widgets over a calibrated map: a click on the map adds its
// entry, a typed place is added through the entry dialog, leaving a scale-point box saves,
// holding Delete removes one line, Load Map goes through its dialog, and a start-up without
// the default map shows the error box.

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "gui/Focus.h"
#include "gui/WindowTestSupport.h"
#include "support/MessageRecorder.h"
#include "ui/LocationListView.h"
#include "ui/MapCanvas.h"
#include "ui/UGetLocDlg.h"

class MainWindowHandlersTest : public WindowTest {
    Q_OBJECT

  private:
    // The window started on USA.bmp, which its settings calibrate at once.
    void StartCalibrated() {
        StartCalibratedWindow(*folder_, form_, dialog_);
        QCOMPARE(form_->Core().List.Count(), std::size_t{3});
    }

    std::string LastLine() const {
        return std::string(form_->Core().List.Text(form_->Core().List.Count() - 1));
    }

    // A click on the map at `pixel`, with the cursor there as the handler reads it.
    void ClickMap(QPoint pixel) {
        QCursor::setPos(Ui(*form_).Image1->mapToGlobal(pixel));
        QTest::mouseClick(Ui(*form_).Image1, Qt::LeftButton, {}, pixel);
    }

    // The list keys of the settings file, in the file's order.
    QList<QByteArray> ListKeys() const {
        QList<QByteArray> keys;
        for (const QByteArray& line : folder_->Settings().split('\n')) {
            if (line.startsWith("ListItem")) {
                keys << line.trimmed();
            }
        }
        return keys;
    }

    // Replaces `from` by `to` in the settings file, as an edit by hand between two operations.
    void EditSettings(const QByteArray& from, const QByteArray& to) {
        QByteArray bytes = folder_->Settings();
        QVERIFY(bytes.contains(from));
        WriteFile(folder_->Path("Mercator.ini"), bytes.replace(from, to));
    }

  private slots:
    void init() { window_.Begin(); }

    void cleanup() { window_.End(); }

    void clickOnTheMapAddsTheClickedPoint() {
        StartCalibrated();
        ClickMap(QPoint(300, 300));
        const std::string line = "Clicked point;   38 10 11 ;  -104 52 33 ";
        QCOMPARE(LastLine(), line);
        QCOMPARE(Ui(*form_).LocationList->SelectedRow(), 3);
        QCOMPARE(Ui(*form_).LocationList->model()->index(3, 0).data().toString(),
                 QString::fromStdString(line));
        QCOMPARE(Ui(*form_).Image1->MarkedBitmap().pixel(300, 300), qRgb(255, 0, 0));
        QVERIFY(folder_->Settings().contains(QByteArray("ListItem04=") + line.c_str()));
        QVERIFY(messages_->messages.empty());
    }

    void addALocationThroughTheEntryDialog() {
        StartCalibrated();
        QString caption;
        HandleNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TAddLocDlg*>(modal);
            QVERIFY(dialog);
            caption = dialog->windowTitle();
            dialog->LocEdt->setText("Four Corners");
            dialog->Edit1->setText("36 59 56 N");
            dialog->Edit2->setText("109 2 42 W");
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        QTest::mouseClick(Ui(*form_).AddlocBtn, Qt::LeftButton);
        QCOMPARE(caption, QStringLiteral("Enter information for new Location List entry"));
        QCOMPARE(LastLine(), std::string("Four Corners;   36 59 56 ;  -109  2 42 "));
        const TDefinedloc* record = form_->Core().List.Record(3);
        QVERIFY(record);
        QCOMPARE(record->PixelX, 246);
        QCOMPARE(record->PixelY, 326);  // a typed place truncates its row offset first
        QCOMPARE(form_->Core().MarkX, 246);
    }

    void leavingAScalePointBoxSavesIt() {
        StartCalibrated();
        QVERIFY(FocusOn(Ui(*form_).ScaleLoc2Edt, Qt::MouseFocusReason));
        Ui(*form_).ScaleLoc2Edt->selectAll();
        QTest::keyClicks(Ui(*form_).ScaleLoc2Edt, "Key West, FL; 24 33 N; 81 47 W");
        QTest::mouseClick(Ui(*form_).LocationList->viewport(), Qt::LeftButton, {}, QPoint(5, 200));
        const QByteArray settings = folder_->Settings();
        QVERIFY(settings.contains("Sname2=Key West, FL"));
        QVERIFY(settings.contains("Latitude2=24.55"));
        QVERIFY(settings.contains("ListItem03=Cape Alava, WA"));
    }

    void holdingDeleteRemovesOneLine() {
        StartCalibrated();
        LocationListView* list = Ui(*form_).LocationList;
        QVERIFY(FocusOn(list));
        const QRect last = list->visualRect(list->model()->index(2, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, last.center());
        QCOMPARE(form_->Core().List.Selected(), 2);
        auto send = [list](QEvent::Type type, bool autoRepeat) {
            QKeyEvent event(type, Qt::Key_Delete, Qt::NoModifier, QString(), autoRepeat);
            QApplication::sendEvent(list, &event);
        };
        send(QEvent::KeyPress, false);
        for (int repeat = 0; repeat < 5; ++repeat) {
            send(QEvent::KeyRelease, true);
            send(QEvent::KeyPress, true);
        }
        send(QEvent::KeyRelease, false);
        QCOMPARE(form_->Core().List.Count(), std::size_t{2});
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->SelectedRow(), 1);  // the new last line
        const QByteArray settings = folder_->Settings();
        QVERIFY(settings.contains("ListItem02=Estcourt Station"));
        QVERIFY(!settings.contains("ListItem03"));
    }

    // A save the file refuses, through a real handler (a click on the map): the error box with
    // the writer's message, the state reached so far stays shown (the new line), the file keeps
    // every byte, and the window carries on: the next click saves both lines.
    void refusedSaveShowsTheErrorBoxAndTheWindowCarriesOn() {
        StartCalibrated();
        const QString ini = folder_->Path("Mercator.ini");
        const QByteArray before = folder_->Settings();
        const QFile::Permissions writable = QFile::permissions(ini);
        QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        ShownMessageBox shown;
        HandleNextModal([&](QWidget* modal) { shown.Record(modal); });
        ClickMap(QPoint(300, 300));
        QCOMPARE(shown.title, QStringLiteral("Quillmap"));
        QVERIFY2(
            shown.text.startsWith("Unable to write to ") && shown.text.endsWith("/Mercator.ini"),
            qPrintable(shown.text));
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(Ui(*form_).LocationList->model()->rowCount(), 4);
        QCOMPARE(Ui(*form_).LocationList->SelectedRow(), 3);
        QCOMPARE(folder_->Settings(), before);

        QVERIFY(QFile::setPermissions(ini, writable));
        ClickMap(QPoint(100, 500));
        QCOMPARE(Ui(*form_).LocationList->model()->rowCount(), 5);
        const QList<QByteArray> keys = ListKeys();
        QCOMPARE(keys.size(), 5);
        QVERIFY(keys.at(3).startsWith("ListItem04=Clicked point;   38 10 11 "));
        QVERIFY(keys.at(4).startsWith("ListItem05=Clicked point;"));
    }

    // The file side of Delete, through the list: which keys the rewrite writes. The file's second
    // line was edited by hand after the load: the Delete works on the file as it is then, so the
    // hand edit stays, and a Delete of the line that the edit replaced says so and changes nothing.
    void deleteRewritesTheListKeys_data() {
        QTest::addColumn<int>("row");  // -1: no line selected
        QTest::addColumn<QList<QByteArray>>("keys");
        QTest::addColumn<bool>("gone");  // the selected line is no longer in the file
        QTest::newRow("middle line, edited by hand meanwhile: a message, the file as it was")
            << 1
            << QList<QByteArray>{"ListItem01=Four Corners;   36 59 56 ;  -109  2 42",
                                 "ListItem02=Edited by hand",
                                 "ListItem03=Cape Alava, WA;   48 10  0 ;  -124 44  0"}
            << true;
        QTest::newRow("first line: the lines after it rewritten, the surplus key deleted")
            << 0
            << QList<QByteArray>{"ListItem01=Edited by hand",
                                 "ListItem02=Cape Alava, WA;   48 10  0 ;  -124 44  0"}
            << false;
        QTest::newRow("last line: only its key deleted")
            << 2
            << QList<QByteArray>{"ListItem01=Four Corners;   36 59 56 ;  -109  2 42",
                                 "ListItem02=Edited by hand"}
            << false;
        QTest::newRow("no line selected: nothing removed, every line rewritten")
            << -1
            << QList<QByteArray>{"ListItem01=Four Corners;   36 59 56 ;  -109  2 42",
                                 "ListItem02=Edited by hand",
                                 "ListItem03=Cape Alava, WA;   48 10  0 ;  -124 44  0"}
            << false;
    }

    void deleteRewritesTheListKeys() {
        QFETCH(int, row);
        QFETCH(QList<QByteArray>, keys);
        QFETCH(bool, gone);
        StartCalibrated();
        LocationListView* list = Ui(*form_).LocationList;
        QVERIFY(FocusOn(list));
        if (row >= 0) {
            const QRect line = list->visualRect(list->model()->index(row, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
        }
        QCOMPARE(list->SelectedRow(), row);
        EditSettings("ListItem02=Estcourt Station, ME;   47 27 58 ;  -69 13 47 ",
                     "ListItem02=Edited by hand");
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(list->model()->rowCount(), keys.size());
        QCOMPARE(ListKeys(), keys);
        QCOMPARE(messages_->messages.size(), gone ? std::size_t{1} : std::size_t{0});
        QVERIFY(folder_->Settings().contains("Sname2=Ballast Key, FL"));
    }

    // Leaving a scale-point box for another control saves even when the box was not edited: the
    // save deletes an empty list key that was added to the file by hand after the last line.
    void leavingAnUneditedBoxSaves() {
        StartCalibrated();
        EditSettings("ListItem03=Cape Alava, WA;   48 10  0 ;  -124 44  0 \r\n",
                     "ListItem03=Cape Alava, WA;   48 10  0 ;  -124 44  0 \r\nListItem04=\r\n");
        QVERIFY(FocusOn(Ui(*form_).ScaleLoc1Edt, Qt::MouseFocusReason));
        QVERIFY(folder_->Settings().contains("ListItem04="));
        QTest::keyClick(Ui(*form_).ScaleLoc1Edt, Qt::Key_Tab);
        QVERIFY(Ui(*form_).ScaleLoc2Edt->hasFocus());
        QVERIFY(!folder_->Settings().contains("ListItem04"));
        QCOMPARE(ListKeys().size(), 3);
        QVERIFY(ListKeys().at(2).startsWith("ListItem03=Cape Alava, WA;"));
        QVERIFY(messages_->messages.empty());
    }

    void loadMapGoesThroughItsDialog() {
        StartCalibrated();
        QVERIFY(QDir().mkdir(folder_->Path("maps")));
        const QString other = folder_->Path("maps/Europe.bmp");
        WriteBitmap(other, QSize(50, 40));
        HandleNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            ChooseFile(dialog, other);
        });
        QTest::mouseClick(Ui(*form_).Button1, Qt::LeftButton);
        WaitForMapLoad(*form_);
        QCOMPARE(form_->Core().MapName, std::string("Europe.bmp"));
        QCOMPARE(Ui(*form_).PageControl1->tabText(1), QStringLiteral("View map Europe.bmp"));
        QCOMPARE(Ui(*form_).Image1->Bitmap().size(), QSize(50, 40));
        QCOMPARE(QDir::current().canonicalPath(), QDir(folder_->Path("maps")).canonicalPath());
        QCOMPARE(form_->Core().List.Count(), std::size_t{0});  // no section for this map

        // The next showing offers the last file again; cancelling it changes nothing.
        QString offered;
        HandleNextModal([&](QWidget* modal) {
            offered = qobject_cast<QFileDialog*>(modal)->selectedFiles().value(0);
        });
        QTest::mouseClick(Ui(*form_).Button1, Qt::LeftButton);
        QCOMPARE(QFileInfo(offered).canonicalFilePath(), QFileInfo(other).canonicalFilePath());
        QCOMPARE(form_->Core().MapName, std::string("Europe.bmp"));
    }

    // A name typed into the Load Map dialog and confirmed with Enter while its completion list
    // is up: the dialog goes, and nothing of it (the completion list) stays over the window.
    void loadMapByTypedNameLeavesNothingOnScreen() {
        StartCalibrated();
        QVERIFY(QDir().mkdir(folder_->Path("maps")));
        WriteBitmap(folder_->Path("maps/Europe.bmp"), QSize(50, 40));
        WriteBitmap(folder_->Path("maps/Euro2.bmp"), QSize(30, 20));
        bool popupShown = false;
        HandleNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->setDirectory(folder_->Path("maps"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            QVERIFY(FocusOn(name));
            QTest::keyClicks(name, "Europe");
            QVERIFY(name->completer());
            QTRY_VERIFY(name->completer()->popup()->isVisible());
            popupShown = true;
            QTest::keyClick(name->completer()->popup(), Qt::Key_Return);
            QTRY_VERIFY(!dialog->isVisible());
        });
        QTest::mouseClick(Ui(*form_).Button1, Qt::LeftButton);
        WaitForMapLoad(*form_);
        QVERIFY(popupShown);
        QCOMPARE(form_->Core().MapName, std::string("Europe.bmp"));
        const auto othersShown = [this] {
            QStringList shown;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible() && window != form_.get()) {
                    shown << QString::fromLatin1(window->metaObject()->className());
                }
            }
            return shown;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(othersShown().isEmpty(), qPrintable(othersShown().join(", ")),
                                  30000);
    }

    void startUpWithoutTheDefaultMapShowsTheErrorBox() {
        form_ = std::make_unique<TForm1>(folder_->Folder());
        ShownMessageBox shown;
        HandleNextModal([&](QWidget* modal) { shown.Record(modal); });
        StartWindow(*form_);
        QTRY_VERIFY(!shown.text.isEmpty());
        QVERIFY2(shown.text.contains("USA.bmp"), qPrintable(shown.text));
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QCOMPARE(Ui(*form_).LocationList->model()->rowCount(), 5);
        QCOMPARE(Ui(*form_).PageControl1->tabText(1), QStringLiteral("View Map"));
        QVERIFY(Ui(*form_).Image1->Bitmap().isNull());
        // Without a map there is nothing to calibrate: the status line asks for one.
        QCOMPARE(Ui(*form_).SetScaleLbl->text(),
                 QStringLiteral("No map is loaded. Load a map with Load Map."));
    }
};

QTEST_MAIN(MainWindowHandlersTest)
#include "MainWindowHandlersTest.moc"
