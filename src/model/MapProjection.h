#pragma once
// The projections a map may be drawn in, each as plane coordinates in degrees so that they share
// one unit with the program's Mercator functions: x is the longitude itself, y the projection's
// ordinate of the latitude in degrees (radians of the unit sphere or of the ellipsoid's equatorial
// radius, times 180 / pi). Times a * pi / 180 (a = 6378137 m) the spherical ordinate gives
// EPSG:3857 metres and the ellipsoidal one EPSG:3395 metres; the equirectangular ordinate is the
// latitude, EPSG:4326 degrees. All arithmetic is long double.

#include <optional>
#include <string>

enum class MapProjection {
    Spherical,        // the program's own Mercator (MercatorY): the default
    Ellipsoidal,      // Mercator on the WGS84 ellipsoid (EPSG:3395), as nautical charts are drawn
    Equirectangular,  // plate carree: y is the latitude
};

inline constexpr MapProjection AllProjections[] = {
    MapProjection::Spherical, MapProjection::Ellipsoidal, MapProjection::Equirectangular};

// The key text ("spherical", "ellipsoidal", "equirectangular") and back (nullopt for any other).
std::string ProjectionKey(MapProjection projection);
std::optional<MapProjection> ProjectionFromKey(const std::string& key);
// The name in messages: "spherical Mercator", "ellipsoidal Mercator", "equirectangular".
std::string ProjectionName(MapProjection projection);

// WGS84: equatorial radius in metres and first eccentricity.
extern const long double Wgs84A;
extern const long double Wgs84E;

// The ellipsoidal Mercator ordinate of `latitude` (degrees, |latitude| < 90) in degrees: the
// isometric latitude psi = asinh(tan phi) - e atanh(e sin phi), times 180 / pi.
long double EllipsoidalMercatorY(long double latitude);
// Its inverse: the latitude (degrees, -90..90) of an ordinate in degrees (any finite value).
long double InvEllipsoidalMercatorY(long double y);

// A projection's ordinate of `latitude` (degrees) in degrees, and its inverse. The spherical one
// is MercatorY / InvMercatorY bit for bit.
long double ProjectLatitude(MapProjection projection, long double latitude);
long double UnprojectLatitude(MapProjection projection, long double y);

// Metres on the ground of a small step (dLatitude, dLongitude in degrees) at `latitude`, on the
// WGS84 ellipsoid: the local radii of curvature. Good for steps of a few kilometres.
long double GroundMetres(long double latitude, long double dLatitude, long double dLongitude);
