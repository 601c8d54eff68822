/*
 * Hands out shared WGS84 solvers by reference, so callers own nothing.
 */
#include "geodesy/Wgs84.h"

#include <GeographicLib/Constants.hpp>

const GeographicLib::Geodesic& Wgs84Geodesic() {
    return GeographicLib::Geodesic::WGS84();
}

const GeographicLib::Rhumb& Wgs84Rhumb() {
    // Built on the first call and kept; `true` selects the exact elliptic integrals.
    static const GeographicLib::Rhumb rhumb(GeographicLib::Constants::WGS84_a(),
                                            GeographicLib::Constants::WGS84_f(), true);
    return rhumb;
}

long double Wgs84EquatorialRadius() {
    return GeographicLib::Constants::WGS84_a();
}
