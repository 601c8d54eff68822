#pragma once
// The georeference a GeoTIFF carries in its own tags, read to calibrate a map opened without a
// section: the raster-to-model mapping (a tiepoint with a pixel scale, or a ModelTransformation)
// and the coordinate system its keys name.
//
// GeoTIFF's raster space depends on GTRasterTypeGeoKey. With PixelIsArea (the default) raster
// (0, 0) is the outer corner of the top-left pixel, so program pixel (x, y), the centre of raster
// pixel (x, y), is raster (x + 0.5, y + 0.5). With PixelIsPoint raster (0, 0) is that pixel's
// centre, so program pixel (x, y) is raster (x, y). The result is given in the world file's
// terms (C, F at the centre of program pixel (0, 0)), so that both kinds of georeference take
// the same road to a calibration.

#include <optional>
#include <string>

#include "exchange/Georeference.h"
#include "exchange/WorldFile.h"

struct GeoTiffGeoreference {
    // The mapping of program pixels, when the tags hold one the program reads; otherwise
    // `Problem` says what the tags hold instead.
    std::optional<WorldFileParameters> Transform;
    std::string Problem;
    // None when the keys name no system.
    GeoreferenceCrs Crs;
};

// The GeoTIFF tags of the file at `path` (the file system's bytes). Nothing when the file is no
// TIFF, cannot be read, or holds none of the georeferencing tags. Never writes to standard
// error: libtiff's complaints about a damaged file are dropped here, the image reader reports
// that file its own way. A TIFF's tags are read in the GeoTIFF module (GeoTiffModule.h): when it
// cannot be opened, std::runtime_error with a message that names what is missing.
std::optional<GeoTiffGeoreference> ReadGeoTiffGeoreference(const std::string& path);

// The coordinate system of GeoTIFF keys: the EPSG code of a projected (or else geographic)
// system, and the citation that names it. EPSG:3857 and its older aliases are spherical
// Mercator, EPSG:3395 ellipsoidal Mercator, EPSG:4326 degrees; 0 and the user-defined code 32767
// fall back to the citation's wording.
GeoreferenceCrs CrsOfGeoTiffKeys(int epsg, const std::string& citation);
