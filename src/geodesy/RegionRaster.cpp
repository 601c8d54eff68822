#include "geodesy/RegionRaster.h"

#include <algorithm>
#include <cmath>

#include "angles/UAngles.h"
#include "geodesy/AuthalicSphere.h"
#include "geodesy/CurveTrace.h"

namespace {
// The table of source rows is spaced finely enough in the sine of the authalic latitude that
// linear interpolation stays within a thousandth of a pixel up to 85 degrees on any bundled map.
constexpr long double RowTableStep = 2.0e-5L;
constexpr long double RowTableMargin = 1.0e-3L;
constexpr long double HalfPixel = 0.5L;

std::uint32_t Bilinear(const PixelView& source, long double x, long double y) {
    // Pixel (i, j) holds the value at its centre (i + 0.5, j + 0.5).
    const long double fx = x - HalfPixel;
    const long double fy = y - HalfPixel;
    const long double ix = std::floor(fx);
    const long double iy = std::floor(fy);
    const float tx = static_cast<float>(fx - ix);
    const float ty = static_cast<float>(fy - iy);
    const auto column = [&](long double i) {
        return static_cast<std::int32_t>(std::clamp(i, 0.0L, source.Width - 1.0L));
    };
    const auto row = [&](long double j) {
        return source.Pixels +
               static_cast<std::ptrdiff_t>(std::clamp(j, 0.0L, source.Height - 1.0L)) *
                   source.Stride;
    };
    const std::int32_t x0 = column(ix);
    const std::int32_t x1 = column(ix + 1);
    const std::uint32_t* r0 = row(iy);
    const std::uint32_t* r1 = row(iy + 1);
    std::uint32_t out = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const auto channel = [shift](std::uint32_t p) {
            return static_cast<float>((p >> shift) & 0xffu);
        };
        const float top = channel(r0[x0]) + (channel(r0[x1]) - channel(r0[x0])) * tx;
        const float bottom = channel(r1[x0]) + (channel(r1[x1]) - channel(r1[x0])) * tx;
        out |= static_cast<std::uint32_t>(std::lround(top + (bottom - top) * ty)) << shift;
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
    const std::size_t k = std::min(static_cast<std::size_t>(at), rows_.size() - 2);
    const long double t = at - static_cast<long double>(k);
    return rows_[k] + (rows_[k + 1] - rows_[k]) * t;
}

PixelPatch RegionResampler::Resample(const std::vector<BitmapPoint>& movedOutline, GeoPoint to,
                                     const PixelView& source) const {
    PixelPatch patch;
    if (movedOutline.size() < 3 || rows_.size() < 2) {
        return patch;
    }
    long double left = movedOutline.front().X;
    long double right = left;
    long double top = movedOutline.front().Y;
    long double bottom = top;
    for (const BitmapPoint& p : movedOutline) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    const auto clampTo = [](long double v, std::int32_t limit) {
        return static_cast<std::int32_t>(std::clamp(v, 0.0L, static_cast<long double>(limit)));
    };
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
        const long double relative =
            DegToRad((x - ref_.RefPixelX) / ref_.XScale + ref_.RefProjX - to.Longitude);
        cosines[static_cast<std::size_t>(c)] = std::cos(relative);
        sines[static_cast<std::size_t>(c)] = std::sin(relative);
    }
    const AuthalicTurn back(AuthalicLatitude(from_.Latitude) - AuthalicLatitude(to.Latitude));
    const long double columnOffset =
        (from_.Longitude - ref_.RefProjX) * ref_.XScale + ref_.RefPixelX;
    const long double columnsPerRadian = RadToDeg(1.0L) * ref_.XScale;
    const auto crossings = RowCrossings(movedOutline, patch.Top, patch.Height);
    for (std::int32_t r = 0; r < patch.Height; ++r) {
        const GeoPoint rowPlace = BitmapToGround(BitmapPoint{0, patch.Top + r + HalfPixel}, ref_);
        const long double beta = DegToRad(AuthalicLatitude(rowPlace.Latitude));
        const long double cosBeta = std::cos(beta);
        const long double sinBeta = std::sin(beta);
        std::uint32_t* out = patch.Pixels.data() +
                             static_cast<std::size_t>(r) * static_cast<std::size_t>(patch.Width);
        const std::vector<long double>& row = crossings[static_cast<std::size_t>(r)];
        for (std::size_t k = 0; k + 1 < row.size(); k += 2) {
            // Pixels whose centres lie between the two crossings.
            const std::int32_t first = std::max<std::int32_t>(
                0, static_cast<std::int32_t>(std::ceil(row[k] - HalfPixel)) - patch.Left);
            const std::int32_t end = std::min<std::int32_t>(
                patch.Width,
                static_cast<std::int32_t>(std::ceil(row[k + 1] - HalfPixel)) - patch.Left);
            for (std::int32_t c = first; c < end; ++c) {
                const auto i = static_cast<std::size_t>(c);
                const SphereVector v =
                    back.Apply({cosBeta * cosines[i], cosBeta * sines[i], sinBeta});
                const long double sourceColumn =
                    columnOffset + std::atan2(v[1], v[0]) * columnsPerRadian;
                out[c] = Bilinear(source, sourceColumn, SourceRow(v[2]));
            }
        }
    }
    return patch;
}
