/*
 * Redraws a moved region by working out, for each target pixel, where it came from on the source
 * bitmap. The RegionResampler constructor tabulates source rows against the sine of the authalic
 * latitude. Resample clips the moved outline's bounds to the bitmap, finds the pixel spans inside
 * the outline, turns their places back to the original position and samples the source there. Rows
 * are independent, so they run in parallel over tables that are only read.
 */
#include "geodesy/RegionRaster.h"

#include <algorithm>
#include <cmath>

#include "angles/UAngles.h"
#include "geodesy/AuthalicSphere.h"
#include "geodesy/CurveTrace.h"
#include "geodesy/ParallelChunks.h"

namespace {
// The table of source rows is spaced finely enough in the sine of the authalic latitude that
// linear interpolation stays within a thousandth of a pixel up to 85 degrees on any bundled map.
constexpr long double RowTableStep = 2.0e-5L;
// Widens the table at both ends, so that pixels slightly beyond the outline's extreme vertices are
// still interpolated and not clamped to an end row.
constexpr long double RowTableMargin = 1.0e-3L;
constexpr long double HalfPixel = 0.5L;
// Fewer rows than this are not worth a thread.
constexpr std::size_t MinimumRowsPerThread = 32;
// A smaller value costs more turns and arctangents per row; a larger one lets the straight line
// stray further from the true source position.
constexpr std::int32_t ExactEvery = 8;

// Source positions in fixed point, 16 bits of fraction: a step along a row is then an integer
// addition, and the sample needs no conversion of a floating-point value.
constexpr int FixedShift = 16;
constexpr std::int64_t FixedOne = std::int64_t{1} << FixedShift;

std::int64_t ToFixed(long double v) {
    // Far outside the bitmap is as good as its edge; the clamp keeps the shift in range.
    constexpr long double Far = 1.0e9L;
    return std::llround(std::clamp(v, -Far, Far) * FixedOne);
}

// Blends the four pixels around (x, y), given in fixed point. Positions beyond the bitmap repeat
// its edge pixels, and the result is opaque whatever the source's top byte holds.
std::uint32_t Bilinear(const PixelView& source, std::int64_t x, std::int64_t y) {
    // Pixel (i, j) holds the value at its centre (i + 0.5, j + 0.5). Weights have 8 bits.
    const std::int64_t fx = x - FixedOne / 2;
    const std::int64_t fy = y - FixedOne / 2;
    // The shift rounds towards minus infinity, so the weights stay in 0..255 even left of the
    // first centre: x = 10.75 gives column 10 and tx 64, x = 0.25 gives column -1 and tx 192.
    const std::int64_t ix = fx >> FixedShift;
    const std::int64_t iy = fy >> FixedShift;
    const auto tx = static_cast<std::uint32_t>((fx >> (FixedShift - 8)) & 0xff);
    const auto ty = static_cast<std::uint32_t>((fy >> (FixedShift - 8)) & 0xff);
    const bool whole = source.WindowWidth <= 0 || source.WindowHeight <= 0;
    const std::int64_t windowWidth = whole ? source.Width : source.WindowWidth;
    const std::int64_t windowHeight = whole ? source.Height : source.WindowHeight;
    // Clamped to the bitmap first and then to the window, so an index outside the stored pixels
    // lands on the nearest stored one.
    const auto column = [&](std::int64_t i) {
        const std::int64_t x = std::clamp<std::int64_t>(i, 0, source.Width - 1);
        return static_cast<std::ptrdiff_t>(
            std::clamp<std::int64_t>(x - source.WindowLeft, 0, windowWidth - 1));
    };
    const auto row = [&](std::int64_t j) {
        const std::int64_t y = std::clamp<std::int64_t>(j, 0, source.Height - 1);
        return source.Pixels + std::clamp<std::int64_t>(y - source.WindowTop, 0, windowHeight - 1) *
                                   std::int64_t{source.Stride};
    };
    const std::ptrdiff_t x0 = column(ix);
    const std::ptrdiff_t x1 = column(ix + 1);
    const std::uint32_t* r0 = row(iy);
    const std::uint32_t* r1 = row(iy + 1);
    std::uint32_t out = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const auto channel = [shift](std::uint32_t p) { return (p >> shift) & 0xffu; };
        const std::uint32_t top = channel(r0[x0]) * (256 - tx) + channel(r0[x1]) * tx;
        const std::uint32_t bottom = channel(r1[x0]) * (256 - tx) + channel(r1[x1]) * tx;
        // The two 8-bit weightings scale the value by 65536; adding half of that before the shift
        // rounds to nearest, and 255 * 65536 + 32768 still fits in 32 bits.
        out |= ((top * (256 - ty) + bottom * ty + 32768u) >> 16) << shift;
    }
    return out;
}

