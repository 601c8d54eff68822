#pragma once
// The location record: one place with its angles, projection and pixel position.

#include <cstdint>
#include <string>

class TDefinedloc {
  public:
    long double Longitude = 0;  // degrees, east positive
    long double Latitude = 0;   // degrees, north positive
    long double ProjX = 0;      // MercatorX(Longitude), degrees
    long double ProjY = 0;      // MercatorY(Latitude), degrees
    std::int32_t PixelX = 0;    // bitmap column, 0 at the left edge
    std::int32_t PixelY = 0;    // bitmap row, 0 at the top edge
    std::string LocName;        // UTF-8
};
