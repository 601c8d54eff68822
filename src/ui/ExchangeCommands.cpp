/*
 * Puts seven export and import actions into the File menu and carries them out with the exchange,
 * GIS and file functions. A triggered action goes through the form's RunHandler to a click method,
 * which asks for a path, gives up quietly when the answer is empty, and otherwise writes or reads
 * and reports in a message box. Each file dialog takes the same course: MakeDialog builds it, the
 * caller sets its mode, and ChosenFile runs and deletes it. The actions follow the core's
 * calibrated state, read at construction and again at each coreChanged.
 */
#include "ui/ExchangeCommands.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <cstring>
#include <stdexcept>
#include <string>

#include "exchange/PlaceExport.h"
#include "exchange/PlaceImport.h"
#include "exchange/WorldFile.h"
#include "gis/ControlPointFiles.h"
#include "gis/GeoTiff.h"
#include "platform/AtomicFile.h"
#include "platform/Messages.h"
#include "ui/CoreText.h"
#include "ui/MapCanvas.h"
#include "ui/U_Quillmap.h"

namespace {
// Successive calls with the same `before` keep their order: World File, then GeoTIFF, both before
// Quit, read World File, GeoTIFF, Quit. The menu is the action's parent and so deletes it.
QAction* AddBefore(QMenu* menu, QAction* before, const char* name, const QString& text) {
    auto* action = new QAction(text, menu);
    action->setObjectName(QString::fromLatin1(name));
    menu->insertAction(before, action);
    return action;
}

// The map file's own pixels: a BMP through the core's decoder, which keeps an indexed map's
// palette; any other picture through Qt's reader, an indexed, 1-bit or greyscale one as palette
// indices with its palette (a grey ramp for greyscale), any other as red, green and blue.
RasterImage MapRaster(const std::string& path) {
    // The name decides, not the content, and its case does not matter: "MAP.BMP" also goes to
    // ReadBmpFile.
    if (QFileInfo(FromPath(path)).suffix().toLower() == QStringLiteral("bmp")) {
        return ReadBmpFile(path);
    }
    QImageReader reader(FromPath(path));
    QImage image = reader.read();
    // Thrown before any output exists: ExportGisFileClick calls this function for an argument of
    // WriteGeoTiff, so a map that cannot be read leaves the chosen file untouched.
    if (image.isNull()) {
        throw std::runtime_error("Cannot read the map " + path + ": " +
                                 ToCore(reader.errorString()) + ".");
    }
    RasterImage raster;
    raster.Width = static_cast<std::uint32_t>(image.width());
    raster.Height = static_cast<std::uint32_t>(image.height());
    switch (image.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            // The 1-bit formats pack eight pixels into a byte. Indexed8 gives each pixel a byte of
            // its own, which the row copy below needs, and brings the colour table the next case
            // reads.
            image.convertTo(QImage::Format_Indexed8);
            [[fallthrough]];
        case QImage::Format_Indexed8:
            raster.Indexed = true;
            // Kept in table order, so that index n in the samples still means entry n. Alpha is
            // dropped.
            for (const QRgb colour : image.colorTable()) {
                raster.Palette.push_back({static_cast<std::uint8_t>(qRed(colour)),
                                          static_cast<std::uint8_t>(qGreen(colour)),
                                          static_cast<std::uint8_t>(qBlue(colour))});
            }
            break;
        case QImage::Format_Grayscale8:
            raster.Indexed = true;
            // A greyscale image has no colour table; its samples are the levels themselves. Entry
            // n is therefore the grey n, and a sample of 200 looks up 200, 200, 200.
            for (int grey = 0; grey < 256; ++grey) {
                const auto level = static_cast<std::uint8_t>(grey);
                raster.Palette.push_back({level, level, level});
            }
            break;
        default:
            // Three bytes a pixel in the order red, green, blue, whatever the source layout was;
            // alpha is lost and deeper channels come down to 8 bits.
            image.convertTo(QImage::Format_RGB888);
    }
    // Worked out after the switch, which settles both the raster's Indexed flag and the image's
    // final format; the two must agree on the bytes of a pixel.
    const auto rowBytes = static_cast<std::size_t>(image.width()) * raster.BytesPerPixel();
    raster.Samples.resize(rowBytes * raster.Height);
    // Row by row, because QImage pads each scan line to a multiple of four bytes while Samples is
    // packed. An RGB row of 101 pixels has 303 bytes in a 304-byte line, and the last byte must
    // not be copied.
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(raster.Samples.data() + rowBytes * static_cast<std::size_t>(y),
                    image.constScanLine(y), rowBytes);
    }
    return raster;
}

