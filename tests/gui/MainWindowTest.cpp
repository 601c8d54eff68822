// The main window's frame on real widgets: its controls and their layout, the help text inside
// its margins, the rule for leaving a scale-point box, the list's user and program selections,
// key releases, the credit line, the error box and the start-up activation.

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <memory>
#include <stdexcept>

#include "gui/Focus.h"
#include "gui/Fonts.h"
#include "gui/WindowTestSupport.h"
#include "support/MessageRecorder.h"
#include "ui/KestrinUtils.h"
#include "ui/LocationListView.h"
#include "ui/MapCanvas.h"
#include "ui/MessageBoxes.h"
#include "ui/WebPageOpener.h"

namespace {

// One expected control of the window, looked up by its object name in
// controlsAreLaidOutAsDesigned. The position is relative to the parent, so Label2 at 24,88 is
// measured from the corner of Panel1, not of the window. The kind is checked with inherits(), so a
// subclass of the named class passes too, while the parent's object name must match exactly.
struct ControlRow {
    const char* name;
    const char* kind;
    const char* parent;
    QRect geometry;  // an empty size: sized to its text, only the top-left is fixed
    // Null leaves the text out of the check; an empty string demands an empty text, as for
    // Scale1PixelLbl.
    const char* text;
    // Compared with QFont::pixelSize(), which is -1 for a font sized in points, so a control's
    // font has to be set in pixels to match.
    int pixelSize;
    bool bold;
    bool italic;
};

// The window as designed, before its start-up changes any text.
const ControlRow Layout[] = {
    {"PageControl1", "QTabWidget", "ClientArea", {0, 0, 1056, 690}, nullptr, 13, false, false},
    {"Memo1", "TMemo", "TabSheet1", {24, 24, 985, 609}, nullptr, 16, false, false},
    {"Panel1", "QFrame", "TabSheet2", {0, 0, 1048, 659}, nullptr, 13, false, false},
    {"SetScaleLbl",
     "QLabel",
     "Panel1",
     {16, 8, 329, 57},
     "Click 1st scale point:",
     16,
     true,
     false},
    {"Label2", "QLabel", "Panel1", {24, 88, 0, 0}, "Defined locations", 13, true, false},
    {"Image1", "MapCanvas", "Panel1", {391, 8, 638, 649}, nullptr, 13, false, false},
    {"LocationList", "LocationListView", "Panel1", {16, 104, 289, 209}, nullptr, 13, false, false},
    {"AddlocBtn", "QPushButton", "Panel1", {24, 336, 145, 25}, "Add a location", 13, false, false},
    {"RescaleBtn", "QPushButton", "Panel1", {24, 368, 145, 25}, "Rescale", 13, false, false},
    {"GroupBox1",
     "QGroupBox",
     "Panel1",
     {0, 464, 385, 185},
     "Current Map Scaling Points",
     13,
     false,
     false},
    {"Button1", "QPushButton", "Panel1", {24, 408, 145, 25}, "Load Map", 13, false, false},
    {"ChangeScaleBtn",
     "QPushButton",
     "GroupBox1",
     {192, 16, 177, 25},
     "Change Name or  Lat/Long",
     13,
     false,
     true},
    {"Label3", "QLabel", "GroupBox1", {32, 32, 0, 0}, "Scale Loc 1", 13, false, false},
    {"ScaleLoc1Edt",
     "QLineEdit",
     "GroupBox1",
     {32, 48, 337, 24},
     "Cape Alava, WA; 48 10 N; 124 44 W",
     13,
     false,
     false},
    {"Scale1PixelLbl", "QLabel", "GroupBox1", {32, 70, 158, 17}, "", 15, false, false},
    {"Label4", "QLabel", "GroupBox1", {32, 104, 0, 0}, "Scale Loc 2", 13, false, false},
    {"ScaleLoc2Edt",
     "QLineEdit",
     "GroupBox1",
     {32, 128, 337, 24},
     "Ballast Key, FL; 24 31 15 N; 81 57 49 W",
     13,
     false,
     false},
    {"Scale2PixelLbl", "QLabel", "GroupBox1", {32, 150, 158, 17}, "", 15, false, false},
    {"StaticText1", "QLabel", "ClientArea", {0, 690, 1056, 20}, nullptr, 13, true, false},
};

// Tries the four text-bearing classes in turn and returns an empty string for any other. A row in
// Layout for another class therefore needs a null text: with a non-empty one it would be compared
// with the empty string and fail.
QString ShownText(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        return button->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return edit->text();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
        return group->title();
    }
    return {};
}

}  // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each and the slots
// ending in _data supplying rows. Tests that only inspect a freshly built window make a local
// TForm1; those that need a running one go through Start() or StartWindow() and keep it in form_.
class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    // Declared first so that it is destroyed last: the window works on files in this folder and
    // has to be gone before it. cleanup() releases the three members in the same order.
    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<MessageRecorder> messages_;
    // Stays empty in tests that build their own local window.
    std::unique_ptr<TForm1> form_;

    // A started window on a map without settings: no section yet, so any save shows up as
    // a new Mercator.ini.
    void Start() {
        form_ = std::make_unique<TForm1>(folder_->Folder());
        StartWindow(*form_);
        // The boxes, the list and the map are on the second page, while the window opens on the
        // first. A control on a hidden page cannot take the focus or show a selection to click on.
        Ui(*form_).PageControl1->setCurrentWidget(Ui(*form_).TabSheet2);
    }

    // Any settings text at all counts as a save. This works only because the folder starts without
    // settings, so a test that writes some beforehand cannot use it.
    bool Saved() const { return !folder_->Settings().isEmpty(); }

    // Puts the focus in the first box and types a valid scale point there, which any save
    // then writes.
    void FocusFirstBox() {
        QVERIFY(FocusOn(Ui(*form_).ScaleLoc1Edt, Qt::MouseFocusReason));
        // The box already holds text, so everything is selected first and the typed line replaces
        // it instead of being inserted into it.
        Ui(*form_).ScaleLoc1Edt->selectAll();
        QTest::keyClicks(Ui(*form_).ScaleLoc1Edt, "Alpha; 10 N; 20 W");
        // Typing alone must not save. If it did, the later checks on what leaving the box does
        // would prove nothing.
        QVERIFY(!Saved());
    }

  private slots:
    // Runs before every test and also before every data row, so each row gets its own folder and
    // its own empty record of messages.
    void init() {
        folder_ = std::make_unique<ProgramFolder>();
        // The map has to be in place before a test builds its window on the folder.
        WriteBitmap(folder_->Path("USA.bmp"));
        messages_ = std::make_unique<MessageRecorder>();
    }

    // Runs after a failed test as well. Resetting a pointer that is already empty does nothing, so
    // a test may destroy the window itself, as boxIsNotLeftAtExit does.
    void cleanup() {
        form_.reset();
        messages_.reset();
        folder_.reset();
    }

    void controlsAreLaidOutAsDesigned() {
        TForm1 form(folder_->Folder());
        QCOMPARE(form.windowTitle(), QStringLiteral("Quillmap"));
        // The designed client area sits whole between the menu bar and the status bar.
        QCOMPARE(Ui(form).ClientArea->size(), QSize(1056, 710));
        // Translates the client area's corner into window coordinates, so that it can be compared
        // with the menu bar and the status bar wherever it sits in the widget tree.
        const QRect client(Ui(form).ClientArea->mapTo(&form, QPoint(0, 0)),
                           Ui(form).ClientArea->size());
        QVERIFY(form.isAncestorOf(Ui(form).ClientArea));
        // QRect::bottom() is the last row inside the rectangle, y + height - 1, so the next free
        // row is one further. A menu bar at 0 with a height of 22 has its bottom at 21, and the
        // client area must then start at 22.
        QCOMPARE(client.y(), form.menuBar()->geometry().bottom() + 1);
        QCOMPARE(Ui(form).StatusBar->y(), client.bottom() + 1);
        // The three heights must add up with no gap. The 710 in the middle is the 690 of
        // PageControl1 plus the 20 of StaticText1 below it.
        QCOMPARE(form.size().height(),
                 form.menuBar()->height() + 710 + Ui(form).StatusBar->height());
        for (const ControlRow& row : Layout) {
            const auto* control = form.findChild<QWidget*>(QString::fromLatin1(row.name));
            // The row's name is passed as the message because the loop would otherwise fail
            // without telling which control was missing.
            QVERIFY2(control, row.name);
            QVERIFY2(control->inherits(row.kind), row.name);
            QCOMPARE(control->parentWidget()->objectName(), QString::fromLatin1(row.parent));
            // A zero width or height makes the rectangle empty but keeps its corner, so {24, 88,
            // 0, 0} still fixes the position at 24,88. The width depends on the font's metrics, so
            // it only has to be large enough for the text.
            if (row.geometry.isEmpty()) {
                QCOMPARE(control->pos(), row.geometry.topLeft());
                QVERIFY2(control->width() >= control->sizeHint().width(), row.name);
            } else {
                QCOMPARE(control->geometry(), row.geometry);
            }
            if (row.text) {
                QCOMPARE(ShownText(control), QString::fromLatin1(row.text));
            }
            QCOMPARE(control->font().family(), ShownFamily("Arial"));
            QCOMPARE(control->font().pixelSize(), row.pixelSize);
            QCOMPARE(control->font().bold(), row.bold);
            QCOMPARE(control->font().italic(), row.italic);
        }
        // Fixed pitch and underlining are not columns of the table, so the controls that have them
        // are checked by hand.
        QVERIFY(Ui(form).ScaleLoc2Edt->font().fixedPitch());
        QVERIFY(Ui(form).StaticText1->font().underline());
    }

    void pagesColoursAndCreditLine() {
        TForm1 form(folder_->Folder());
        QCOMPARE(Ui(form).PageControl1->count(), 2);
        QCOMPARE(Ui(form).PageControl1->currentWidget(), Ui(form).TabSheet1);
        QCOMPARE(Ui(form).PageControl1->tabText(0), QStringLiteral("Introduction"));
        QCOMPARE(Ui(form).PageControl1->tabText(1), QStringLiteral("View Map"));
        // The same colour serves as the paper in helpTextLiesInsideItsMargins, where every pixel
        // that differs from it counts as text. Change both together.
        QCOMPARE(Ui(form).Memo1->palette().color(QPalette::Base), QColor(255, 255, 225));
        QCOMPARE(Ui(form).Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(Ui(form).Memo1->lineWrapMode(), QTextEdit::WidgetWidth);
        QVERIFY(!Ui(form).Memo1->isReadOnly());
        QCOMPARE(Ui(form).SetScaleLbl->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(Ui(form).SetScaleLbl->wordWrap());
        QCOMPARE(Ui(form).ChangeScaleBtn->palette().color(QPalette::ButtonText), QColor(Qt::red));
        QCOMPARE(Ui(form).StaticText1->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(Ui(form).StaticText1->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(Ui(form).StaticText1->focusPolicy(), Qt::NoFocus);
        // The alignment is a set of flags and also carries a vertical part, so only the horizontal
        // bit is tested.
        QVERIFY(Ui(form).StaticText1->alignment() & Qt::AlignHCenter);
        // The table leaves this label's text unchecked; here it only has to be present.
        QVERIFY(!Ui(form).StaticText1->text().isEmpty());
    }

    void listShowsTheDefaultLines() {
        TForm1 form(folder_->Folder());
        // Five lines, the last of them a single space. The comparison is exact, so an empty last
        // line would fail.
        const QStringList expected = {"Cape Alava, WA; 48 10 N; 124 44 W",
                                      "Ballast key, FL; 24 31 15 N; 81 57 49 W",
                                      "Four Corners; 36 59 56 N; 109 2 42 W",
                                      "Estcourt Station, ME; 47 27 58 N; 69 13 47 W", " "};
        const QAbstractItemModel* model = Ui(form).LocationList->model();
        QCOMPARE(model->rowCount(), int(expected.size()));
        for (int row = 0; row < model->rowCount(); ++row) {
            QCOMPARE(model->index(row, 0).data().toString(), expected.at(row));
        }
        QCOMPARE(model->rowCount(model->index(0, 0)), 0);  // a flat list
        // Row 9 lies beyond the five rows, and asking for it must give an invalid value rather
        // than a line.
        QVERIFY(!model->index(9, 0).data().isValid());
        QCOMPARE(Ui(form).LocationList->selectionMode(), QAbstractItemView::SingleSelection);
    }

    // Walks Qt's focus chain from the list and compares each stop with the expected one. The list
    // stands at both ends of the array, so the test also proves that the order closes into a ring.
    void tabOrderFollowsTheDesign() {
        TForm1 form(folder_->Folder());
        const QWidget* const expected[] = {
            Ui(form).LocationList, Ui(form).AddlocBtn,    Ui(form).RescaleBtn,
            Ui(form).ScaleLoc1Edt, Ui(form).ScaleLoc2Edt, Ui(form).ChangeScaleBtn,
            Ui(form).Button1,      Ui(form).Image1,       Ui(form).PageControl1->tabBar(),
            Ui(form).Memo1,        Ui(form).LocationList};
        const QWidget* tabs = Ui(form).PageControl1->tabBar();
        QWidget* at = Ui(form).LocationList;
        for (std::size_t i = 1; i < std::size(expected); ++i) {
            do {
                // Steps over whatever is not a stop of its own: widgets that Tab does not reach,
                // the window, the tab widget itself and the inner widgets of its tab bar.
                // Visibility is not considered, so controls of both pages appear in one walk
                // although only one page is shown at a time.
                at = at->nextInFocusChain();
            } while (!(at->focusPolicy() & Qt::TabFocus) || at->isWindow() ||
                     at == Ui(form).PageControl1 || (at != tabs && tabs->isAncestorOf(at)));
            QVERIFY2(at == expected[i], qPrintable(at->objectName()));
        }
        QCOMPARE(Ui(form).Image1->focusPolicy(), Qt::StrongFocus);  // the map's keyboard path
    }

    void loadMapDialogSettings() {
        // Must come before the first LoadMapDlg() call, since that call creates the dialog as a
        // child of the window.
        TForm1 form(folder_->Folder());
        // Built only when first asked for, then kept.
        QVERIFY(!form.findChild<QFileDialog*>());
        QFileDialog* dialog = TForm1TestAccess::LoadMapDlg(form);
        QCOMPARE(TForm1TestAccess::LoadMapDlg(form), dialog);
        QCOMPARE(dialog->parentWidget(), &form);
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        const QStringList filters = dialog->nameFilters();
        // The order matters at the ends only: the combined filter comes first and the catch-all
        // last, while the single formats just have to be present.
        QCOMPARE(filters.first(),
                 QStringLiteral("Maps (*.bmp *.png *.jpg *.jpeg *.tif *.tiff *.gif *.webp)"));
        QVERIFY(filters.contains(QStringLiteral("BMP Image (*.bmp)")));
        QVERIFY(filters.contains(QStringLiteral("TIFF Image (*.tif *.tiff)")));
        QCOMPARE(filters.last(), QStringLiteral("All files (*)"));
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("bmp"));
        QVERIFY(!dialog->testOption(QFileDialog::ReadOnly));
        QVERIFY(dialog->isSizeGripEnabled());
        // canonicalPath() resolves symbolic links and the dot, so two spellings of the same folder
        // compare equal.
        QCOMPARE(QDir(dialog->directory()).canonicalPath(),
                 QDir(folder_->Path(".")).canonicalPath());
    }

    void loadMapDialogOpensAtTheBundledMapsOfAnInstalledProgram() {
        // The folder has to exist: canonicalPath() returns an empty string for a missing one, and
        // the comparison below would then no longer show where the dialog opens.
        QVERIFY(QDir().mkpath(folder_->Path("share/quillmap")));
        // The third place is the one the dialog is expected to open at. It differs from both the
        // program folder and the settings file's folder, so opening at either of those fails.
        const ProgramPlaces installed{true,
                                      folder_->Folder() + "home/Mercator.ini",
                                      folder_->Folder() + "share/quillmap/",
                                      {}};
        TForm1 form(installed);
        QCOMPARE(QDir(TForm1TestAccess::LoadMapDlg(form)->directory()).canonicalPath(),
                 QDir(folder_->Path("share/quillmap")).canonicalPath());
    }

    // Checks the margins on the rendered picture rather than on document settings: it grabs the
    // memo, finds the bounding box of all pixels that are not paper, and compares that with the
    // client rectangle.
    void helpTextLiesInsideItsMargins() {
        form_ = std::make_unique<TForm1>(folder_->Folder());
        StartWindow(*form_);
        QCOMPARE(Ui(*form_).PageControl1->currentWidget(), Ui(*form_).TabSheet1);
        TMemo* memo = Ui(*form_).Memo1;
        QFile help(":/Introduction.txt");
        QVERIFY(help.open(QIODevice::ReadOnly));
        // The expected text passes through the same reformatting as the shown one, so this
        // compares what was loaded, not how it is wrapped. Its line ends are turned into the
        // single newlines that toPlainText() returns.
        const std::string reformatted = ReformatMemoText(help.readAll().toStdString());
        QCOMPARE(memo->toPlainText(),
                 QString::fromStdString(reformatted).replace(QStringLiteral("\r\n"), "\n"));

        // The client rectangle: inside the frame, left of the scroll bar.
        QRect client = memo->contentsRect();
        // QRect::right() is the last column inside, so the client area ends one pixel before the
        // scroll bar begins.
        client.setRight(memo->verticalScrollBar()->mapTo(memo, QPoint(0, 0)).x() - 1);
        const QImage shown = memo->grab().toImage();
        const QColor paper(255, 255, 225);
        QRect ink;  // bounding box of the text's pixels
        for (int y = client.top(); y <= client.bottom(); ++y) {
            for (int x = client.left(); x <= client.right(); ++x) {
                if (QColor(shown.pixel(x, y)) != paper) {
                    // Uniting with a null rectangle yields the other one, so the first text pixel
                    // starts the box and each later one widens it.
                    ink |= QRect(x, y, 1, 1);
                }
            }
        }
        QVERIFY(!ink.isEmpty());
        // Pulls every side in by 20 pixels. With a client area starting at column 1, for example,
        // the leftmost text pixel may be at 21 but not at 20.
        QVERIFY2(client.adjusted(20, 20, -20, -20).contains(ink),
                 qPrintable(QStringLiteral("ink %1,%2 %3x%4")
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())));
        // The text starts at the margins, not somewhere further in.
        QVERIFY(ink.left() < client.left() + 30 && ink.top() < client.top() + 30);
    }

    // Most targets are object names; "tab" and "key" are special words that the test turns into a
    // click on a page tab and a press of the Tab key.
    void leavingABoxForAnotherControlSavesBeforeItsClick_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("button") << "AddlocBtn";
        QTest::newRow("list") << "LocationList";
        QTest::newRow("other box") << "ScaleLoc2Edt";
        QTest::newRow("page tab") << "tab";
        QTest::newRow("Tab key") << "key";
    }

    void leavingABoxForAnotherControlSavesBeforeItsClick() {
        QFETCH(QString, target);
        Start();
        FocusFirstBox();
        // The button's click, while still scaling, shows its message: by then the save
        // must have happened.
        bool savedBeforeClick = false;
        // Takes the place of the recorder for this test. It looks at the settings at the moment
        // the message appears, because a check after the click could not tell whether the save
        // came before or after it.
        SetMessageHandler([&](const std::string&) { savedBeforeClick = Saved(); });
        if (target == "tab") {
            QTabBar* tabs = Ui(*form_).PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        } else if (target == "key") {
            QTest::keyClick(Ui(*form_).ScaleLoc1Edt, Qt::Key_Tab);
        } else {
            auto* control = form_->findChild<QWidget*>(target);
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5));
        }
        QVERIFY(!Ui(*form_).ScaleLoc1Edt->hasFocus());
        QVERIFY(folder_->Settings().contains("Sname1=Alpha"));
        // Only the button's click brings a message, so only this row can prove the order. The
        // others show just that the box was left and saved.
        if (target == "AddlocBtn") {
            QVERIFY(savedBeforeClick);
        }
    }

    // The map takes the focus for its keyboard path: a click on it leaves the box as a click
    // on any other control does.
    void clickOnTheMapTakesTheFocusAndLeavesTheBox() {
        Start();
        FocusFirstBox();
        CoreOf(*form_).Scaling = false;  // so the click itself saves nothing either way
        CoreOf(*form_).ScaleClicks = 2;
        QTest::mouseClick(Ui(*form_).Image1, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(Ui(*form_).Image1->hasFocus());
        QVERIFY(!Ui(*form_).ScaleLoc1Edt->hasFocus());
    }

    void boxIsNotLeftWhenTheWindowLosesActivation() {
        Start();
        FocusFirstBox();
        QWidget other;
        other.show();
        other.activateWindow();
        // Waits until the other window is really active. Without that the box might never lose the
        // keyboard, and the test would pass without trying anything.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        other.close();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        // The test never sets the focus again: the box must get it back simply because its window
        // is active once more.
        QVERIFY(Ui(*form_).ScaleLoc1Edt->hasFocus());
        QVERIFY(!Saved());
    }

    void boxIsNotLeftForAModalBox() {
        Start();
        FocusFirstBox();
        bool opened = false;
        // Has to be set up before exec(), which blocks in its own event loop until the box is
        // closed.
        HandleNextModal([&](QWidget*) { opened = true; });
        QMessageBox box(QMessageBox::NoIcon, "Quillmap", "modal", QMessageBox::Ok, form_.get());
        box.exec();
        // Shows that the modal box did appear; otherwise the missing save would prove nothing.
        QVERIFY(opened);
        QVERIFY(!Saved());
    }

    // A right click on the box opens its context menu, and a menu of the window opened over
    // it takes the keyboard for a while: neither leaves the box, whose text is saved only when
    // the user then leaves it for another control.
    void boxIsNotLeftForAPopupMenu_data() {
        QTest::addColumn<QString>("menu");
        QTest::newRow("the box's context menu") << "context";
        QTest::newRow("a menu of the window") << "window";
    }

    void boxIsNotLeftForAPopupMenu() {
        QFETCH(QString, menu);
        Start();
        FocusFirstBox();
        if (menu == "context") {
            const QPoint at(5, 5);
            // The event carries the point twice: in the box's own coordinates and on the screen,
            // where the menu opens.
            QContextMenuEvent open(QContextMenuEvent::Mouse, at,
                                   Ui(*form_).ScaleLoc1Edt->mapToGlobal(at));
            QApplication::sendEvent(Ui(*form_).ScaleLoc1Edt, &open);
        } else {
            QMenuBar* bar = form_->menuBar();
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              bar->actionGeometry(Ui(*form_).EditMenu->menuAction()).center());
        }
        // Polls, since the menu may appear only after further events are handled. Closing it is
        // likewise waited for below.
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QVERIFY(!Saved());
        QApplication::activePopupWidget()->close();
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QVERIFY(WaitForFocus(Ui(*form_).ScaleLoc1Edt));
        QVERIFY(!Saved());
        // The counter-check: after the menu a real leave still saves, so the absence of a save
        // above was not due to a rule that had stopped working.
        QTest::keyClick(Ui(*form_).ScaleLoc1Edt, Qt::Key_Tab);
        QVERIFY(folder_->Settings().contains("Sname1=Alpha"));
    }

    void boxIsNotLeftAtExit() {
        Start();
        FocusFirstBox();
        // Destroys the window while the box has the focus and unsaved text. The folder outlives
        // it, so the settings can still be read afterwards.
        form_.reset();
        QVERIFY(!Saved());
    }

    void programSelectionRaisesNoClick() {
        Start();
        CoreOf(*form_).Scaling = false;  // a click would highlight a line's place
        for (const char* line : {"A; 10 N; 10 E", "B; 20 N; 20 E"}) {
            auto record = std::make_unique<TDefinedloc>();
            record->PixelX = 100;
            record->PixelY = 120;
            CoreOf(*form_).List.Append(line, std::move(record));
        }
        // Selects through the core, as the program does. The view must follow to row 1 without
        // reporting a click back, which MarkX still at -1 shows.
        CoreOf(*form_).List.Select(1);
        QCOMPARE(Ui(*form_).LocationList->SelectedRow(), 1);
        QCOMPARE(form_->Core().MarkX, -1);  // nothing highlighted

        // The user's selection does reach the core, and highlights.
        const QRect first =
            Ui(*form_).LocationList->visualRect(Ui(*form_).LocationList->model()->index(0, 0));
        // visualRect() is in the coordinates of the viewport, so the click goes there and not to
        // the list widget around it.
        QTest::mouseClick(Ui(*form_).LocationList->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(form_->Core().List.Selected(), 0);
        QCOMPARE(form_->Core().MarkX, 100);
        QCOMPARE(form_->Core().MarkY, 120);
        // Both lines have the same pixel position, so MarkX would still be 100 from the mouse
        // click. Clearing it makes the next check prove that the arrow key highlighted again.
        CoreOf(*form_).MarkX = -1;
        QTest::keyClick(Ui(*form_).LocationList, Qt::Key_Down);
        QCOMPARE(form_->Core().List.Selected(), 1);
        QCOMPARE(form_->Core().MarkX, 100);
    }

    // Plays a held Delete key as a system may report it: one press, three repeated release and
    // press pairs, then the real release. Only the release without the repeat flag may delete, so
    // the count stays at 3 through the repeats and then drops to 2, not lower.
    void keyReleasesReachTheCoreOncePerRealRelease() {
        Start();
        for (const char* line : {"A; 10 N; 10 E", "B; 20 N; 20 E", "C; 30 N; 30 E"}) {
            CoreOf(*form_).List.Append(line);
        }
        CoreOf(*form_).List.Select(0);
        QVERIFY(FocusOn(Ui(*form_).LocationList));
        LocationListView* list = Ui(*form_).LocationList;
        auto send = [list](QEvent::Type type, int key, bool autoRepeat) {
            QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
            QApplication::sendEvent(list, &event);
        };
        send(QEvent::KeyPress, Qt::Key_Delete, false);
        for (int repeat = 0; repeat < 3; ++repeat) {
            send(QEvent::KeyRelease, Qt::Key_Delete, true);
            send(QEvent::KeyPress, Qt::Key_Delete, true);
        }
        QCOMPARE(form_->Core().List.Count(), std::size_t{3});
        send(QEvent::KeyRelease, Qt::Key_Delete, false);
        QCOMPARE(form_->Core().List.Count(), std::size_t{2});
        // The first line was selected, so the second has moved up to index 0.
        QCOMPARE(form_->Core().List.Text(0), std::string("B; 20 N; 20 E"));
    }

    // Which key releases over the list delete the selected line: Delete with or without Shift,
    // Ctrl or the keypad; no other key, the full stop (which has Delete's code 46 among Qt's key
    // codes) and Backspace included.
    void whichKeysDeleteALine_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << true;
        QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << int(Qt::ControlModifier) << true;
        QTest::newRow("keypad Delete") << int(Qt::Key_Delete) << int(Qt::KeypadModifier) << true;
        QTest::newRow("full stop") << int(Qt::Key_Period) << int(Qt::NoModifier) << false;
        QTest::newRow("keypad full stop")
            << int(Qt::Key_Period) << int(Qt::KeypadModifier) << false;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << false;
        QTest::newRow("letter N") << int(Qt::Key_N) << int(Qt::NoModifier) << false;
        QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier) << false;
    }

    void whichKeysDeleteALine() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, deletes);
        Start();
        for (const char* line : {"A; 10 N; 10 E", "B; 20 N; 20 E", "C; 30 N; 30 E"}) {
            CoreOf(*form_).List.Append(line);
        }
        // Selecting the middle line makes index 1 tell both outcomes apart: after a deletion C has
        // moved up into it, otherwise it still holds B.
        CoreOf(*form_).List.Select(1);
        QVERIFY(FocusOn(Ui(*form_).LocationList));
        QTest::keyClick(Ui(*form_).LocationList, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form_->Core().List.Count(), std::size_t{deletes ? 2u : 3u});
        QCOMPARE(form_->Core().List.Text(1),
                 std::string(deletes ? "C; 30 N; 30 E" : "B; 20 N; 20 E"));
    }

    // The credit line runs the desktop's opener with the web page's address and judges by its
    // exit status: an opener that cannot be started or fails brings a message with the address.
    void creditLineOpensTheWebPage_data() {
        QTest::addColumn<QString>("opener");  // a shell command run as the opener
        QTest::addColumn<bool>("message");
        QTest::newRow("browser started") << "exit 0" << false;
        QTest::newRow("opener fails") << "exit 3" << true;
        // The shell kills itself, so the opener ends by a signal and not with an exit status of
        // its own.
        QTest::newRow("opener killed") << "kill -9 $$" << true;
        QTest::newRow("no opener") << "" << true;
    }

    void creditLineOpensTheWebPage() {
        QFETCH(QString, opener);
        QFETCH(bool, message);
        Start();
        const QString asked = folder_->Path("asked");
        const QString script = folder_->Path("opener");
        // The script writes down its arguments before it runs the row's command, so the address is
        // on record even when that command fails or kills the shell.
        WriteFile(script, ("#!/bin/sh\necho \"$@\" > '" + asked + "'\n" + opener + "\n").toUtf8());
        // A script can be started only with execute permission. The call replaces the whole set of
        // permissions, so reading and writing are named again.
        QVERIFY(
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // An empty opener points to a file that is never written, so the start itself fails.
        Named<WebPageOpener>(*form_, "WebPageOpener")->Program =
            opener.isEmpty() ? folder_->Path("missing-opener") : script;
        const std::size_t lines = form_->Core().List.Count();
        // The label is 1056 by 20 pixels with its text centred, so this point lies close to the
        // middle of the line.
        QTest::mouseClick(Ui(*form_).StaticText1, Qt::LeftButton, {}, QPoint(500, 10));
        // The opener's end has been handled once the window no longer holds it.
        QTRY_VERIFY(form_->findChildren<QProcess*>().isEmpty());
        const std::string address = "https://en.wikipedia.org/wiki/Mercator_projection";
        if (message) {
            QCOMPARE(messages_->messages.size(), std::size_t{1});
            QVERIFY2(messages_->messages.front().find(address) != std::string::npos,
                     messages_->messages.front().c_str());
        } else {
            QVERIFY(messages_->messages.empty());
        }
        // With no opener nothing has written the file. In the other rows it also proves that the
        // click started the script, since an empty process list alone would hold after a click
        // without effect. Trimming removes the newline that echo adds.
        if (!opener.isEmpty()) {
            QCOMPARE(ReadFile(asked).trimmed().toStdString(), address);
        }
        QCOMPARE(form_->Core().List.Count(), lines);
    }

    void messageBoxShowsTheTextOverTheWindow() {
        Start();
        // Replaces the recorder set up in init(), so that the message opens a real box for the
        // callback to inspect.
        InstallMessageBoxHandler();
        ShownMessageBox shown;
        HandleNextModal([&](QWidget* modal) { shown.Record(modal); });
        // Mixes characters inside and outside Latin-1, so decoding the bytes as anything but UTF-8
        // would change the text and fail the comparison below.
        ShowMessage("48\u00B0 10\u00B4 N \u0141\u00F3d\u017A");  // core text is UTF-8
        QCOMPARE(shown.title, QStringLiteral("Quillmap"));
        QCOMPARE(shown.text, QString::fromUtf8("48\u00B0 10\u00B4 N \u0141\u00F3d\u017A"));
        QCOMPARE(shown.parent, form_.get());
        QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void startUpRunsOncePerRun() {
        Start();
        // The list is empty after Start(), so this line is the only one, and a second start-up
        // would show as a count other than 1.
        CoreOf(*form_).List.Append("kept");
        // Another window comes and goes, and so does a modal box: neither is a first
        // activation, so the map is not loaded again (which would empty the list).
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        other.close();
        HandleNextModal([](QWidget*) {});
        QMessageBox box(QMessageBox::NoIcon, "Quillmap", "modal", QMessageBox::Ok, form_.get());
        box.exec();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        // A start-up that an activation starts is queued; it has run once these are delivered.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(form_->Core().List.Count(), std::size_t{1});
    }
};

// Supplies main() with an application object and runs the slots of the class. The generated file
// included below is needed because the class with Q_OBJECT is declared in a source file and not in
// a header.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
