#pragma once
// Focus in GUI tests: a test that needs the keyboard focus somewhere puts it there and waits for
// it, because the focus moves only once its window is active, which takes a while on a slow or
// loaded machine (and happens later than the call with a window manager).

#include <QWidget>
#include <QtTest>

// Gives `widget` the focus (activating its window) and waits until it has it; false when it never
// gets it.
[[nodiscard]] inline bool FocusOn(QWidget* widget, Qt::FocusReason reason = Qt::OtherFocusReason) {
    widget->activateWindow();
    widget->setFocus(reason);
    return QTest::qWaitFor([widget] { return widget->hasFocus(); });
}

// Waits until `widget` has the focus that something else gives it; false when it never does.
[[nodiscard]] inline bool WaitForFocus(const QWidget* widget) {
    return QTest::qWaitFor([widget] { return widget->hasFocus(); });
}
