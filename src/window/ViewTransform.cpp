#include "window/ViewTransform.h"

#include <algorithm>
#include <cmath>

ViewTransform::ViewTransform(long double zoom, std::int64_t scrollX, std::int64_t scrollY)
    : zoom_(std::isnan(zoom) ? 1.0L : std::clamp(zoom, MinZoom, MaxZoom)),
      scrollX_(scrollX),
      scrollY_(scrollY) {}

PixelPosition ViewTransform::PixelAt(std::int64_t viewX, std::int64_t viewY) const {
    // The sums are exact in long double (64-bit mantissa), and every zoom step is a power of
    // two, so the division is exact there too: the floor is the true one.
    return PixelPosition{TruncateToPixel(std::floor(BitmapX(static_cast<long double>(viewX)))),
                         TruncateToPixel(std::floor(BitmapY(static_cast<long double>(viewY))))};
}

std::int64_t ViewTransform::ZoomedLength(std::int64_t bitmapLength, long double zoom) {
    return static_cast<std::int64_t>(std::ceil(static_cast<long double>(bitmapLength) * zoom));
}

ViewTransform ViewTransform::Clamped(std::int64_t bitmapWidth, std::int64_t bitmapHeight,
                                     std::int64_t viewWidth, std::int64_t viewHeight) const {
    const auto clamp = [this](std::int64_t scroll, std::int64_t bitmap, std::int64_t view) {
        const std::int64_t most = std::max<std::int64_t>(0, ZoomedLength(bitmap, zoom_) - view);
        return std::clamp<std::int64_t>(scroll, 0, most);
    };
    return ViewTransform(zoom_, clamp(scrollX_, bitmapWidth, viewWidth),
                         clamp(scrollY_, bitmapHeight, viewHeight));
}

ViewTransform ViewTransform::ZoomedAbout(long double zoom, std::int64_t viewX,
                                         std::int64_t viewY) const {
    const ViewTransform zoomed(zoom);
    const auto keep = [&zoomed](long double bitmap, std::int64_t view) {
        return static_cast<std::int64_t>(std::llround(bitmap * zoomed.zoom_ - view));
    };
    return ViewTransform(zoomed.zoom_, keep(BitmapX(viewX), viewX), keep(BitmapY(viewY), viewY));
}

long double ViewTransform::ZoomInStep(long double zoom) {
    const auto above = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), zoom);
    return above == ZoomSteps.end() ? zoom : *above;
}

long double ViewTransform::ZoomOutStep(long double zoom) {
    const auto atOrAbove = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), zoom);
    return atOrAbove == ZoomSteps.begin() ? zoom : *(atOrAbove - 1);
}

long double ViewTransform::FitZoom(std::int64_t bitmapWidth, std::int64_t bitmapHeight,
                                   std::int64_t viewWidth, std::int64_t viewHeight) {
    if (bitmapWidth <= 0 || bitmapHeight <= 0 || viewWidth <= 0 || viewHeight <= 0) {
        return 1.0L;
    }
    long double zoom = std::min({1.0L, static_cast<long double>(viewWidth) / bitmapWidth,
                                 static_cast<long double>(viewHeight) / bitmapHeight});
    zoom = std::max(zoom, MinZoom);
    // The quotient may round up by an ulp, and then ceil() would need one view pixel more.
    while (zoom > MinZoom && (ZoomedLength(bitmapWidth, zoom) > viewWidth ||
                              ZoomedLength(bitmapHeight, zoom) > viewHeight)) {
        zoom = std::nextafter(zoom, 0.0L);
    }
    return zoom;
}
