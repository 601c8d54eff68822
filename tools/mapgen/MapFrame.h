#pragma once
// The placement of a Mercator map on its bitmap. Pixels are an exact linear function of the
// projected coordinates, with one scale for both axes:
//   pixel x = (MercatorX(lon) - OriginX) * Scale
//   pixel y = (OriginY - MercatorY(lat)) * Scale
// so two scale points clicked on the bitmap reproduce every other position. The program reads a
// pixel (x, y) as the exact position (x, y), so the pixel that stands for a place is its exact
// position rounded to the nearest whole numbers.

#include <cstdint>
#include <functional>

struct ExactPixel {
    long double X = 0;  // columns from the left edge, not rounded
    long double Y = 0;  // rows from the top edge, not rounded
};

struct LatLong {
    long double Latitude = 0;   // degrees, north positive
    long double Longitude = 0;  // degrees, east positive
};

class MapFrame {
  public:
    // The window West..East (degrees of longitude) by South..North (degrees of latitude, strictly
    // inside -90..90) at the largest scale whose bitmap fits maxWidth x maxHeight pixels; the
    // window's north-west corner is the bitmap's top-left corner.
    static MapFrame Fitted(long double west, long double east, long double south, long double north,
                           int maxWidth, int maxHeight);

    // `fitted` moved and rescaled by less than one pixel anywhere on its bitmap (same size), so
    // that the exact positions of `a` and `b` fall within `tolerance` pixels of whole pixels and
    // `accept` takes the frame; of the frames that do, the one that moves least. Throws
    // std::runtime_error when none does.
    static MapFrame Snapped(const MapFrame& fitted, LatLong a, LatLong b, long double tolerance,
                            const std::function<bool(const MapFrame&)>& accept);

    ExactPixel ToPixel(long double latitude, long double longitude) const;
    ExactPixel ToPixel(LatLong place) const { return ToPixel(place.Latitude, place.Longitude); }

    // The pixel that stands for the place: ToPixel rounded to the nearest whole numbers.
    std::int32_t Column(long double longitude) const;
    std::int32_t Row(long double latitude) const;

    // The farthest distance, in pixels along either axis, that a place on the bitmap moves
    // between `other` and this frame (both of this frame's size).
    long double Displacement(const MapFrame& other) const;

    // The window that the bitmap covers, in degrees.
    long double West() const;
    long double East() const;
    long double South() const;
    long double North() const;
    long double OriginX() const { return originX_; }
    long double OriginY() const { return originY_; }
    long double Scale() const { return scale_; }  // pixels per projected degree
    int Width() const { return width_; }
    int Height() const { return height_; }

  private:
    MapFrame(long double originX, long double originY, long double scale, int width, int height);

    long double originX_, originY_;  // projected coordinates of the top-left corner
    long double scale_;
    int width_, height_;
};
