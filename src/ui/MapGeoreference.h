#pragma once
// A map opened without a section of its own takes its calibration from the georeference that
// comes with it (exchange/Georeference.h): a world file in EPSG:3857 without rotation becomes the
// two scale points "North-west corner" and "South-east corner", recorded and saved like any
// others, and the status bar says where they came from. A world file without a coordinate
// system is used only after the user confirms EPSG:3857; any other system is named in a message
// and the map stays uncalibrated.

#include <string>

struct WindowParts;

// For the map just loaded from `path` (the file system's bytes) into the window of `parts`.
void CalibrateFromGeoreference(const WindowParts& parts, const std::string& path);
