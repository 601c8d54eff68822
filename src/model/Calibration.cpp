#include "model/Calibration.h"

#include <cmath>
#include <limits>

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

long double PixelDifference(std::int32_t a, std::int32_t b) {
    return static_cast<long double>(static_cast<std::int64_t>(a) - b);
}
}  // namespace

std::int32_t TruncateToPixel(long double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= kPixelMax) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= kPixelMin) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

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
    if (!std::isfinite(ref.XScale) || !std::isfinite(ref.YScale) || ref.XScale == 0 ||
        ref.YScale == 0) {
        return "The scale points give no usable scale. Check their latitudes and longitudes, "
               "then click them again.";
    }
    return {};
}

PixelPosition ReprojectPixel(long double projX, long double projY, const ScaleReference& ref) {
    const std::int32_t offsetX = TruncateToPixel((projX - ref.RefProjX) * ref.XScale);
    return PixelPosition{ClampSum(static_cast<std::int64_t>(offsetX) + ref.RefPixelX),
                         TruncateToPixel((projY - ref.RefProjY) * ref.YScale +
                                         static_cast<long double>(ref.RefPixelY))};
}

PixelPosition PlaceTypedLocation(long double projX, long double projY, const TDefinedloc& anchor,
                                 long double xScale, long double yScale) {
    const std::int32_t offsetX = TruncateToPixel((projX - anchor.ProjX) * xScale);
    const std::int32_t offsetY = TruncateToPixel((projY - anchor.ProjY) * yScale);
    return PixelPosition{ClampSum(static_cast<std::int64_t>(offsetX) + anchor.PixelX),
                         ClampSum(static_cast<std::int64_t>(offsetY) + anchor.PixelY)};
}

void PixelToProjected(std::int32_t x, std::int32_t y, const ScaleReference& ref, long double& projX,
                      long double& projY) {
    projX = ref.RefProjX - PixelDifference(ref.RefPixelX, x) / ref.XScale;
    projY = ref.RefProjY - PixelDifference(ref.RefPixelY, y) / ref.YScale;
}
