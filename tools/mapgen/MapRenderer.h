#pragma once
// Draws a map bitmap: white ground, a light graticule with its degree labels, black outlines and
// coloured rings, all placed through one MapFrame. Lines are drawn without antialiasing, so an
// outline pixel is pure black and a graticule pixel never is. Every pixel shows what lies nearest
// to its own coordinates, the way the program reads a clicked pixel (x, y) as the place at
// exactly (x, y).

#include <QColor>
#include <QImage>
#include <QRect>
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

    // The stretches of `paths` that run farther than `distance` pixels from every line of
    // `others` (where two sources draw the same border, one of them is enough), each joined up to
    // the line it runs away from.
    void DrawAwayFrom(const std::vector<GeoPath>& paths, const std::vector<GeoPath>& others,
                      long double distance);

    // A ring of `colour` around the pixel that stands for the place, with an open centre so the
    // place itself stays visible; outlines already drawn run through the ring.
    void DrawRing(LatLong place, QColor colour);

    // Degree labels ("115^W" in the label font, "35^N") beside the graticule lines along the
    // edges: meridians right of the line at the bottom edge (else the top, else left of the
    // line), parallels above the line at the left edge (else the right, else below the line),
    // moved in from the edge a little where it is taken. A label goes only where it
    // covers nothing but white ground and graticule, so it never hides an outline, a ring or
    // another label; a line with no such place stays unlabelled. Call it after everything else
    // is drawn. Returns the labels that found no place.
    std::vector<std::string> DrawGraticuleLabels(int stepDegrees);

    // Writes a 24-bit BMP; throws std::runtime_error when it cannot.
    void Save(const std::string& path) const;

    const QImage& Image() const { return image_; }

  private:
    void DrawPath(const GeoPath& path);
    bool IsClear(const QRect& box) const;
    bool PlaceLabel(const std::string& text, const std::vector<QPoint>& candidates);

    const MapFrame& frame_;
    QImage image_;
    std::vector<QRect> labels_;  // the boxes of the labels drawn so far
};

// The outline colour and the graticule colour, for readers of the bitmaps.
inline const QColor OutlineColour(0, 0, 0);
inline const QColor GraticuleColour(200, 200, 200);
// A ring covers the pixels whose squared distance from its centre pixel lies in this range; the
// pixels nearer than the inner radius are left as they are.
inline constexpr int RingInnerSquared = 9;
inline constexpr int RingOuterSquared = 20;
inline constexpr int RingReach = 4;  // no ring pixel is farther than this along either axis
