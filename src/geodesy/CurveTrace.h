#pragma once
// Curves on the ground drawn on a calibrated map: each point goes through the Mercator
// projection and the calibration's linear mapping to unrounded bitmap pixels, and a curve
// becomes a polyline whose vertices lie on the projected curve and whose segments stay close
// to it.

#include <functional>
#include <vector>

#include "geodesy/RouteFigures.h"
#include "model/Calibration.h"

using OverlayPolyline = std::vector<BitmapPoint>;

// How far, in bitmap pixels, a traced polyline strays from the projected curve at most unless
// told otherwise. A view that zooms in asks for less, so that the line stays within half a
// pixel of the screen.
inline constexpr long double TraceTolerancePixels = 0.5L;

// The unrounded bitmap position of a place (degrees; the longitude is used as it stands, so
// 190 lies 360 degrees east of -170).
BitmapPoint GroundToBitmap(GeoPoint place, const ScaleReference& ref);

// A curve on the ground as a function of a parameter running from 0 to 1.
using GroundCurve = std::function<GeoPoint(long double t)>;

// The polyline of `curve` on the map: its first vertex is the image of curve(0), its last that
// of curve(1), every vertex is the image of a point of the curve, and every point of the
// projected curve lies within `tolerance` pixels (positive) of the polyline. The parameter is
// halved adaptively, so straight stretches take few vertices and tight bends many; near a jump of
// the projected curve (a route over a pole) the halving stops at a fixed depth.
OverlayPolyline TraceCurve(const GroundCurve& curve, const ScaleReference& ref,
                           long double tolerance = TraceTolerancePixels);

// The distance in pixels from `p` to the segment from `a` to `b`.
long double DistanceToSegment(BitmapPoint p, BitmapPoint a, BitmapPoint b);
