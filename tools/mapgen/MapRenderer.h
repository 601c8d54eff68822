#pragma once
// Draws a map bitmap: white ground, a light graticule, black outlines and coloured dots, all
// placed through one MapFrame. Lines are drawn without antialiasing, so an outline pixel is pure
// black and a graticule pixel never is.

#include <QColor>
#include <QImage>
#include <string>
#include <vector>

#include "MapFrame.h"
#include "TopoJson.h"

class MapRenderer {
  public:
    explicit MapRenderer(const MapFrame& frame);

    // Meridians and parallels at every multiple of `stepDegrees` inside the window.
    void DrawGraticule(int stepDegrees);

    // Every path, one pixel wide. Each is cut to the window (with a margin, so lines run off the
    // edges) before it is projected, so no vertex near a pole or on the far side of the globe is
    // projected; a path that crosses the antimeridian is unwrapped first, so it never draws a
    // line across the whole map.
    void DrawOutlines(const std::vector<GeoPath>& paths);

    // A filled disc of `colour` centred on the pixel that holds the place.
    void DrawDot(GeoPoint place, QColor colour);

    // Writes a 24-bit BMP; throws std::runtime_error when it cannot.
    void Save(const std::string& path) const;

    const QImage& Image() const { return image_; }

  private:
    void DrawPath(const GeoPath& path);

    const MapFrame& frame_;
    QImage image_;
};

// The outline colour and the graticule colour, for readers of the bitmaps.
inline const QColor OutlineColour(0, 0, 0);
inline const QColor GraticuleColour(200, 200, 200);
inline constexpr int DotRadius = 4;
