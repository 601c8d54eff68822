#pragma once
// Shows what another program saved in the map's section: when the settings file changes on disk
// (SettingsWatcher), the core reloads it. While a modal dialog is open the reload waits until it
// has closed: the dialog's answer is applied to the section as it is then, and showing another
// program's change under it would move the list the user is deciding about.

#include <QObject>

#include "ui/WindowParts.h"

class SettingsReload : public QObject {
    Q_OBJECT

  public:
    explicit SettingsReload(const WindowParts& parts);

  private:
    void Reload();

    TForm1& window_;
    MainWindowCore& core_;
    bool waiting_ = false;  // a reload waits for a modal dialog to close
};
