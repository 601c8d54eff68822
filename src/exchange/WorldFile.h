#pragma once
// The georeference of a calibrated map for GIS tools: a world file (the six affine numbers), the
// coordinate system as ESRI WKT (NAME.prj) and as GDAL's side-car (NAME.bmp.aux.xml, since GDAL's
// BMP reader ignores .prj). Writing them changes nothing in the settings file.
//
// Coordinates are EPSG:3857 (spherical Mercator) metres: the program's projected degrees times
// MetresPerProjectedDegree. The program's pixel (x, y) is the centre of the raster's pixel (x, y),
// GDAL's pixel/line (x + 0.5, y + 0.5): the pixel a user clicks shows the feature, and its centre
// is the best estimate of where the feature lies (the bundled maps draw each graticule line in
// the pixel whose centre is nearest to it). So a GIS maps pixel/line (x + 0.5, y + 0.5) to what a
// click on pixel (x, y) gives, and the world file, as its format says, holds the centre of the
// top-left pixel: program pixel (0, 0).

#include <string>
#include <vector>

#include "model/Calibration.h"
#include "model/MapProjection.h"
#include "settings/SettingsLocation.h"

namespace pugi {
class xml_document;
}

// 6378137 m (the sphere of EPSG:3857) times pi / 180: metres per projected degree.
extern const long double MetresPerProjectedDegree;

// A number for a GIS tool, which reads it as a double: rounded to a double and written with 17
// significant digits (so it reads back to that double), "." as the point.
std::string NumberText(long double value);

// The six numbers in world-file order: x size of a pixel, rotation terms (0), y size of a pixel
// (negative for north up), and the position of the top-left pixel's centre, all in metres.
struct WorldFileParameters {
    long double A = 0;  // metres per pixel column
    long double D = 0;
    long double B = 0;
    long double E = 0;  // metres per pixel row
    long double C = 0;  // x of program pixel (0, 0), pixel/line (0.5, 0.5)
    long double F = 0;  // y of program pixel (0, 0), pixel/line (0.5, 0.5)
};

// From a completed calibration (scale factors not 0). A fit's rotation and skew go into D and B;
// its numbers are in the units of the fit's projection (CrsUnitsPerDegree).
WorldFileParameters WorldFileFor(const ScaleReference& reference);

// The map's CRS units per plane degree of `projection`: metres for both Mercators (EPSG:3857,
// EPSG:3395), 1 for equirectangular (EPSG:4326 degrees).
long double CrsUnitsPerDegree(MapProjection projection);
// The projection a calibration maps in: its fit's, or the spherical Mercator.
MapProjection ProjectionOf(const ScaleReference& reference);

// The world file's text: six lines, each number rounded to a double and written with 17
// significant digits (so it reads back to that double), "." as the point.
std::string WorldFileText(const WorldFileParameters& parameters);

// EPSG:3857 (or the CRS of `projection`: EPSG:3395, EPSG:4326) as ESRI WKT, for NAME.prj.
std::string EsriWkt(MapProjection projection = MapProjection::Spherical);
// The CRS of `projection` as OGC WKT with its authority codes (Epsg3857Wkt for the spherical).
std::string CrsWkt(MapProjection projection);

// EPSG:3857 as OGC WKT with its authority codes, as GDAL writes it (aux.xml, VRT, .points).
std::string Epsg3857Wkt();

// The text of an XML document as every XML file we write holds it: two-space indents, UTF-8,
// no declaration (GDAL's own side-cars have none).
std::string XmlDocumentText(const pugi::xml_document& document);

// GDAL's side-car for the raster: the coordinate system, and nothing else (the world file holds
// the transform).
std::string GdalAuxXml(MapProjection projection = MapProjection::Spherical);

// The world file's extension for a raster whose name ends in `extension` (without the dot),
// as GIS tools look for it: the extension's first and last letters and "w" ("bmp" -> "bpw",
// "png" -> "pgw", "jpeg" -> "jgw", "tiff" -> "tfw"), in capitals for a name in capitals, or
// "wld" for a name without extension.
std::string WorldFileExtension(const std::string& extension);

// The files that an export for `bitmapPath` writes into `targetFolder`: the world file
// (NAME.bpw for NAME.bmp, NAME.pgw for NAME.png, and so on: WorldFileExtension), NAME.prj,
// NAME.EXT.aux.xml (the bitmap's own file name + ".aux.xml"), and the bitmap's copy when
// `targetFolder` is not the bitmap's own folder.
struct WorldFileSet {
    std::string WorldFile;
    std::string Projection;
    std::string AuxXml;
    std::string BitmapCopy;  // empty when the files go beside the bitmap
};
WorldFileSet WorldFilePaths(const std::string& bitmapPath, const std::string& targetFolder);

// True when new files can be created in the bitmap's own folder.
bool BitmapFolderWritable(const std::string& bitmapPath);

// True when exports for the map at `bitmapPath` go beside the bitmap: its folder takes new files
// and is not the bundled maps folder of an installed program, which belongs to the package
// however writable it is (to root); files left there would outlive the package.
bool ExportsBesideBitmap(const std::string& bitmapPath, const ProgramPlaces& places);

// Writes the set for `reference` (each file replaced atomically), copying the bitmap when the
// target is another folder. Returns the paths written. Throws std::runtime_error with a message
// for the user when the bitmap cannot be read or a file cannot be written.
std::vector<std::string> ExportWorldFile(const ScaleReference& reference,
                                         const std::string& bitmapPath,
                                         const std::string& targetFolder);
