#include "MapFrame.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "angles/UAngles.h"

namespace {

// The bitmap just covers the window; a product that lands a hair above a whole number (the
// limiting side) must not add a column or row beyond the allowed size.
int CoveringPixels(long double extent, int limit) {
    const long double slack = 1e-9L;
    return std::min(limit, static_cast<int>(std::ceil(extent - slack)));
}

}  // namespace

MapFrame::MapFrame(long double west, long double east, long double south, long double north,
                   int maxWidth, int maxHeight)
    : west_(west), east_(east), south_(south), north_(north) {
    if (!(west < east) || !(south < north) || south <= -90 || north >= 90 || maxWidth <= 0 ||
        maxHeight <= 0) {
        throw std::invalid_argument("map window or bitmap size is empty or reaches a pole");
    }
    originX_ = MercatorX(west);
    originY_ = MercatorY(north);
    const long double spanX = MercatorX(east) - originX_;
    const long double spanY = originY_ - MercatorY(south);
    scale_ = std::min(maxWidth / spanX, maxHeight / spanY);
    width_ = CoveringPixels(spanX * scale_, maxWidth);
    height_ = CoveringPixels(spanY * scale_, maxHeight);
}

ExactPixel MapFrame::ToPixel(long double latitude, long double longitude) const {
    return {(MercatorX(longitude) - originX_) * scale_, (originY_ - MercatorY(latitude)) * scale_};
}

std::int32_t MapFrame::Column(long double longitude) const {
    return static_cast<std::int32_t>(std::trunc(ToPixel(0, longitude).X));
}

std::int32_t MapFrame::Row(long double latitude) const {
    return static_cast<std::int32_t>(std::trunc(ToPixel(latitude, 0).Y));
}
