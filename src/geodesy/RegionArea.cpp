#include "geodesy/RegionArea.h"

#include <GeographicLib/PolygonArea.hpp>
#include <array>
#include <cmath>

#include "angles/UAngles.h"
#include "geodesy/AuthalicSphere.h"
#include "geodesy/Wgs84.h"
#include "platform/Format.h"

namespace {
constexpr long double WebMercatorRadius = 6378137.0L;

template <class Polygon>
PolygonMeasure Measure(Polygon polygon, const GroundOutline& outline) {
    for (const GeoPoint& p : outline) {
        polygon.AddPoint(static_cast<double>(p.Latitude), static_cast<double>(p.Longitude));
    }
    double perimeter = 0;
    double area = 0;
    // Signed, so that a clockwise outline gives a negative area rather than the rest of the
    // globe; its magnitude is the region's.
    polygon.Compute(false, true, perimeter, area);
    return PolygonMeasure{std::fabs(static_cast<long double>(area)), perimeter};
}

using Vector = std::array<long double, 3>;

Vector Cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
long double Norm(const Vector& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
long double SignedShoelace(const GroundOutline& outline) {
    if (outline.empty()) {
        return 0;
    }
    // Each vertex projected once: the projection dominates the cost.
    long double twice = 0;
    const long double firstX = MercatorX(outline.front().Longitude);
    const long double firstY = MercatorY(outline.front().Latitude);
    long double x = firstX;
    long double y = firstY;
    for (std::size_t i = 1; i <= outline.size(); ++i) {
        const bool closing = i == outline.size();
        const long double nextX = closing ? firstX : MercatorX(outline[i].Longitude);
        const long double nextY = closing ? firstY : MercatorY(outline[i].Latitude);
        twice += x * nextY - nextX * y;
        x = nextX;
        y = nextY;
    }
    return twice / 2.0L;
}
}  // namespace

std::optional<PolygonMeasure> MeasureOutline(const GroundOutline& outline, EdgeKind edges) {
    if (outline.size() < 3) {
        return std::nullopt;
    }
    for (const GeoPoint& p : outline) {
        if (!IsOnTheGlobe(p)) {
            return std::nullopt;
        }
    }
    if (edges == EdgeKind::Rhumb) {
        return Measure(GeographicLib::PolygonAreaRhumb(Wgs84Rhumb()), outline);
    }
    return Measure(GeographicLib::PolygonArea(Wgs84Geodesic()), outline);
}

long double MercatorMapArea(const GroundOutline& outline) {
    const long double metresPerDegree = DegToRad(1.0L) * WebMercatorRadius;
    return std::fabs(SignedShoelace(outline)) * metresPerDegree * metresPerDegree;
}

std::optional<GeoPoint> RegionCentroid(const GroundOutline& outline) {
    if (outline.size() < 3) {
        return std::nullopt;
    }
    // Half the sum over the edges of r x dr is the integral of the position vector over the
    // region; on a great-circle arc r x dr is the arc's unit normal times its angle.
    Vector sum{0, 0, 0};
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Vector a = ToAuthalicVector(outline[i]);
        const Vector b = ToAuthalicVector(outline[(i + 1) % outline.size()]);
        const Vector normal = Cross(a, b);
        const long double sine = Norm(normal);
        if (sine == 0) {
            continue;
        }
        const long double angle = std::atan2(sine, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
        for (int k = 0; k < 3; ++k) {
            sum[k] += normal[k] / sine * angle;
        }
    }
    // The sum points into the region for an outline that runs anticlockwise on the map; the
    // other way round it points to the antipode.
    const long double orientation = SignedShoelace(outline) < 0 ? -1.0L : 1.0L;
    for (long double& c : sum) {
        c *= orientation;
    }
    if (Norm(sum) == 0) {
        return std::nullopt;
    }
    GeoPoint centre = FromAuthalicVector(sum);
    centre.Longitude = UnwrapTowards(centre.Longitude, outline.front().Longitude);
    return centre;
}

std::string LatitudeText(long double latitude) {
    const std::string digits = FormatFixed(std::fabs(latitude), 1);
    // A latitude that rounds to 0.0 is the equator, north, whatever its sign.
    return digits + (latitude < 0 && digits != "0.0" ? " S" : " N");
}

std::string MapRatioText(long double newLatitude, long double ratio, long double originalLatitude) {
    return "at " + LatitudeText(newLatitude) + " it looks " + FormatFixed(ratio, 3) +
           " times as large as at " + LatitudeText(originalLatitude);
}
