#include "ui/MapGeoreference.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "exchange/Georeference.h"
#include "gis/GeoTiffTags.h"
#include "platform/Messages.h"
#include "ui/CoreText.h"
#include "ui/MapCanvas.h"
#include "ui/U_Quillmap.h"

namespace {

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// A scale-point line at full precision: decimal degrees read back by the angle parser.
std::string CornerLine(const GeoreferencedCorner& corner) {
    char text[160];
    std::snprintf(text, sizeof text, "%s; %.15Lf; %.15Lf", corner.Name.c_str(), corner.Latitude,
                  corner.Longitude);
    return text;
}

// Where a georeference was found, for its messages: "The world file Scan.pgw" or "The GeoTIFF
// tags of Scan.tif", and the file it names for the status bar.
struct GeoreferenceSource {
    std::string Phrase;
    std::string File;
};

// Asks which system a georeference without one is in: EPSG:3857, EPSG:4326, or None for neither.
GeoreferenceCrs UserNamesTheSystem(QWidget& window, const GeoreferenceSource& source) {
    QMessageBox box(
        QMessageBox::Question, QStringLiteral("Quillmap"),
        FromCore(source.Phrase + " does not say which coordinate system its numbers are in. Which "
                                 "one is it?"),
        QMessageBox::NoButton, &window);
    QPushButton* mercator = box.addButton(QStringLiteral("EPSG:3857"), QMessageBox::AcceptRole);
    QPushButton* degrees = box.addButton(QStringLiteral("EPSG:4326"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Neither"), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == mercator) {
        return {GeoreferenceCrs::Kind::WebMercator, ""};
    }
    if (box.clickedButton() == degrees) {
        return {GeoreferenceCrs::Kind::Geographic, ""};
    }
    return {};
}

FitPoint ControlPointOf(const GeoreferencedCorner& corner) {
    return FitPoint{corner.Name, corner.Latitude, corner.Longitude,
                    static_cast<long double>(corner.PixelX),
                    static_cast<long double>(corner.PixelY)};
}

// The two scale points, recorded and saved as clicks; then, for another projection or a turned
// map, the fit: a turned or sheared map rests on all four corners, the conformal fit when the
// georeference is one (one scale and a turn), else the affine one.
void RecordCorners(MainWindowCore& core, const GeoreferencedCorners& georeferenced,
                   MapProjection projection) {
    const std::array<GeoreferencedCorner, 4>& corners = georeferenced.Corners;
    core.ScaleLoc1Text = CornerLine(corners[0]);
    core.ScaleLoc2Text = CornerLine(corners[1]);
    core.ParseAllLocations();
    // Recorded as clicks at new pixels, so that both are saved.
    core.ScaleLocs[0].PixelX = -1;
    core.ScaleLocs[1].PixelX = -1;
    core.Scaling = true;
    core.ScaleClicks = 0;
    core.RecordScalePoint(corners[0].PixelX, corners[0].PixelY);
    core.RecordScalePoint(corners[1].PixelX, corners[1].PixelY);
    if (projection == MapProjection::Spherical && !georeferenced.Rotated) {
        return;  // the two-point calibration is the georeference itself
    }
    std::vector<FitPoint> controls;
    FitTransform transform = FitTransform::Axis;
    if (georeferenced.Rotated) {
        controls = {ControlPointOf(corners[2]), ControlPointOf(corners[3])};
        transform = georeferenced.Conformal ? FitTransform::Conformal : FitTransform::Affine;
    }
    core.ReplaceControls(controls, transform, projection);
}

// Calibrates from one georeference: its mapping of program pixels and its coordinate system.
void CalibrateFrom(const WindowParts& parts, const std::string& path,
                   const GeoreferenceSource& source, const WorldFileParameters& parameters,
                   const GeoreferenceCrs& crs) {
    if (crs.What == GeoreferenceCrs::Kind::Other) {
        ShowMessage("The georeference of " + FileName(path) + " is in " + crs.Name +
                    ", from which a map cannot be calibrated; the map opens uncalibrated.");
        return;
    }
    const GeoreferenceCrs named =
        crs.What == GeoreferenceCrs::Kind::None ? UserNamesTheSystem(parts.Window, source) : crs;
    const std::optional<MapProjection> projection = ProjectionOf(named);
    if (!projection) {
        return;
    }
    const QImage& bitmap = parts.Map.Bitmap();
    const auto corners = CornersOf(parameters, *projection, bitmap.width(), bitmap.height());
    if (!corners) {
        ShowMessage(source.Phrase +
                    " maps the whole map onto one line or point, from which it cannot be "
                    "calibrated; the map opens uncalibrated.");
        return;
    }
    RecordCorners(parts.Core, *corners, *projection);
    parts.Menus.StatusBar->showMessage(
        FromCore("Calibrated from " + source.File + " (" + EpsgName(named) + ")"));
}

}  // namespace

void CalibrateFromGeoreference(const WindowParts& parts, const std::string& path) {
    // A GeoTIFF's own tags come first, as GIS tools take them before a world file beside it.
    if (const std::optional<GeoTiffGeoreference> tags = ReadGeoTiffGeoreference(path)) {
        const GeoreferenceSource source{"The GeoTIFF tags of " + FileName(path),
                                        "the GeoTIFF tags of " + FileName(path)};
        if (!tags->Transform) {
            ShowMessage(source.Phrase + " hold " + tags->Problem +
                        ", from which a map cannot be calibrated yet; the map opens "
                        "uncalibrated.");
            return;
        }
        CalibrateFrom(parts, path, source, *tags->Transform, tags->Crs);
        return;
    }
    const std::optional<std::string> worldFile = FindWorldFile(path);
    if (!worldFile) {
        return;
    }
    std::ifstream in(*worldFile, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::optional<WorldFileParameters> parameters = ParseWorldFile(text);
    if (!parameters) {
        ShowMessage("The world file " + FileName(*worldFile) +
                    " does not hold six numbers; the map opens uncalibrated.");
        return;
    }
    CalibrateFrom(parts, path, {"The world file " + FileName(*worldFile), FileName(*worldFile)},
                  *parameters, ReadGeoreferenceCrs(path));
}
