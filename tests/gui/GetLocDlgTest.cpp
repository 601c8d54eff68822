// The location entry dialog on real widgets: what each showing displays, how a confirmation is
// validated, which keys end a showing, and the form's layout.

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "angles/UAngles.h"
#include "gui/Focus.h"
#include "gui/Fonts.h"
#include "support/MessageRecorder.h"
#include "ui/UGetLocDlg.h"

namespace {

using Messages = std::vector<std::string>;

// Looks a control up by object name and type. A missing name, or a name whose widget is not a T,
// ends the whole test program through qFatal, so callers use the pointer without a null check.
// With T = QWidget a control of any widget class matches, which the data-driven tests need.
template <typename T>
T* Control(TAddLocDlg& dlg, const char* name) {
    T* control = dlg.findChild<T*>(QString::fromLatin1(name));
    if (!control) {
        qFatal("control %s not found", name);
    }
    return control;
}

// Runs one modal showing. `whileOpen` runs inside exec() once the dialog is shown and active; a
// showing it leaves open (also after a failed check) is cancelled, so a fault never hangs the
// test.
int RunShowing(TAddLocDlg& dlg, const std::function<void()>& whileOpen) {
    // The timer is queued before exec() and fires once exec() runs its event loop, so the lambda
    // works on an open modal dialog. exec() cannot return until the lambda has: after a click that
    // accepts the dialog, the rest of `whileOpen` still runs. The references captured here and by
    // the callers therefore stay valid.
    QTimer::singleShot(0, &dlg, [&] {
        if (QTest::qWaitForWindowActive(&dlg)) {
            whileOpen();
        } else {
            // qFail records the failure but does not return, so control goes on to the reject()
            // below and exec() still ends.
            QTest::qFail("dialog never became active", __FILE__, __LINE__);
        }
        // A showing that `whileOpen` has ended itself is already hidden and keeps its own result;
        // one still open gets Rejected here.
        if (dlg.isVisible()) {
            dlg.reject();
        }
    });
    return dlg.exec();
}

// Replaces the edit's text as typing over a selection does (QTest's key clicks know no accented
// letters).
void Type(QLineEdit* edit, const char* text) {
    // insert() replaces the selection, and an empty `text` still deletes it, which is how the rows
    // with a blank angle clear the edit.
    edit->selectAll();
    edit->insert(QString::fromUtf8(text));
}

}  // namespace

// QtTest runs the private slots as tests and calls a `..._data` slot first to fill the rows its
// namesake then runs through one by one. The tests build their own dialogs, so no fields or focus
// pass from one to another.
class GetLocDlgTest : public QObject {
    Q_OBJECT

  private slots:
    void firstShowingDisplaysEmptyFieldsWithFocusInName();
    void everyShowingDisplaysTheFields();
    void confirmation_data();
    void confirmation();
    void refusedPastes();
    void rejectedValuesSurviveCancel();
    void keys_data();
    void keys();
    void layout_data();
    void layout();
    void tabOrder();
    void form();
    void minimisedShowingComesBackWithItsOwner();
};

void GetLocDlgTest::firstShowingDisplaysEmptyFieldsWithFocusInName() {
    TAddLocDlg dlg;
    QString name, latitude, longitude;
    QWidget* focus = nullptr;
    // The lambda copies what is on screen into locals, and the comparisons wait until exec() has
    // returned.
    RunShowing(dlg, [&] {
        name = Control<QLineEdit>(dlg, "LocEdt")->text();
        latitude = Control<QLineEdit>(dlg, "Edit1")->text();
        longitude = Control<QLineEdit>(dlg, "Edit2")->text();
        // A failing QVERIFY in here leaves only the lambda, not the test function: `focus` then
        // stays null and RunShowing cancels the dialog.
        QVERIFY(WaitForFocus(Control<QLineEdit>(dlg, "LocEdt")));
        focus = QApplication::focusWidget();
    });
    QCOMPARE(name, QString());
    // The text of a zero angle: degrees in four columns, minutes and seconds in three each, then a
    // space.
    QCOMPARE(latitude, QStringLiteral("   0  0  0 "));
    QCOMPARE(longitude, QStringLiteral("   0  0  0 "));
    QCOMPARE(focus, Control<QLineEdit>(dlg, "LocEdt"));
}

