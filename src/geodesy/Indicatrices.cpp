#include "geodesy/Indicatrices.h"

#include <GeographicLib/Geodesic.hpp>
#include <algorithm>
#include <cmath>
#include <limits>

#include "angles/UAngles.h"
#include "geodesy/Wgs84.h"
#include "platform/Format.h"

namespace {
constexpr long double FullTurn = 360.0L;
constexpr long double PoleLatitude = 90.0L;
// A circle's diameter on the map is at most this share of the graticule's spacing in x, so
// neighbours never touch.
constexpr long double WidestShareOfSpacing = 0.7L;
constexpr long double MetresPerKilometre = 1000.0L;

struct LatLonBox {
    long double South = 0;
    long double North = 0;
    long double West = 0;
    long double East = 0;
};

// The latitudes and longitudes the bitmap spans, from its corner pixels.
LatLonBox VisibleBox(const ScaleReference& ref, std::int32_t width, std::int32_t height) {
    long double lat0 = 0;
    long double lon0 = 0;
    long double lat1 = 0;
    long double lon1 = 0;
    PixelToAngles(0, 0, ref, lat0, lon0);
    PixelToAngles(width, height, ref, lat1, lon1);
    return LatLonBox{std::min(lat0, lat1), std::max(lat0, lat1), std::min(lon0, lon1),
                     std::max(lon0, lon1)};
}

// A crossing on the very edge of the bitmap would show half a circle and, being the one nearest
// a pole, shrink every other circle; it takes none.
constexpr long double EdgeMargin = 1.0L;

bool InsideBitmap(BitmapPoint p, std::int32_t width, std::int32_t height) {
    return p.X >= EdgeMargin && p.Y >= EdgeMargin && p.X <= width - EdgeMargin &&
           p.Y <= height - EdgeMargin;
}

// More crossings than this in the box, and the spacing is not even tried: a calibration with an
// absurd scale must not make the program count billions of crossings.
constexpr long double MostCrossingsTried = 100000.0L;

// The graticule crossings of spacing `step` that lie inside the bitmap, poles excluded.
std::vector<GeoPoint> Crossings(long double step, const LatLonBox& box, const ScaleReference& ref,
                                std::int32_t width, std::int32_t height) {
    std::vector<GeoPoint> crossings;
    const long double grid =
        ((box.North - box.South) / step + 1.0L) * ((box.East - box.West) / step + 1.0L);
    if (!(grid <= MostCrossingsTried)) {
        return crossings;
    }
    for (long double lat = std::ceil(box.South / step) * step; lat <= box.North; lat += step) {
        if (std::fabs(lat) >= PoleLatitude) {
            continue;
        }
        for (long double lon = std::ceil(box.West / step) * step; lon <= box.East; lon += step) {
            const GeoPoint crossing{lat, lon};
            if (InsideBitmap(GroundToBitmap(crossing, ref), width, height)) {
                crossings.push_back(crossing);
            }
        }
    }
    return crossings;
}

// 1 for a count within the aimed range, otherwise how many times too few or too many; infinite
// for none.
long double CountScore(std::size_t count) {
    if (count == 0) {
        return std::numeric_limits<long double>::infinity();
    }
    const long double n = static_cast<long double>(count);
    if (count < FewestIndicatrices) {
        return FewestIndicatrices / n;
    }
    return count > MostIndicatrices ? n / MostIndicatrices : 1.0L;
}

// The largest 1, 2 or 5 times a power of ten not above `limit` (positive).
long double RoundDown125(long double limit) {
    const long double decade = std::pow(10.0L, std::floor(std::log10(limit)));
    for (const long double mantissa : {5.0L, 2.0L}) {
        if (mantissa * decade <= limit) {
            return mantissa * decade;
        }
    }
    return decade;
}

// One radius for all: the circle at the crossing nearest a pole, enlarged by the secant of its
// latitude, spans at most WidestShareOfSpacing of the graticule's spacing.
long double GroundRadiusFor(long double step, const std::vector<GeoPoint>& crossings) {
    long double widest = 0;
    for (const GeoPoint& c : crossings) {
        widest = std::max(widest, std::fabs(c.Latitude));
    }
    const long double spacing = DegToRad(step) * Wgs84EquatorialRadius();
    return RoundDown125(WidestShareOfSpacing * spacing * std::cos(DegToRad(widest)) / 2.0L);
}

OverlayPolyline GeodesicCircle(GeoPoint centre, long double radius, const ScaleReference& ref,
                               long double tolerance) {
    const GeographicLib::Geodesic& geodesic = Wgs84Geodesic();
    return TraceCurve(
        [&](long double t) {
            double lat = 0;
            double lon = 0;
            double ignored = 0;
            geodesic.GenDirect(
                static_cast<double>(centre.Latitude), static_cast<double>(centre.Longitude),
                static_cast<double>(t * FullTurn), false, static_cast<double>(radius),
                GeographicLib::Geodesic::LATITUDE | GeographicLib::Geodesic::LONGITUDE |
                    GeographicLib::Geodesic::LONG_UNROLL,
                lat, lon, ignored, ignored, ignored, ignored, ignored, ignored);
            return GeoPoint{lat, lon};
        },
        ref, tolerance);
}
}  // namespace

IndicatrixSet PlanIndicatrices(const ScaleReference& ref, std::int32_t width, std::int32_t height,
                               long double tolerance) {
    IndicatrixSet set;
    if (width <= 0 || height <= 0) {
        return set;
    }
    const LatLonBox box = VisibleBox(ref, width, height);
    std::vector<GeoPoint> crossings;
    long double bestScore = std::numeric_limits<long double>::infinity();
    for (const long double step : IndicatrixSteps) {
        std::vector<GeoPoint> candidate = Crossings(step, box, ref, width, height);
        const long double score = CountScore(candidate.size());
        if (score < bestScore) {
            bestScore = score;
            set.StepDegrees = step;
            crossings = std::move(candidate);
        }
    }
    if (crossings.empty()) {
        return IndicatrixSet{};
    }
    set.GroundRadius = GroundRadiusFor(set.StepDegrees, crossings);
    for (const GeoPoint& centre : crossings) {
        set.Circles.push_back(Indicatrix{centre, GroundToBitmap(centre, ref),
                                         GeodesicCircle(centre, set.GroundRadius, ref, tolerance)});
    }
    return set;
}

std::string IndicatrixDescription(const IndicatrixSet& set) {
    if (set.Circles.empty()) {
        return "Tissot's indicatrices: no crossing of the graticule lies on this map.";
    }
    const long double km = set.GroundRadius / MetresPerKilometre;
    const std::string radius =
        km >= 1 ? FormatFixed(km, 0) + " km" : FormatFixed(set.GroundRadius, 0) + " m";
    return "Tissot's indicatrices: circles of " + radius + " on the ground every " +
           FormatFixed(set.StepDegrees, 0) +
           "\u00B0, kept round by the map but enlarged by the secant of the latitude.";
}
