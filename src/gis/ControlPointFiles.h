#pragma once
// The points a calibration rests on, in the files of the GIS tools that calibrate rasters:
// - a QGIS Georeferencer points file: a "#CRS: " line with the map's CRS as WKT, the header
//   "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual", then one point a line: its map
//   coordinates in that CRS, its raster position with sourceX = x + 0.5 and sourceY = -(y + 0.5)
//   for program pixel (x, y), 1 for enabled, and the fit's residual (dX, dY along sourceX and
//   sourceY, and its length), in pixels;
// - a GDAL VRT over the bitmap: with three or more points their GCP list in the map's CRS
//   (Pixel/Line = x + 0.5, y + 0.5), with fewer (the two scale points alone) the calibration's
//   GeoTransform, which is what those two points define.
// Every number is written with "." and as many decimals as it needs, up to 6 (a micrometre of
// map coordinates, a millionth of a pixel).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "gis/BmpRaster.h"
#include "gis/Georeference.h"

// The points file's text.
std::string PointsFileText(const MapGeoreference& georeference);

struct ImportedPoints {
    std::vector<MapPoint> Points;  // Latitude, Longitude, X, Y in program coordinates; no names
    std::size_t Disabled = 0;      // points with enable 0, left out
    std::string Error;             // empty when the file read; else why (nothing in Points)
};

// Reads a points file for a map of `width` x `height` pixels in `crs`. All or nothing. Refused:
// a "#CRS:" line that names another CRS; a missing mapX, mapY, sourceX or sourceY column; a
// value that is no number; and a file whose source coordinates are not pixels of the map (QGIS
// writes map units there for a raster that was georeferenced already; only pixel positions can
// become control points). A file without a "#CRS:" line (older QGIS) is taken to be in `crs`.
ImportedPoints ReadPointsFile(std::string_view bytes, const MapCrs& crs, std::uint32_t width,
                              std::uint32_t height);

// The VRT's text for the bitmap whose layout is `bitmap`, found at `sourceFilename` (relative to
// the VRT when `relativeToVrt`).
std::string VrtText(const MapGeoreference& georeference, const BmpLayout& bitmap,
                    const std::string& sourceFilename, bool relativeToVrt);

// Writes the VRT for the bitmap at `bitmapPath` to `vrtPath` (replaced atomically), naming the
// bitmap by its file name when both are in one folder, otherwise by its absolute path. Throws
// std::runtime_error with a message for the user when the bitmap does not read or the file
// cannot be written.
void WriteVrt(const std::string& vrtPath, const MapGeoreference& georeference,
              const std::string& bitmapPath);
