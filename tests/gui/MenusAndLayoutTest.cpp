// The window's frame around its designed client area: the menu bar with every command and its
// shortcut, each menu item doing what its button or key does, the About box with the version,
// and the layout following the window's size.

#include <QAction>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>
#include <memory>
#include <set>

#include "gui/WindowTestSupport.h"
#include "support/MessageRecorder.h"
#include "ui/LocationListView.h"
#include "ui/MapCanvas.h"
#include "ui/UGetLocDlg.h"

namespace {

// What a command left behind: the window's texts and calibration, the list, the settings file,
// and the modal window it opened (its class and title), if any.
struct Outcome {
    // Class name and title joined by ": ", or empty when the command opened no modal window, so
    // two routes that open different dialogs compare unequal.
    QString modal;
    std::string status;
    bool scaling = false;
    int selected = -1;
    std::vector<std::string> lines;
    QByteArray settings;
    int page = 0;

    // Compares every field, so a field added here takes part in the menu tests without further
    // change.
    bool operator==(const Outcome&) const = default;
};

// Gives the number of lines but neither their texts nor the settings. Two outcomes can therefore
// compare unequal and still print the same description.
QString Describe(const Outcome& outcome) {
    return QStringLiteral("modal '%1', status '%2', scaling %3, %4 lines, selected %5, page %6")
        .arg(outcome.modal, QString::fromStdString(outcome.status))
        .arg(outcome.scaling)
        .arg(outcome.lines.size())
        .arg(outcome.selected)
        .arg(outcome.page);
}

// One command reached two ways: through its menu item, and through its button or key.
struct CommandRow {
    // Object names: the test finds both the action and the button with findChild, so they must
    // match the names set on the form's objects.
    const char* action;
    const char* button;  // nullptr: the Delete key released in the list
    QKeySequence keys;   // the item's shortcut; empty: none
};

}  // namespace

class MenusAndLayoutTest : public WindowTest {
    Q_OBJECT

  private:
    void StartCalibrated() {
        StartCalibratedWindow(*folder_, form_, dialog_);
        // Line 1 selected, so that Delete has something to remove.
        LocationListView* list = Ui(*form_).LocationList;
        // An item view takes mouse events on its viewport, and visualRect() answers in viewport
        // coordinates, so the click goes there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(form_->Core().List.Selected(), 1);
    }

