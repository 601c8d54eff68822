#pragma once
// What the figures drawn over a map were computed for: the map, its size and its calibration.
// When it changes, the figures of the old map would lie and go.

#include <cstdint>
#include <string>

#include "model/Calibration.h"

class MainWindowCore;
class MapCanvas;

struct MapBasis {
    bool Calibrated = false;
    ScaleReference Reference;
    std::string MapPath;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool operator==(const MapBasis& other) const;
};

// The map `map` shows, as `core` has it now.
MapBasis CurrentMapBasis(const MainWindowCore& core, const MapCanvas& map);
