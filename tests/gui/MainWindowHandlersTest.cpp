// The window's handlers on the real widgets over a calibrated map: a click on the map adds its
// entry, a typed place is added through the entry dialog, leaving a scale-point box saves,
// holding Delete removes one line, Load Map goes through its dialog, and a start-up without
// the default map shows the error box.

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "gui/WindowTestSupport.h"
#include "support/MessageRecorder.h"
#include "ui/LocationListView.h"
#include "ui/MapCanvas.h"
#include "ui/UGetLocDlg.h"

class MainWindowHandlersTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<MessageRecorder> messages_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TAddLocDlg> dialog_;

    // The window started on USA.bmp, which its settings calibrate at once.
    void StartCalibrated() {
        StartCalibratedWindow(*folder_, form_, dialog_);
        QCOMPARE(form_->Core.List.Count(), std::size_t{3});
    }

    std::string LastLine() const { return form_->Core.List.Text(form_->Core.List.Count() - 1); }

  private slots:
    void init() {
        folder_ = std::make_unique<ProgramFolder>();
        messages_ = std::make_unique<MessageRecorder>();
    }

    void cleanup() {
        dialog_.reset();
        form_.reset();
        messages_.reset();
        folder_.reset();
    }

    void clickOnTheMapAddsTheClickedPoint() {
        StartCalibrated();
        // The handler reads where the cursor is when it runs.
        QCursor::setPos(form_->Image1->mapToGlobal(QPoint(300, 300)));
        QTest::mouseClick(form_->Image1, Qt::LeftButton, {}, QPoint(300, 300));
        const std::string line = "Clicked point;   38 10 11 ;  -104 52 33 ";
        QCOMPARE(LastLine(), line);
        QCOMPARE(form_->LocationList->SelectedRow(), 3);
        QCOMPARE(form_->LocationList->model()->index(3, 0).data().toString(),
                 QString::fromStdString(line));
        QCOMPARE(form_->Image1->Bitmap().pixel(300, 300), qRgb(255, 0, 0));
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
        QTest::mouseClick(form_->AddlocBtn, Qt::LeftButton);
        QCOMPARE(caption, QStringLiteral("Enter information for new Location List entry"));
        QCOMPARE(LastLine(), std::string("Four Corners;   36 59 56 ;  -109  2 42 "));
        const TDefinedloc* record = form_->Core.List.Record(3);
        QVERIFY(record);
        QCOMPARE(record->PixelX, 246);
        QCOMPARE(record->PixelY, 326);  // a typed place truncates its row offset first
        QCOMPARE(form_->Core.MarkX, 246);
    }

    void leavingAScalePointBoxSavesIt() {
        StartCalibrated();
        form_->ScaleLoc2Edt->setFocus(Qt::MouseFocusReason);
        form_->ScaleLoc2Edt->selectAll();
        QTest::keyClicks(form_->ScaleLoc2Edt, "Key West, FL; 24 33 N; 81 47 W");
        QTest::mouseClick(form_->LocationList->viewport(), Qt::LeftButton, {}, QPoint(5, 200));
        const QByteArray settings = folder_->Settings();
        QVERIFY(settings.contains("Sname2=Key West, FL"));
        QVERIFY(settings.contains("Latitude2=24.55"));
        QVERIFY(settings.contains("ListItem03=Cape Alava, WA"));
    }

    void holdingDeleteRemovesOneLine() {
        StartCalibrated();
        LocationListView* list = form_->LocationList;
        list->setFocus();
        const QRect last = list->visualRect(list->model()->index(2, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, last.center());
        QCOMPARE(form_->Core.List.Selected(), 2);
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
        QCOMPARE(form_->Core.List.Count(), std::size_t{2});
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->SelectedRow(), 1);  // the new last line
        const QByteArray settings = folder_->Settings();
        QVERIFY(settings.contains("ListItem02=Estcourt Station"));
        QVERIFY(!settings.contains("ListItem03"));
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
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QCOMPARE(form_->Core.MapName, std::string("Europe.bmp"));
        QCOMPARE(form_->PageControl1->tabText(1), QStringLiteral("View map Europe.bmp"));
        QCOMPARE(form_->Image1->Bitmap().size(), QSize(50, 40));
        QCOMPARE(QDir::current().canonicalPath(), QDir(folder_->Path("maps")).canonicalPath());
        QCOMPARE(form_->Core.List.Count(), std::size_t{0});  // no section for this map

        // The next showing offers the last file again; cancelling it changes nothing.
        QString offered;
        HandleNextModal([&](QWidget* modal) {
            offered = qobject_cast<QFileDialog*>(modal)->selectedFiles().value(0);
        });
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QCOMPARE(QFileInfo(offered).canonicalFilePath(), QFileInfo(other).canonicalFilePath());
        QCOMPARE(form_->Core.MapName, std::string("Europe.bmp"));
    }

    void startUpWithoutTheDefaultMapShowsTheErrorBox() {
        form_ = std::make_unique<TForm1>(folder_->Folder());
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        HandleNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            text = box->text();
            icon = box->icon();
        });
        StartWindow(*form_);
        QTRY_VERIFY(!text.isEmpty());
        QVERIFY2(text.contains("USA.bmp"), qPrintable(text));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(form_->LocationList->model()->rowCount(), 5);
        QCOMPARE(form_->PageControl1->tabText(1), QStringLiteral("View Map"));
        QVERIFY(form_->Image1->Bitmap().isNull());
        // Without a map there is nothing to calibrate: the status line asks for one.
        QCOMPARE(form_->SetScaleLbl->text(),
                 QStringLiteral("No map is loaded. Load a map with Load Map."));
    }
};

QTEST_MAIN(MainWindowHandlersTest)
#include "MainWindowHandlersTest.moc"