// The caller loads the fields between showings (as the scale-point editing does); each showing
// displays them anew, including a name beyond ASCII, and focuses the name again even when the user
// had moved elsewhere.
void GetLocDlgTest::everyShowingDisplaysTheFields() {
    TAddLocDlg dlg;
    // Leaves the focus in the longitude before RunShowing cancels the showing. The same dialog
    // object is shown again below, so a focus that was not reset would still be there.
    RunShowing(dlg, [&] { QVERIFY(FocusOn(Control<QLineEdit>(dlg, "Edit2"))); });
    dlg.LocName = "\u0141\u00F3d\u017A M\u00E9rida";
    dlg.Latitude = -33.867778L;
    dlg.Longitude = -0.5L;
    QString name, latitude, longitude;
    QWidget* focus = nullptr;
    RunShowing(dlg, [&] {
        name = Control<QLineEdit>(dlg, "LocEdt")->text();
        latitude = Control<QLineEdit>(dlg, "Edit1")->text();
        longitude = Control<QLineEdit>(dlg, "Edit2")->text();
        QVERIFY(WaitForFocus(Control<QLineEdit>(dlg, "LocEdt")));
        focus = QApplication::focusWidget();
    });
    QCOMPARE(name, QString::fromUtf8("\u0141\u00F3d\u017A M\u00E9rida"));
    // 0.867778 degrees is 52.0667 minutes, and 0.0667 minutes is 4 seconds.
    QCOMPARE(latitude, QStringLiteral(" -33 52  4 "));
    // With 0 degrees there is no number to carry the sign, so the minus stands in the first
    // column; without it -0.5 would read like +0.5.
    QCOMPARE(longitude, QStringLiteral("-  0 30  0 "));
    QCOMPARE(focus, Control<QLineEdit>(dlg, "LocEdt"));
}

// One confirmation with OK, starting from fields Latitude 5 and Longitude 12.5, so that a field
// the attempt does not write can be told from one it does.
void GetLocDlgTest::confirmation_data() {
    // The last two columns are the dialog's fields after the attempt, not what was typed. A 12.5
    // in a refused row thus means that the longitude was never stored.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("latitudeText");
    QTest::addColumn<QString>("longitudeText");
    QTest::addColumn<Messages>("messages");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");

    // 37 + 21/60 = 37.35, and W makes the longitude negative: -(80 + 41/60) = -80.683333.
    QTest::newRow("valid, untrimmed accented name")
        << QString::fromUtf8(" M\u00e9rida ") << "37 21 N"
        << "80 41 W" << Messages{} << true << 37.35 << -80.683333;
    // 51 + 46/60 = 51.766667, and 19 + 27/60 + 36/3600 = 19.46.
    QTest::newRow("a name beyond CP1252, angles with degree, prime and double prime")
        << QString::fromUtf8("\u0141\u00F3d\u017A \u041C\u043E\u0441\u043A\u0432\u0430")
        << QString::fromUtf8("51\u00B046\u2032N") << QString::fromUtf8("19\u00B027\u203236\u2033E")
        << Messages{} << true << 51.766667 << 19.46;
    QTest::newRow("empty name is accepted") << ""
                                            << "-33.5"
                                            << "151 12 E" << Messages{} << true << -33.5 << 151.2;
    QTest::newRow("longitude has no range limit") << "Far"
                                                  << "10"
                                                  << "500" << Messages{} << true << 10.0 << 500.0;
    // Only latitudes that exist: strictly between -90 and 90; the longitude is then not read.
    const auto beyond = [](const char* shown) {
        return Messages{std::string("The latitude ") + shown +
                        " is not strictly between -90 and 90 degrees: no place on the map lies "
                        "there."};
    };
    // The refused latitude is still stored: the field is expected to hold 90, not the 5 it started
    // from.
    QTest::newRow("latitude 90") << "Pole"
                                 << "90"
                                 << "10" << beyond("90") << false << 90.0 << 12.5;
    QTest::newRow("latitude -90") << "Pole"
                                  << "-90"
                                  << "10" << beyond("-90") << false << -90.0 << 12.5;
    // This row and the next lie 0.0000001 either side of the limit. That is less than the
    // tolerance of the field comparison, so it is the acceptance and the message that tell them
    // apart from 90.
    QTest::newRow("latitude 89.9999999") << "Near"
                                         << "89.9999999"
                                         << "10" << Messages{} << true << 89.9999999 << 10.0;
    QTest::newRow("latitude 90.0000001")
        << "Past"
        << "90.0000001"
        << "10" << beyond("90.0000001") << false << 90.0000001 << 12.5;
    QTest::newRow("latitude 1000") << "Far"
                                   << "1000"
                                   << "10" << beyond("1000") << false << 1000.0 << 12.5;
    QTest::newRow("latitude 100 S") << "Far"
                                    << "100 S"
                                    << "10" << beyond("-100") << false << -100.0 << 12.5;
    // Both angles are expected in the fields although the attempt is refused, so the name may not
    // be turned down before they are read.
    QTest::newRow("a \";\" in the name")
        << "Here; there"
        << "10"
        << "20"
        << Messages{"The name holds a \";\", which would end the name in its location line."}
        << false << 10.0 << 20.0;
    // Text that cannot be parsed leaves 0 in the field, unlike blank text further down, which
    // leaves the starting value. The starting values are not zero so that the two cases differ.
    QTest::newRow("latitude abc: parser message first, longitude unread")
        << "Blacksburg, VA"
        << "abc"
        << "80 41 W"
        << Messages{"Invalid character in degrees field in string abc", "Latitude is invalid angle"}
        << false << 0.0 << 12.5;
    // The latitude is already stored when the longitude fails, so 37.35 stays beside the 0 of the
    // failed read.
    QTest::newRow("longitude 80 41 X")
        << "Blacksburg, VA"
        << "37 21 N"
        << "80 41 X"
        << Messages{"Invalid character in seconds field in string 80 41 X",
                    "Longitude is invalid angle"}
        << false << 37.35 << 0.0;
    QTest::newRow("blank latitude: only the dialog's message, latitude kept")
        << "Blacksburg, VA"
        << ""
        << "80 41 W" << Messages{"Latitude is invalid angle"} << false << 5.0 << 12.5;
    // Spaces alone count as blank, just as the empty text above does.
    QTest::newRow("blank longitude: only the dialog's message, longitude kept")
        << "Blacksburg, VA"
        << "37 21 N"
        << "   " << Messages{"Longitude is invalid angle"} << false << 37.35 << 12.5;
}

