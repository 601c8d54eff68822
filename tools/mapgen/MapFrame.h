#pragma once
// The placement of a Mercator map on its bitmap. Pixels are an exact linear function of the
// projected coordinates, with one scale for both axes:
//   pixel x = (MercatorX(lon) - MercatorX(West)) * Scale
//   pixel y = (MercatorY(North) - MercatorY(lat)) * Scale
// so two scale points clicked on the bitmap reproduce every other position. A pixel's column and
// row are these values truncated toward zero, as the program truncates.

#include <cstdint>

struct ExactPixel {
    long double X = 0;  // columns from the left edge, not truncated
    long double Y = 0;  // rows from the top edge, not truncated
};

class MapFrame {
  public:
    // The window West..East (degrees of longitude) by South..North (degrees of latitude, strictly
    // inside -90..90) at the largest scale whose bitmap fits maxWidth x maxHeight pixels.
    MapFrame(long double west, long double east, long double south, long double north, int maxWidth,
             int maxHeight);

    ExactPixel ToPixel(long double latitude, long double longitude) const;

    // The pixel that holds the place: ToPixel truncated toward zero.
    std::int32_t Column(long double longitude) const;
    std::int32_t Row(long double latitude) const;

    long double West() const { return west_; }
    long double East() const { return east_; }
    long double South() const { return south_; }
    long double North() const { return north_; }
    long double Scale() const { return scale_; }  // pixels per projected degree
    int Width() const { return width_; }
    int Height() const { return height_; }

  private:
    long double west_, east_, south_, north_;
    long double originX_, originY_;  // projected coordinates of the top-left corner
    long double scale_;
    int width_, height_;
};