// For each row of the bitmap from `top`, the columns where the polygon's edges cross the row's
// centre line, sorted: the pixels between the first and second, third and fourth, ... are in.
std::vector<std::vector<long double>> RowCrossings(const std::vector<BitmapPoint>& outline,
                                                   std::int32_t top, std::int32_t rows) {
    std::vector<std::vector<long double>> crossings(static_cast<std::size_t>(rows));
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const BitmapPoint a = outline[i];
        const BitmapPoint b = outline[(i + 1) % outline.size()];
        if (a.Y == b.Y) {
            continue;
        }
        // Half-open in y, so that a vertex on a centre line counts once.
        const long double low = std::min(a.Y, b.Y);
        const long double high = std::max(a.Y, b.Y);
        // Takes the rows with low <= r + 0.5 < high: an edge from 2.5 to 5.5 gives rows 2, 3 and
        // 4, and an edge going on from 5.5 takes row 5. The limits top and top + rows keep the
        // index below in range.
        const long double first = std::max<long double>(std::ceil(low - HalfPixel), top);
        const long double end = std::min<long double>(std::ceil(high - HalfPixel), top + rows);
        for (long double r = first; r < end; ++r) {
            const long double y = r + HalfPixel;
            crossings[static_cast<std::size_t>(r - top)].push_back(a.X + (y - a.Y) * (b.X - a.X) /
                                                                             (b.Y - a.Y));
        }
    }
    for (auto& row : crossings) {
        std::sort(row.begin(), row.end());
    }
    return crossings;
}
}  // namespace

GeoPoint BitmapToGround(BitmapPoint p, const ScaleReference& ref) {
    const long double projX = (p.X - ref.RefPixelX) / ref.XScale + ref.RefProjX;
    const long double projY = (p.Y - ref.RefPixelY) / ref.YScale + ref.RefProjY;
    return GeoPoint{InvMercatorY(projY), InvMercatorX(projX)};
}

std::vector<BitmapPoint> OutlineOnBitmap(const GroundOutline& outline, const ScaleReference& ref,
                                         long double spacing) {
    std::vector<BitmapPoint> pixels;
    for (const GeoPoint& place : outline) {
        const BitmapPoint p = GroundToBitmap(place, ref);
        // Measured from the last kept vertex, so short steps add up: with spacing 1, points at 0,
        // 0.4, 0.8 and 1.2 leave 0 and 1.2. The gap back to the first vertex is not tested.
        if (pixels.empty() || std::hypot(p.X - pixels.back().X, p.Y - pixels.back().Y) >= spacing) {
            pixels.push_back(p);
        }
    }
    return pixels;
}

