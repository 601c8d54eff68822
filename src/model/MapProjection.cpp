/*
 * Turns latitudes into plane ordinates and back for the projection the caller names, and measures
 * small steps on the ground. ProjectLatitude and UnprojectLatitude choose the formula; the
 * ellipsoidal one rests on ConformalTangent, evaluated once going forward and iterated for the
 * inverse. The functions keep no state between calls and share only the ellipsoid's constants.
 */
#include "model/MapProjection.h"

#include <cmath>

#include "angles/UAngles.h"

namespace {
constexpr long double kFlattening = 1.0L / 298.257223563L;
constexpr long double kEccentricitySquared = kFlattening * (2.0L - kFlattening);

// tan of the conformal latitude from tau = tan of the geodetic latitude; written with tau rather
// than the latitude so that it keeps full precision up to the poles.
long double ConformalTangent(long double tau) {
    // tau / sqrt(1 + tau^2) is the sine of the latitude, so sigma is sinh(b) with b = e atanh(e
    // sin phi). The return line is then sinh(asinh(tau) - b), expanded by the addition theorem;
    // its asinh is the ordinate in radians.
    const long double sigma =
        std::sinh(Wgs84E * std::atanh(Wgs84E * tau / std::sqrt(1.0L + tau * tau)));
    return tau * std::sqrt(1.0L + sigma * sigma) - sigma * std::sqrt(1.0L + tau * tau);
}
}  // namespace

const long double Wgs84A = 6378137.0L;
const long double Wgs84E = std::sqrt(kEccentricitySquared);

std::string ProjectionKey(MapProjection projection) {
    switch (projection) {
        case MapProjection::Ellipsoidal:
            return "ellipsoidal";
        case MapProjection::Equirectangular:
            return "equirectangular";
        case MapProjection::Spherical:
            break;
    }
    return "spherical";
}

std::optional<MapProjection> ProjectionFromKey(const std::string& key) {
    for (const MapProjection projection : AllProjections) {
        if (ProjectionKey(projection) == key) {
            return projection;
        }
    }
    return std::nullopt;
}

std::string ProjectionName(MapProjection projection) {
    switch (projection) {
        case MapProjection::Ellipsoidal:
            return "ellipsoidal Mercator";
        case MapProjection::Equirectangular:
            return "equirectangular";
        case MapProjection::Spherical:
            break;
    }
    return "spherical Mercator";
}

long double EllipsoidalMercatorY(long double latitude) {
    return RadToDeg(std::asinh(ConformalTangent(std::tan(DegToRad(latitude)))));
}

long double InvEllipsoidalMercatorY(long double y) {
    // Newton's method on tau, from the first-order start tau' / (1 - e^2); it converges in three
    // or four steps at every latitude (the derivative is the ratio of the two scale factors).
    const long double target = std::sinh(DegToRad(y));
    // sinh overflows for a very large y. The latitude there is the pole's to the precision of the
    // type, and Newton's steps on an infinite target would yield NaN.
    if (!std::isfinite(target)) {
        return y > 0 ? 90.0L : -90.0L;
    }
    long double tau = target / (1.0L - kEccentricitySquared);
    for (int step = 0; step < 12; ++step) {
        const long double now = ConformalTangent(tau);
        const long double slope = (1.0L - kEccentricitySquared) * std::sqrt(1.0L + now * now) *
                                  std::sqrt(1.0L + tau * tau) /
                                  (1.0L + (1.0L - kEccentricitySquared) * tau * tau);
        const long double change = (target - now) / slope;
        tau += change;
        // The tolerance is absolute for |tau| below 1 and relative above it, since tau grows
        // without bound towards the poles. If rounding keeps the change larger, the cap of 12
        // steps ends the loop.
        if (std::fabs(change) <= 1e-19L * std::fmax(1.0L, std::fabs(tau))) {
            break;
        }
    }
    return RadToDeg(std::atan(tau));
}

long double ProjectLatitude(MapProjection projection, long double latitude) {
    switch (projection) {
        case MapProjection::Ellipsoidal:
            return EllipsoidalMercatorY(latitude);
        case MapProjection::Equirectangular:
            return latitude;
        case MapProjection::Spherical:
            break;
    }
    return MercatorY(latitude);
}

long double UnprojectLatitude(MapProjection projection, long double y) {
    switch (projection) {
        case MapProjection::Ellipsoidal:
            return InvEllipsoidalMercatorY(y);
        case MapProjection::Equirectangular:
            return y;
        case MapProjection::Spherical:
            break;
    }
    return InvMercatorY(y);
}

long double GroundMetres(long double latitude, long double dLatitude, long double dLongitude) {
    const long double sine = std::sin(DegToRad(latitude));
    // Both radii grow as w shrinks from 1 at the equator towards the poles. One degree at the
    // equator gives about 110574 m northwards or 111319 m eastwards. hypot drops the signs, so the
    // result is a distance.
    const long double w = std::sqrt(1.0L - kEccentricitySquared * sine * sine);
    const long double meridian = Wgs84A * (1.0L - kEccentricitySquared) / (w * w * w);
    const long double primeVertical = Wgs84A / w;
    const long double north = meridian * DegToRad(dLatitude);
    const long double east = primeVertical * std::cos(DegToRad(latitude)) * DegToRad(dLongitude);
    return std::hypot(north, east);
}
