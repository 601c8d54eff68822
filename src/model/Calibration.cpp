/*
 * Turns two clicked scale points, or a least-squares fit, into a mapping between bitmap pixels and
 * projected degrees, and carries places both ways through it. ComputeScale or ReferenceOfFit must
 * fill a ScaleReference first, since the mappings divide by its scales or go through its Fit. From
 * pixels the path runs through projected degrees to angles; from angles it runs through
 * ProjectedToBitmap to an unrounded position. Rounding to a whole pixel is a separate last step,
 * and it differs between callers.
 */
#include "model/Calibration.h"

#include <cmath>
#include <limits>

#include "angles/UAngles.h"
#include "platform/Format.h"

namespace {
constexpr long double kPixelMin = std::numeric_limits<std::int32_t>::min();
constexpr long double kPixelMax = std::numeric_limits<std::int32_t>::max();

// Integer pixel sums are formed in 64 bits so that a clamped offset plus a reference pixel
// cannot overflow.
std::int32_t ClampSum(std::int64_t sum) {
    if (sum > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (sum < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(sum);
}

// Widened before subtracting, because two 32-bit pixels can lie further apart than 32 bits hold:
// 2147483647 - (-1) is 2147483648.
long double PixelDifference(std::int32_t a, std::int32_t b) {
    return static_cast<long double>(static_cast<std::int64_t>(a) - b);
}
}  // namespace

std::int32_t TruncateToPixel(long double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    // The bounds are tested before the cast, because converting a value outside the 32-bit range
    // is undefined behaviour.
    if (value >= kPixelMax) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= kPixelMin) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

// The four equality tests keep the divisors and the scales from being zero, and they return before
// `ref` is changed. With columns 300 and 100 at projected X 10 and 5, XScale is 200 / 5 = 40
// pixels per degree.
std::string ComputeScale(const TDefinedloc& point1, ScaleReference& ref) {
    if (ref.RefProjX == point1.ProjX) {
        return "The two scale points have the same longitude. Choose two points that differ in "
               "longitude and in latitude, then click them again.";
    }
    if (ref.RefProjY == point1.ProjY) {
        return "The two scale points have the same latitude. Choose two points that differ in "
               "longitude and in latitude, then click them again.";
    }
    if (ref.RefPixelX == point1.PixelX) {
        return "The two scale points were clicked in the same pixel column. Click them again at "
               "their places on the map.";
    }
    if (ref.RefPixelY == point1.PixelY) {
        return "The two scale points were clicked in the same pixel row. Click them again at "
               "their places on the map.";
    }
    ref.XScale = PixelDifference(ref.RefPixelX, point1.PixelX) / (ref.RefProjX - point1.ProjX);
    ref.YScale = PixelDifference(ref.RefPixelY, point1.PixelY) / (ref.RefProjY - point1.ProjY);
    // Catches what the equality tests let through: a NaN coordinate equals nothing, and an
    // infinite difference gives a scale of 0. The unusable scales stay in `ref`, so the caller
    // must heed the message.
    if (!std::isfinite(ref.XScale) || !std::isfinite(ref.YScale) || ref.XScale == 0 ||
        ref.YScale == 0) {
        return "The scale points give no usable scale. Check their latitudes and longitudes, "
               "then click them again.";
    }
    return {};
}

long double ScaleRatio(const ScaleReference& ref) {
    return std::fabs(ref.XScale / ref.YScale);
}

std::string ScaleCheckText(const ScaleReference& ref) {
    // How far the ratio may stray from 1 before the map is suspect: clicking a scale point one
    // pixel off on a small map already moves it by a few tenths of a percent.
    constexpr long double tolerance = 0.02L;
    const long double ratio = ScaleRatio(ref);
    const std::string shown = "x/y scale " + FormatFixed(ratio, 3);
    // Tests the unrounded ratio, not the shown one: 1.0203 reads as 1.020 and still gets the
    // warning. A NaN ratio fails the comparison and gets the warning too.
    if (std::fabs(ratio - 1.0L) <= tolerance) {
        return shown + ": fits a Mercator map";
    }
    // Short enough to stand beside the cursor's readout in the status bar.
    return shown + ": not a Mercator map, or a scale point is off";
}

ScaleReference ReferenceOfFit(const PlaneFit& fit) {
    ScaleReference ref;
    ref.Fit = fit;
    const PixelPosition centre = NearestPixel(BitmapPoint{fit.PixelCentre.X, fit.PixelCentre.Y});
    ref.RefPixelX = centre.X;
    ref.RefPixelY = centre.Y;
    long double latitude = 0;
    long double longitude = 0;
    // The angles are taken at the rounded centre, not at the fit's own, so that the reference
    // pixel and the reference projection describe the same point.
    fit.PixelToAngles(
        PlanePoint{static_cast<long double>(centre.X), static_cast<long double>(centre.Y)},
        latitude, longitude);
    ref.RefProjX = MercatorX(longitude);
    ref.RefProjY = MercatorY(latitude);
    // Pixels per spherical Mercator degree along each axis there: one degree east, and the
    // Mercator ordinate's step north, through the fit.
    const PlanePoint here = fit.AnglesToPixel(latitude, longitude);
    // A whole degree of longitude, so the distance to this point is already in pixels per degree.
    const PlanePoint east = fit.AnglesToPixel(latitude, longitude + 1);
    const long double step = 1e-3L;
    const PlanePoint north = fit.AnglesToPixel(InvMercatorY(ref.RefProjY + step), longitude);
    // The length of the step is used, so a rotated map keeps its full scale: a move of (30, 40)
    // pixels gives 50. The sign comes from the column direction alone.
    ref.XScale = std::hypot(east.X - here.X, east.Y - here.Y) * (east.X >= here.X ? 1 : -1);
    // Dividing by `step` brings the short move back to one degree: 0.04 pixels up over 0.001 gives
    // -40.
    ref.YScale =
        std::hypot(north.X - here.X, north.Y - here.Y) / step * (north.Y <= here.Y ? -1 : 1);
    return ref;
}

PixelPosition ReprojectPixel(long double projX, long double projY, const ScaleReference& ref) {
    if (ref.Fit) {
        return NearestPixel(ProjectedToBitmap(projX, projY, ref));
    }
    // Truncating the offset first pulls the column toward the reference on both sides: from column
    // 100, offsets of 10.7 and -10.7 give 110 and 90. The row is truncated after the sum, so from
    // row 100 an offset of -10.7 gives 89.3 and then 89.
    const std::int32_t offsetX = TruncateToPixel((projX - ref.RefProjX) * ref.XScale);
    return PixelPosition{ClampSum(static_cast<std::int64_t>(offsetX) + ref.RefPixelX),
                         TruncateToPixel(ProjectedToBitmap(projX, projY, ref).Y)};
}

PixelPosition PlaceTypedLocation(long double projX, long double projY, const TDefinedloc& anchor,
                                 long double xScale, long double yScale) {
    const std::int32_t offsetX = TruncateToPixel((projX - anchor.ProjX) * xScale);
    // Unlike ReprojectPixel's row, the offset is cut before the anchor is added: -10.7 from row
    // 100 gives 90, not 89. The same place can therefore land one row apart in the two methods.
    const std::int32_t offsetY = TruncateToPixel((projY - anchor.ProjY) * yScale);
    return PixelPosition{ClampSum(static_cast<std::int64_t>(offsetX) + anchor.PixelX),
                         ClampSum(static_cast<std::int64_t>(offsetY) + anchor.PixelY)};
}

void PixelToProjected(std::int32_t x, std::int32_t y, const ScaleReference& ref, long double& projX,
                      long double& projY) {
    if (ref.Fit) {
        long double latitude = 0;
        // The longitude goes straight into projX; only the latitude still needs projecting.
        PointToAngles(x, y, ref, latitude, projX);
        projY = MercatorY(latitude);
        return;
    }
    // Walks back from the reference: with reference column 300 at 10 degrees and 40 pixels per
    // degree, column 260 gives 10 - 40 / 40 = 9. A zero scale must have been refused beforehand.
    projX = ref.RefProjX - PixelDifference(ref.RefPixelX, x) / ref.XScale;
    projY = ref.RefProjY - PixelDifference(ref.RefPixelY, y) / ref.YScale;
}

void PixelToAngles(std::int32_t x, std::int32_t y, const ScaleReference& ref, long double& latitude,
                   long double& longitude) {
    if (ref.Fit) {
        PointToAngles(x, y, ref, latitude, longitude);
        return;
    }
    long double projX = 0;
    long double projY = 0;
    PixelToProjected(x, y, ref, projX, projY);
    latitude = InvMercatorY(projY);
    longitude = InvMercatorX(projX);
}

BitmapPoint ProjectedToBitmap(long double projX, long double projY, const ScaleReference& ref) {
    if (ref.Fit) {
        // A spherical fit takes the projected values as they are. For another projection they are
        // first turned back into angles, which the fit then projects in its own way.
        const PlanePoint pixel =
            ref.Fit->Projection == MapProjection::Spherical
                ? ref.Fit->ToPixel(PlanePoint{projX, projY})
                : ref.Fit->AnglesToPixel(InvMercatorY(projY), InvMercatorX(projX));
        return BitmapPoint{pixel.X, pixel.Y};
    }
    return BitmapPoint{
        (projX - ref.RefProjX) * ref.XScale + static_cast<long double>(ref.RefPixelX),
        (projY - ref.RefProjY) * ref.YScale + static_cast<long double>(ref.RefPixelY)};
}

void PointToAngles(long double x, long double y, const ScaleReference& ref, long double& latitude,
                   long double& longitude) {
    if (ref.Fit) {
        ref.Fit->PixelToAngles(PlanePoint{x, y}, latitude, longitude);
        return;
    }
    // The same sums as PixelToProjected's, in the same order, so that whole pixels agree exactly.
    const long double projX =
        ref.RefProjX - (static_cast<long double>(ref.RefPixelX) - x) / ref.XScale;
    const long double projY =
        ref.RefProjY - (static_cast<long double>(ref.RefPixelY) - y) / ref.YScale;
    latitude = InvMercatorY(projY);
    longitude = InvMercatorX(projX);
}

// Goes through the spherical projection even for a fit of another kind, as ProjectedToBitmap
// expects its input in that form.
BitmapPoint AnglesToPoint(long double latitude, long double longitude, const ScaleReference& ref) {
    return ProjectedToBitmap(MercatorX(longitude), MercatorY(latitude), ref);
}

PixelPosition NearestPixel(BitmapPoint point) {
    // floor after adding a half sends halves upward on both sides of zero: 2.5 gives 3 and -2.5
    // gives -2. The value is whole by then, so TruncateToPixel only clamps it and handles NaN.
    return PixelPosition{TruncateToPixel(std::floor(point.X + 0.5L)),
                         TruncateToPixel(std::floor(point.Y + 0.5L))};
}
