#pragma once
// Tells when the settings file may have been changed by another program. A save replaces the file
// by a rename, so a watch on the file itself would end with the first save: the folder that holds
// it is watched instead. A burst of changes (a save writes a temporary file and renames it) is
// told once, after the event loop has taken them all in.

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <string>

class SettingsWatcher : public QObject {
    Q_OBJECT

  public:
    // Watches `settingsFile` and its folder (of the file a symbolic link there points to).
    SettingsWatcher(const std::string& settingsFile, QObject* parent);

  signals:
    void changed();

  private:
    QFileSystemWatcher watcher_;
    bool pending_ = false;
};
