#pragma once
// Figures drawn over the map, never into it: routes, indicatrices and the like, computed by the
// core as polylines in bitmap coordinates. The map view draws them at every zoom and scroll
// position; they stay until they are replaced or cleared. Knows no widget.
//
// Coordinates are continuous bitmap coordinates: pixel (i, j) is the unit square
// [i, i + 1) x [j, j + 1), so the centre of pixel (i, j) is (i + 0.5, j + 0.5), and a mapped
// value that the calibration would truncate to pixel i lies in that pixel's square.

#include <cstdint>
#include <vector>

#include "model/Calibration.h"  // BitmapPoint

struct OverlayColour {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    std::uint8_t Alpha = 255;  // 255 opaque
};

struct MapOverlay {
    // The vertices in order. A point with a non-finite coordinate (NaN) breaks the line there,
    // so one overlay can hold a route that leaves the map and comes back.
    std::vector<BitmapPoint> Points;
    bool Closed = false;  // a polygon: each piece's last point joins its first
    OverlayColour Colour;
    double PenWidth = 2;  // in screen pixels, the same at every zoom
};

// Where a text box over the map sits: a corner of the visible map area.
enum class OverlayCorner { TopLeft, TopRight, BottomLeft, BottomRight };
