#pragma once
// A map opened without a section of its own takes its calibration from the georeference that
// comes with it: a GeoTIFF's own tags (gis/GeoTiffTags.h), else a world file beside it
// (exchange/Georeference.h), in EPSG:3857, EPSG:3395 or EPSG:4326. Its corners at program pixels
// (1, 1) and (W - 2, H - 2) become the scale points "North-west corner" and "South-east corner",
// recorded and saved like any others; a map in EPSG:3395 or EPSG:4326 is fitted in its own
// projection, and a turned or sheared one rests on all four corners as the conformal (or affine)
// fit. The status bar says where the calibration came from. A georeference without a coordinate
// system is used only after the user names it (EPSG:3857 or EPSG:4326); any other system is
// named in a message and the map stays uncalibrated.

#include <string>

struct WindowParts;

// For the map just loaded from `path` (the file system's bytes) into the window of `parts`.
void CalibrateFromGeoreference(const WindowParts& parts, const std::string& path);
