/*
 * Moves places over the WGS84 ellipsoid by rotating them on its authalic sphere. A place goes from
 * geodetic to authalic latitude, becomes a unit vector, is turned, and comes back the same way.
 * Changes of longitude are made by subtracting one meridian and adding another, so AuthalicTurn
 * only has to turn about the y axis.
 */
#include "geodesy/AuthalicSphere.h"

#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Ellipsoid.hpp>
#include <cmath>

#include "angles/UAngles.h"

namespace {
constexpr long double FullTurn = 360.0L;

// Built on the first call and then shared; C++ makes that initialization thread-safe.
// GeographicLib takes and returns latitudes in degrees.
const GeographicLib::Ellipsoid& Wgs84Ellipsoid() {
    static const GeographicLib::Ellipsoid ellipsoid(GeographicLib::Constants::WGS84_a(),
                                                    GeographicLib::Constants::WGS84_f());
    return ellipsoid;
}
}  // namespace

long double AuthalicLatitude(long double geodeticLatitude) {
    // The ellipsoid is evaluated in double, so digits beyond that are lost here. Latitude 45 gives
    // about 44.87; the equator and the poles stay where they are.
    return Wgs84Ellipsoid().AuthalicLatitude(static_cast<double>(geodeticLatitude));
}

long double GeodeticLatitude(long double authalicLatitude) {
    return Wgs84Ellipsoid().InverseAuthalicLatitude(static_cast<double>(authalicLatitude));
}

SphereVector ToAuthalicVector(GeoPoint place) {
    const long double beta = DegToRad(AuthalicLatitude(place.Latitude));
    const long double lambda = DegToRad(place.Longitude);
    return {std::cos(beta) * std::cos(lambda), std::cos(beta) * std::sin(lambda), std::sin(beta)};
}

GeoPoint FromAuthalicVector(const SphereVector& v) {
    // atan2 stays accurate near the poles, where asin would not, and does not need a vector of
    // exactly unit length.
    const long double beta = RadToDeg(std::atan2(v[2], std::hypot(v[0], v[1])));
    return GeoPoint{GeodeticLatitude(beta), RadToDeg(std::atan2(v[1], v[0]))};
}

long double UnwrapTowards(long double longitude, long double reference) {
    // For longitude -170 and reference 170, -340 / 360 rounds to -1 and the result is 190.
    return longitude - FullTurn * std::round((longitude - reference) / FullTurn);
}

AuthalicTurn::AuthalicTurn(long double turnDegrees)
    : Cosine(std::cos(DegToRad(turnDegrees))), Sine(std::sin(DegToRad(turnDegrees))) {}

SphereVector AuthalicTurn::Apply(const SphereVector& v) const {
    // A positive turn raises points on longitude 0 northwards: 30 degrees carry (1, 0, 0) to
    // (0.866, 0, 0.5).
    return {v[0] * Cosine - v[2] * Sine, v[1], v[0] * Sine + v[2] * Cosine};
}

namespace {
// The place of `v` with its longitude relative to `meridian` (degrees) added back.
GeoPoint OnMeridian(const SphereVector& v, long double meridian) {
    const long double beta = RadToDeg(std::atan2(v[2], std::hypot(v[0], v[1])));
    // The sum is not wrapped, so a region across the 180th meridian stays in one piece: 170 + 20
    // gives 190.
    return GeoPoint{GeodeticLatitude(beta), meridian + RadToDeg(std::atan2(v[1], v[0]))};
}
SphereVector Relative(GeoPoint place, long double meridian) {
    // The difference needs no wrapping, as only its cosine and sine are used.
    return ToAuthalicVector(GeoPoint{place.Latitude, place.Longitude - meridian});
}
}  // namespace

GeoPoint MoveOnAuthalicSphere(GeoPoint place, GeoPoint from, GeoPoint to) {
    // Turned so that `to`'s meridian is longitude 0, the rotation along it is about the y axis.
    const AuthalicTurn turn(AuthalicLatitude(to.Latitude) - AuthalicLatitude(from.Latitude));
    // `from` itself has relative longitude 0, so the turn changes just its latitude and it lands
    // on `to`. With both on the equator at longitudes 10 and 50, the turn is 0 and longitude 12
    // becomes 52.
    return OnMeridian(turn.Apply(Relative(place, from.Longitude)), to.Longitude);
}

GeoPoint UnmoveOnAuthalicSphere(GeoPoint moved, GeoPoint from, GeoPoint to) {
    // The same steps with `from` and `to` exchanged: the turn has the opposite sign and so undoes
    // the move, up to rounding.
    const AuthalicTurn back(AuthalicLatitude(from.Latitude) - AuthalicLatitude(to.Latitude));
    return OnMeridian(back.Apply(Relative(moved, to.Longitude)), from.Longitude);
}
