#pragma once
// The File menu's Export and Import commands: Qt's file dialogs around the exchange layer, which
// does the work. Each command runs through the window's RunHandler; it is enabled while the map
// is calibrated.
//
// - Export World File: NAME.bpw (NAME.pgw for a PNG, and so on), NAME.prj and NAME.EXT.aux.xml
//   beside the bitmap when its folder is writable (asking before existing ones are replaced),
//   otherwise into a folder the user chooses, with a copy of the bitmap.
// - Export GeoTIFF, Export Control Points for QGIS (.points) and for GDAL (.vrt): a save dialog,
//   which asks before it replaces a file; the GeoTIFF holds the map file's own pixels (a BMP's
//   palette kept), the VRT names the bitmap.
// - Export Places as GeoJSON / as CSV: a save dialog, which asks before it replaces a file.
// - Import Places: an open dialog for a CSV or GeoJSON file; all of its places or none.
// What was written or imported, the lines an export left out, and why a file does not import
// are said in the program's message box.

#include <QObject>
#include <QString>

#include "ui/WindowParts.h"

class QFileDialog;

class ExchangeCommands : public QObject {
    Q_OBJECT

  public:
    // Adds the actions to the window's File menu, before Quit.
    explicit ExchangeCommands(const WindowParts& parts);

  private:
    // Enables the commands exactly while the map is calibrated.
    void UpdateEnabled();
    void ExportWorldFileClick();
    void ExportPlacesClick(bool geojson);
    enum class GisFile { GeoTiff, Points, Vrt };
    void ExportGisFileClick(GisFile kind);
    // The file a save dialog named `name` chose, with `suffix` added when it has none; empty when
    // cancelled.
    QString ChosenSaveFile(const char* name, const QString& title, const QString& filter,
                           const QString& suffix);
    void ImportPlacesClick();
    // A file dialog of Qt's own (as the window's Load Map dialog), named `name` for tests,
    // starting in the folder of the map's bitmap.
    QFileDialog* MakeDialog(const char* name, const QString& title);
    // The chosen file of a dialog that was accepted, else an empty text.
    static QString ChosenFile(QFileDialog* dialog);
    QString StartFolder() const;

    TForm1& form_;
    MainWindowCore& core_;
    MapCanvas& map_;
    QAction* ExportWorldFileAction;
    QAction* ExportGeoTiffAction;
    QAction* ExportPointsAction;
    QAction* ExportVrtAction;
    QAction* ExportGeoJsonAction;
    QAction* ExportCsvAction;
    QAction* ImportPlacesAction;
};
