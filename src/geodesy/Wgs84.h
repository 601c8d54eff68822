#pragma once
// The one ellipsoid of the program, WGS84, as GeographicLib's geodesic and rhumb-line solvers.

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/Rhumb.hpp>

const GeographicLib::Geodesic& Wgs84Geodesic();

// The rhumb lines computed exactly with elliptic integrals, as GeographicLib's RhumbSolve does
// by default.
const GeographicLib::Rhumb& Wgs84Rhumb();

// The equatorial radius in metres.
long double Wgs84EquatorialRadius();
