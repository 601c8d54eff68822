/*
 * Turns the settings watcher's signal into a core reload run through the window's handler, tried
 * again every 200 ms while a modal dialog is open.
 */
#include "ui/SettingsReload.h"

#include <QApplication>
#include <QTimer>

#include "ui/SettingsWatcher.h"
#include "ui/U_Quillmap.h"

SettingsReload::SettingsReload(const WindowParts& parts)
    : QObject(&parts.Window), window_(parts.Window), core_(parts.Core) {
    setObjectName(QStringLiteral("SettingsReload"));
    connect(new SettingsWatcher(core_.IniPath, this), &SettingsWatcher::changed, this,
            &SettingsReload::Reload);
}

void SettingsReload::Reload() {
    if (QApplication::activeModalWidget() != nullptr) {
        if (!waiting_) {
            waiting_ = true;
            QTimer::singleShot(200, this, [this] {
                // Cleared before the new try, so that a dialog still open can start the next wait.
                waiting_ = false;
                Reload();
            });
        }
        return;
    }
    window_.RunHandler([this] { core_.Reload(); });
}
