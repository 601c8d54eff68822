#pragma once
// A calibrated map as a GeoTIFF, the raster every GIS and web map tool reads: the map's pixels
// (an indexed map keeps its palette; Deflate), with the map's CRS as an EPSG code and its
// transform, PixelIsArea. The tiepoint puts the raster's corner (0, 0) at program coordinates
// (-0.5, -0.5), the outer corner of pixel (0, 0); a calibration that is not axis-aligned is
// written as a ModelTransformation instead of a pixel scale and tiepoint.

#include <string>

#include "gis/BmpRaster.h"
#include "gis/Georeference.h"

// Both run in the GeoTIFF module (GeoTiffModule.h), opened at the first call; when it cannot be
// opened they throw std::runtime_error with a message that names what is missing.

// The GeoTIFF's bytes. Throws std::runtime_error when libtiff refuses the image.
std::string GeoTiffBytes(const RasterImage& image, const MapCrs& crs, const PixelToCrs& transform);

// Writes them to `path`, replacing it atomically; throws std::runtime_error with a message for
// the user when it cannot be written.
void WriteGeoTiff(const std::string& path, const RasterImage& image, const MapCrs& crs,
                  const PixelToCrs& transform);
