#include "geodesy/RhumbReach.h"

#include <GeographicLib/Math.hpp>
#include <GeographicLib/Rhumb.hpp>
#include <cmath>

#include "geodesy/Wgs84.h"
#include "platform/Format.h"

namespace {
constexpr long double MetresPerKilometre = 1000.0L;
constexpr long double Pole = 90.0L;
// The search for the edge doubles the distance from here; a billion metres winds a rhumb line
// round the globe more than any map shows.
constexpr long double FirstReach = 1000.0L;
constexpr long double FarthestReach = 1.0e9L;
constexpr int Bisections = 80;

bool OnBitmap(BitmapPoint p, std::int32_t width, std::int32_t height) {
    return p.X >= 0 && p.Y >= 0 && p.X <= width && p.Y <= height;
}
}  // namespace

GeoPoint RhumbEnd(GeoPoint from, long double bearing, long double distance) {
    double latitude = 0;
    double longitude = 0;
    double ignored = 0;
    Wgs84Rhumb().GenDirect(static_cast<double>(from.Latitude), static_cast<double>(from.Longitude),
                           static_cast<double>(bearing), static_cast<double>(distance),
                           GeographicLib::Rhumb::LATITUDE | GeographicLib::Rhumb::LONGITUDE |
                               GeographicLib::Rhumb::LONG_UNROLL,
                           latitude, longitude, ignored);
    return GeoPoint{latitude, longitude};
}

std::optional<long double> RhumbDistanceToPole(GeoPoint from, long double bearing) {
    // Exact in degrees, so that 90 and 270 give a cosine of exactly 0.
    const double cosine = GeographicLib::Math::cosd(static_cast<double>(bearing));
    if (cosine == 0) {
        return std::nullopt;
    }
    double meridian = 0;
    double ignored = 0;
    Wgs84Rhumb().Inverse(static_cast<double>(from.Latitude), 0, cosine > 0 ? Pole : -Pole, 0,
                         meridian, ignored);
    // Along a rhumb line the distance is the meridian arc over the cosine of the bearing.
    return static_cast<long double>(meridian) / std::fabs(static_cast<long double>(cosine));
}

std::optional<RhumbReach> TraceRhumbToEdge(GeoPoint from, long double bearing,
                                           const ScaleReference& ref, std::int32_t width,
                                           std::int32_t height, long double tolerance) {
    if (!IsOnTheGlobe(from) || !OnBitmap(GroundToBitmap(from, ref), width, height)) {
        return std::nullopt;
    }
    const auto inside = [&](long double s) {
        return OnBitmap(GroundToBitmap(RhumbEnd(from, bearing, s), ref), width, height);
    };
    // Latitude and longitude each change one way along the line, so it leaves the map once.
    long double in = 0;
    long double out = FirstReach;
    while (out < FarthestReach && inside(out)) {
        in = out;
        out *= 2;
    }
    for (int k = 0; k < Bisections; ++k) {
        const long double middle = (in + out) / 2;
        (inside(middle) ? in : out) = middle;
    }
    RhumbReach reach;
    reach.From = from;
    reach.Bearing = bearing;
    reach.DistanceToEdge = in;
    reach.Edge = RhumbEnd(from, bearing, in);
    reach.DistanceToPole = RhumbDistanceToPole(from, bearing);
    reach.Line =
        TraceCurve([&](long double t) { return RhumbEnd(from, bearing, t * in); }, ref, tolerance);
    return reach;
}

std::string RhumbReachText(const RhumbReach& reach, const std::string& name) {
    const std::string pole =
        reach.DistanceToPole
            ? FormatFixed(*reach.DistanceToPole / MetresPerKilometre, 1) + " km to the pole."
            : "the pole: never (it keeps its latitude).";
    return "Rhumb line at " + FormatFixed(reach.Bearing, 1) + "\u00b0 from " + name + ": " +
           FormatFixed(reach.DistanceToEdge / MetresPerKilometre, 1) + " km to the map's edge, " +
           pole;
}
