#pragma once
// Tissot's indicatrices on a calibrated map: circles of one radius on the ground, centred on
// the crossings of the graticule, drawn as the projected geodesic circles. On a Mercator map
// each stays a circle but grows with the secant of its latitude.

#include <cstdint>
#include <string>
#include <vector>

#include "geodesy/CurveTrace.h"
#include "geodesy/RouteFigures.h"
#include "model/Calibration.h"

struct Indicatrix {
    GeoPoint Centre;          // a graticule crossing, degrees
    BitmapPoint CentrePixel;  // where the crossing lies on the bitmap
    OverlayPolyline Outline;  // closed: the last vertex repeats the first
};

struct IndicatrixSet {
    long double StepDegrees = 0;   // graticule spacing, in latitude and longitude
    long double GroundRadius = 0;  // metres, the same for every circle
    std::vector<Indicatrix> Circles;
};

// The graticule spacings tried, finest first, and the number of circles aimed at. The bundled
// maps take 5 or 10 degrees; the others serve maps of a smaller or larger extent.
inline constexpr long double IndicatrixSteps[] = {1, 2, 5, 10, 15, 30};
inline constexpr std::size_t FewestIndicatrices = 20;
inline constexpr std::size_t MostIndicatrices = 60;

// The indicatrices of a `width` x `height` bitmap (pixels) calibrated by `ref`: at every
// crossing of the graticule that lies inside the bitmap, at least a pixel from its edges (poles
// excluded), for the finest
// spacing of IndicatrixSteps that gives FewestIndicatrices to MostIndicatrices crossings, or,
// when none does, the spacing whose count comes nearest that range by ratio. The ground radius
// is a round 1, 2 or 5 times a power of ten metres, chosen so that even the circle nearest a
// pole spans at most 70 % of the spacing between crossings. No circles for a bitmap without
// pixels or a map on which no crossing lies.
// Each outline is traced within `tolerance` pixels of the projected geodesic circle.
IndicatrixSet PlanIndicatrices(const ScaleReference& ref, std::int32_t width, std::int32_t height,
                               long double tolerance = TraceTolerancePixels);

// The status-bar text that says what the circles show (UTF-8), for example "Tissot's
// indicatrices: circles of 100 km on the ground every 10°, kept round by the map but enlarged by
// the secant of the latitude."
std::string IndicatrixDescription(const IndicatrixSet& set);