RegionResampler::RegionResampler(const GroundOutline& original, GeoPoint from,
                                 const ScaleReference& ref)
    : from_(from), ref_(ref) {
    long double low = 1;
    long double high = -1;
    for (const GeoPoint& p : original) {
        const long double z = std::sin(DegToRad(AuthalicLatitude(p.Latitude)));
        low = std::min(low, z);
        high = std::max(high, z);
    }
    zLow_ = std::max(-1.0L, low - RowTableMargin);
    high = std::min(1.0L, high + RowTableMargin);
    const std::size_t count =
        static_cast<std::size_t>(std::ceil((high - zLow_) / RowTableStep)) + 1;
    // Shrinks the step so that the last entry falls on high: a range of 0.10201 takes 5102 rows.
    zStep_ = count > 1 ? (high - zLow_) / static_cast<long double>(count - 1) : 1;
    rows_.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const long double z = std::min(1.0L, zLow_ + static_cast<long double>(k) * zStep_);
        const long double latitude = GeodeticLatitude(RadToDeg(std::asin(z)));
        rows_.push_back((MercatorY(latitude) - ref.RefProjY) * ref.YScale + ref.RefPixelY);
    }
}

long double RegionResampler::SourceRow(long double z) const {
    const long double at =
        std::clamp((z - zLow_) / zStep_, 0.0L, static_cast<long double>(rows_.size() - 1));
    // Entry k + 1 must exist, so at the table's end k stays one short and t becomes 1. This needs
    // at least two rows, which Resample checks.
    const std::size_t k = std::min(static_cast<std::size_t>(at), rows_.size() - 2);
    const long double t = at - static_cast<long double>(k);
    return rows_[k] + (rows_[k + 1] - rows_[k]) * t;
}

// The outline must have at least one vertex, since the first seeds the bounds.
BitmapBounds BoundsOf(const std::vector<BitmapPoint>& outline) {
    BitmapBounds bounds{outline.front().X, outline.front().Y, outline.front().X, outline.front().Y};
    for (const BitmapPoint& p : outline) {
        bounds.Left = std::min(bounds.Left, p.X);
        bounds.Right = std::max(bounds.Right, p.X);
        bounds.Top = std::min(bounds.Top, p.Y);
        bounds.Bottom = std::max(bounds.Bottom, p.Y);
    }
    return bounds;
}

