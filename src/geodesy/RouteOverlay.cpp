#include "geodesy/RouteOverlay.h"

#include <GeographicLib/GeodesicLine.hpp>
#include <GeographicLib/Rhumb.hpp>
#include <cmath>

#include "geodesy/Wgs84.h"
#include "platform/Format.h"

namespace {
constexpr long double FullTurn = 360.0L;
constexpr long double MetresPerKilometre = 1000.0L;

GeoPoint OnGeodesic(const GeographicLib::GeodesicLine& line, long double s) {
    double lat = 0;
    double lon = 0;
    double ignored = 0;
    line.GenPosition(false, static_cast<double>(s),
                     GeographicLib::GeodesicLine::LATITUDE |
                         GeographicLib::GeodesicLine::LONGITUDE |
                         GeographicLib::GeodesicLine::LONG_UNROLL,
                     lat, lon, ignored, ignored, ignored, ignored, ignored, ignored);
    return GeoPoint{lat, lon};
}

GeoPoint OnRhumbLine(const GeographicLib::RhumbLine& line, long double s) {
    double lat = 0;
    double lon = 0;
    double ignored = 0;
    line.GenPosition(static_cast<double>(s),
                     GeographicLib::RhumbLine::LATITUDE | GeographicLib::RhumbLine::LONGITUDE |
                         GeographicLib::RhumbLine::LONG_UNROLL,
                     lat, lon, ignored);
    return GeoPoint{lat, lon};
}

// The route traced from the start, and, when its unrolled end lies whole turns away from the
// end place's longitude as given, the same polyline moved onto the end mark.
std::vector<OverlayPolyline> Pieces(const GroundCurve& curve, long double endLongitude,
                                    const ScaleReference& ref) {
    std::vector<OverlayPolyline> pieces{TraceCurve(curve, ref)};
    const long double turns = std::round((endLongitude - curve(1).Longitude) / FullTurn);
    if (turns != 0) {
        const long double shift = turns * FullTurn * ref.XScale;
        OverlayPolyline moved = pieces.front();
        for (BitmapPoint& p : moved) {
            p.X += shift;
        }
        pieces.push_back(std::move(moved));
    }
    return pieces;
}

std::string KilometresAndMiles(long double metres) {
    return FormatFixed(metres / MetresPerKilometre, 1) + " km, " +
           FormatFixed(metres / MetresPerNauticalMile, 1) + " nmi";
}

std::string Bearing(long double degrees) {
    return FormatFixed(degrees, 1) + "\u00B0";
}
}  // namespace

std::optional<RouteOverlay> TraceRoute(GeoPoint from, GeoPoint to, const ScaleReference& ref) {
    const std::optional<RouteFigures> figures = MeasureRoute(from, to);
    if (!figures) {
        return std::nullopt;
    }
    RouteOverlay overlay{from, to, *figures, {}, {}};
    const GeographicLib::GeodesicLine geodesic = Wgs84Geodesic().InverseLine(
        static_cast<double>(from.Latitude), static_cast<double>(from.Longitude),
        static_cast<double>(to.Latitude), static_cast<double>(to.Longitude));
    const long double s12 = figures->GreatCircleDistance;
    overlay.GreatCircle =
        Pieces([&](long double t) { return OnGeodesic(geodesic, t * s12); }, to.Longitude, ref);

    const GeographicLib::RhumbLine rhumb =
        Wgs84Rhumb().Line(static_cast<double>(from.Latitude), static_cast<double>(from.Longitude),
                          static_cast<double>(figures->RhumbBearing));
    const long double r12 = figures->RhumbDistance;
    overlay.RhumbLine =
        Pieces([&](long double t) { return OnRhumbLine(rhumb, t * r12); }, to.Longitude, ref);
    return overlay;
}

std::vector<std::string> RouteFigureLines(const RouteFigures& figures) {
    return {
        "Great circle: " + KilometresAndMiles(figures.GreatCircleDistance),
        "  initial bearing " + Bearing(figures.InitialBearing) + ", final " +
            Bearing(figures.FinalBearing),
        "Rhumb line: " + KilometresAndMiles(figures.RhumbDistance),
        "  constant bearing " + Bearing(figures.RhumbBearing),
        "The rhumb line is " + FormatFixed(figures.PercentLonger, 2) + " % longer.",
    };
}
