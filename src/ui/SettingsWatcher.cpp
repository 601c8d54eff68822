#include "ui/SettingsWatcher.h"

#include <QTimer>

#include "platform/AtomicFile.h"

SettingsWatcher::SettingsWatcher(const std::string& settingsFile, QObject* parent)
    : QObject(parent) {
    const std::string target = WriteTarget(settingsFile);
    const QString file = QString::fromStdString(target);
    watcher_.addPath(QString::fromStdString(FolderOf(target)));
    // The file itself too, for a program that writes it in place, which changes no entry of the
    // folder. A rename over it ends that watch, so it is set again after each change.
    watcher_.addPath(file);
    const auto report = [this, file] {
        if (!watcher_.files().contains(file)) {
            watcher_.addPath(file);
        }
        if (pending_) {
            return;
        }
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            emit changed();
        });
    };
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, report);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, report);
}
