#pragma once
// The linear mappings between projected coordinates (degrees) and bitmap pixels that two scale
// points define. All arithmetic is long double; pixel differences are integers widened before
// any division. Converting to a pixel truncates toward zero and clamps to the 32-bit range.

#include <cstdint>
#include <string>

#include <optional>

#include "model/PlaneFit.h"
#include "model/TDefinedloc.h"

struct PixelPosition {
    std::int32_t X = 0;  // column
    std::int32_t Y = 0;  // row
};

// Truncates toward zero into the 32-bit range: beyond it the nearest end, NaN gives 0.
std::int32_t TruncateToPixel(long double value);

// The reference values of a completed calibration: scale point 2 at completion, and the scale
// factors in pixels per projected degree (YScale is negative for a map with north up).
struct ScaleReference {
    long double XScale = 0;
    long double YScale = 0;
    long double RefProjX = 0;
    long double RefProjY = 0;
    std::int32_t RefPixelX = 0;
    std::int32_t RefPixelY = 0;
    // The least-squares fit of more than two points, or of a map in another projection than the
    // spherical one: when present every mapping below goes through it (unrounded program
    // coordinates, a pixel being the nearest whole numbers), and the six values above are only
    // its axis-aligned likeness at the fit's centre, for overlays that work with them directly.
    // Absent, the mappings are the two-point calibration's, every rounding included.
    std::optional<PlaneFit> Fit = std::nullopt;
};

// The reference values of `fit`: the fit itself, and the axis-aligned scale and offset that
// come nearest it at the pixel nearest its centre.
ScaleReference ReferenceOfFit(const PlaneFit& fit);

// Scale factors from point 1 (projection and pixel already set) and the reference point 2.
// Returns the empty text when they are usable, otherwise a message that names the problem
// (same longitude, same latitude, same column, same row, or no finite scale).
std::string ComputeScale(const TDefinedloc& point1, ScaleReference& reference);

// The conformality check of a completed calibration: the magnitude of XScale / YScale, which is
// 1 on a true Mercator map whose scale points were clicked where they belong.
long double ScaleRatio(const ScaleReference& ref);

// Its text for the status bar, the ratio with three decimals: "x/y scale 1.002: fits a Mercator
// map" while the ratio is within 2 % of 1, otherwise the warning "x/y scale 0.750: not a
// Mercator map, or a scale point is off", short enough for the status bar's line.
std::string ScaleCheckText(const ScaleReference& ref);

// A list entry's pixel at completion: the x offset is truncated before the reference column is
// added; in y the reference row is added before truncating.
PixelPosition ReprojectPixel(long double projX, long double projY, const ScaleReference& ref);

// A typed place, relative to scale point 2 (`anchor`): both axes truncate the offset first.
PixelPosition PlaceTypedLocation(long double projX, long double projY, const TDefinedloc& anchor,
                                 long double xScale, long double yScale);

// A clicked pixel back to projected coordinates (degrees).
void PixelToProjected(std::int32_t x, std::int32_t y, const ScaleReference& ref, long double& projX,
                      long double& projY);

// A clicked pixel to the latitude and longitude (degrees) a click there records: the pixel to
// projected mapping, then InvMercatorY and InvMercatorX. Latitude in -90..90, longitude any.
void PixelToAngles(std::int32_t x, std::int32_t y, const ScaleReference& ref, long double& latitude,
                   long double& longitude);

// A position on the bitmap in unrounded pixels; pixel (c, r) is the square [c, c+1) x [r, r+1),
// so truncating a coordinate gives the pixel that holds it.
struct BitmapPoint {
    long double X = 0;
    long double Y = 0;
};

// Projected coordinates (degrees) to the unrounded bitmap position, the inverse of PixelToProjected
// to within rounding: (proj - RefProj) * Scale + RefPixel on each axis. Overlays are drawn through
// it; truncating its Y gives ReprojectPixel's row. Any finite input; no clamping.
BitmapPoint ProjectedToBitmap(long double projX, long double projY, const ScaleReference& ref);

// Program coordinates: pixel (x, y) is the centre of raster pixel (x, y) (GDAL's pixel/line
// (x + 0.5, y + 0.5)), and a fraction moves within or across pixels, so 300.5 is the right edge
// of pixel 300. At whole numbers PointToAngles gives what PixelToAngles gives.
void PointToAngles(long double x, long double y, const ScaleReference& ref, long double& latitude,
                   long double& longitude);

// Latitude and longitude (degrees) to program coordinates: ProjectedToBitmap of their Mercator
// projection, the inverse of PointToAngles to within rounding.
BitmapPoint AnglesToPoint(long double latitude, long double longitude, const ScaleReference& ref);

// The pixel that holds a point in program coordinates: the nearest whole numbers, clamped to the
// 32-bit range (NaN gives 0).
PixelPosition NearestPixel(BitmapPoint point);
