#pragma once
// The authalic sphere of WGS84: the sphere of the ellipsoid's area on which a place keeps its
// longitude and takes its authalic latitude. The mapping keeps areas, so a region rotated on
// this sphere keeps its area on the ellipsoid.

#include <array>

#include "geodesy/RouteFigures.h"

// A unit vector: x towards latitude 0 longitude 0, y towards longitude 90 E, z to the north pole.
using SphereVector = std::array<long double, 3>;

// The authalic latitude (degrees) of a geodetic latitude (degrees, -90..90), and back.
long double AuthalicLatitude(long double geodeticLatitude);
long double GeodeticLatitude(long double authalicLatitude);

// A place (degrees) as the unit vector of its point on the authalic sphere, and back; the
// longitude comes back in [-180, 180].
SphereVector ToAuthalicVector(GeoPoint place);
GeoPoint FromAuthalicVector(const SphereVector& v);

// `longitude` moved by whole turns to lie within 180 degrees of `reference` (degrees).
long double UnwrapTowards(long double longitude, long double reference);

// Moves `place` as the region whose centre is `from` moves to `to` (all degrees): a rotation
// about the polar axis by the change of longitude, then a rotation along the meridian of `to`
// by the change of authalic latitude, so that `from` lands on `to` and north stays north there.
// The result's longitude lies within 180 degrees of `to`'s.
GeoPoint MoveOnAuthalicSphere(GeoPoint place, GeoPoint from, GeoPoint to);

// The inverse of that move: the place that MoveOnAuthalicSphere(result, from, to) carries to
// `moved`. The result's longitude lies within 180 degrees of `from`'s.
GeoPoint UnmoveOnAuthalicSphere(GeoPoint moved, GeoPoint from, GeoPoint to);

// The same move as a rotation of unit vectors in the frame of `to`'s meridian, for callers that
// move many points: Apply takes the authalic sine of a latitude and the cosine and sine of a
// longitude relative to `from` and gives the moved vector, whose longitude is relative to `to`.
struct AuthalicTurn {
    long double Cosine = 1;
    long double Sine = 0;
    explicit AuthalicTurn(long double turnDegrees);
    // Rotates (x, y, z) about the y axis by the turn.
    SphereVector Apply(const SphereVector& v) const;
};
