#pragma once
// Edit > Undo and Redo, at the head of the Edit menu: each undoes or redoes the last change of
// the map's section, and is enabled exactly while the history has one to undo or redo.

#include <QObject>

#include "ui/WindowParts.h"

class HistoryCommands : public QObject {
    Q_OBJECT

  public:
    explicit HistoryCommands(const WindowParts& parts);

  private:
    void UpdateEnabled();

    const MainWindowCore& core_;
    QAction* undo_;
    QAction* redo_;
};
