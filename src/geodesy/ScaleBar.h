#pragma once
// A scale bar for a Mercator map: a round length drawn as long as the map draws that distance
// east-west at one latitude, which grows with the secant of the latitude.

#include <optional>
#include <string>

#include "model/Calibration.h"

inline constexpr long double MetresPerStatuteMile = 1609.344L;

// The length in bitmap pixels that the map calibrated by `ref` gives `metres` (non-negative)
// measured east-west along the parallel at `latitude` (degrees, inside -90..90) on WGS84.
long double EastWestBitmapLength(long double latitude, long double metres,
                                 const ScaleReference& ref);

struct ScaleBarPlan {
    long double Latitude = 0;      // degrees
    long double Distance = 0;      // metres
    long double BitmapLength = 0;  // bitmap pixels
    std::string Label;             // "500 km", "200 mi"
    std::string LatitudeLabel;     // "at 47.5 N"
};

// The bar at `latitude` (degrees) for the longest round length (1, 2 or 5 times a power of ten
// kilometres, or statute miles with `miles`) that the map draws no longer than `longest` bitmap
// pixels (positive). Empty when the latitude is not inside -90..90 or no length of at least a
// metre fits.
std::optional<ScaleBarPlan> PlanScaleBar(long double latitude, const ScaleReference& ref,
                                         long double longest, bool miles);
