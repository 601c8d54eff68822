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
        if (event->type() == QEvent::Paint) {
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};