PixelPatch RegionResampler::Resample(const std::vector<BitmapPoint>& movedOutline, GeoPoint to,
                                     const PixelView& source) const {
    PixelPatch patch;
    if (movedOutline.size() < 3 || rows_.size() < 2) {
        return patch;
    }
    const auto [left, top, right, bottom] = BoundsOf(movedOutline);
    const auto clampTo = [](long double v, std::int32_t limit) {
        return static_cast<std::int32_t>(std::clamp(v, 0.0L, static_cast<long double>(limit)));
    };
    // Rounding outwards covers partly touched pixels: left 10.3 and right 20.2 give Left 10 and
    // Width 11.
    patch.Left = clampTo(std::floor(left), source.Width);
    patch.Top = clampTo(std::floor(top), source.Height);
    patch.Width = clampTo(std::ceil(right), source.Width) - patch.Left;
    patch.Height = clampTo(std::ceil(bottom), source.Height) - patch.Top;
    if (patch.Width <= 0 || patch.Height <= 0) {
        return PixelPatch{};
    }
    patch.Pixels.assign(
        static_cast<std::size_t>(patch.Width) * static_cast<std::size_t>(patch.Height), 0u);

    // Longitudes depend on the column alone and latitudes on the row alone.
    std::vector<long double> cosines(static_cast<std::size_t>(patch.Width));
    std::vector<long double> sines(cosines.size());
    for (std::int32_t c = 0; c < patch.Width; ++c) {
        const long double x = patch.Left + c + HalfPixel;
        // Projected x serves directly as a longitude in degrees, here measured from the moved
        // centre's meridian so that the turn below acts on the latitude.
        const long double relative =
            DegToRad((x - ref_.RefPixelX) / ref_.XScale + ref_.RefProjX - to.Longitude);
        cosines[static_cast<std::size_t>(c)] = std::cos(relative);
        sines[static_cast<std::size_t>(c)] = std::sin(relative);
    }
    // The opposite of the turn MovableRegion::MoveTo makes, so moved places return to where they
    // were outlined.
    const AuthalicTurn back(AuthalicLatitude(from_.Latitude) - AuthalicLatitude(to.Latitude));
    const long double columnOffset =
        (from_.Longitude - ref_.RefProjX) * ref_.XScale + ref_.RefPixelX;
    const long double columnsPerRadian = RadToDeg(1.0L) * ref_.XScale;
    const auto crossings = RowCrossings(movedOutline, patch.Top, patch.Height);
    const auto rows = [&](std::size_t firstRow, std::size_t endRow) {
        for (auto r = static_cast<std::int32_t>(firstRow); r < static_cast<std::int32_t>(endRow);
             ++r) {
            const GeoPoint rowPlace =
                BitmapToGround(BitmapPoint{0, patch.Top + r + HalfPixel}, ref_);
            const long double beta = DegToRad(AuthalicLatitude(rowPlace.Latitude));
            const long double cosBeta = std::cos(beta);
            const long double sinBeta = std::sin(beta);
            std::uint32_t* out = patch.Pixels.data() + static_cast<std::size_t>(r) *
                                                           static_cast<std::size_t>(patch.Width);
            const std::vector<long double>& row = crossings[static_cast<std::size_t>(r)];
            // A closed outline crosses a centre line an even number of times, so sorted crossings
            // pair up as entry and exit.
            for (std::size_t k = 0; k + 1 < row.size(); k += 2) {
                // Pixels whose centres lie between the two crossings.
                const std::int32_t first = std::max<std::int32_t>(
                    0, static_cast<std::int32_t>(std::ceil(row[k] - HalfPixel)) - patch.Left);
                // Half-open like the rows: crossings at 3.2 and 7.5 take pixels 3 to 6, and a span
                // starting at 7.5 takes pixel 7.
                const std::int32_t end = std::min<std::int32_t>(
                    patch.Width,
                    static_cast<std::int32_t>(std::ceil(row[k + 1] - HalfPixel)) - patch.Left);
                // The turned vector's angle from the original centre's meridian gives the column;
                // its third component is already the sine that SourceRow looks up.
                const auto exact = [&](std::int32_t c) {
                    const auto i = static_cast<std::size_t>(c);
                    const SphereVector v =
                        back.Apply({cosBeta * cosines[i], cosBeta * sines[i], sinBeta});
                    return BitmapPoint{columnOffset + std::atan2(v[1], v[0]) * columnsPerRadian,
                                       SourceRow(v[2])};
                };
                // The source position is exact every few pixels and linear between them: the
                // mapping is so smooth that the straight line strays far less than a hundredth of
                // a pixel over that span.
                for (std::int32_t c0 = first; c0 < end; c0 += ExactEvery) {
                    const std::int32_t c1 = std::min(end - 1, c0 + ExactEvery);
                    const BitmapPoint a = exact(c0);
                    const BitmapPoint b = c1 > c0 ? exact(c1) : a;
                    // A run of one pixel has no second point; a span of 1 avoids dividing by zero
                    // and leaves both steps zero.
                    const long double span = c1 > c0 ? c1 - c0 : 1;
                    // Runs share end points but not pixels: a span of 0..20 is written as 0 to 7,
                    // 8 to 15 and 16 to 19, the last including its end point.
                    const std::int32_t stop = c1 == end - 1 ? end : c1;
                    std::int64_t x = ToFixed(a.X);
                    std::int64_t y = ToFixed(a.Y);
                    // Each step is off by at most half of 1/65536 pixel, so eight additions drift
                    // by at most 4/65536 before the next run starts from an exact position.
                    const std::int64_t dx = ToFixed((b.X - a.X) / span);
                    const std::int64_t dy = ToFixed((b.Y - a.Y) / span);
                    for (std::int32_t c = c0; c < stop; ++c, x += dx, y += dy) {
                        out[c] = Bilinear(source, x, y);
                    }
                }
            }
        }
    };
    ForEachChunk(static_cast<std::size_t>(patch.Height), MinimumRowsPerThread, rows);
    return patch;
}
