#include "ui/MapGeoreference.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "exchange/Georeference.h"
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

// Asks which system a world file without one is in; true for EPSG:3857.
bool UserConfirmsWebMercator(QWidget& window, const std::string& worldFile) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quillmap"),
                    FromCore("The world file " + FileName(worldFile) +
                             " does not say which coordinate system its numbers are in. Which "
                             "one is it?"),
                    QMessageBox::NoButton, &window);
    QPushButton* mercator = box.addButton(QStringLiteral("EPSG:3857"), QMessageBox::AcceptRole);
    QPushButton* degrees = box.addButton(QStringLiteral("EPSG:4326"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Neither"), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == degrees) {
        ShowMessage(
            "Maps in EPSG:4326 cannot be calibrated from their world file yet; the map "
            "opens uncalibrated.");
    }
    return box.clickedButton() == mercator;
}

void RecordCorners(MainWindowCore& core, const std::array<GeoreferencedCorner, 2>& corners) {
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
}

}  // namespace

void CalibrateFromGeoreference(const WindowParts& parts, const std::string& path) {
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
    const GeoreferenceCrs crs = ReadGeoreferenceCrs(path);
    if (crs.What == GeoreferenceCrs::Kind::Other) {
        ShowMessage("The georeference of " + FileName(path) + " is in " + crs.Name +
                    ", from which a map cannot be calibrated; the map opens uncalibrated.");
        return;
    }
    if (crs.What == GeoreferenceCrs::Kind::None &&
        !UserConfirmsWebMercator(parts.Window, *worldFile)) {
        return;
    }
    const QImage& bitmap = parts.Map.Bitmap();
    const auto corners = WebMercatorCorners(*parameters, bitmap.width(), bitmap.height());
    if (!corners) {
        ShowMessage("The world file " + FileName(*worldFile) +
                    " turns or shears the map, which cannot be calibrated from yet; the map opens "
                    "uncalibrated.");
        return;
    }
    RecordCorners(parts.Core, *corners);
    parts.Menus.StatusBar->showMessage(
        FromCore("Calibrated from " + FileName(*worldFile) + " (EPSG:3857)"));
}