// A latitude that reads as 1e308 and a name too long for its line are refused with a message;
// set rather than typed, as a paste would put them there.
void GetLocDlgTest::refusedPastes() {
    const struct {
        QString name;
        QString latitude;
        std::string message;
    } rows[] = {
        {QStringLiteral("Far"), QStringLiteral("1e308"),
         "The latitude 1E308 is not strictly between -90 and 90 degrees: no place on the map lies "
         "there."},
        {QString(4100, QLatin1Char('n')), QStringLiteral("10"),
         "The name is too long: its location line would take 4126 bytes, and a line holds at most "
         "4096."},
    };
    // A fresh dialog and recorder for each row keep the messages of one row out of the next.
    for (const auto& row : rows) {
        TAddLocDlg dlg;
        MessageRecorder recorder;
        const int result = RunShowing(dlg, [&] {
            Control<QLineEdit>(dlg, "LocEdt")->setText(row.name);
            Control<QLineEdit>(dlg, "Edit1")->setText(row.latitude);
            // A valid longitude, so that the refusal can come only from the field the row is
            // about.
            Control<QLineEdit>(dlg, "Edit2")->setText(QStringLiteral("20"));
            QTest::mouseClick(Control<QPushButton>(dlg, "OKBtn"), Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(recorder.messages, Messages{row.message});
    }
}

// Makes one attempt per row on a dialog with known fields, notes the state right after the click
// while the dialog may still be open, and compares once the showing is over.
void GetLocDlgTest::confirmation() {
    QFETCH(QString, name);
    QFETCH(QString, latitudeText);
    QFETCH(QString, longitudeText);
    QFETCH(Messages, messages);
    QFETCH(bool, accepted);
    QFETCH(double, latitude);
    QFETCH(double, longitude);

    TAddLocDlg dlg;
    dlg.Latitude = 5;
    dlg.Longitude = 12.5;
    MessageRecorder recorder;
    bool openAfterOk = false;
    QString latitudeShown;
    const int result = RunShowing(dlg, [&] {
        Type(Control<QLineEdit>(dlg, "LocEdt"), name.toUtf8().constData());
        Type(Control<QLineEdit>(dlg, "Edit1"), latitudeText.toUtf8().constData());
        Type(Control<QLineEdit>(dlg, "Edit2"), longitudeText.toUtf8().constData());
        QTest::mouseClick(Control<QPushButton>(dlg, "OKBtn"), Qt::LeftButton);
        // mouseClick returns after the OK handler has run, so this tells whether the handler
        // closed the dialog. It has to be read here, before RunShowing cancels a showing left
        // open.
        openAfterOk = dlg.isVisible();
        latitudeShown = Control<QLineEdit>(dlg, "Edit1")->text();
    });

    QCOMPARE(recorder.messages, messages);
    QCOMPARE(result == QDialog::Accepted, accepted);
    QCOMPARE(openAfterOk, !accepted);
    QCOMPARE(latitudeShown, latitudeText);      // a message box never refills the edits
    QCOMPARE(dlg.LocName, name.toStdString());  // UTF-8, written first even by a rejected attempt
    // The expected angles are written to six decimals, so -80.683333 is about 3e-7 away from the
    // exact value. QCOMPARE's much tighter comparison of doubles would fail on that.
    QVERIFY2(std::abs(static_cast<double>(dlg.Latitude) - latitude) < 1e-6,
             QByteArray::number(static_cast<double>(dlg.Latitude), 'g', 17));
    QVERIFY2(std::abs(static_cast<double>(dlg.Longitude) - longitude) < 1e-6,
             QByteArray::number(static_cast<double>(dlg.Longitude), 'g', 17));
}

// A rejected latitude followed by Cancel: the next showing displays the typed name and the zero
// the failed read left, and the longitude it never read.
void GetLocDlgTest::rejectedValuesSurviveCancel() {
    // One dialog serves both showings, because the test is about what its fields keep in between.
    TAddLocDlg dlg;
    dlg.Longitude = -81.963611L;
    MessageRecorder recorder;
    const int first = RunShowing(dlg, [&] {
        // The N stands where the minutes belong, so the read fails there and leaves the latitude
        // at 0.
        Type(Control<QLineEdit>(dlg, "LocEdt"), "Roanoke, VA");
        Type(Control<QLineEdit>(dlg, "Edit1"), "37 N 16");
        QTest::mouseClick(Control<QPushButton>(dlg, "OKBtn"), Qt::LeftButton);
        // The refused OK leaves the dialog open, so this click is what ends the showing. Cancel
        // does not put the earlier field values back.
        QTest::mouseClick(Control<QPushButton>(dlg, "CancelBtn"), Qt::LeftButton);
    });
    QCOMPARE(first, int(QDialog::Rejected));
    QCOMPARE(recorder.messages, (Messages{"Invalid character in minutes field in string 37 N 16",
                                          "Latitude is invalid angle"}));

    QString name, latitude, longitude;
    RunShowing(dlg, [&] {
        name = Control<QLineEdit>(dlg, "LocEdt")->text();
        latitude = Control<QLineEdit>(dlg, "Edit1")->text();
        longitude = Control<QLineEdit>(dlg, "Edit2")->text();
    });
    QCOMPARE(name, QStringLiteral("Roanoke, VA"));
    QCOMPARE(latitude, QStringLiteral("   0  0  0 "));
    // 0.963611 degrees is 57.8167 minutes, and 0.8167 minutes is 48.9996 seconds, shown rounded as
    // 49 and not cut to 48.
    QCOMPARE(longitude, QStringLiteral(" -81 57 49 "));
}

// Which keys end a showing and how. Enter goes through the OK handler (so an invalid angle still
// shows its message and keeps the dialog open); in the memo it is text.
void GetLocDlgTest::keys_data() {
    // `open` is the state right after the key. Rows that stay open expect Rejected because
    // RunShowing then cancels them.
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("latitudeText");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("result");
    QTest::addColumn<Messages>("messages");

    const int accepted = QDialog::Accepted;
    const int rejected = QDialog::Rejected;
    QTest::newRow("Enter in name")
        << "LocEdt" << int(Qt::Key_Return) << "1" << false << accepted << Messages{};
    QTest::newRow("Enter in latitude")
        << "Edit1" << int(Qt::Key_Return) << "1" << false << accepted << Messages{};
    QTest::newRow("keypad Enter in longitude")
        << "Edit2" << int(Qt::Key_Enter) << "1" << false << accepted << Messages{};
    // The focus is in the longitude while the latitude is the blank one, so Enter must check the
    // whole form and not just the edit it was pressed in.
    QTest::newRow("Enter with a bad latitude") << "Edit2" << int(Qt::Key_Return) << "" << true
                                               << rejected << Messages{"Latitude is invalid angle"};
    QTest::newRow("Enter in memo")
        << "Memo1" << int(Qt::Key_Return) << "1" << true << rejected << Messages{};
    QTest::newRow("Esc in latitude")
        << "Edit1" << int(Qt::Key_Escape) << "1" << false << rejected << Messages{};
    QTest::newRow("Esc in memo") << "Memo1" << int(Qt::Key_Escape) << "1" << false << rejected
                                 << Messages{};
}

void GetLocDlgTest::keys() {
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(QString, latitudeText);
    QFETCH(bool, open);
    QFETCH(int, result);
    QFETCH(Messages, messages);

    TAddLocDlg dlg;
    MessageRecorder recorder;
    bool openAfterKey = false;
    int memoLinesAdded = 0;
    const int outcome = RunShowing(dlg, [&] {
        auto* memo = Control<QPlainTextEdit>(dlg, "Memo1");
        const int memoLines = memo->blockCount();
        // Only the latitude is typed. The name stays empty and the longitude keeps its displayed
        // zero, both of which pass, so `latitudeText` alone decides whether Enter is accepted.
        Type(Control<QLineEdit>(dlg, "Edit1"), latitudeText.toUtf8().constData());
        QWidget* widget = Control<QWidget>(dlg, target.toLatin1().constData());
        QVERIFY(FocusOn(widget));
        QTest::keyClick(widget, Qt::Key(key));
        openAfterKey = dlg.isVisible();
        // Counted as a difference, so the length of the memo's own text does not matter.
        memoLinesAdded = memo->blockCount() - memoLines;
    });
    QCOMPARE(openAfterKey, open);
    QCOMPARE(outcome, result);
    QCOMPARE(recorder.messages, messages);
    // One new line is expected for Return in the memo alone; Esc there must add none.
    QCOMPARE(memoLinesAdded, target == "Memo1" && key == Qt::Key_Return ? 1 : 0);
}

void GetLocDlgTest::layout_data() {
    // `geometry` is relative to the dialog. `text` is not compared for Bevel1 and Memo1, so it is
    // empty in their rows.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    QTest::newRow("OKBtn") << "OKBtn" << QRect(282, 356, 75, 25) << "OK";
    QTest::newRow("CancelBtn") << "CancelBtn" << QRect(394, 356, 75, 25) << "Cancel";
    QTest::newRow("Bevel1") << "Bevel1" << QRect(369, 64, 272, 225) << "";
    QTest::newRow("Memo1") << "Memo1" << QRect(24, 24, 329, 313) << "";
    // The labels beside the edits share a right edge: 408 + 34, 396 + 46 and 386 + 56 are all 442,
    // six pixels left of the edits at 448.
    QTest::newRow("Label1") << "Label1" << QRect(408, 112, 34, 16) << "Name";
    QTest::newRow("LocEdt") << "LocEdt" << QRect(448, 108, 169, 24) << "Blacksburg, VA";
    QTest::newRow("Label2") << "Label2" << QRect(396, 160, 46, 16) << "Latitude";
    QTest::newRow("Edit1") << "Edit1" << QRect(448, 156, 145, 24) << "37 21 N";
    QTest::newRow("Label3") << "Label3" << QRect(386, 208, 56, 16) << "Longitude";
    QTest::newRow("Edit2") << "Edit2" << QRect(448, 204, 145, 24) << "80 41 W";
    QTest::newRow("Label4") << "Label4" << QRect(368, 16, 273, 40)
                            << "Enter information below for a location to add to the map";
}

// Positions, sizes and design texts before any showing replaces the edits' texts.
void GetLocDlgTest::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    TAddLocDlg dlg;
    auto* control = Control<QWidget>(dlg, name.toLatin1().constData());
    QCOMPARE(control->parentWidget(), static_cast<QWidget*>(&dlg));
    QCOMPARE(control->geometry(), geometry);
    // The order of the casts matters: QLabel and QPlainTextEdit derive from QFrame, so a QFrame
    // test placed earlier would catch them and skip their own checks.
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
        QVERIFY(label->alignment() & (name == "Label4" ? Qt::AlignLeft : Qt::AlignRight));
        QCOMPARE(label->wordWrap(), name == "Label4");
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        QCOMPARE(edit->text(), text);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        QVERIFY(!memo->isReadOnly());
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(memo->toPlainText().contains("47:14.5"));
    } else if (auto* frame = qobject_cast<QFrame*>(control)) {
        QCOMPARE(frame->frameShadow(), QFrame::Sunken);
        QCOMPARE(frame->focusPolicy(), Qt::NoFocus);
    }
}

// Tab walks OK, Cancel, memo, name, latitude, longitude and wraps round; the memo passes Tab on.
void GetLocDlgTest::tabOrder() {
    TAddLocDlg dlg;
    QStringList visited;
    RunShowing(dlg, [&] {
        QWidget* at = Control<QPushButton>(dlg, "OKBtn");
        QVERIFY(FocusOn(at));
        // Six controls and a seventh stop, which must be the first again to show the wrap.
        for (int i = 0; i < 7; ++i) {
            visited << at->objectName();
            QTest::keyClick(at, Qt::Key_Tab);
            at = QApplication::focusWidget();
            // With no focus widget the walk stops here instead of using a null pointer, and the
            // short list then fails the comparison below.
            QVERIFY(at);
        }
    });
    QCOMPARE(visited,
             (QStringList{"OKBtn", "CancelBtn", "Memo1", "LocEdt", "Edit1", "Edit2", "OKBtn"}));
}

// The form itself: fixed client size without resize or min/max, the default and caption, the
// font, the background, and its place at the centre of the screen.
void GetLocDlgTest::form() {
    TAddLocDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dlg.size(), QSize(751, 414));
    QCOMPARE(dlg.minimumSize(), QSize(751, 414));
    QCOMPARE(dlg.maximumSize(), QSize(751, 414));
    QVERIFY(!(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(Control<QPushButton>(dlg, "OKBtn")->isDefault());
    QVERIFY(!Control<QPushButton>(dlg, "CancelBtn")->isDefault());
    // Compared with the family the desktop really shows, so the test also passes where Arial is
    // not installed.
    QCOMPARE(dlg.font().family(), ShownFamily("Arial"));
    QCOMPARE(dlg.font().pixelSize(), 13);
    QVERIFY(dlg.autoFillBackground());
    QCOMPARE(dlg.palette().color(QPalette::Window), QColor(180, 180, 180));

    dlg.setWindowTitle("Scale point 1");
    QPoint centre;
    QString title;
    const int result = RunShowing(dlg, [&] {
        // Position and title are read while the dialog is open, since it takes its place on the
        // screen when shown.
        centre = dlg.frameGeometry().center();
        title = dlg.windowTitle();
        // QDialog turns a close of the visible window into reject(), hence the Rejected below.
        dlg.close();  // the close box
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(title, QStringLiteral("Scale point 1"));
    const QPoint screenCentre = dlg.screen()->geometry().center();
    // Centres are whole pixels and an even width or height has no middle one, so a rounding
    // difference of one pixel, x and y added together, is allowed.
    QVERIFY2((centre - screenCentre).manhattanLength() <= 1,
             qPrintable(QString("dialog centre %1,%2").arg(centre.x()).arg(centre.y())));
}

// A window manager that offers minimise anyway (the dialog asks for no such button) iconifies the
// dialog and its owner with it: both come back, and the showing goes on.
void GetLocDlgTest::minimisedShowingComesBackWithItsOwner() {
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // Declared after its owner and so destroyed before it. In the other order the owner would
    // delete a child that lives on the stack.
    TAddLocDlg dlg(&owner);
    bool restored = false;
    const int result = RunShowing(dlg, [&] {
        // Both windows are minimised from code, standing in for the window manager.
        owner.showMinimized();
        dlg.showMinimized();
        // Runs the event loop while it waits, so the dialog can react, and gives false when the
        // time runs out.
        restored = QTest::qWaitFor([&] { return !dlg.isMinimized() && !owner.isMinimized(); });
        // A minimised window still counts as visible, so this checks that the showing has not
        // ended, which `restored` alone does not tell.
        QVERIFY(dlg.isVisible());
        QVERIFY(owner.isVisible());
        QTest::keyClick(Control<QLineEdit>(dlg, "LocEdt"), Qt::Key_Escape);
    });
    QVERIFY(restored);
    QCOMPARE(result, int(QDialog::Rejected));
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because a Q_OBJECT class defined in a .cpp needs its generated code in the same file.
QTEST_MAIN(GetLocDlgTest)
#include "GetLocDlgTest.moc"
