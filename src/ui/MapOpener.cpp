#include "ui/MapOpener.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QUrl>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/ValueText.h"
#include "settings/MapSettings.h"
#include "ui/MapCanvas.h"
#include "ui/MapGeoreference.h"
#include "ui/MapLoader.h"
#include "ui/U_Quillmap.h"

namespace {

const QString RecentMapsKey = QStringLiteral("RecentMaps/Maps");

// The one local file a drop carries, or an empty text: a drop of several files or of anything
// else is no map to open.
QString DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().first().isLocalFile()) {
        return {};
    }
    return data->urls().first().toLocalFile();
}

}  // namespace

MapOpener::MapOpener(const WindowParts& parts, QString configFile)
    : QObject(&parts.Window),
      parts_(parts),
      form_(parts.Window),
      configFile_(std::move(configFile)) {
    setObjectName(QStringLiteral("MapOpener"));
    TForm1& form = parts.Window;
    RecentMapsMenu = new QMenu(QStringLiteral("Recent &Maps"), &form);
    RecentMapsMenu->setObjectName(QStringLiteral("RecentMapsMenu"));
    QMenu* file = parts.Menus.File;
    const QList<QAction*> items = file->actions();
    const qsizetype next = items.indexOf(parts.Menus.LoadMap) + 1;
    file->insertMenu(next < items.size() ? items.at(next) : nullptr, RecentMapsMenu);
    // Filled as it opens: a map's file may have gone or come back since.
    connect(RecentMapsMenu, &QMenu::aboutToShow, this, &MapOpener::FillRecentMapsMenu);
    FillRecentMapsMenu();
    form.setAcceptDrops(true);
    form.installEventFilter(this);
    loader_ = new MapLoader([this](const std::string& path,
                                   MapCanvas::DecodedMap map) { Finish(path, std::move(map)); },
                            this);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("MapLoadProgress"));
    progress_->setRange(0, 100);
    progress_->setMaximumWidth(160);
    progress_->hide();
    parts.Menus.StatusBar->addPermanentWidget(progress_);
    progressTimer_.setInterval(ProgressIntervalMs);
    connect(&progressTimer_, &QTimer::timeout, this, &MapOpener::ShowProgress);
}

QString MapOpener::RecentMapsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quillmap/quillmap.conf");
}

void MapOpener::Open(const std::string& path) {
    form_.RunHandler([this, path] {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        const std::filesystem::path chosen = error ? std::filesystem::path(path) : absolute;
        std::filesystem::current_path(chosen.parent_path(), error);
        pendingSince_.start();
        loader_->Start(chosen.native());
        ShowProgress();
    });
}

void MapOpener::Finish(const std::string& path, MapCanvas::DecodedMap map) {
    ShowProgress();
    const std::string name = std::filesystem::path(path).filename().string();
    parts_.Map.OfferDecoded(path, std::move(map));
    form_.RunHandler([this, &path, &name] {
        // Read only now that the picture is there: another program may have changed the
        // section while it was decoded. A map that has a section opens with it, whatever
        // georeference lies beside it.
        const bool hasSection =
            ReadMapSection(parts_.Core.IniPath, name, UserDecimalSeparator()).has_value();
        parts_.Core.LoadMap(path);
        QStringList maps = RecentMaps();
        const QString entry = QFile::decodeName(QByteArray::fromStdString(path));
        maps.removeAll(entry);
        maps.prepend(entry);
        SetRecentMaps(maps.mid(0, MaxRecentMaps));
        if (!hasSection) {
            CalibrateFromGeoreference(parts_, path);
        }
    });
    parts_.Map.OfferDecoded({}, {});  // a map that failed before its picture was shown
    emit loadFinished();
}

bool MapOpener::Pending() const {
    return loader_->Pending();
}

// The status bar's progress while a load is pending: nothing for the first half second, so that
// small maps open without a flash, then the map's name and the share of its file read so far.
void MapOpener::ShowProgress() {
    QStatusBar* status = parts_.Menus.StatusBar;
    if (!loader_->Pending()) {
        progressTimer_.stop();
        if (progress_->isVisible()) {
            progress_->hide();
            status->clearMessage();
        }
        return;
    }
    if (!progressTimer_.isActive()) {
        progressTimer_.start();
    }
    if (pendingSince_.elapsed() < ProgressDelayMs) {
        return;
    }
    const QString name =
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(loader_->PendingPath()))).fileName();
    status->showMessage(QStringLiteral("Opening %1\u2026").arg(name));
    progress_->setValue(static_cast<int>(loader_->Progress() * 100));
    progress_->show();
}

QStringList MapOpener::RecentMaps() const {
    return QSettings(configFile_, QSettings::IniFormat).value(RecentMapsKey).toStringList();
}

void MapOpener::SetRecentMaps(const QStringList& maps) {
    QSettings settings(configFile_, QSettings::IniFormat);
    settings.setValue(RecentMapsKey, maps);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw std::runtime_error("Unable to write to " + configFile_.toStdString());
    }
    FillRecentMapsMenu();
}

void MapOpener::FillRecentMapsMenu() {
    RecentMapsMenu->clear();
    const QStringList maps = RecentMaps();
    bool missing = false;
    for (int i = 0; i < maps.size(); ++i) {
        const QString& map = maps.at(i);
        // A number as its key, as recent-file lists have; "&&" keeps a "&" of the path a "&".
        QAction* item = RecentMapsMenu->addAction(QStringLiteral("&%1 ").arg((i + 1) % 10) +
                                                  QString(map).replace(QLatin1Char('&'), "&&"));
        item->setData(map);
        const bool exists = QFileInfo(map).isFile();
        item->setEnabled(exists);
        missing = missing || !exists;
        connect(item, &QAction::triggered, this,
                [this, map] { Open(QFile::encodeName(map).toStdString()); });
    }
    if (maps.isEmpty()) {
        RecentMapsMenu->addAction(QStringLiteral("(none)"))->setEnabled(false);
    }
    RecentMapsMenu->addSeparator();
    RemoveMissingAction = RecentMapsMenu->addAction(QStringLiteral("&Remove Missing Maps"));
    RemoveMissingAction->setObjectName(QStringLiteral("RemoveMissingAction"));
    RemoveMissingAction->setEnabled(missing);
    connect(RemoveMissingAction, &QAction::triggered, this, [this] {
        form_.RunHandler([this] {
            QStringList kept;
            for (const QString& map : RecentMaps()) {
                if (QFileInfo(map).isFile()) {
                    kept << map;
                }
            }
            SetRecentMaps(kept);
        });
    });
    ClearRecentAction = RecentMapsMenu->addAction(QStringLiteral("&Clear Recent Maps"));
    ClearRecentAction->setObjectName(QStringLiteral("ClearRecentAction"));
    ClearRecentAction->setEnabled(!maps.isEmpty());
    connect(ClearRecentAction, &QAction::triggered, this,
            [this] { form_.RunHandler([this] { SetRecentMaps({}); }); });
}

bool MapOpener::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &form_ && event->type() == QEvent::DragEnter) {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (!DroppedFile(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (watched == &form_ && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString file = DroppedFile(drop->mimeData());
        if (!file.isEmpty()) {
            drop->acceptProposedAction();
            // Opened once the drop has ended: the drag source waits for the answer, and a load
            // may show a box.
            QMetaObject::invokeMethod(
                this, [this, file] { Open(QFile::encodeName(file).toStdString()); },
                Qt::QueuedConnection);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
