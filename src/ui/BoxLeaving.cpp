/*
 * Turns focus changes among a set of text boxes into one signal, left(), sent when the focus moves
 * to another widget of the same window. An event filter on the boxes sees each loss of focus and
 * sorts it by reason and by the new focus widget.
 */
#include "ui/BoxLeaving.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

BoxLeaving::BoxLeaving(std::initializer_list<QLineEdit*> boxes, QWidget* window)
    : QObject(window), boxes_(boxes), window_(window) {
    setObjectName(QStringLiteral("BoxLeaving"));
    for (QLineEdit* box : boxes_) {
        box->installEventFilter(this);
    }
}

BoxLeaving::~BoxLeaving() {
    Stop();
}

// Reaches through the box pointers, so it must run while the boxes still exist. It empties the
// list, so a second call, such as the destructor's, does nothing.
void BoxLeaving::Stop() {
    for (QLineEdit* box : boxes_) {
        box->removeEventFilter(this);
    }
    boxes_.clear();
}

bool BoxLeaving::Watched(const QObject* object) const {
    return std::find(boxes_.begin(), boxes_.end(), object) != boxes_.end();
}

void BoxLeaving::ClickAsUser(QPushButton* button) const {
    if (Watched(QApplication::focusWidget()) && button->isVisible()) {
        button->setFocus(Qt::ShortcutFocusReason);
    }
    button->click();
}

bool BoxLeaving::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && Watched(watched)) {
        const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
        // Qt has already made the new control the focus widget when it tells the old one.
        const QWidget* next = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::MenuBarFocusReason && next != nullptr && next->window() == window_) {
            emit left();
        }
    }
    return QObject::eventFilter(watched, event);
}
