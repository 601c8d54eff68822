#pragma once
// The figures of a route between two places on the WGS84 ellipsoid: the great circle (the
// geodesic, the shortest path) and the rhumb line (the path of constant compass bearing), both
// from GeographicLib. Distances are metres, bearings degrees clockwise from north in
// (-180, 180] as GeographicLib gives them.

#include <optional>

// A place on the ground: latitude in degrees, north positive, -90..90; longitude in degrees,
// east positive, any value (it is taken modulo 360 where a direction is concerned).
struct GeoPoint {
    long double Latitude = 0;
    long double Longitude = 0;
};

inline constexpr long double MetresPerNauticalMile = 1852.0L;

struct RouteFigures {
    long double GreatCircleDistance = 0;  // metres
    long double InitialBearing = 0;       // degrees, the great circle's bearing at the start
    long double FinalBearing = 0;         // degrees, the great circle's bearing at the end
    long double RhumbDistance = 0;        // metres
    long double RhumbBearing = 0;         // degrees, the rhumb line's constant bearing
    // How much longer the rhumb line is than the great circle, in percent of the great circle;
    // 0 for two coincident places.
    long double PercentLonger = 0;
};

// True when GeographicLib can take the place: a finite latitude within -90..90 and a finite
// longitude.
bool IsOnTheGlobe(GeoPoint place);

// The figures of the routes from `from` to `to`, each the short way round (across the
// antimeridian when that is shorter). Nearly antipodal places, meridians, parallels and the
// equator are handled by GeographicLib. Empty when a place is not on the globe.
std::optional<RouteFigures> MeasureRoute(GeoPoint from, GeoPoint to);
