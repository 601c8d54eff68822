#pragma once
// The Load Map dialog: Qt's own file dialog, which also lets the user choose a file whose name
// is not valid UTF-8. Qt shows such a name with U+FFFD in place of its bad bytes and would then
// call the file missing; the window must get to see it, to ask the user to rename it.

#include <QFileDialog>

class MapFileDialog : public QFileDialog {
    Q_OBJECT

  public:
    explicit MapFileDialog(QWidget* parent = nullptr) : QFileDialog(parent) {}

    // The dialog's filters: every map format at once, then each format, then all files.
    static QStringList MapNameFilters();

    void accept() override;
};