// The files of `set` that are there already.
QStringList Existing(const WorldFileSet& set) {
    // Bare file names, as the question in ExportWorldFileClick lists them. An empty path in the
    // set, such as BitmapCopy when no copy is made, is passed over.
    QStringList existing;
    for (const std::string& path : {set.WorldFile, set.Projection, set.AuxXml, set.BitmapCopy}) {
        if (!path.empty() && QFileInfo::exists(FromPath(path))) {
            existing << QFileInfo(FromPath(path)).fileName();
        }
    }
    return existing;
}
}  // namespace

ExchangeCommands::ExchangeCommands(const WindowParts& parts)
    : QObject(&parts.Window), form_(parts.Window), core_(parts.Core), map_(parts.Map) {
    setObjectName(QStringLiteral("ExchangeCommands"));
    QMenu* menu = parts.Menus.File;
    QAction* const quit = parts.Menus.Quit;
    ExportWorldFileAction =
        AddBefore(menu, quit, "ExportWorldFileAction", QStringLiteral("Export &World File"));
    ExportGeoTiffAction =
        AddBefore(menu, quit, "ExportGeoTiffAction", QStringLiteral("Export Geo&TIFF..."));
    ExportPointsAction = AddBefore(menu, quit, "ExportPointsAction",
                                   QStringLiteral("Export Control Points for &QGIS..."));
    ExportVrtAction = AddBefore(menu, quit, "ExportVrtAction",
                                QStringLiteral("Export Control Points as GDAL &VRT..."));
    ExportGeoJsonAction = AddBefore(menu, quit, "ExportGeoJsonAction",
                                    QStringLiteral("Export Places as &GeoJSON..."));
    ExportCsvAction =
        AddBefore(menu, quit, "ExportCsvAction", QStringLiteral("Export Places as &CSV..."));
    ImportPlacesAction =
        AddBefore(menu, quit, "ImportPlacesAction", QStringLiteral("&Import Places..."));
    menu->insertSeparator(quit);
    // The inner lambda carries the argument, so the three GIS exports share one method and the two
    // place exports another. With `this` as the context object, the connections end when this
    // object is destroyed.
    connect(ExportWorldFileAction, &QAction::triggered, this,
            [this] { form_.RunHandler([this] { ExportWorldFileClick(); }); });
    connect(ExportGeoTiffAction, &QAction::triggered, this,
            [this] { form_.RunHandler([this] { ExportGisFileClick(GisFile::GeoTiff); }); });
    connect(ExportPointsAction, &QAction::triggered, this,
            [this] { form_.RunHandler([this] { ExportGisFileClick(GisFile::Points); }); });
    connect(ExportVrtAction, &QAction::triggered, this,
            [this] { form_.RunHandler([this] { ExportGisFileClick(GisFile::Vrt); }); });
    connect(ExportGeoJsonAction, &QAction::triggered, this,
            [this] { form_.RunHandler([this] { ExportPlacesClick(true); }); });
    connect(ExportCsvAction, &QAction::triggered, this,
            [this] { form_.RunHandler([this] { ExportPlacesClick(false); }); });
    connect(ImportPlacesAction, &QAction::triggered, this,
            [this] { form_.RunHandler([this] { ImportPlacesClick(); }); });
    connect(&form_, &TForm1::coreChanged, this, &ExchangeCommands::UpdateEnabled);
    // The signal tells of later changes; this call sets the state the menu starts with.
    UpdateEnabled();
}

