#include "MapFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "angles/UAngles.h"

namespace {

// The bitmap just covers the window; a product that lands a hair above a whole number (the
// limiting side) must not add a column or row beyond the allowed size.
int CoveringPixels(long double extent, int limit) {
    const long double slack = 1e-9L;
    return std::min(limit, static_cast<int>(std::ceil(extent - slack)));
}

struct Candidate {
    long double Error;  // the larger distance of a coordinate from its whole pixel
    long double OriginX, OriginY, Scale;
};

// One choice of the whole pixels that a and b go to (each next to where the fitted frame puts
// them). The one scale cannot make both axes exact: it splits the misfit evenly between the
// axes, and the origin splits each axis's misfit evenly between the two points.
Candidate Fit(LatLong a, LatLong b, std::array<long double, 4> target) {
    const long double ax = MercatorX(a.Longitude), ay = MercatorY(a.Latitude);
    const long double spanX = MercatorX(b.Longitude) - ax;  // b's column minus a's, in degrees
    const long double spanY = ay - MercatorY(b.Latitude);   // b's row minus a's
    const long double columns = target[2] - target[0], rows = target[3] - target[1];
    const long double scale =
        (std::fabs(columns) + std::fabs(rows)) / (std::fabs(spanX) + std::fabs(spanY));
    const long double missX = spanX * scale - columns, missY = spanY * scale - rows;
    const long double aX = target[0] - missX / 2, aY = target[1] - missY / 2;
    return {std::max(std::fabs(missX), std::fabs(missY)) / 2, ax - aX / scale, ay + aY / scale,
            scale};
}

}  // namespace

MapFrame::MapFrame(long double originX, long double originY, long double scale, int width,
                   int height)
    : originX_(originX), originY_(originY), scale_(scale), width_(width), height_(height) {}

MapFrame MapFrame::Fitted(long double west, long double east, long double south, long double north,
                          int maxWidth, int maxHeight) {
    if (!(west < east) || !(south < north) || south <= -90 || north >= 90 || maxWidth <= 0 ||
        maxHeight <= 0) {
        throw std::invalid_argument("map window or bitmap size is empty or reaches a pole");
    }
    const long double originX = MercatorX(west), originY = MercatorY(north);
    const long double spanX = MercatorX(east) - originX;
    const long double spanY = originY - MercatorY(south);
    const long double scale = std::min(maxWidth / spanX, maxHeight / spanY);
    return MapFrame(originX, originY, scale, CoveringPixels(spanX * scale, maxWidth),
                    CoveringPixels(spanY * scale, maxHeight));
}

MapFrame MapFrame::Snapped(const MapFrame& fitted, LatLong a, LatLong b, long double tolerance,
                           const std::function<bool(const MapFrame&)>& accept) {
    const ExactPixel pa = fitted.ToPixel(a), pb = fitted.ToPixel(b);
    std::optional<MapFrame> best;
    long double bestDisplacement = 0;
    // Each coordinate may go to the whole pixel on either side of it: sixteen choices.
    for (int choice = 0; choice < 16; ++choice) {
        const auto side = [choice](long double v, int bit) {
            return (choice >> bit & 1) ? std::ceil(v) : std::floor(v);
        };
        const Candidate c = Fit(a, b, {side(pa.X, 0), side(pa.Y, 1), side(pb.X, 2), side(pb.Y, 3)});
        const MapFrame frame(c.OriginX, c.OriginY, c.Scale, fitted.width_, fitted.height_);
        const long double displacement = frame.Displacement(fitted);
        if (c.Error <= tolerance && displacement < 1 &&
            (!best || displacement < bestDisplacement) && accept(frame)) {
            best = frame;
            bestDisplacement = displacement;
        }
    }
    if (!best) {
        throw std::runtime_error("no frame within a pixel puts both scale points on whole pixels");
    }
    return *best;
}

ExactPixel MapFrame::ToPixel(long double latitude, long double longitude) const {
    return {(MercatorX(longitude) - originX_) * scale_, (originY_ - MercatorY(latitude)) * scale_};
}

std::int32_t MapFrame::Column(long double longitude) const {
    return static_cast<std::int32_t>(std::lround(ToPixel(0, longitude).X));
}

std::int32_t MapFrame::Row(long double latitude) const {
    return static_cast<std::int32_t>(std::lround(ToPixel(latitude, 0).Y));
}

long double MapFrame::Displacement(const MapFrame& other) const {
    // Both mappings are linear, so the farthest move is at an edge of the bitmap.
    long double farthest = 0;
    for (const int column : {0, width_}) {
        const long double x = other.originX_ + column / other.scale_;
        farthest = std::max(farthest, std::fabs((x - originX_) * scale_ - column));
    }
    for (const int row : {0, height_}) {
        const long double y = other.originY_ - row / other.scale_;
        farthest = std::max(farthest, std::fabs((originY_ - y) * scale_ - row));
    }
    return farthest;
}

long double MapFrame::West() const {
    return InvMercatorX(originX_);
}
long double MapFrame::East() const {
    return InvMercatorX(originX_ + width_ / scale_);
}
long double MapFrame::North() const {
    return InvMercatorY(originY_);
}
long double MapFrame::South() const {
    return InvMercatorY(originY_ - height_ / scale_);
}
