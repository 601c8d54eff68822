#pragma once
// How the map view shows the bitmap: a zoom (view pixels per bitmap pixel) and a scroll offset
// (view pixels of the zoomed map scrolled off the view's left and top edges). A value class that
// knows no widget, so that a click, the cursor readout and the painting all use one mapping.
//
// Coordinates: a view point is an integer position in the view, as the toolkit reports the
// mouse; bitmap coordinates are continuous, bitmap pixel (i, j) being the unit square
// [i, i + 1) x [j, j + 1), so that its centre is (i + 0.5, j + 0.5). View x of bitmap x is
// x * zoom - scroll; the zoomed map is ZoomedLength(size, zoom) view pixels long.

#include <array>
#include <cstdint>

#include "model/Calibration.h"

class ViewTransform {
  public:
    // The zoom steps, smallest first. 1 is 100 %, where a view point is the bitmap pixel with the
    // same coordinates (plus the scroll offset).
    static constexpr std::array<long double, 7> ZoomSteps = {0.125L, 0.25L, 0.5L, 1.0L,
                                                             2.0L,   4.0L,  8.0L};
    // Fit and the wheel may go below the smallest step, so that a large map fits a small view,
    // but not below MinZoom.
    static constexpr long double MinZoom = 1.0L / 16;
    static constexpr long double MaxZoom = ZoomSteps.back();
    // The wheel's step: about the cube root of 2, three notches doubling the zoom.
    static constexpr long double WheelFactor = 1.2599210498948731648L;

    // `zoom` in view pixels per bitmap pixel, clamped to [MinZoom, MaxZoom] (a NaN gives 1);
    // the scroll offset in view pixels, not checked (see Clamped).
    explicit ViewTransform(long double zoom = 1, std::int64_t scrollX = 0,
                           std::int64_t scrollY = 0);

    long double Zoom() const { return zoom_; }
    std::int64_t ScrollX() const { return scrollX_; }
    std::int64_t ScrollY() const { return scrollY_; }

    // The bitmap pixel whose square holds view point (viewX, viewY): floor((view + scroll) /
    // zoom) in each axis, clamped to the 32-bit range. Points beyond the bitmap give pixels
    // beyond it, unchanged. At zoom 1 without scrolling it is (viewX, viewY).
    PixelPosition PixelAt(std::int64_t viewX, std::int64_t viewY) const;

    // View coordinate of bitmap coordinate `bitmap` (continuous): bitmap * zoom - scroll.
    long double ViewX(long double bitmap) const { return bitmap * zoom_ - scrollX_; }
    long double ViewY(long double bitmap) const { return bitmap * zoom_ - scrollY_; }
    // Bitmap coordinate (continuous) of view coordinate `view`: (view + scroll) / zoom.
    long double BitmapX(long double view) const { return (view + scrollX_) / zoom_; }
    long double BitmapY(long double view) const { return (view + scrollY_) / zoom_; }

    // The length in view pixels of `bitmapLength` bitmap pixels at `zoom`: ceil(length * zoom).
    static std::int64_t ZoomedLength(std::int64_t bitmapLength, long double zoom);

    // The same zoom with the scroll offset kept inside [0, zoomed length - view length] (0 when
    // the zoomed map is no longer than the view), for a bitmap and a view size in pixels.
    ViewTransform Clamped(std::int64_t bitmapWidth, std::int64_t bitmapHeight,
                          std::int64_t viewWidth, std::int64_t viewHeight) const;

    // The transform at `zoom` that keeps the bitmap point under view point (viewX, viewY) there
    // (to a view pixel: the new offset is rounded to the nearest integer). Not clamped.
    ViewTransform ZoomedAbout(long double zoom, std::int64_t viewX, std::int64_t viewY) const;

    // The smallest step above `zoom`, and the largest step below it; `zoom` itself when there
    // is none. A zoom between steps (after Fit) steps to its neighbours.
    static long double ZoomInStep(long double zoom);
    static long double ZoomOutStep(long double zoom);

    // `zoom` as the view shows it on a screen of `deviceRatio` device pixels per view pixel: from
    // 1 up, snapped to the nearest zoom at which a bitmap pixel spans a whole number of device
    // pixels (at least one), so that every pixel is a square of one size; below 1 any zoom
    // (clamped to [MinZoom, MaxZoom]).
    static long double Snapped(long double zoom, long double deviceRatio = 1);
    // The zoom `notches` wheel notches from `zoom` (positive: in), each WheelFactor, snapped;
    // every notch changes the zoom while the limits allow.
    static long double WheelZoom(long double zoom, int notches, long double deviceRatio = 1);

    // The largest zoom at which the whole bitmap fits in the view: ZoomedLength of each side is
    // at most the view's. From 1 up it is snapped (see Snapped) and at most MaxZoom; never below
    // MinZoom; 1 for an empty bitmap or view.
    static long double FitZoom(std::int64_t bitmapWidth, std::int64_t bitmapHeight,
                               std::int64_t viewWidth, std::int64_t viewHeight,
                               long double deviceRatio = 1);

    bool operator==(const ViewTransform&) const = default;

  private:
    long double zoom_;
    std::int64_t scrollX_;
    std::int64_t scrollY_;
};
