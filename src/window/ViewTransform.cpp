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

namespace {
// Device pixels per bitmap pixel of a snapped zoom are whole; this absorbs the rounding of the
// division that made the zoom.
constexpr long double Slack = 1e-9L;

bool Fits(std::int64_t bitmapWidth, std::int64_t bitmapHeight, std::int64_t viewWidth,
          std::int64_t viewHeight, long double zoom) {
    return ViewTransform::ZoomedLength(bitmapWidth, zoom) <= viewWidth &&
           ViewTransform::ZoomedLength(bitmapHeight, zoom) <= viewHeight;
}
}  // namespace

long double ViewTransform::Snapped(long double zoom, long double deviceRatio) {
    if (std::isnan(zoom)) {
        return 1.0L;
    }
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom < 1 || !(deviceRatio > 0)) {
        return zoom;
    }
    const long double most = std::floor(MaxZoom * deviceRatio + Slack);
    const long double devicePixels = std::clamp(std::round(zoom * deviceRatio), 1.0L, most);
    return devicePixels / deviceRatio;
}

long double ViewTransform::WheelZoom(long double zoom, int notches, long double deviceRatio) {
    const long double ratio = deviceRatio > 0 ? deviceRatio : 1.0L;
    for (; notches > 0; --notches) {
        long double next = Snapped(zoom * WheelFactor, ratio);
        if (next <= zoom && zoom * ratio >= 1 - Slack) {
            // Snapping took the step back: the next whole number of device pixels.
            next = Snapped((std::floor(zoom * ratio + Slack) + 1) / ratio, ratio);
        }
        zoom = std::max(zoom, next);
    }
    for (; notches < 0; ++notches) {
        long double next = Snapped(zoom / WheelFactor, ratio);
        if (next >= zoom && zoom >= 1) {
            next = Snapped((std::ceil(zoom * ratio - Slack) - 1) / ratio, ratio);
            if (next >= zoom) {
                next = Snapped(zoom / WheelFactor, 1);  // below 1, where nothing is snapped
            }
        }
        zoom = std::min(zoom, next);
    }
    return zoom;
}

long double ViewTransform::FitZoom(std::int64_t bitmapWidth, std::int64_t bitmapHeight,
                                   std::int64_t viewWidth, std::int64_t viewHeight,
                                   long double deviceRatio) {
    if (bitmapWidth <= 0 || bitmapHeight <= 0 || viewWidth <= 0 || viewHeight <= 0) {
        return 1.0L;
    }
    const long double ratio = deviceRatio > 0 ? deviceRatio : 1.0L;
    long double zoom = std::min(static_cast<long double>(viewWidth) / bitmapWidth,
                                static_cast<long double>(viewHeight) / bitmapHeight);
    if (zoom >= 1) {
        // The most whole device pixels per bitmap pixel that fit, within MaxZoom.
        long double devicePixels =
            std::min(std::floor(zoom * ratio + Slack), std::floor(MaxZoom * ratio + Slack));
        while (devicePixels > 1 &&
               !Fits(bitmapWidth, bitmapHeight, viewWidth, viewHeight, devicePixels / ratio)) {
            --devicePixels;
        }
        const long double snapped = devicePixels / ratio;
        if (snapped >= 1 && Fits(bitmapWidth, bitmapHeight, viewWidth, viewHeight, snapped)) {
            return snapped;
        }
        zoom = std::min(zoom, std::nextafter(1.0L, 0.0L));  // below 1 nothing is snapped
    }
    zoom = std::max(zoom, MinZoom);
    // The quotient may round up by an ulp, and then ceil() would need one view pixel more.
    while (zoom > MinZoom && !Fits(bitmapWidth, bitmapHeight, viewWidth, viewHeight, zoom)) {
        zoom = std::nextafter(zoom, 0.0L);
    }
    return zoom;
}
