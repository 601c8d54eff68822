/*
 * Solves the inverse problem between two places twice, once for the geodesic and once for the
 * rhumb line, and sets both lengths and bearings side by side. Both places are checked first, so
 * the solvers get only finite coordinates with latitudes within the poles.
 */
#include "geodesy/RouteFigures.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/Rhumb.hpp>
#include <cmath>

#include "geodesy/Wgs84.h"

bool IsOnTheGlobe(GeoPoint place) {
    // A longitude only has to be finite, so 540 passes, while a latitude of 90.001 does not.
    return std::isfinite(place.Latitude) && std::isfinite(place.Longitude) &&
           std::fabs(place.Latitude) <= 90.0L;
}

std::optional<RouteFigures> MeasureRoute(GeoPoint from, GeoPoint to) {
    if (!IsOnTheGlobe(from) || !IsOnTheGlobe(to)) {
        return std::nullopt;
    }
    // GeographicLib computes in double; its results are widened to the program's long double.
    const double lat1 = static_cast<double>(from.Latitude);
    const double lon1 = static_cast<double>(from.Longitude);
    const double lat2 = static_cast<double>(to.Latitude);
    const double lon2 = static_cast<double>(to.Longitude);
    double s12 = 0;
    double azi1 = 0;
    double azi2 = 0;
    Wgs84Geodesic().Inverse(lat1, lon1, lat2, lon2, s12, azi1, azi2);
    double rhumbS12 = 0;
    double rhumbAzi = 0;
    Wgs84Rhumb().Inverse(lat1, lon1, lat2, lon2, rhumbS12, rhumbAzi);

    RouteFigures figures;
    figures.GreatCircleDistance = s12;
    figures.InitialBearing = azi1;
    figures.FinalBearing = azi2;
    figures.RhumbDistance = rhumbS12;
    figures.RhumbBearing = rhumbAzi;
    // A length of 0 would make the quotient 0 / 0, so PercentLonger keeps its default.
    if (s12 > 0) {
        figures.PercentLonger = (figures.RhumbDistance - figures.GreatCircleDistance) /
                                figures.GreatCircleDistance * 100.0L;
    }
    return figures;
}
