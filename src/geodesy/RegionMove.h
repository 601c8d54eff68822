#pragma once
// A region outlined on the map and moved on the globe: its outline densified along the straight
// map lines the user drew (rhumb lines), moved on the authalic sphere so that it keeps its area,
// and the figures that show what the map does to its size.

#include <optional>
#include <string>

#include "geodesy/AuthalicSphere.h"
#include "geodesy/RegionArea.h"

// The densified edges take a vertex at least this often (degrees of longitude and of projected
// latitude, which is never less than the latitude itself).
inline constexpr long double DensifyStepDegrees = 0.01L;
// A tenth of that keeps the area on the ground through a move to 1e-9 relative (the moved
// pieces are no longer exactly rhumb lines, an error that falls with the square of the step).
inline constexpr long double FineDensifyStepDegrees = 0.001L;

// `outline` with each longitude moved by whole turns to lie within 180 degrees of the one
// before it (the first stays).
GroundOutline UnwrapOutline(GroundOutline outline);

// The vertices of `corners` (degrees, unwrapped, at least one) with the straight Mercator map
// line from each to the next (the last to the first) cut into pieces no longer than `step`
// (positive degrees) in longitude and in projected latitude. The corners are kept exactly; the
// first is not repeated at the end.
GroundOutline DensifyRhumbEdges(const GroundOutline& corners,
                                long double step = DensifyStepDegrees);

// Every vertex moved by MoveOnAuthalicSphere from `from` to `to`, then unwrapped along the
// outline.
GroundOutline MoveOutline(const GroundOutline& outline, GeoPoint from, GeoPoint to);

struct RegionFigures {
    long double GroundArea = 0;       // m2 on WGS84, rhumb edges, where the region is now
    long double OriginalMapArea = 0;  // m2 on the EPSG:3857 map, where it was outlined
    long double MovedMapArea = 0;     // m2 on that map, where it is now
    long double Ratio = 1;            // MovedMapArea / OriginalMapArea
    GeoPoint OriginalCentre;
    GeoPoint Centre;
};

// One outlined region and where its centre has been moved to.
class MovableRegion {
  public:
    // The region of the corners the user drew (degrees, at least three, not crossing
    // themselves), densified every `step` degrees. Empty when it has no area or a corner is not
    // on the globe.
    static std::optional<MovableRegion> FromCorners(const GroundOutline& corners,
                                                    long double step = DensifyStepDegrees);

    // Moves the centre to `centre` (degrees) and measures the map areas; the region is always
    // moved from where it was outlined, so that moves do not pile up rounding. The area on the
    // ground, which costs far more, is measured by MeasureGround.
    void MoveTo(GeoPoint centre);
    // Measures the area on the ground where the region is now (Figures().GroundArea).
    void MeasureGround();

    const GroundOutline& Original() const { return original_; }
    const GroundOutline& Moved() const { return moved_; }
    GeoPoint OriginalCentre() const { return originalCentre_; }
    GeoPoint Centre() const { return centre_; }
    const RegionFigures& Figures() const { return figures_; }

    // The panel's lines (UTF-8), areas in whole km² (the map's at the equator's scale):
    //   "Area on the ground: 2166086 km²"
    //   "On the map: 4410000 km² here, 28200000 km² where outlined"
    //   "at 0.0 N it looks 0.156 times as large as at 72.0 N"
    std::vector<std::string> FigureLines() const;

  private:
    MovableRegion() = default;

    GroundOutline original_;
    std::vector<SphereVector> originalVectors_;  // on the authalic sphere
    GroundOutline moved_;
    GeoPoint originalCentre_;
    GeoPoint centre_;
    long double originalMapArea_ = 0;
    RegionFigures figures_;
};