void ExchangeCommands::UpdateEnabled() {
    const bool calibrated = core_.Calibrated();
    for (QAction* action :
         {ExportWorldFileAction, ExportGeoTiffAction, ExportPointsAction, ExportVrtAction,
          ExportGeoJsonAction, ExportCsvAction, ImportPlacesAction}) {
        action->setEnabled(calibrated);
    }
}

// The home folder stands in where ExportsBesideBitmap says no. The import dialog starts here too,
// so it follows the same choice.
QString ExchangeCommands::StartFolder() const {
    const QFileInfo bitmap(FromPath(core_.MapPath));
    return ExportsBesideBitmap(core_.MapPath, core_.Places) ? bitmap.absolutePath()
                                                            : QDir::homePath();
}

// The caller must pass the dialog on to ChosenFile, which deletes it; otherwise it stays until the
// form goes.
QFileDialog* ExchangeCommands::MakeDialog(const char* name, const QString& title) {
    auto* dialog = new QFileDialog(&form_, title, StartFolder());
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // ChosenFile still reads the selection after exec() returns and then deletes the dialog
    // itself, so closing must not delete it first.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    return dialog;
}

QString ExchangeCommands::ChosenFile(QFileDialog* dialog) {
    // The result of exec() has to be asked as well: a save dialog has a suggested file selected,
    // which a cancelled one could still report.
    const bool accepted = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    const QString chosen = accepted ? dialog->selectedFiles().first() : QString();
    // At once, not later: the error box of an export that then fails is parented to the active
    // window, which may still be this dialog, and would go with it while it is open.
    delete dialog;
    return chosen;
}

void ExchangeCommands::ExportWorldFileClick() {
    const MainWindowCore& core = core_;
    std::string folder = ToPath(QFileInfo(FromPath(core.MapPath)).absolutePath());
    if (!ExportsBesideBitmap(core.MapPath, core.Places)) {
        // An installed map: its folder is not the user's, so the files and a copy of the bitmap
        // go where the user says.
        QFileDialog* dialog =
            MakeDialog("WorldFileFolderDlg", QStringLiteral("Choose a folder for the world file"));
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        const QString chosen = ChosenFile(dialog);
        if (chosen.isEmpty()) {
            return;
        }
        folder = ToPath(chosen);
    }
    // Asked here because a folder dialog never sees the names of the files to be written, and
    // without a dialog nothing else would ask. Any answer but Yes, closing the box included, ends
    // the export with nothing written.
    const QStringList existing = Existing(WorldFilePaths(core.MapPath, folder));
    if (!existing.isEmpty() &&
        QMessageBox::question(&form_, QStringLiteral("Quillmap"),
                              existing.join(QStringLiteral(", ")) +
                                  QStringLiteral(" already exist. Do you want to replace them?")) !=
            QMessageBox::Yes) {
        return;
    }
    // Serves the message alone: ExportWorldFile gets the map's path and the folder, not this set.
    const WorldFileSet set = WorldFilePaths(core.MapPath, folder);
    ExportWorldFile(core.Reference(), core.MapPath, folder);
    ShowMessage("World file written: " + set.WorldFile + ", with " + set.Projection + " and " +
                set.AuxXml + (set.BitmapCopy.empty() ? "." : ", and a copy of the map."));
}

QString ExchangeCommands::ChosenSaveFile(const char* name, const QString& title,
                                         const QString& filter, const QString& suffix) {
    QFileDialog* dialog = MakeDialog(name, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);  // asks before it replaces a file
    dialog->setNameFilter(filter);
    dialog->setDefaultSuffix(suffix);
    // Cuts the name at its last dot only: "old.town.bmp" with the suffix "tif" suggests
    // "old.town.tif".
    dialog->selectFile(QFileInfo(FromPath(core_.MapName)).completeBaseName() + "." + suffix);
    return ChosenFile(dialog);
}

