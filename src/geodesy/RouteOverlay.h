#pragma once
// The two routes between two places as polylines on a calibrated map, with their figures and
// the texts of the legend box.

#include <optional>
#include <string>
#include <vector>

#include "geodesy/CurveTrace.h"
#include "geodesy/RouteFigures.h"
#include "model/Calibration.h"
#include "model/MapOverlay.h"

struct RouteOverlay {
    GeoPoint From;
    GeoPoint To;
    RouteFigures Figures;
    // Each route as drawn from the start mark. A route that goes the short way across the
    // antimeridian runs on past the map's edge; it then has a second piece, the same route
    // moved by whole turns of 360 degrees in longitude so that it arrives at the end mark and
    // leaves the map at the opposite edge. Otherwise each route is one piece.
    std::vector<OverlayPolyline> GreatCircle;
    std::vector<OverlayPolyline> RhumbLine;
};

// The routes from `from` to `to` on the map calibrated by `ref` (a completed calibration). The
// great circle is the WGS84 geodesic and the rhumb line the WGS84 line of constant bearing,
// each traced within `tolerance` pixels of its projected curve; on a Mercator map the rhumb
// line comes out straight. Empty when a place is not on the globe.
std::optional<RouteOverlay> TraceRoute(GeoPoint from, GeoPoint to, const ScaleReference& ref,
                                       long double tolerance = TraceTolerancePixels);

// The legend's texts (UTF-8), one line each:
//   "Great circle: 4400.5 km, 2376.1 nmi"
//   "  initial bearing 108.2°, final 134.6°"
//   "Rhumb line: 4438.2 km, 2396.4 nmi"
//   "  constant bearing 123.1°"
//   "The rhumb line is 0.86 % longer."
std::vector<std::string> RouteFigureLines(const RouteFigures& figures);

// A rectangle of the bitmap in continuous bitmap coordinates, Left < Right, Top < Bottom.
struct BitmapRect {
    long double Left = 0;
    long double Top = 0;
    long double Right = 0;
    long double Bottom = 0;
};

// Where the legend box hides least of the routes: the corner of `visible` (the part of the
// bitmap the view shows) at which a box of `boxWidth` x `boxHeight` bitmap pixels covers
// neither mark if it can, and the fewest segments of the routes. On a tie the first of top
// right, top left, bottom right and bottom left.
OverlayCorner QuietestCorner(const RouteOverlay& route, BitmapRect visible, long double boxWidth,
                             long double boxHeight);

// Where the legend box keeps out of the way of the route's ends: the corner of `visible` at
// which a box of `boxWidth` x `boxHeight` bitmap pixels lies farthest from the nearer of the two
// ends (its distance from the box, 0 inside it). Corners equally far are decided as
// QuietestCorner decides.
OverlayCorner FarthestCorner(const RouteOverlay& route, BitmapRect visible, long double boxWidth,
                             long double boxHeight);
