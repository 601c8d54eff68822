#pragma once
// Ends the program after the first paint of the widget it watches, so that a start-up can be
// timed as a whole process.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

class QuitAfterPaint : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The event loop ends as soon as this paint is done, before any later event.
        const bool paint = event->type() == QEvent::Paint;
        const bool handled = QObject::eventFilter(watched, event);
        if (paint) {
            QCoreApplication::quit();
        }
        return handled;
    }
};
