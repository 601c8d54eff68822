/*
 * Turns two places into bitmap polylines of the great circle and the rhumb line, and picks the
 * corner of the visible area where a text box goes. TraceRoute measures first, then gives each
 * route to Pieces as a curve over t from 0 to 1, scaled by the measured length. The corner
 * functions read both end marks from the great circle's polylines, so they need an overlay that
 * TraceRoute has filled.
 */
#include "geodesy/RouteOverlay.h"

#include <GeographicLib/GeodesicLine.hpp>
#include <GeographicLib/Rhumb.hpp>
#include <algorithm>
#include <cmath>
#include <limits>

#include "geodesy/Wgs84.h"
#include "model/SegmentClip.h"
#include "platform/Format.h"

namespace {
constexpr long double FullTurn = 360.0L;
constexpr long double MetresPerKilometre = 1000.0L;

// The false selects distance mode, so s is metres and not an arc in degrees. Unrolling keeps the
// longitude continuous: a route going east from 170 to -170 ends at 190, where a wrapped value
// would draw a stroke back across the map.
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

// Takes metres and unrolls the longitude for the same reason as OnGeodesic.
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
                                    const ScaleReference& ref, long double tolerance) {
    std::vector<OverlayPolyline> pieces{TraceCurve(curve, ref, tolerance)};
    // For an end given as -170 and a curve that ends at 190, (-170 - 190) / 360 gives -1 turn.
    // Rounding absorbs the small error of the computed end.
    const long double turns = std::round((endLongitude - curve(1).Longitude) / FullTurn);
    if (turns != 0) {
        // A whole turn changes X alone, so the traced points can be shifted without tracing again.
        // The first piece stays in place, since it is the one that touches the start mark.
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

// Points on the edges count as inside.
bool Holds(const BitmapRect& box, BitmapPoint p) {
    return p.X >= box.Left && p.X <= box.Right && p.Y >= box.Top && p.Y <= box.Bottom;
}

// Whether the segment from a to b meets `box`.
bool Crosses(const BitmapRect& box, BitmapPoint a, BitmapPoint b) {
    return ClipToBox(a.X, a.Y, b.X - a.X, b.Y - a.Y, box.Left, box.Right, box.Top, box.Bottom)
        .has_value();
}

// How much of the routes a box at `box` would hide: a mark outweighs any number of segments.
long double Hidden(const RouteOverlay& route, const BitmapRect& box, BitmapPoint from,
                   BitmapPoint to) {
    // A box over one mark and 3 segments scores 1000003 and loses to a box over 40 segments and no
    // mark, which scores 40.
    constexpr long double MarkWeight = 1e6L;
    long double hidden = (Holds(box, from) ? MarkWeight : 0) + (Holds(box, to) ? MarkWeight : 0);
    for (const auto* pieces : {&route.GreatCircle, &route.RhumbLine}) {
        for (const OverlayPolyline& line : *pieces) {
            // Starts at 1 because each segment needs its predecessor; a line of fewer than two
            // points adds nothing.
            for (std::size_t i = 1; i < line.size(); ++i) {
                hidden += Crosses(box, line[i - 1], line[i]) ? 1 : 0;
            }
        }
    }
    return hidden;
}

std::string Bearing(long double degrees) {
    return FormatFixed(degrees, 1) + "\u00B0";
}
}  // namespace

std::optional<RouteOverlay> TraceRoute(GeoPoint from, GeoPoint to, const ScaleReference& ref,
                                       long double tolerance) {
    // Measuring also vets both places before the line objects below are built from them.
    const std::optional<RouteFigures> figures = MeasureRoute(from, to);
    if (!figures) {
        return std::nullopt;
    }
    RouteOverlay overlay{from, to, *figures, {}, {}};
    const GeographicLib::GeodesicLine geodesic = Wgs84Geodesic().InverseLine(
        static_cast<double>(from.Latitude), static_cast<double>(from.Longitude),
        static_cast<double>(to.Latitude), static_cast<double>(to.Longitude));
    // Scaling by the full length makes t = 1 land on the end place, which Pieces relies on when it
    // compares curve(1) with the longitude as given.
    const long double s12 = figures->GreatCircleDistance;
    overlay.GreatCircle = Pieces([&](long double t) { return OnGeodesic(geodesic, t * s12); },
                                 to.Longitude, ref, tolerance);

    // The bearing and the length must come from the same measurement, or the line would miss the
    // end place at t = 1.
    const GeographicLib::RhumbLine rhumb =
        Wgs84Rhumb().Line(static_cast<double>(from.Latitude), static_cast<double>(from.Longitude),
                          static_cast<double>(figures->RhumbBearing));
    const long double r12 = figures->RhumbDistance;
    overlay.RhumbLine = Pieces([&](long double t) { return OnRhumbLine(rhumb, t * r12); },
                               to.Longitude, ref, tolerance);
    return overlay;
}

namespace {
long double DistanceFromBox(const BitmapRect& box, const BitmapPoint& point) {
    // Between the box's edges both differences are at most 0 and the 0 wins, so a point inside is
    // at distance 0. A point 30 left of the box and 40 above it is at 50.
    const long double dx = std::max({box.Left - point.X, 0.0L, point.X - box.Right});
    const long double dy = std::max({box.Top - point.Y, 0.0L, point.Y - box.Bottom});
    return std::hypot(dx, dy);
}
}  // namespace

OverlayCorner FarthestCorner(const RouteOverlay& route, BitmapRect visible, long double boxWidth,
                             long double boxHeight) {
    const BitmapPoint from = route.GreatCircle.front().front();
    // The last polyline is the shifted copy if there is one, so its last point lies on the end
    // mark in either case.
    const BitmapPoint to = route.GreatCircle.back().back();
    const OverlayCorner quietest = QuietestCorner(route, visible, boxWidth, boxHeight);
    // The quietest corner goes first and only a strictly greater distance replaces it, so it wins
    // ties. Its second turn in the list changes nothing.
    const OverlayCorner order[] = {quietest, OverlayCorner::TopRight, OverlayCorner::TopLeft,
                                   OverlayCorner::BottomRight, OverlayCorner::BottomLeft};
    OverlayCorner best = quietest;
    long double farthest = -1;
    for (const OverlayCorner corner : order) {
        const bool left = corner == OverlayCorner::TopLeft || corner == OverlayCorner::BottomLeft;
        const bool top = corner == OverlayCorner::TopLeft || corner == OverlayCorner::TopRight;
        const long double x = left ? visible.Left : visible.Right - boxWidth;
        const long double y = top ? visible.Top : visible.Bottom - boxHeight;
        const BitmapRect box{x, y, x + boxWidth, y + boxHeight};
        // The nearer mark decides: distances of 50 and 400 score 50 and lose to 120 and 130, which
        // score 120.
        const long double nearer = std::min(DistanceFromBox(box, from), DistanceFromBox(box, to));
        if (nearer > farthest) {
            farthest = nearer;
            best = corner;
        }
    }
    return best;
}

// Two decimals keep a small excess visible: 0.04 percent would read 0.0 with one.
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

OverlayCorner QuietestCorner(const RouteOverlay& route, BitmapRect visible, long double boxWidth,
                             long double boxHeight) {
    const BitmapPoint from = route.GreatCircle.front().front();
    const BitmapPoint to = route.GreatCircle.back().back();
    // The order is the preference among equals: when no corner hides anything, all score 0 and the
    // top right stays.
    const OverlayCorner order[] = {OverlayCorner::TopRight, OverlayCorner::TopLeft,
                                   OverlayCorner::BottomRight, OverlayCorner::BottomLeft};
    OverlayCorner best = order[0];
    long double least = std::numeric_limits<long double>::infinity();
    for (const OverlayCorner corner : order) {
        const bool left = corner == OverlayCorner::TopLeft || corner == OverlayCorner::BottomLeft;
        const bool top = corner == OverlayCorner::TopLeft || corner == OverlayCorner::TopRight;
        const long double x = left ? visible.Left : visible.Right - boxWidth;
        const long double y = top ? visible.Top : visible.Bottom - boxHeight;
        const long double hidden =
            Hidden(route, BitmapRect{x, y, x + boxWidth, y + boxHeight}, from, to);
        if (hidden < least) {
            least = hidden;
            best = corner;
        }
    }
    return best;
}
