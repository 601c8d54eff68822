#pragma once
// Least-squares fits from a projection's plane coordinates (degrees, model/MapProjection.h) to
// program pixel coordinates (pixel (x, y) is the centre of raster pixel (x, y), fractions allowed),
// the residual of every point, leave-one-out errors, and the comparison of the three projections.
// Coordinates are centred on their means before solving, so the sums stay well conditioned on
// maps tens of thousands of pixels wide; each fit has a closed form, no matrix library is needed.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/MapProjection.h"

enum class FitTransform {
    Axis,       // a scale and an offset per axis (the two-point calibration's model)
    Conformal,  // one scale, a rotation and an offset; north up on a map whose rows grow downwards
    Affine,     // six parameters: a scan also skewed
};

// The key text ("axis", "conformal", "affine") and back (nullopt for any other).
std::string TransformKey(FitTransform transform);
std::optional<FitTransform> TransformFromKey(const std::string& key);
// The fitted parameters p (axis 4, conformal 4, affine 6) and the points a fit needs (2, 2, 3).
int ParameterCount(FitTransform transform);
std::size_t PointsNeeded(FitTransform transform);

struct PlanePoint {
    long double X = 0;
    long double Y = 0;
    bool operator==(const PlanePoint&) const = default;
};

// pixel = PixelCentre + M (plane - PlaneCentre); plane coordinates in the projection's degrees.
struct PlaneFit {
    FitTransform Transform = FitTransform::Axis;
    MapProjection Projection = MapProjection::Spherical;
    PlanePoint PlaneCentre;
    PlanePoint PixelCentre;
    std::array<std::array<long double, 2>, 2> M{};  // pixels per degree; M[row][column]

    PlanePoint ToPixel(PlanePoint plane) const;
    // The inverse mapping; M is invertible in every fit FitPoints returns.
    PlanePoint ToPlane(PlanePoint pixel) const;
    // Latitude and longitude (degrees) to program coordinates and back.
    PlanePoint AnglesToPixel(long double latitude, long double longitude) const;
    void PixelToAngles(PlanePoint pixel, long double& latitude, long double& longitude) const;
    // The rotation of the map's x axis from the pixel rows, degrees counter-clockwise on the
    // screen, and the pixels per degree along x and y (for axis and conformal fits exact).
    long double RotationDegrees() const;
    bool operator==(const PlaneFit&) const = default;
};

// A point the calibration rests on: a place and where it lies in program pixel coordinates.
struct FitPoint {
    std::string Name;
    long double Latitude = 0;
    long double Longitude = 0;
    long double X = 0;
    long double Y = 0;
    bool operator==(const FitPoint&) const = default;
};

// The fit of `transform` in `projection` through `points`, or the reason there is none (too few
// points for the transform; all at one longitude or latitude; all on one line; placed so that no
// mapping of the map's plane results).
struct FitOutcome {
    std::optional<PlaneFit> Fit;
    std::string Problem;
};
FitOutcome FitPoints(const std::vector<FitPoint>& points, FitTransform transform,
                     MapProjection projection);

// One point's error under a fit. DX, DY: where the fit puts the place minus where the point lies
// (pixels); Pixels their length; Metres the ground distance between the place and where the fit
// reads the point's position. LeaveOneOut: the distance (pixels) between the point's position and
// where the fit made without it puts the place; nullopt when too few points remain, or they
// cannot be fitted.
struct PointResidual {
    long double DX = 0;
    long double DY = 0;
    long double Pixels = 0;
    long double Metres = 0;
    std::optional<long double> LeaveOneOut;
};

// A fit with the error of every point. Rms: sqrt(sum / n) over the points' squared residuals in
// pixels (the RMS of the Pixels column); CorrectedRms: sqrt(sum / (2n - p)), the error per axis
// corrected for the p fitted parameters, nullopt when 2n - p is 0 (the fit is exact by
// construction). WorstLeaveOneOut: the point with the largest leave-one-out error, if any has one.
struct FitReport {
    PlaneFit Fit;
    std::vector<PointResidual> Points;
    long double Rms = 0;
    std::optional<long double> CorrectedRms;
    std::optional<std::size_t> WorstLeaveOneOut;
};
struct FitAnalysis {
    std::optional<FitReport> Report;
    std::string Problem;  // why there is no fit, when there is none
};
FitAnalysis AnalyseFit(const std::vector<FitPoint>& points, FitTransform transform,
                       MapProjection projection);

// The transform the three projections are compared with when `chosen` is the map's. Each of
// them maps degrees to the plane with one scale across and along, so a fit with a scale per axis
// would take up most of what tells them apart (the two Mercators differ chiefly in the ratio of
// their x and y scales): the axis fit and the conformal fit are compared with the conformal fit.
// An affine fit stays affine, since a skewed scan cannot be judged with one scale.
FitTransform ComparisonTransform(FitTransform chosen);

// The three projections fitted with ComparisonTransform(chosen) to the same points, when the
// points outnumber what `chosen` needs by at least one (otherwise nullopt). Transform: the
// transform they were fitted with. CorrectedRms per projection in the order of AllProjections
// (nullopt where it cannot be fitted, with that transform or with `chosen`). Best: the projection
// named in Text when it fits at least 2 times better than the next; Text says which fits best and
// by how much, that they fit equally well, or that the map fits none of the three well (the best
// corrected RMS above 3 pixels).
struct ProjectionComparison {
    FitTransform Transform = FitTransform::Conformal;
    std::array<std::optional<long double>, 3> CorrectedRms;
    std::optional<MapProjection> Best;
    bool NoneFits = false;
    std::string Text;
};
std::optional<ProjectionComparison> CompareProjections(const std::vector<FitPoint>& points,
                                                       FitTransform chosen);
