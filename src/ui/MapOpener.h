#pragma once
// The desktop's ways of opening a map, beside Load Map: a file named on the command line, a file
// dropped on the window, and File > Recent Maps. Each opens the map as Load Map does (the
// current folder moves to the map's folder, then the window's LoadMap), through the window's
// RunHandler.
//
// The picture is decoded on a worker thread (ui/MapLoader.h): meanwhile the window answers and
// the old map stays shown and usable; after half a second the status bar shows the map's name
// and a progress bar. The map's section is read, and the window's LoadMap run, once the picture
// is there. Opening another map while one is pending cancels the pending one.
//
// Recent Maps lists the last ten maps opened that way or with Load Map, the latest first, from
// the program's own configuration file ($XDG_CONFIG_HOME/quillmap/quillmap.conf, never the
// settings file of the maps). A map whose file is gone is shown disabled; "Remove Missing Maps"
// takes such entries off the list, "Clear Recent Maps" all of them. The default map that
// start-up opens is not added: it would always head the list.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <string>

#include "ui/MapCanvas.h"
#include "ui/WindowParts.h"

class QMenu;
class QProgressBar;
class MapLoader;

class MapOpener : public QObject {
    Q_OBJECT

  public:
    static constexpr int MaxRecentMaps = 10;

    // Adds File > Recent Maps after Load Map and accepts files dropped on the window.
    // `configFile` is the configuration file that holds the list; by default RecentMapsFile().
    static constexpr int ProgressDelayMs = 500;
    static constexpr int ProgressIntervalMs = 100;

    explicit MapOpener(const WindowParts& parts, QString configFile = RecentMapsFile());

    // $XDG_CONFIG_HOME/quillmap/quillmap.conf ($HOME/.config/... when it is unset).
    static QString RecentMapsFile();

    // Opens the map file at `path` (the file system's bytes; relative to the current folder) as
    // Load Map does; a map that loaded heads the recent maps. Returns once the decode has
    // started; loadFinished() follows when the map is open or its error was shown.
    void Open(const std::string& path);
    // True while a map's picture is being decoded.
    bool Pending() const;
    MapLoader* Loader() const { return loader_; }
    QProgressBar* ProgressBar() const { return progress_; }

    // The recent maps' paths, the latest first.
    QStringList RecentMaps() const;

    QMenu* RecentMapsMenu;
    QAction* RemoveMissingAction = nullptr;
    QAction* ClearRecentAction = nullptr;

  signals:
    // A load that Open started has ended: the map is open, or its error was shown.
    void loadFinished();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Finish(const std::string& path, MapCanvas::DecodedMap map);
    void ShowProgress();
    void SetRecentMaps(const QStringList& maps);
    void FillRecentMapsMenu();

    WindowParts parts_;
    TForm1& form_;
    QString configFile_;
    MapLoader* loader_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTimer progressTimer_;
    QElapsedTimer pendingSince_;
};
