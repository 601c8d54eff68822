#pragma once
// When the user leaves a text box whose text the core takes over on leaving (the scale-point
// boxes). A box is left only when another control of its own window takes the focus: the whole
// window losing activation (another application, a modal box or dialog) and a popup menu keep the
// box as the window's focus. A key or menu item that does what a button does is the click on the
// button, which moves the focus to it first, so that leaving a box that way counts too.

#include <QObject>
#include <initializer_list>
#include <vector>

class QLineEdit;
class QPushButton;

class BoxLeaving : public QObject {
    Q_OBJECT

  public:
    BoxLeaving(std::initializer_list<QLineEdit*> boxes, QWidget* window);
    ~BoxLeaving() override;

    // Presses `button` as a click does: when one of the boxes has the focus, the focus moves to
    // the button first (the box is left), then the button is clicked.
    void ClickAsUser(QPushButton* button) const;

    // No box counts as left from now on: the window is being taken apart, and the focus moving
    // out of a box then is no user leaving it.
    void Stop();

  signals:
    void left();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool Watched(const QObject* object) const;

    std::vector<QLineEdit*> boxes_;
    QWidget* window_;
};
