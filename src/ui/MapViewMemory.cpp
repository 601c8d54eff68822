#include "ui/MapViewMemory.h"

#include <QCryptographicHash>
#include <QSettings>
#include <QStringList>
#include <QTimer>

namespace {
// A drag or a turn of the wheel changes the view many times a second; it is written once the
// view has been still for this long.
constexpr int QuietMilliseconds = 400;
const QString Group = QStringLiteral("MapViews/");
}  // namespace

MapViewMemory::MapViewMemory(MapCanvas& canvas, QString configFile)
    : QObject(&canvas),
      canvas_(&canvas),
      configFile_(std::move(configFile)),
      pending_(new QTimer(this)) {
    pending_->setSingleShot(true);
    pending_->setInterval(QuietMilliseconds);
    connect(pending_, &QTimer::timeout, this, &MapViewMemory::Remember);
    connect(&canvas, &MapCanvas::viewChanged, this, [this] {
        if (!restoring_ && !canvas_->MapFile().isEmpty()) {
            pending_->start();
        }
    });
    // The canvas goes before this: what waits is written while it can still be read.
    connect(&canvas, &MapCanvas::closing, this, &MapViewMemory::Flush);
    connect(&canvas, &MapCanvas::mapLoaded, this, [this](bool newFile) {
        if (!newFile) {
            return;  // the same map again keeps its view
        }
        pending_->stop();  // the previous map's view was written as it changed
        if (const auto centre = Recalled(canvas_->MapFile())) {
            restoring_ = true;
            canvas_->ShowCentre(*centre);
            restoring_ = false;
        }
    });
}

MapViewMemory::~MapViewMemory() {
    Flush();
}

void MapViewMemory::Flush() {
    if (pending_->isActive()) {
        pending_->stop();
        Remember();
    }
}

QString MapViewMemory::KeyOf(const QString& mapFile) {
    // A path may hold any character, a settings key only some: the key is the path's digest.
    return Group +
           QString::fromLatin1(
               QCryptographicHash::hash(mapFile.toUtf8(), QCryptographicHash::Sha1).toHex());
}

std::optional<MapCanvas::ViewCentre> MapViewMemory::Recalled(const QString& mapFile) const {
    const QStringList values =
        QSettings(configFile_, QSettings::IniFormat).value(KeyOf(mapFile)).toStringList();
    if (values.size() != 3) {
        return std::nullopt;
    }
    bool ok[3] = {false, false, false};
    const MapCanvas::ViewCentre centre{values[0].toDouble(&ok[0]), values[1].toDouble(&ok[1]),
                                       values[2].toDouble(&ok[2])};
    if (!ok[0] || !ok[1] || !ok[2] || !(centre.Zoom > 0)) {
        return std::nullopt;  // an entry edited by hand into something else: not used
    }
    return centre;
}

void MapViewMemory::Remember() {
    if (canvas_ == nullptr || canvas_->MapFile().isEmpty()) {
        return;
    }
    const MapCanvas::ViewCentre centre = canvas_->Centre();
    QSettings settings(configFile_, QSettings::IniFormat);
    // The view is a convenience: a configuration file that cannot be written loses only it.
    settings.setValue(KeyOf(canvas_->MapFile()),
                      QStringList{QString::number(static_cast<double>(centre.Zoom), 'g', 17),
                                  QString::number(static_cast<double>(centre.X), 'g', 17),
                                  QString::number(static_cast<double>(centre.Y), 'g', 17)});
}
