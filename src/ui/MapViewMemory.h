#pragma once
// Remembers the zoom and position of each map, and shows a map again as it was last seen when
// it is opened again. They are kept in the program's own configuration file
// ($XDG_CONFIG_HOME/quillmap/quillmap.conf, beside the recent maps), never in the settings file
// of the maps: how a map was looked at is no part of the map.

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "ui/MapCanvas.h"

class QTimer;

class MapViewMemory : public QObject {
    Q_OBJECT

  public:
    // Follows `canvas`; `configFile` is the configuration file, by default the recent maps' one.
    explicit MapViewMemory(MapCanvas& canvas, QString configFile);
    ~MapViewMemory() override;

    // What is kept for the map at `mapFile` (an absolute path), if anything.
    std::optional<MapCanvas::ViewCentre> Recalled(const QString& mapFile) const;
    // Writes what waits to be written now (the canvas's closing does).
    void Flush();

  private:
    void Remember();
    static QString KeyOf(const QString& mapFile);

    // The canvas goes first when the window is taken down.
    QPointer<MapCanvas> canvas_;
    QString configFile_;
    QTimer* pending_;
    bool restoring_ = false;
};
