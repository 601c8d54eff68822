#pragma once
// The rhumb line from a place at a constant bearing, on WGS84 (GeographicLib's Rhumb): where it
// ends after a distance, how far it runs to the pole it spirals into, and how it crosses the map
// to its edge.

#include <cstdint>
#include <optional>
#include <string>

#include "geodesy/CurveTrace.h"
#include "geodesy/RouteFigures.h"
#include "model/Calibration.h"

// The end of the rhumb line from `from` at `bearing` (degrees clockwise from north, any value)
// after `distance` metres (any finite value; negative runs backwards). The longitude is unrolled
// (it may lie beyond +-180). Past the pole the latitude stays at the pole.
GeoPoint RhumbEnd(GeoPoint from, long double bearing, long double distance);

// The distance in metres along the rhumb line from `from` at `bearing` to the pole it reaches
// (the north pole for bearings within 90 degrees of north, else the south pole), winding round
// it infinitely often on the way. Empty ("never") for due east and due west, which keep their
// latitude. From a pole, 0 towards it.
std::optional<long double> RhumbDistanceToPole(GeoPoint from, long double bearing);

struct RhumbReach {
    GeoPoint From;
    long double Bearing = 0;
    OverlayPolyline Line;                       // from the start to the map's edge
    GeoPoint Edge;                              // where it leaves the map
    long double DistanceToEdge = 0;             // metres
    std::optional<long double> DistanceToPole;  // metres; empty: never
};

// The rhumb line from `from` at `bearing` across the `width` x `height` bitmap calibrated by
// `ref` to where it leaves it, traced within `tolerance` pixels. Empty when the place is not on
// the globe or does not lie on the bitmap.
std::optional<RhumbReach> TraceRhumbToEdge(GeoPoint from, long double bearing,
                                           const ScaleReference& ref, std::int32_t width,
                                           std::int32_t height,
                                           long double tolerance = TraceTolerancePixels);

// The status text (UTF-8): "Rhumb line at 45.0° from Lisbon: 1234.5 km to the map's edge,
// 14144.9 km to the pole." or "... the pole: never (it keeps its latitude)."
std::string RhumbReachText(const RhumbReach& reach, const std::string& name);
