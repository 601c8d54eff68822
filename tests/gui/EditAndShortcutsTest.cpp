// Editing a place in its list line (double-click, Enter; OK and Cancel), undo and redo from the
// keyboard and the Edit menu, and the keys of the window's commands, on the real widgets over a
// calibrated map.

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "angles/UAngles.h"
#include "gui/WindowTestSupport.h"
#include "support/MessageRecorder.h"
#include "ui/LocationListView.h"
#include "ui/MapCanvas.h"
#include "ui/UGetLocDlg.h"

// Drives a calibrated window with simulated mouse and key events, then checks the outcome in the
// core's list, in the widgets and in the settings file. A fresh window is opened before each test
// row and ended after it, so no test relies on what another changed. Handlers for modal dialogs
// are registered before the event that opens the dialog. The counts rest on the calibrated map
// starting with three places, Four Corners first, so a click on the map makes four and an undo
// makes three again.
class EditAndShortcutsTest : public WindowTest {
    Q_OBJECT

  private:
    // The point is in the coordinates of the list's viewport, so events built from it must be sent
    // to viewport() and not to the list itself.
    QPoint RowCentre(int row) const {
        return Ui(*form_)
            .LocationList->visualRect(Ui(*form_).LocationList->model()->index(row, 0))
            .center();
    }

    // Focus can arrive later, through the event loop, so the check retries instead of testing
    // once. Keys sent before that could miss the widget.
    void FocusOn(QWidget* widget) {
        widget->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(widget->hasFocus());
    }

