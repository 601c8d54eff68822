#pragma once
// The size of a region on the ground and on the map. A region is a closed outline of places
// (degrees), the last joined to the first, its longitudes unwrapped (each within 180 degrees of
// the one before, so an outline across the antimeridian runs on past +-180 instead of jumping).

#include <optional>
#include <string>
#include <vector>

#include "geodesy/RouteFigures.h"

using GroundOutline = std::vector<GeoPoint>;

enum class EdgeKind { Rhumb, Geodesic };

struct PolygonMeasure {
    long double Area = 0;       // square metres, the absolute value
    long double Perimeter = 0;  // metres
};

// The area and perimeter of `outline` on WGS84 with rhumb or geodesic edges between its
// vertices, by GeographicLib's PolygonArea. Empty for fewer than three vertices or a vertex not
// on the globe. The area is absolute whichever way round the outline runs.
std::optional<PolygonMeasure> MeasureOutline(const GroundOutline& outline, EdgeKind edges);

// The area (square metres) that `outline` covers on a Mercator map at the equator's scale of
// the sphere of EPSG:3857 (radius 6378137 m, geodetic latitudes taken as they are), its
// vertices joined by straight map lines: the shoelace formula on the projected vertices,
// absolute. Latitudes must lie inside -90..90 (the poles are infinitely far on the map).
long double MercatorMapArea(const GroundOutline& outline);

// The centre of the region on the authalic sphere: the mean of the position vectors of its
// area, with the densified edges taken as great-circle arcs there, as a geodetic place. A
// rotation of the sphere carries it along with the region. Its longitude is unwrapped towards
// the outline's first vertex. Empty for fewer than three vertices or a region without area.
std::optional<GeoPoint> RegionCentroid(const GroundOutline& outline);

// "32.7 N", "12.0 S", "0.0 N": a latitude in degrees with one decimal.
std::string LatitudeText(long double latitude);

// The panel's sentence: "at 32.7 N it looks 0.645 times as large as at 47.5 N", with the ratio
// of the map areas (new over original) to three decimals.
std::string MapRatioText(long double newLatitude, long double ratio, long double originalLatitude);
