// The window next to other programs on the same settings file: quillmap-tool importing while the
// window is open, and two windows on one folder. Each sees what the other saved, and neither
// saves its own list over the other's.

#include <QSignalSpy>
#include <QtTest>
#include <memory>
#include <string>

#include "gui/WindowTestSupport.h"
#include "support/RunProgram.h"
#include "ui/LocationListView.h"
#include "ui/MapCanvas.h"
#include "ui/SettingsWatcher.h"

class SharedSettingsTest : public WindowTest {
    Q_OBJECT

  private:
    static void ClickMap(TForm1& form, QPoint pixel) {
        QCursor::setPos(Ui(form).Image1->mapToGlobal(pixel));
        QTest::mouseClick(Ui(form).Image1, Qt::LeftButton, {}, pixel);
    }
    static QStringList Shown(TForm1& form) {
        QStringList rows;
        const QAbstractItemModel* model = Ui(form).LocationList->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            rows << model->index(row, 0).data().toString();
        }
        return rows;
    }
    QStringList Stored() const {
        QStringList lines;
        for (const QByteArray& line : folder_->Settings().split('\n')) {
            if (line.startsWith("ListItem")) {
                lines << QString::fromUtf8(line.mid(line.indexOf('=') + 1)).chopped(1);
            }
        }
        return lines;
    }

  private slots:
    void init() { window_.Begin(); }
    void cleanup() { window_.End(); }

    void anImportByTheToolShowsAndSurvivesTheNextClick() {
        StartCalibratedWindow(*folder_, form_, dialog_);
        WriteFile(folder_->Path("two.csv"),
                  "name,latitude,longitude\nAlpha,40,-100\nBeta,35,-90\n");
        const ProgramResult result = RunProgram(
            {QUILLMAP_TOOL, "import", "--settings", folder_->Path("Mercator.ini").toStdString(),
             "USA.bmp", folder_->Path("two.csv").toStdString()});
        QCOMPARE(result.Status, 0);
        // The window takes the change in without being touched.
        QTRY_COMPARE(Ui(*form_).LocationList->model()->rowCount(), 5);
        QVERIFY(Shown(*form_).at(3).startsWith("Alpha;"));

        ClickMap(*form_, QPoint(300, 300));
        const QStringList shown = Shown(*form_);
        QCOMPARE(shown.size(), 6);
        QVERIFY(shown.at(3).startsWith("Alpha;"));
        QVERIFY(shown.at(4).startsWith("Beta;"));
        QVERIFY(shown.at(5).startsWith("Clicked point;"));
        QCOMPARE(Stored(), shown);
        QCOMPARE(Ui(*form_).Image1->MarkedBitmap().pixel(300, 300), qRgb(255, 0, 0));
        QVERIFY(messages_->messages.empty());
    }

    void twoWindowsOnOneFolderSeeEachOthersClicks() {
        StartCalibratedWindow(*folder_, form_, dialog_);
        TForm1 second(folder_->Folder());
        StartWindow(second);
        QCOMPARE(Shown(second), Shown(*form_));

        ClickMap(*form_, QPoint(300, 300));
        QTRY_COMPARE(Shown(second).size(), 4);
        ClickMap(second, QPoint(200, 400));
        QTRY_COMPARE(Shown(*form_).size(), 5);
        QCOMPARE(Shown(*form_), Shown(second));
        QCOMPARE(Stored(), Shown(second));
        QVERIFY(Shown(second).at(3).startsWith("Clicked point;   38 10 11 "));
        QVERIFY(messages_->messages.empty());
    }

    // A reload while a modal dialog is open waits for it to close.
    void aReloadWaitsForAnOpenDialog() {
        StartCalibratedWindow(*folder_, form_, dialog_);
        auto* watcher = form_->findChild<SettingsWatcher*>();
        QVERIFY(watcher);
        QSignalSpy reported(watcher, &SettingsWatcher::changed);
        int rowsWhileOpen = -1;
        HandleNextModal([&](QWidget*) {
            QByteArray bytes = folder_->Settings();
            bytes.append("ListItem04=Added by hand;   40  0  0 ;  -100  0  0 \r\n");
            WriteFile(folder_->Path("Mercator.ini"), bytes);
            // The window has been told of the change (its own handler runs before the spy's).
            QTRY_VERIFY(reported.count() > 0);
            rowsWhileOpen = Ui(*form_).LocationList->model()->rowCount();
        });
        QTest::mouseClick(Ui(*form_).AddlocBtn, Qt::LeftButton);
        QCOMPARE(rowsWhileOpen, 3);
        QTRY_COMPARE(Ui(*form_).LocationList->model()->rowCount(), 4);
    }
};

QTEST_MAIN(SharedSettingsTest)
#include "SharedSettingsTest.moc"
