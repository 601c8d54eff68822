// The entry dialog's caption says what it was opened for, whichever command opened it; and the
// scale points of a map opened without any, after another map, start from empty boxes rather
// than the other map's points, while a map's own points are shown as they are.

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <vector>

#include "gui/WindowTestSupport.h"
#include "ui/LocationListView.h"
#include "ui/UGetLocDlg.h"

namespace {

// The commands that open the entry dialog.
enum class Caller { AddLocation, EditLine, ScalePoint1, ScalePoint2, ControlPoint };

// What a showing of the dialog displayed in its three edits.
struct Shown {
    QString Name;
    QString Latitude;
    QString Longitude;
    bool operator==(const Shown&) const = default;
};

Shown ShownIn(QWidget* modal) {
    auto* dialog = qobject_cast<TAddLocDlg*>(modal);
    if (dialog == nullptr) {
        return {QStringLiteral("(no entry dialog)"), {}, {}};
    }
    return {dialog->LocEdt->text(), dialog->Edit1->text(), dialog->Edit2->text()};
}

const Shown Empty{};

}  // namespace

Q_DECLARE_METATYPE(Caller)

class EntryDialogWordsTest : public WindowTest {
    Q_OBJECT

  private:
    // Change Name or Lat/Long: records what the first dialog shows and, after OK there with
    // `point1` typed in (kept as shown when empty), what the second shows, which is cancelled.
    std::vector<Shown> ChangeScalePoints(const Shown& point1 = {}) {
        std::vector<Shown> shown;
        HandleNextModal([&](QWidget* first) {
            shown.push_back(ShownIn(first));
            HandleNextModal([&](QWidget* second) { shown.push_back(ShownIn(second)); });
            auto* dialog = qobject_cast<TAddLocDlg*>(first);
            QVERIFY(dialog);
            if (!point1.Name.isEmpty()) {
                dialog->LocEdt->setText(point1.Name);
                dialog->Edit1->setText(point1.Latitude);
                dialog->Edit2->setText(point1.Longitude);
            }
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        QTest::mouseClick(Ui(*form_).ChangeScaleBtn, Qt::LeftButton);
        return shown;
    }

  private slots:
    void init() {
        window_.Begin();
        StartCalibratedWindow(*folder_, form_, dialog_);
    }

    void cleanup() { window_.End(); }

    void captionSaysWhatTheDialogIsFor_data() {
        QTest::addColumn<Caller>("caller");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Add a location")
            << Caller::AddLocation << "Enter information for new Location List entry";
        QTest::newRow("a list line edited") << Caller::EditLine << "Edit the location";
        QTest::newRow("Change Name or Lat/Long, point 1") << Caller::ScalePoint1 << "Scale point 1";
        QTest::newRow("Change Name or Lat/Long, point 2") << Caller::ScalePoint2 << "Scale point 2";
        QTest::newRow("Add control point") << Caller::ControlPoint << "Add control point";
    }

    void captionSaysWhatTheDialogIsFor() {
        QFETCH(Caller, caller);
        QFETCH(QString, caption);
        QStringList captions;
        const auto record = [&](QWidget* modal) { captions << modal->windowTitle(); };
        if (caller == Caller::ScalePoint2) {
            // Point 1 confirmed as it stands, so that the second dialog opens.
            HandleNextModal([&](QWidget* first) {
                HandleNextModal(record);
                QTest::mouseClick(qobject_cast<TAddLocDlg*>(first)->OKBtn, Qt::LeftButton);
            });
        } else {
            HandleNextModal(record);
        }
        LocationListView* list = Ui(*form_).LocationList;
        switch (caller) {
            case Caller::AddLocation:
                QTest::mouseClick(Ui(*form_).AddlocBtn, Qt::LeftButton);
                break;
            case Caller::EditLine:
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                                   list->visualRect(list->model()->index(0, 0)).center());
                break;
            case Caller::ScalePoint1:
            case Caller::ScalePoint2:
                QTest::mouseClick(Ui(*form_).ChangeScaleBtn, Qt::LeftButton);
                break;
            case Caller::ControlPoint:
                // With no place selected it asks for one.
                CoreOf(*form_).List.Select(-1);
                Named<QAction>(*form_, "AddControlPointAction")->trigger();
                break;
        }
        QTRY_VERIFY(!captions.isEmpty());
        QCOMPARE(captions.back(), caption);
        // The dialog's own heading is the same for every use.
        QCOMPARE(dialog_->Label4->text(),
                 QStringLiteral("Enter information below for a location to add to the map"));
    }

    // Mexico.bmp has no section: the points in the records are still USA.bmp's, which mean
    // nothing there. Point 1 defined for it is shown the next time; point 2, not yet defined,
    // stays empty; back on USA.bmp its own points show again.
    void scalePointsOfANewMapStartEmpty() {
        WriteBitmap(folder_->Path("Mexico.bmp"), QSize(400, 300));
        OpenMapAndWait(*form_, folder_->Path("Mexico.bmp"));
        QCOMPARE(form_->Core().MapName, std::string("Mexico.bmp"));
        QVERIFY(form_->Core().Scaling);

        const Shown juarez{QStringLiteral("Ciudad Juarez"), QStringLiteral("31 44 N"),
                           QStringLiteral("106 29 W")};
        QCOMPARE(ChangeScalePoints(juarez), (std::vector<Shown>{Empty, Empty}));
        QCOMPARE(form_->Core().ScaleLocs[0].LocName, std::string("Ciudad Juarez"));

        const std::vector<Shown> again = ChangeScalePoints();
        QCOMPARE(again.size(), std::size_t{2});
        QCOMPARE(again[0].Name, juarez.Name);
        QCOMPARE(again[0].Latitude, QStringLiteral("  31 44  0 "));
        QCOMPARE(again[0].Longitude, QStringLiteral(" -106 29  0 "));
        QCOMPARE(again[1], Empty);

        OpenMapAndWait(*form_, folder_->Path("USA.bmp"));
        const std::vector<Shown> usa = ChangeScalePoints();
        QCOMPARE(usa.size(), std::size_t{2});
        QCOMPARE(usa[0].Name, QStringLiteral("Cape Alava, WA"));
        QCOMPARE(usa[1].Name, QStringLiteral("Ballast Key, FL"));
        QCOMPARE(usa[1].Latitude, QStringLiteral("  24 31 15 "));
    }
};

QTEST_MAIN(EntryDialogWordsTest)
#include "EntryDialogWordsTest.moc"
