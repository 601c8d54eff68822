#pragma once
// Opens quillmap-geotiff.so (GeoTiffCodec.h) at the first GeoTIFF written or read, from the
// first of these places that holds it:
//  1. the executable's own folder: a portable program folder, and the build's bin folder;
//  2. the installed library folder, found from the executable's folder as an installed tree
//     lays it out (../lib/x86_64-linux-gnu/quillmap/ on Debian), so that a tree that was moved
//     still finds it;
//  3. the dynamic loader's own search path: the build tree's copy through the run path that the
//     build gives its programs (installing removes it), for programs copied elsewhere by tests.
// An installed program thus loads code only from its own tree and the system's library path.

#include <optional>
#include <string>
#include <vector>

#include "gis/GeoTiffCodec.h"

// The file name of the module.
inline constexpr const char* GeoTiffModuleName = "quillmap-geotiff.so";

// The module's functions, loaded on first use and kept for the rest of the process. Throws
// std::runtime_error with a message for the user that names what is missing (the dynamic
// loader's own words) when the module cannot be loaded; the next call tries again.
const GeoTiffCodec& LoadGeoTiffCodec();

// For tests: from now on the module is looked for in `folders` alone (paths ending with "/"),
// or again in the places above for nothing. A module loaded already is forgotten, not unloaded.
void LookForGeoTiffModuleIn(std::optional<std::vector<std::string>> folders);
