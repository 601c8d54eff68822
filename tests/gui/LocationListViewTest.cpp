// The list box's row layout against the toolkit's own list view: side by side in one window, on
// one model over the same location list, the list box and a QListView set up as the list box
// was before it kept its own layout (single selection, uniform item sizes, no editing) go
// through the same edits, keys, clicks, wheel turns and sizes. After each step both must show
// the same pixels (read back from what the window has painted, so a row left unpainted shows)
// and agree on the scroll bars, the current and selected rows, every row's rectangle and the
// row under a grid of points.

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>
#include <functional>
#include <string>
#include <vector>

#include "Focus.h"
#include "model/LocationList.h"
#include "ui/LocationListModel.h"
#include "ui/LocationListView.h"

namespace {

std::string Line(int k) {
    return "Place " + std::to_string(k) + " \u00b0 " + std::to_string(k * 37 % 1000);
}

const std::string LongLine =
    "A line much wider than the list box: Clicked point  48\u00b0 12\u00b4 N  123\u00b0 4\u00b4 W";

QStringList BarState(const char* name, const QScrollBar* bar) {
    return {QStringLiteral("%1 range %2..%3 page %4 step %5 value %6 shown %7")
                .arg(QLatin1String(name))
                .arg(bar->minimum())
                .arg(bar->maximum())
                .arg(bar->pageStep())
                .arg(bar->singleStep())
                .arg(bar->value())
                .arg(bar->isVisible())};
}

QString RectText(QRect rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// What a view shows and answers, as lines of text.
QStringList State(const QListView* view) {
    QStringList lines = BarState("down", view->verticalScrollBar()) +
                        BarState("across", view->horizontalScrollBar());
    lines << QStringLiteral("viewport %1").arg(RectText(view->viewport()->geometry()));
    QString selected;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) {
        selected += QStringLiteral(" %1").arg(index.row());
    }
    lines << QStringLiteral("current %1 selected%2").arg(view->currentIndex().row()).arg(selected);
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        lines << QStringLiteral("row %1 at %2")
                     .arg(row)
                     .arg(RectText(view->visualRect(model->index(row, 0))));
    }
    const QSize size = view->viewport()->size();
    for (int y = -2; y < size.height() + 3; y += 3) {
        QString rows;
        for (int x :
             {-1, 0, 1, size.width() / 2, size.width() - 1, size.width(), 2 * size.width()}) {
            rows += QStringLiteral(" %1").arg(view->indexAt(QPoint(x, y)).row());
        }
        lines << QStringLiteral("y %1:%2").arg(y).arg(rows);
    }
    return lines;
}

}  // namespace

class LocationListViewTest : public QObject {
    Q_OBJECT

  private:
    QWidget* window_ = nullptr;
    LocationList lines_;
    LocationListModel* model_ = nullptr;
    QListView* reference_ = nullptr;
    LocationListView* list_ = nullptr;
    QLineEdit* elsewhere_ = nullptr;

    // Runs `step` on the reference view, then on the list box.
    void Both(const std::function<void(QListView*)>& step) {
        step(reference_);
        step(list_);
    }

    // The program's selection of `row`, as the window shows it on each view.
    void Show(int row) {
        const QModelIndex index = model_->index(row, 0);
        reference_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        reference_->scrollTo(index);
        list_->ShowSelection(row);
    }

    QPoint RowCentre(const QListView* view, int row) const {
        return view->visualRect(model_->index(row, 0)).center();
    }

