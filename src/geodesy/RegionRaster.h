#pragma once
// The pixels of a moved region: each pixel of the map that the moved region covers takes the
// bilinear value of the place of the original map it came from (inverse mapping), so the moved
// region is drawn over the map without holes at any scale. Pixels are 0xAARRGGBB words.

#include <cstdint>
#include <vector>

#include "geodesy/RegionArea.h"
#include "model/Calibration.h"

// A read-only view of a 32-bit bitmap of Width x Height pixels, `Stride` words from one row to
// the next. `Pixels` may hold only a window of it, WindowWidth x WindowHeight pixels from pixel
// (WindowLeft, WindowTop), for a bitmap kept at another depth whose part that a region reads is
// converted alone; a window of 0 x 0 is the whole bitmap. A read outside the window takes its
// nearest edge pixel, as a read outside the bitmap takes the bitmap's.
struct PixelView {
    const std::uint32_t* Pixels = nullptr;  // the window's top-left pixel
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Stride = 0;
    std::int32_t WindowLeft = 0;
    std::int32_t WindowTop = 0;
    std::int32_t WindowWidth = 0;
    std::int32_t WindowHeight = 0;
};

// A rectangle of the bitmap's pixels, Width x Height from pixel (Left, Top), row by row;
// pixels outside the region are 0 (transparent).
struct PixelPatch {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint32_t> Pixels;
};

// The smallest rectangle (continuous bitmap coordinates) that holds every point of `outline`,
// which is not empty.
struct BitmapBounds {
    long double Left = 0;
    long double Top = 0;
    long double Right = 0;
    long double Bottom = 0;
};
BitmapBounds BoundsOf(const std::vector<BitmapPoint>& outline);

// The place (degrees) of the continuous bitmap position `p`, the inverse of GroundToBitmap.
GeoPoint BitmapToGround(BitmapPoint p, const ScaleReference& ref);

// `outline`'s vertices on the bitmap (unrounded), dropping those within `spacing` pixels of
// the last one kept, which a fill or a pen cannot tell apart.
std::vector<BitmapPoint> OutlineOnBitmap(const GroundOutline& outline, const ScaleReference& ref,
                                         long double spacing = 0.25L);

// Resamples one region outlined on a map calibrated by `ref`, moved from `from` to wherever it
// is asked (degrees). Built once per region: it tabulates the latitude's projection over the
// region's latitudes, so that a redraw during a drag costs little per pixel.
class RegionResampler {
  public:
    RegionResampler(const GroundOutline& original, GeoPoint from, const ScaleReference& ref);

    // The pixels of the region moved so that its centre lies at `to`, whose outline on the
    // bitmap is `movedOutline` (a closed polygon, as OutlineOnBitmap gives it), taken from
    // `source`. The patch covers the pixels whose centres lie inside the outline, clipped to
    // the bitmap; empty when none does.
    PixelPatch Resample(const std::vector<BitmapPoint>& movedOutline, GeoPoint to,
                        const PixelView& source) const;

  private:
    // The source row (unrounded) of the point whose authalic latitude has sine `z`.
    long double SourceRow(long double z) const;

    GeoPoint from_;
    ScaleReference ref_;
    long double zLow_ = 0;
    long double zStep_ = 0;
    std::vector<long double> rows_;  // source rows at zLow_ + k * zStep_
};
