/*
 * Snapshots a map's path, pixel size and calibration by value, so that a later snapshot can be
 * compared with it field by field.
 */
#include "ui/MapBasis.h"

#include "ui/MapCanvas.h"
#include "window/MainWindowCore.h"

bool MapBasis::operator==(const MapBasis& other) const {
    const ScaleReference& a = Reference;
    const ScaleReference& b = other.Reference;
    // Compared exactly, with no tolerance: the slightest recalibration makes two bases differ.
    return Calibrated == other.Calibrated && a.XScale == b.XScale && a.YScale == b.YScale &&
           a.RefProjX == b.RefProjX && a.RefProjY == b.RefProjY && a.RefPixelX == b.RefPixelX &&
           a.RefPixelY == b.RefPixelY && MapPath == other.MapPath && Width == other.Width &&
           Height == other.Height;
}

MapBasis CurrentMapBasis(const MainWindowCore& core, const MapCanvas& map) {
    // The size comes from the loaded bitmap, so a picture of another size under the same path
    // still counts as a change.
    const QSize size = map.Bitmap().size();
    return MapBasis{!core.Scaling, core.Reference(), core.MapPath, size.width(), size.height()};
}