    void Wheel(QListView* view, int delta) {
        const QPointF at(50, 50);
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton,
                          {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
    }

    // Both views agree after `what`.
    void Same(const char* what) {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
        const QImage painted = window_->screen()->grabWindow(window_->winId()).toImage();
        const QImage reference = painted.copy(reference_->geometry());
        const QImage list = painted.copy(list_->geometry());
        if (State(list_) != State(reference_)) {
            qWarning("after: %s", what);
        }
        QCOMPARE(State(list_), State(reference_));
        QVERIFY2(list == reference, what);
    }

    // Waits until the timer that a click on a row starts in each view, to scroll to that row
    // once no double-click can follow, has fired (the toolkit's own timer, which both share).
    void WaitForClickScroll() {
        const auto pending = [this] {
            const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
            for (QListView* view : {reference_, static_cast<QListView*>(list_)}) {
                for (const auto& timer : dispatcher->registeredTimers(view)) {
                    if (timer.interval == QApplication::doubleClickInterval() + 100) {
                        return true;
                    }
                }
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!pending(), 30000);
    }

    void Fill(int count) {
        std::vector<std::string> texts;
        for (int k = 1; k <= count; ++k) {
            texts.push_back(Line(k));
        }
        lines_.Assign(texts);
    }

  private slots:
    void init() {
        window_ = new QWidget;
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(13);
        window_->setFont(font);
        window_->resize(640, 380);
        model_ = new LocationListModel(lines_, window_);
        reference_ = new QListView(window_);
        reference_->setSelectionMode(QAbstractItemView::SingleSelection);
        reference_->setUniformItemSizes(true);
        reference_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list_ = new LocationListView(window_);
        reference_->setGeometry(16, 16, 289, 209);
        list_->setGeometry(320, 16, 289, 209);
        for (QListView* view : {reference_, static_cast<QListView*>(list_)}) {
            view->setModel(model_);
            // A click would give one of the two the focus and its focus frame.
            view->setFocusPolicy(Qt::NoFocus);
        }
        elsewhere_ = new QLineEdit(window_);
        elsewhere_->setGeometry(16, 340, 200, 24);
        Fill(10);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        QVERIFY(FocusOn(elsewhere_));
    }

    void cleanup() {
        delete window_;
        window_ = nullptr;
        lines_.SetObserver(nullptr);
        lines_.Clear();
    }

    void appendingSelectedLinesScrollsLikeTheToolkit() {
        Same("ten lines");
        // The map click's path: a line at the end, selected and scrolled into view, first while
        // all lines fit, then as the scroll bar appears, then with the list scrolled.
        for (int k = 11; k <= 40; ++k) {
            lines_.Append(Line(k));
            Show(static_cast<int>(lines_.Count()) - 1);
            Same("line appended and selected");
        }
        Show(3);
        Same("an early line selected");
        lines_.Append(Line(41));
        Same("line appended below the view");
    }

    void keysMoveTheCurrentLineLikeTheToolkit() {
        Fill(60);
        const std::vector<std::pair<Qt::Key, const char*>> keys = {
            {Qt::Key_Down, "down"}, {Qt::Key_PageDown, "page down"},
            {Qt::Key_Up, "up"},     {Qt::Key_PageUp, "page up"},
            {Qt::Key_End, "end"},   {Qt::Key_Home, "home"},
            {Qt::Key_Left, "left"}, {Qt::Key_Right, "right"}};
        for (int start : {0, 1, 12, 13, 14, 30, 46, 47, 58, 59}) {
            for (int scroll : {0, start - 5, start - 13}) {
                for (const auto& [pressed, name] : keys) {
                    const Qt::Key key = pressed;  // a lambda cannot capture a binding in clang 14
                    Both([&](QListView* view) {
                        view->selectionModel()->setCurrentIndex(
                            model_->index(start, 0), QItemSelectionModel::ClearAndSelect);
                        view->verticalScrollBar()->setValue(scroll);
                        QTest::keyClick(view, key);
                    });
                    Same(name);
                }
            }
        }
        Both([](QListView* view) { QTest::keyClick(view, Qt::Key_P); });
        Same("a letter typed");
        using Hint = QAbstractItemView::ScrollHint;
        for (Hint hint : {Hint::EnsureVisible, Hint::PositionAtTop, Hint::PositionAtBottom,
                          Hint::PositionAtCenter}) {
            for (int row : {0, 3, 30, 59, 20}) {
                Both([&](QListView* view) { view->scrollTo(model_->index(row, 0), hint); });
                Same("scrolled to a line");
            }
        }
    }

    void clicksAndTheWheelLikeTheToolkit() {
        Fill(60);
        Both([](QListView* view) { view->verticalScrollBar()->setValue(30); });
        Same("scrolled");
        Both([&](QListView* view) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCentre(view, 35));
        });
        Same("click on a line");
        Both([&](QListView* view) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              QPoint(view->viewport()->width() - 2, RowCentre(view, 36).y()));
        });
        Same("click right of a line's text");
        // The bottom line shows only in part: a click on it scrolls it into view once no
        // double-click can follow, unless the list scrolled meanwhile.
        const auto partlyShown = [](QListView* view) {
            return QPoint(5, view->viewport()->height() - 3);
        };
        Both([&](QListView* view) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, partlyShown(view));
        });
        Same("click on the line shown in part");
        WaitForClickScroll();
        Same("the clicked line scrolled into view");
        Both([&](QListView* view) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, partlyShown(view));
            Wheel(view, 120);
        });
        WaitForClickScroll();
        Same("a wheel turn right after the click keeps its place");
        Both([&](QListView* view) {
            QTest::mousePress(view->viewport(), Qt::LeftButton, {}, RowCentre(view, 33));
            QTest::mouseMove(view->viewport(), RowCentre(view, 36));
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, RowCentre(view, 36));
        });
        Same("drag from one line to another");
        Both([&](QListView* view) { Wheel(view, -240); });
        Same("wheel down two notches");
    }

    void linesAddedAndRemovedAroundTheView() {
        Fill(60);
        Show(59);
        Same("last line selected");
        lines_.Remove(59);
        Same("selected last line removed");
        Show(58);
        lines_.Remove(30);
        Same("line above the view removed");
        lines_.Remove(0);
        Same("first line removed");
        lines_.Insert(20, Line(999));
        Same("line inserted above the view");
        Both([](QListView* view) { view->verticalScrollBar()->setValue(18); });
        lines_.Insert(21, Line(998));
        Same("line inserted in the view");
        lines_.Insert(lines_.Count(), Line(997));
        Same("line added below the view");
        lines_.Append("");
        Show(static_cast<int>(lines_.Count()) - 1);
        Same("an empty last line selected");
        for (int k = 0; k < 50; ++k) {
            lines_.Remove(lines_.Count() - 1);
        }
        Same("list shrunk until the scroll bar goes");
    }

    void aLastLineWiderThanTheBoxScrollsAcross() {
        Fill(30);
        lines_.Append(LongLine);
        Show(30);
        Same("wide last line");
        Both([](QListView* view) { view->horizontalScrollBar()->setValue(40); });
        Same("scrolled across");
        Both([&](QListView* view) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              QPoint(100, RowCentre(view, 28).y()));
        });
        Same("click while scrolled across");
        Both([](QListView* view) { view->horizontalScrollBar()->setValue(0); });
        lines_.Insert(3, LongLine);
        Same("wide line in the middle");
        lines_.Append(Line(100));
        Show(32);
        Same("narrow last line again");
    }

    void sizesResetsAndTheEmptyList() {
        Fill(40);
        Show(39);
        for (int height : {150, 300, 14, 209}) {
            Both([height](QListView* view) { view->resize(289, height); });
            Same("height changed");
        }
        Both([](QListView* view) { view->resize(120, 209); });
        Same("narrower than the lines");
        Both([](QListView* view) { view->resize(289, 209); });
        Fill(3);
        Same("three lines after a reset");
        Both([&](QListView* view) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCentre(view, 1));
        });
        Same("click among three");
        lines_.Clear();
        Same("emptied");
        Both([](QListView* view) { QTest::keyClick(view, Qt::Key_Down); });
        Same("down in the empty list");
        lines_.Append(Line(1));
        Show(0);
        Same("one line");
        Both([](QListView* view) { view->setEnabled(false); });
        Same("disabled");
    }

    // A Hebrew or Arabic name is shown inside an isolate, so the coordinates after it keep their
    // order; the line itself stays as typed. A name without right-to-left text is shown as is.
    void rightToLeftNamesAreIsolatedInTheDisplayOnly() {
        const std::string hebrew = "\u05ea\u05dc \u05d0\u05d1\u05d9\u05d1";
        const std::string arabic = "\u0627\u0644\u0642\u0627\u0647\u0631\u0629";
        const std::string angles = ";   32  4 60 ;   34 46 48 ";
        lines_.Assign({hebrew + angles, arabic + angles, "Haifa" + angles, hebrew});
        const auto shown = [this](int row) { return model_->index(row, 0).data().toString(); };
        const QString fsi(QChar(0x2068));
        const QString pdi(QChar(0x2069));
        QCOMPARE(shown(0),
                 fsi + QString::fromStdString(hebrew) + pdi + QString::fromStdString(angles));
        QCOMPARE(shown(1),
                 fsi + QString::fromStdString(arabic) + pdi + QString::fromStdString(angles));
        QCOMPARE(shown(2), QString::fromStdString("Haifa" + angles));
        QCOMPARE(shown(3), fsi + QString::fromStdString(hebrew) + pdi);
        QCOMPARE(lines_.Text(0), hebrew + angles);
    }

    void focusedAndInactiveLikeTheToolkit() {
        Fill(20);
        Show(12);
        QImage focused[2];
        int k = 0;
        for (QListView* view : {reference_, static_cast<QListView*>(list_)}) {
            view->setFocusPolicy(Qt::StrongFocus);
            QVERIFY(FocusOn(view));
            QApplication::processEvents();
            focused[k++] =
                window_->screen()->grabWindow(window_->winId()).toImage().copy(view->geometry());
        }
        QCOMPARE(focused[1], focused[0]);
        QWidget other;
        other.resize(50, 50);
        other.show();
        QVERIFY(FocusOn(&other));
        Same("window inactive");
    }
};

QTEST_MAIN(LocationListViewTest)
#include "LocationListViewTest.moc"