    // Runs `command` on a freshly started window, noting and cancelling any modal it opens.
    Outcome Run(const std::function<void()>& command) {
        // Starting anew for each command keeps the effects of one route out of the outcome of the
        // next; the comparison relies on equal starting points.
        StartCalibrated();
        Outcome outcome;
        // Set at the first modal window, after which the watch does nothing more: one dialog per
        // command is noted and answered. It is only tested for null, never used to reach the
        // window again.
        QWidget* opened = nullptr;
        QTimer watch;
        // A modal dialog run with exec() holds up command() in its own event loop. Timers still
        // fire there, so this one can find the dialog and close it, which lets command() return.
        connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && !opened) {
                opened = modal;
                outcome.modal = QString::fromLatin1(modal->metaObject()->className()) + ": " +
                                modal->windowTitle();
                // The order matters: a message box is a QDialog too. If the reject came first, a
                // Yes/No question would be cancelled and the command behind it would not run.
                // Message boxes without a Yes button fall through to the reject.
                auto* box = qobject_cast<QMessageBox*>(modal);
                if (box && box->button(QMessageBox::Yes)) {
                    box->button(QMessageBox::Yes)->click();  // Rescale's question: Yes
                } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                    dialog->reject();
                }
            }
        });
        // Started only once the window is up, so that just the command's own modal windows are
        // noted.
        watch.start(10);
        command();
        watch.stop();
        // Read after the command has returned, when its dialog is already answered, so these
        // values show the state it left.
        outcome.status = form_->Core().SetScaleCaption;
        outcome.scaling = form_->Core().Scaling;
        outcome.selected = form_->Core().List.Selected();
        for (std::size_t i = 0; i < form_->Core().List.Count(); ++i) {
            outcome.lines.push_back(form_->Core().List.Text(i));
        }
        outcome.settings = folder_->Settings();
        outcome.page = Ui(*form_).PageControl1->currentIndex();
        return outcome;
    }

    // Looks the action up by object name among all the form's descendants. A wrong name yields
    // nullptr, and the warning puts that name in the test log.
    QAction* Action(const char* name) const {
        auto* action = form_->findChild<QAction*>(QString::fromLatin1(name));
        if (!action) {
            qWarning("no action %s", name);
        }
        return action;
    }

  private slots:
    // Qt Test calls init() and cleanup() around each test function, and around each data row of
    // the data-driven ones.
    void init() { window_.Begin(); }

    void cleanup() { window_.End(); }

    void menusHoldEveryCommandWithItsShortcut() {
        // The bitmap is in the folder before the window is built over it. The menus need neither a
        // calibration nor a selected line, so StartCalibrated() is not used.
        WriteBitmap(folder_->Path("USA.bmp"));
        form_ = std::make_unique<TForm1>(folder_->Folder());
        const QList<QMenu*> menus = {Ui(*form_).FileMenu, Ui(*form_).EditMenu, Ui(*form_).ViewMenu,
                                     Ui(*form_).HelpMenu};
        QStringList titles;
        for (QMenu* menu : menus) {
            titles << menu->title();
            QVERIFY(form_->menuBar()->actions().contains(menu->menuAction()));
        }
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&View", "&Help"}));
        // Returns the raw texts in menu order, with the "&" of the mnemonics and without
        // separators. The comparisons below thus fail on a moved item or a changed mnemonic as
        // well.
        const auto texts = [](const QMenu* menu) {
            QStringList items;
            for (const QAction* action : menu->actions()) {
                if (!action->isSeparator()) {
                    items << action->text();
                }
            }
            return items;
        };
        QCOMPARE(
            texts(Ui(*form_).FileMenu),
            (QStringList{"&Load Map...", "Recent &Maps", "Export &World File", "Export Geo&TIFF...",
                         "Export Control Points for &QGIS...",
                         "Export Control Points as GDAL &VRT...", "Export Places as &GeoJSON...",
                         "Export Places as &CSV...", "&Import Places...", "&Quit"}));
        // Qt shows the text after a tab in the shortcut column. Delete displays "Del" that way
        // without owning a shortcut, which is why its row in the command table expects an empty
        // key sequence.
        QCOMPARE(texts(Ui(*form_).EditMenu),
                 (QStringList{"&Undo", "&Redo", "&Add a location...", "&Rescale",
                              "&Change Name or Lat/Long...", "&Delete\tDel", "&Copy coordinates"}));
        // Only the first two items are compared, so the rest of this menu can change without
        // touching this test.
        QCOMPARE(texts(Ui(*form_).ViewMenu).mid(0, 2), (QStringList{"&Introduction", "View &Map"}));
        QCOMPARE(texts(Ui(*form_).HelpMenu), (QStringList{"&Introduction", "&About Quillmap"}));
        // Two items with one shortcut would make Qt ignore the key for both.
        std::set<QString> shortcuts;
        // Covers actions outside the menus too, and shortcuts() includes alternative keys besides
        // the main one. insert() reports false in `second` for a key already in the set, and the
        // message then names that key.
        for (const QAction* action : form_->findChildren<QAction*>()) {
            for (const QKeySequence& keys : action->shortcuts()) {
                QVERIFY2(shortcuts.insert(keys.toString()).second, qPrintable(keys.toString()));
            }
        }
    }

    void menuItemDoesWhatItsButtonDoes_data() {
        // The `<<` values of each row must follow the order of these columns, and QFETCH finds
        // them by the names given here.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QKeySequence>("keys");
        const CommandRow rows[] = {
            {"LoadMapAction", "Button1", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"AddLocationAction", "AddlocBtn", QKeySequence(Qt::CTRL | Qt::Key_L)},
            {"RescaleAction", "RescaleBtn", QKeySequence(Qt::CTRL | Qt::Key_R)},
            {"ChangeScaleAction", "ChangeScaleBtn", QKeySequence(Qt::CTRL | Qt::Key_E)},
            {"DeleteAction", nullptr, QKeySequence()},
        };
        for (const CommandRow& row : rows) {
            // The nullptr button becomes an empty string, which the test reads as "press Delete in
            // the list".
            QTest::newRow(row.action)
                << QString::fromLatin1(row.action)
                << QString::fromLatin1(row.button ? row.button : "") << row.keys;
        }
    }

    // Runs the command by button, by menu and, if it has one, by shortcut, each in its own window,
    // and expects equal outcomes that differ from doing nothing.
    void menuItemDoesWhatItsButtonDoes() {
        QFETCH(QString, action);
        QFETCH(QString, button);
        QFETCH(QKeySequence, keys);
        const QByteArray actionName = action.toLatin1();
        // An empty command gives the baseline. Without it, two routes that both do nothing would
        // compare equal and pass.
        const Outcome before = Run([] {});
        const Outcome byButton = Run([&] {
            if (button.isEmpty()) {
                QTest::keyClick(Ui(*form_).LocationList, Qt::Key_Delete);
            } else {
                QTest::mouseClick(form_->findChild<QPushButton*>(button), Qt::LeftButton);
            }
        });
        const Outcome byMenu = Run([&] { Action(actionName.constData())->trigger(); });
        QVERIFY2(byButton == byMenu, qPrintable(Describe(byButton) + " / " + Describe(byMenu)));
        QVERIFY2(!(byButton == before), qPrintable("nothing happened: " + Describe(before)));
        QCOMPARE(Action(actionName.constData())->shortcut(), keys);
        if (!keys.isEmpty()) {
            const Outcome byKeys = Run([&] { QTest::keySequence(form_.get(), keys); });
            QVERIFY2(byKeys == byMenu, qPrintable(Describe(byKeys)));
        }
    }

    void pageItemsChooseThePages() {
        StartCalibrated();
        // Begins on the first page so that Ctrl+2 has to change something. The steps after it
        // alternate between the pages, so each check needs a real switch.
        Ui(*form_).PageControl1->setCurrentWidget(Ui(*form_).TabSheet1);
        QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::Key_2));
        QCOMPARE(Ui(*form_).PageControl1->currentWidget(), Ui(*form_).TabSheet2);
        QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::Key_1));
        QCOMPARE(Ui(*form_).PageControl1->currentWidget(), Ui(*form_).TabSheet1);
        Ui(*form_).ShowMapAction->trigger();
        QCOMPARE(Ui(*form_).PageControl1->currentWidget(), Ui(*form_).TabSheet2);
        Ui(*form_).HelpIntroductionAction->trigger();
        QCOMPARE(Ui(*form_).PageControl1->currentWidget(), Ui(*form_).TabSheet1);
    }

    // The version, and where to read more: the box itself has nothing to click, so it gives the
    // address instead of the credit line's "Click here".
    void aboutShowsTheVersionAndTheAddress() {
        StartCalibrated();
        QString text;
        // Must be set up before the trigger, which opens the box. If the modal is no message box,
        // `text` stays empty and the version check fails.
        HandleNextModal([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                text = box->text();
            }
        });
        Ui(*form_).AboutAction->trigger();
        QVERIFY2(text.contains(QStringLiteral("Quillmap " QUILLMAP_VERSION)), qPrintable(text));
        // An empty version would let the check above pass on "Quillmap " alone.
        QVERIFY(!QStringLiteral(QUILLMAP_VERSION).isEmpty());
        QVERIFY2(text.contains(QStringLiteral("https://en.wikipedia.org/wiki/Mercator_projection")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Click")), qPrintable(text));
        QVERIFY(form_->isVisible());
    }

    void quitClosesTheWindow() {
        StartCalibrated();
        QTest::keySequence(form_.get(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        // The form is still owned by form_ after closing, so it can be asked whether it is
        // visible.
        QVERIFY(!form_->isVisible());
    }

    void layoutFollowsTheWindowSize_data() {
        QTest::addColumn<QSize>("client");  // asked for
        QTest::addColumn<QSize>("shown");   // what the client area gets
        QTest::newRow("designed") << QSize(1056, 710) << QSize(1056, 710);
        QTest::newRow("wider and taller") << QSize(1500, 1000) << QSize(1500, 1000);
        QTest::newRow("taller only") << QSize(1056, 900) << QSize(1056, 900);
        // A window smaller than the design scrolls its client area: ScreenFitTest.
    }

    void layoutFollowsTheWindowSize() {
        QFETCH(QSize, client);
        QFETCH(QSize, shown);
        StartCalibrated();
        // resize() sets the size of the whole window, menu bar and status bar included, so their
        // heights are added to get the client height asked for.
        const int bars = form_->menuBar()->height() + Ui(*form_).StatusBar->height();
        form_->resize(client.width(), client.height() + bars);
        // The layout may settle only after further events, so this waits; the checks below rely on
        // the final size.
        QTRY_COMPARE(Ui(*form_).ClientArea->size(), shown);
        // What the window has beyond the design. For 1500 x 1000 that is 444 x 290, for the
        // designed size 0 x 0.
        const QSize extra = shown - QSize(1056, 710);
        // A strip 20 pixels high along the bottom, as wide as the client area: at 1500 x 1000 it
        // starts at y = 980.
        QCOMPARE(Ui(*form_).StaticText1->geometry(),
                 QRect(0, shown.height() - 20, shown.width(), 20));
        // Ends where the strip begins: 690 + 290 = 980 at a height of 1000.
        QCOMPARE(Ui(*form_).PageControl1->geometry(),
                 QRect(QPoint(0, 0), QSize(1056, 690) + extra));
        QCOMPARE(Ui(*form_).Panel1->size(), QSize(1048, 659) + extra);
        // The left column keeps its place and size; the map takes the rest.
        QCOMPARE(Ui(*form_).Image1->geometry(), QRect(QPoint(391, 8), QSize(638, 649) + extra));
        // No `extra` here or for the list: these rectangles are the same in every row.
        QCOMPARE(Ui(*form_).GroupBox1->geometry(), QRect(0, 464, 385, 185));
        QCOMPARE(Ui(*form_).LocationList->geometry(), QRect(16, 104, 289, 209));
        // The status bar's y is relative to the form, so the client area's bottom edge is mapped
        // into the form's coordinates, which takes in the menu bar above it.
        QCOMPARE(Ui(*form_).StatusBar->y(),
                 Ui(*form_).ClientArea->mapTo(form_.get(), QPoint(0, shown.height())).y());
        QCOMPARE(Ui(*form_).StatusBar->width(), form_->width());
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The .moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MenusAndLayoutTest)
#include "MenusAndLayoutTest.moc"