    // Answers the entry dialog that opens next: checks what it shows, types `latitude` and
    // presses OK, or presses Cancel when `latitude` is empty.
    void AnswerDialog(const QString& shownName, const QString& shownLatitude,
                      const QString& latitude) {
        // The captures are copies because AnswerDialog returns before the dialog opens; references
        // to its parameters would dangle by then.
        HandleNextModal([=](QWidget* modal) {
            auto* dialog = qobject_cast<TAddLocDlg*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit the location"));
            QCOMPARE(dialog->LocEdt->text(), shownName);
            QCOMPARE(dialog->Edit1->text(), shownLatitude);
            if (latitude.isEmpty()) {
                QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
                return;
            }
            dialog->Edit1->setText(latitude);
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
    }

  private slots:
    void init() {
        // Begin comes first, since the next line already uses folder_.
        window_.Begin();
        StartCalibratedWindow(*folder_, form_, dialog_);
    }

    void cleanup() { window_.End(); }

    void editingALine_data() {
        // The four rows cross two ways of opening the dialog with two ways of leaving it. The
        // latitude column doubles as the choice of button, so a row that presses OK needs a text
        // here.
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("latitude");  // typed; empty: Cancel
        QTest::newRow("double-click, OK") << false << "37 30 N";
        QTest::newRow("Enter, OK") << true << "37 30 N";
        QTest::newRow("double-click, Cancel") << false << "";
        QTest::newRow("Enter, Cancel") << true << "";
    }

    void editingALine() {
        QFETCH(bool, byEnter);
        QFETCH(QString, latitude);
        // Taken before the edit, so that a cancelled row can show the file unchanged byte for
        // byte.
        const QByteArray before = folder_->Settings();
        LocationListView* list = Ui(*form_).LocationList;
        // The dialog must show the latitude as AngleToStr writes it, so the expected text is made
        // from the stored record before the edit changes it.
        const QString shownLatitude =
            QString::fromStdString(AngleToStr(form_->Core().List.Record(0)->Latitude));
        AnswerDialog(QStringLiteral("Four Corners"), shownLatitude, latitude);
        if (byEnter) {
            // Return carries no position, so a single click first makes row 0 the line to be
            // edited. The double-click below names its row by itself.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCentre(0));
            FocusOn(list);
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, RowCentre(0));
        }
        // Holds for OK and Cancel alike: an edit replaces the line in place, so no fourth entry
        // appears and row 0 stays selected.
        QCOMPARE(form_->Core().List.Count(), std::size_t{3});
        QCOMPARE(form_->Core().List.Selected(), 0);
        if (latitude.isEmpty()) {
            // Cancel leaves no trace: the same line, the same settings and no step to undo.
            QCOMPARE(form_->Core().List.Text(0),
                     std::string("Four Corners;   36 59 56 ;  -109  2 42 "));
            QCOMPARE(folder_->Settings(), before);
            QVERIFY(!Ui(*form_).UndoAction->isEnabled());
            return;
        }
        // The list stores a normal form and not the typed text: "37 30 N" gains zero seconds and
        // loses its letter, north being positive. The longitude was not touched and stays -109 2
        // 42.
        const std::string line = "Four Corners;   37 30  0 ;  -109  2 42 ";
        QCOMPARE(form_->Core().List.Text(0), line);
        // The new line has to reach the view's model and the settings file as well as the core.
        // Keys in the file count from 01, so row 0 is ListItem01.
        QCOMPARE(list->model()->index(0, 0).data().toString(), QString::fromStdString(line));
        QVERIFY(folder_->Settings().contains(QByteArray("ListItem01=") + line.c_str() + "\r\n"));
        // The edited place carries the red mark at its new pixel.
        const TDefinedloc* record = form_->Core().List.Record(0);
        QCOMPARE(Ui(*form_).Image1->MarkedBitmap().pixel(record->PixelX, record->PixelY),
                 qRgb(255, 0, 0));
        QVERIFY(Ui(*form_).UndoAction->isEnabled());
        QVERIFY(messages_->messages.empty());
    }

    void undoAndRedoFromTheKeyboard() {
        QVERIFY(!Ui(*form_).UndoAction->isEnabled());
        QVERIFY(!Ui(*form_).RedoAction->isEnabled());
        // The two snapshots, this one and `clicked`, are the states that undo and redo must
        // restore exactly, file included.
        const QByteArray start = folder_->Settings();
        // The simulated click carries its own position; the real pointer is put on the same pixel
        // so that both name 300, 300.
        QCursor::setPos(Ui(*form_).Image1->mapToGlobal(QPoint(300, 300)));
        QTest::mouseClick(Ui(*form_).Image1, Qt::LeftButton, {}, QPoint(300, 300));
        QCOMPARE(form_->Core().List.Count(), std::size_t{4});
        const QByteArray clicked = folder_->Settings();
        QVERIFY(Ui(*form_).UndoAction->isEnabled());

        // The list gets the focus because in a text box Ctrl+Z undoes typing, as
        // ctrlZInABoxIsTheBoxsOwnUndo shows.
        FocusOn(Ui(*form_).LocationList);
        QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(form_->Core().List.Count(), std::size_t{3});
        QCOMPARE(Ui(*form_).LocationList->model()->rowCount(), 3);
        QCOMPARE(folder_->Settings(), start);
        // The map was reloaded: the undone point's red mark is gone.
        QCOMPARE(Ui(*form_).Image1->MarkedBitmap().pixel(300, 300), qRgb(255, 255, 255));
        QVERIFY(!Ui(*form_).UndoAction->isEnabled());
        QVERIFY(Ui(*form_).RedoAction->isEnabled());

        // Each pass redoes and then undoes, so the second key starts from the same state as the
        // first: three places, then four, then three again.
        for (const QKeySequence& redo :
             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
            QTest::keySequence(form_.get(), redo);
            QCOMPARE(form_->Core().List.Count(), std::size_t{4});
            QCOMPARE(folder_->Settings(), clicked);
            QCOMPARE(Ui(*form_).Image1->MarkedBitmap().pixel(300, 300), qRgb(255, 0, 0));
            Ui(*form_).UndoAction->trigger();  // the menu item does the same as the key
            QCOMPARE(folder_->Settings(), start);
        }
    }

    void ctrlZInABoxIsTheBoxsOwnUndo() {
        // The click gives the window a step to undo. Without it the last check could not tell
        // whether Ctrl+Z had reached the list.
        QCursor::setPos(Ui(*form_).Image1->mapToGlobal(QPoint(300, 300)));
        QTest::mouseClick(Ui(*form_).Image1, Qt::LeftButton, {}, QPoint(300, 300));
        const QString text = Ui(*form_).ScaleLoc1Edt->text();
        FocusOn(Ui(*form_).ScaleLoc1Edt);
        // Puts the cursor at the end with nothing selected, so that the "x" is appended; a
        // selection would be replaced by it.
        Ui(*form_).ScaleLoc1Edt->end(false);
        QTest::keyClicks(Ui(*form_).ScaleLoc1Edt, "x");
        QCOMPARE(Ui(*form_).ScaleLoc1Edt->text(), text + "x");
        QTest::keySequence(Ui(*form_).ScaleLoc1Edt, QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(Ui(*form_).ScaleLoc1Edt->text(), text);
        QCOMPARE(form_->Core().List.Count(), std::size_t{4});  // the list's change stays
    }

    void keysDoWhatTheButtonsDo() {
        // Starts on TabSheet1 so that F2 has a page to change; a key that did nothing would fail
        // the next check.
        Ui(*form_).PageControl1->setCurrentWidget(Ui(*form_).TabSheet1);
        QTest::keyClick(form_.get(), Qt::Key_F2);
        QCOMPARE(Ui(*form_).PageControl1->currentWidget(), Ui(*form_).TabSheet2);
        QTest::keyClick(form_.get(), Qt::Key_F1);
        QCOMPARE(Ui(*form_).PageControl1->currentWidget(), Ui(*form_).TabSheet1);
        QTest::keyClick(form_.get(), Qt::Key_F2);

        // Ctrl+L opens the entry dialog as the button does.
        QString caption;
        // The handler only reads the title and leaves the closing of the dialog to
        // HandleNextModal.
        HandleNextModal([&](QWidget* modal) { caption = modal->windowTitle(); });
        QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::Key_L));
        QCOMPARE(caption, QStringLiteral("Enter information for new Location List entry"));

        // Ctrl+O opens the Load Map dialog.
        bool fileDialog = false;
        // The cast gives null for anything but a file dialog, so the flag stays false if another
        // modal opens.
        HandleNextModal([&](QWidget* modal) { fileDialog = qobject_cast<QFileDialog*>(modal); });
        form_->activateWindow();  // shortcuts go to the active window
        QTRY_COMPARE(QApplication::activeWindow(), form_.get());
        QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QVERIFY(fileDialog);

        // Ctrl+R in an edited scale-point box saves the box first, as a click on Rescale does by
        // taking the focus, then rescales.
        form_->activateWindow();  // shortcuts go to the active window
        QTRY_COMPARE(QApplication::activeWindow(), form_.get());
        FocusOn(Ui(*form_).ScaleLoc2Edt);
        // With the old text selected, the typed text replaces it. It is still unsaved when Ctrl+R
        // is pressed, which is the case under test.
        Ui(*form_).ScaleLoc2Edt->selectAll();
        QTest::keyClicks(Ui(*form_).ScaleLoc2Edt, "Key West, FL; 24 33 N; 81 47 W");
        // Rescaling asks a question first, so its answer must be waiting before the key is sent.
        AnswerNextQuestion();
        QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::Key_R));
        QTRY_VERIFY(form_->Core().Scaling);
        // The name ends at the first semicolon, not at the comma: "Key West, FL; 24 33 N; 81 47 W"
        // gives "Key West, FL".
        QVERIFY(folder_->Settings().contains("Sname2=Key West, FL"));
        QVERIFY(form_->Core().Scaling);
        // 22 is the length of "Click 1st scale point:"; whatever the caption says after it is not
        // compared.
        QCOMPARE(form_->Core().SetScaleCaption.substr(0, 22),
                 std::string("Click 1st scale point:"));

        // The buttons name their keys.
        const std::pair<QPushButton*, QString> buttons[] = {{Ui(*form_).AddlocBtn, "Ctrl+L"},
                                                            {Ui(*form_).RescaleBtn, "Ctrl+R"},
                                                            {Ui(*form_).Button1, "Ctrl+O"}};
        for (const auto& [button, keys] : buttons) {
            QVERIFY2(button->toolTip().contains(keys), qPrintable(button->toolTip()));
        }
    }

    // The program's own window makes its entry dialog at its first showing, and keeps that one:
    // its fields stay from one showing to the next.
    void theEntryDialogIsMadeWhenFirstNeeded() {
        // The window from init came with an entry dialog already made. Both are dropped so that
        // the new TForm1 starts without one.
        dialog_.reset();
        form_.reset();
        form_ = std::make_unique<TForm1>(folder_->Folder());
        form_->CreateAddLocDlgWhenNeeded();
        StartWindow(*form_);
        Ui(*form_).PageControl1->setCurrentWidget(Ui(*form_).TabSheet2);
        // Starting the window must not create the dialog; otherwise the test would not cover its
        // making on first use.
        QVERIFY(form_->findChild<TAddLocDlg*>() == nullptr);
        QStringList names;
        // The first pass fills in the dialog and presses OK; the empty string makes the second
        // pass only read what is shown.
        for (const char* typed : {"Made on first use", ""}) {
            HandleNextModal([&, typed](QWidget* modal) {
                auto* dialog = qobject_cast<TAddLocDlg*>(modal);
                QVERIFY(dialog);
                QCOMPARE(dialog->windowTitle(),
                         QStringLiteral("Enter information for new Location List entry"));
                names << dialog->LocEdt->text();
                if (*typed != '\0') {
                    dialog->LocEdt->setText(QString::fromUtf8(typed));
                    dialog->Edit1->setText(QStringLiteral("40"));
                    dialog->Edit2->setText(QStringLiteral("-100"));
                    QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
                }
            });
            QTest::mouseClick(Ui(*form_).AddlocBtn, Qt::LeftButton);
        }
        // One dialog after two showings means the second reused the first. Its name box was empty
        // at first, then still held the text typed in the first pass.
        QCOMPARE(form_->findChildren<TAddLocDlg*>().size(), 1);
        QCOMPARE(names, (QStringList{QString(), QStringLiteral("Made on first use")}));
    }
};

QTEST_MAIN(EditAndShortcutsTest)
#include "EditAndShortcutsTest.moc"
