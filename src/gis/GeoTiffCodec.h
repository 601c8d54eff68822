#pragma once
// The part of GeoTIFF support that runs on libtiff and libgeotiff, built as its own module
// (quillmap-geotiff.so) that the programs open only when a GeoTIFF is written or read: those
// libraries and theirs (PROJ, curl, TLS, the image codecs) would otherwise be loaded and relocated
// at every start of the window for a file most sessions never touch. The module has no other
// part of the program in it (no settings store, no document); GeoTiff.h and GeoTiffTags.h are
// what the rest of the program calls, and GeoTiffModule.h loads the module behind them.

#include <optional>
#include <string>
#include <vector>

#include "gis/BmpRaster.h"
#include "gis/Georeference.h"

// The GeoTIFF's bytes. Throws std::runtime_error when libtiff refuses the image.
std::string EncodeGeoTiff(const RasterImage& image, const MapCrs& crs, const PixelToCrs& transform);

// The georeferencing tags of a TIFF as they stand, for GeoTiffTags.cpp to make sense of.
struct GeoTiffTagValues {
    std::vector<double> Matrix;     // ModelTransformation
    std::vector<double> Tiepoints;  // ModelTiepoint
    std::vector<double> Scale;      // ModelPixelScale
    bool HasKeys = false;           // a GeoKey directory; the fields below are read from it
    bool PixelIsPoint = false;      // GTRasterTypeGeoKey
    int Epsg = 0;                   // the projected system's code, or a geographic model's
    std::string Citation;           // that system's citation, else GTCitationGeoKey
};

// The tags of the file at `path`: nothing when it is no TIFF, cannot be read, or holds neither a
// ModelTransformation nor a tiepoint. Quiet: libtiff's complaints are dropped.
std::optional<GeoTiffTagValues> ReadGeoTiffTagValues(const std::string& path);

// What the module hands the program: the two functions above, and the version of the program it
// was built with, so that a module left over from another version is refused, not called.
struct GeoTiffCodec {
    const char* Version;
    std::string (*Encode)(const RasterImage&, const MapCrs&, const PixelToCrs&);
    std::optional<GeoTiffTagValues> (*ReadTags)(const std::string&);
};

// The module's one exported symbol.
#define QUILLMAP_GEOTIFF_CODEC_SYMBOL "quillmap_geotiff_codec"
extern "C" const GeoTiffCodec* quillmap_geotiff_codec();
