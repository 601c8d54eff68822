#pragma once
// A georeference that comes with a map file, read to calibrate a map that has no section yet:
// its world file, found as GIS tools find it, and the coordinate system named beside it (NAME.prj
// or NAME.EXT.aux.xml). The program's pixel (x, y) is the centre of raster pixel (x, y); a world
// file's C and F are the position of the top-left pixel's centre, program pixel (0, 0).

#include <array>
#include <optional>
#include <string>

#include "exchange/WorldFile.h"
#include "model/MapProjection.h"

// The world file beside the map at `mapPath`: NAME. + the extension's first and last letters and
// "w", then NAME. + the extension and "w", then NAME.wld, each in the case of the extension, in
// lower case and in capitals; nothing when none exists.
std::optional<std::string> FindWorldFile(const std::string& mapPath);

// The six numbers of a world file's text (one a line, "." as the point, blank lines ignored);
// nothing when the text holds fewer than six numbers or one that does not read.
std::optional<WorldFileParameters> ParseWorldFile(const std::string& text);

// The coordinate system of a georeference: the three a map can be calibrated in (EPSG:3857
// spherical Mercator metres, EPSG:3395 ellipsoidal Mercator metres, EPSG:4326 degrees), or
// another one, named.
struct GeoreferenceCrs {
    enum class Kind { None, WebMercator, WorldMercator, Geographic, Other };
    Kind What = Kind::None;
    std::string Name;  // for Other: the system's own name (PROJCS or GEOGCS), else empty
};

// The projection a map in `crs` is calibrated in; nothing for None and Other.
std::optional<MapProjection> ProjectionOf(const GeoreferenceCrs& crs);
// "EPSG:3857", "EPSG:3395" or "EPSG:4326"; empty for None and Other.
std::string EpsgName(const GeoreferenceCrs& crs);

// What NAME.prj, or else NAME.EXT.aux.xml, beside the map at `mapPath` names; None when neither
// exists or names any system.
GeoreferenceCrs ReadGeoreferenceCrs(const std::string& mapPath);

// The same for one WKT text (or an aux.xml's SRS element).
GeoreferenceCrs CrsOfWkt(const std::string& wkt);

// A scale point from the georeference: its name and its angles (degrees) at a program pixel.
struct GeoreferencedCorner {
    std::string Name;
    long double Latitude = 0;
    long double Longitude = 0;
    int PixelX = 0;
    int PixelY = 0;
};

// The corners of a georeference in `projection` (its numbers EPSG:3857 or EPSG:3395 metres, or
// EPSG:4326 degrees) on a map of `width` x `height` pixels: "North-west corner" at program pixel
// (1, 1), "South-east corner" at (width - 2, height - 2), "North-east corner" at (width - 2, 1)
// and "South-west corner" at (1, height - 2). The first two are the scale points; the other two
// are needed only when the georeference turns or shears the map. Nothing for a mapping that
// cannot be inverted or a map smaller than 4 x 4.
struct GeoreferencedCorners {
    std::array<GeoreferencedCorner, 4> Corners;
    bool Rotated = false;    // B or D is not 0
    bool Conformal = false;  // one scale and a turn, north up (A = -E, B = D)
};
std::optional<GeoreferencedCorners> CornersOf(const WorldFileParameters& p,
                                              MapProjection projection, int width, int height);