void ExchangeCommands::ExportGisFileClick(GisFile kind) {
    const MainWindowCore& core = core_;
    const QString chosen =
        kind == GisFile::GeoTiff
            ? ChosenSaveFile("ExportGeoTiffDlg", QStringLiteral("Export GeoTIFF"),
                             QStringLiteral("GeoTIFF (*.tif *.tiff)"), QStringLiteral("tif"))
        : kind == GisFile::Points
            ? ChosenSaveFile("ExportPointsDlg", QStringLiteral("Export Control Points for QGIS"),
                             QStringLiteral("QGIS points (*.points)"), QStringLiteral("points"))
            : ChosenSaveFile("ExportVrtDlg", QStringLiteral("Export Control Points as GDAL VRT"),
                             QStringLiteral("GDAL VRT (*.vrt)"), QStringLiteral("vrt"));
    if (chosen.isEmpty()) {
        return;
    }
    const std::string path = ToPath(chosen);
    // Taken once a file is chosen, so a cancelled dialog costs no calculation; all three formats
    // draw on this one georeference.
    const MapGeoreference georeference = GeoreferenceOf(core);
    if (kind == GisFile::GeoTiff) {
        WriteGeoTiff(path, MapRaster(core.MapPath), georeference.Crs, georeference.Transform);
        ShowMessage("GeoTIFF written: " + path + ".");
    } else if (kind == GisFile::Points) {
        WriteFileAtomically(path, PointsFileText(georeference));
        ShowMessage("Control points written: " + path + ".");
    } else {
        WriteVrt(path, georeference, core.MapPath);
        ShowMessage("GDAL VRT written: " + path + ".");
    }
}

void ExchangeCommands::ExportPlacesClick(bool geojson) {
    const QString suffix = geojson ? QStringLiteral("geojson") : QStringLiteral("csv");
    const QString chosen = ChosenSaveFile(
        geojson ? "ExportGeoJsonDlg" : "ExportCsvDlg",
        geojson ? QStringLiteral("Export Places as GeoJSON")
                : QStringLiteral("Export Places as CSV"),
        geojson ? QStringLiteral("GeoJSON (*.geojson *.json)") : QStringLiteral("CSV (*.csv)"),
        suffix);
    if (chosen.isEmpty()) {
        return;
    }
    // The whole text is in memory before the file is touched. An empty list is not turned away
    // here.
    const ExportedPlaces places = geojson ? PlacesToGeoJson(core_.List) : PlacesToCsv(core_.List);
    WriteFileAtomically(ToPath(chosen), places.Bytes);
    ShowMessage(ExportSummary(places, ToPath(chosen)));
}

void ExchangeCommands::ImportPlacesClick() {
    QFileDialog* dialog = MakeDialog("ImportPlacesDlg", QStringLiteral("Import Places"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Places (*.csv *.geojson *.json);;All files (*)"));
    const QString chosen = ChosenFile(dialog);
    if (chosen.isEmpty()) {
        return;
    }
    const ImportedPlaces imported = ReadPlacesFile(ToPath(chosen));
    std::size_t outside = 0;
    // With an error the core stays as it was and `outside` stays 0; ImportSummary below gets the
    // result in either case.
    if (imported.Error.empty()) {
        core_.AddLocations(imported.Places);
        // Added all the same: the user learns how many of them the map cannot show.
        std::vector<PixelPosition> pixels;
        pixels.reserve(imported.Places.size());
        for (const TDefinedloc& place : imported.Places) {
            // Each place is turned into the pixel the calibration gives it, then all are counted
            // against the size of the bitmap the map view holds.
            pixels.push_back(core_.TypedLocationPixel(place.Latitude, place.Longitude));
        }
        const QImage& bitmap = map_.Bitmap();
        outside = CountOutsideBitmap(pixels, bitmap.width(), bitmap.height());
    }
    ShowMessage(ImportSummary(imported, ToPath(chosen), outside));
}
