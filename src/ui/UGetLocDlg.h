#pragma once
// The location entry dialog: one place, a name and two angle texts, validated when the user
// confirms. The program keeps one instance for its whole run; the three public fields keep their
// values from one showing to the next, and every showing displays what they hold.
//
// Caller protocol: optionally set LocName/Latitude/Longitude, set the caption with
// setWindowTitle, call exec(); on QDialog::Accepted read the three fields. Rejected (Cancel, Esc,
// the close box) means nothing was entered, although a rejected confirmation attempt may already
// have written some of the fields.

#include <QDialog>
#include <string>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

class TAddLocDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TAddLocDlg(QWidget* parent = nullptr);

    // The form's parts, in the order the form declares them.
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QFrame* Bevel1;
    QPlainTextEdit* Memo1;
    QLabel* Label1;
    QLineEdit* LocEdt;
    QLabel* Label2;
    QLineEdit* Edit1;
    QLabel* Label3;
    QLineEdit* Edit2;
    QLabel* Label4;

    // Reads the three edits into the fields; accepts only when both angles read, the latitude lies
    // strictly between -90 and 90 degrees and the name can stand in a location line (no ";", at
    // most MaxLocationLineBytes with its angles).
    void OKBtnClick();
    // Fills the edits from the fields and puts the focus in the name edit.
    void FormActivate();

    std::string LocName;        // UTF-8, as typed: untrimmed
    long double Latitude = 0;   // decimal degrees, north positive
    long double Longitude = 0;  // decimal degrees, east positive
    // When set, the next showing starts with empty edits instead of the fields' texts (a list
    // line that holds no place is being edited); the showing clears it.
    bool ShowBlank = false;
    // When set, the edits show the angles with the precision they hold (AngleToPreciseStr)
    // rather than in whole seconds; the showing clears it.
    bool ShowPrecise = false;

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void CreateControls();
    void SetTabOrder();
    void CentreOnScreen();
};
