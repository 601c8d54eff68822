#include "ui/UGetLocDlg.h"

#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include "angles/UAngles.h"
#include "model/LocationLine.h"
#include "model/PlaceCheck.h"
#include "platform/Messages.h"
#include "ui/CoreText.h"
#include "ui/DesignFont.h"
#include "ui/DialogFrame.h"
#include "ui/SystemColours.h"

namespace {

const char* const HelpText =
    "Give the latitude (the north/south angle measured from the equator) and the longitude "
    "(the east/west angle measured from the meridian of Greenwich) of each location in one of "
    "three forms:\n"
    "\n"
    "- degrees alone, which may carry a decimal point and a fraction, for example 74.625;\n"
    "- degrees and minutes, separated by a space, a colon or a comma, for example 47:14.5;\n"
    "- degrees, minutes and seconds, three numbers separated by spaces, colons or commas, for "
    "example 47, 14, 24.\n"
    "\n"
    "An N, S, E or W, or a minus sign, may stand before or after an angle. S, W and the minus "
    "sign make the angle negative: a west longitude takes W or a minus sign before or after it, "
    "and a south latitude takes S or a minus sign before or after it.";

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, const QRect& rect) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(rect);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* designText, const QRect& rect) {
    auto* edit = new QLineEdit(QString::fromLatin1(designText), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(rect);
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, const QRect& rect) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(rect);
    return button;
}

}  // namespace

TAddLocDlg::TAddLocDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("AddLocDlg"));
    setWindowTitle(QStringLiteral("Dialog"));
    setFixedSize(751, 414);
    setFont(ArialFont(13));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ActiveBorderColour());
    setPalette(colours);
    setAutoFillBackground(true);

    CreateControls();
    SetTabOrder();
    connect(OKBtn, &QPushButton::clicked, this, &TAddLocDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TAddLocDlg::CreateControls() {
    // Creation order is stacking order: the bevel goes first so that the labels and edits it
    // frames lie above it.
    OKBtn = MakeButton(this, "OKBtn", "OK", QRect(282, 356, 75, 25));
    OKBtn->setDefault(true);
    CancelBtn = MakeButton(this, "CancelBtn", "Cancel", QRect(394, 356, 75, 25));
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(369, 64, 272, 225);

    // A plain-text edit keeps Enter for itself (a new line), so only the one-line edits let Enter
    // reach the default button; Tab still moves on, as in the other controls.
    Memo1 = new QPlainTextEdit(QString::fromLatin1(HelpText), this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(24, 24, 329, 313);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);

    // The labels' right edges all sit at 442, 6 pixels before their edits; right alignment keeps
    // the text against that edge whatever the font's metrics.
    const Qt::Alignment rightAligned = Qt::AlignRight | Qt::AlignVCenter;
    Label1 = MakeLabel(this, "Label1", "Name", QRect(408, 112, 34, 16));
    Label1->setAlignment(rightAligned);
    LocEdt = MakeEdit(this, "LocEdt", "Blacksburg, VA", QRect(448, 108, 169, 24));
    Label2 = MakeLabel(this, "Label2", "Latitude", QRect(396, 160, 46, 16));
    Label2->setAlignment(rightAligned);
    Edit1 = MakeEdit(this, "Edit1", "37 21 N", QRect(448, 156, 145, 24));
    Label3 = MakeLabel(this, "Label3", "Longitude", QRect(386, 208, 56, 16));
    Label3->setAlignment(rightAligned);
    Edit2 = MakeEdit(this, "Edit2", "80 41 W", QRect(448, 204, 145, 24));
    Label4 = MakeLabel(this, "Label4", "Enter information below for a location to add to the map",
                       QRect(368, 16, 273, 40));
    Label4->setWordWrap(true);
}

void TAddLocDlg::SetTabOrder() {
    QWidget::setTabOrder(OKBtn, CancelBtn);
    QWidget::setTabOrder(CancelBtn, Memo1);
    QWidget::setTabOrder(Memo1, LocEdt);
    QWidget::setTabOrder(LocEdt, Edit1);
    QWidget::setTabOrder(Edit1, Edit2);
}

void TAddLocDlg::CentreOnScreen() {
    const QScreen* target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!target) {
        return;
    }
    QRect frame = frameGeometry();
    frame.moveCenter(target->geometry().center());
    move(frame.topLeft());
}

void TAddLocDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show is the window system restoring the dialog; only a showing by the
    // program refills the edits, so the user's texts survive everything else.
    if (!event->spontaneous()) {
        AskForCloseBoxOnly(*this);
        CentreOnScreen();
        FormActivate();
        // Without a window manager nothing hands a new window the keyboard; ask for it, so that
        // typing goes into the dialog and not into the blocked main window.
        activateWindow();
    }
}

void TAddLocDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The dialog asks for no minimise button, but a window manager may offer one anyway, and
    // iconify the owner with it: the program would vanish behind a hidden modal dialog. Both
    // come back at once, as a dialog without that button would have stayed.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        QTimer::singleShot(0, this, [this] {
            if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
                owner && owner->isMinimized()) {
                owner->showNormal();
            }
            if (isVisible()) {
                showNormal();
                activateWindow();
            }
        });
    }
}

void TAddLocDlg::FormActivate() {
    const bool blank = ShowBlank;
    const AngleForm form = ShowPrecise ? AngleForm::Precise : AngleForm::WholeSeconds;
    ShowBlank = false;
    ShowPrecise = false;
    LocEdt->setText(blank ? QString() : FromCore(LocName));
    Edit1->setText(blank ? QString() : FromCore(LineAngleText(Latitude, form)));
    Edit2->setText(blank ? QString() : FromCore(LineAngleText(Longitude, form)));
    LocEdt->setFocus(Qt::OtherFocusReason);
}

void TAddLocDlg::OKBtnClick() {
    LocName = ToCore(LocEdt->text());
    // The longitude is read only after the latitude has been, so a rejected latitude leaves
    // Longitude as it was.
    std::string message;
    if (!StrToAngle(ToCore(Edit1->text()), Latitude)) {
        message = "Latitude is invalid angle";
    } else if (const std::string problem = LatitudeProblem(Latitude); !problem.empty()) {
        // A latitude that reads but lies at or beyond a pole has no place on any Mercator map.
        message = AsSentence(problem);
    } else if (!StrToAngle(ToCore(Edit2->text()), Longitude)) {
        message = "Longitude is invalid angle";
    } else if (const std::string name = PlaceNameProblem(LocName, Latitude, Longitude);
               !name.empty()) {
        // The name's line must read back: a ";" would end the name, a very long name the line.
        message = AsSentence(name);
    }
    if (!message.empty()) {
        ShowMessage(message);
        return;
    }
    accept();
}
