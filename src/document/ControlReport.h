#pragma once
// The error of every point a map's calibration rests on, as the Control points window and
// quillmap-tool residuals show it, and the texts of its figures.

#include <optional>
#include <string>
#include <vector>

#include "model/PlaneFit.h"

class MapDocument;

struct ControlReport {
    // The scale points (once both are clicked), then the control points.
    std::vector<FitPoint> Points;
    // Their errors under the fit in use; the two-point calibration has no fit of its own, so
    // its points are reported as the axis fit through them puts them (exactly). Nothing while
    // no fit can be made.
    std::optional<FitReport> Report;
};
ControlReport ReportOf(const MapDocument& document);

// A figure with `decimals` decimals and "." always; a rounded negative zero is written "0...".
std::string FixedText(long double value, int decimals);
// An angle as a list line keeps it: seconds with the decimals it holds.
std::string PointAngleText(long double angle);

// One point's row: name, latitude, longitude, x, y, dX, dY, residual px, residual m and
// leave-one-out px ("-" when too few points remain).
std::vector<std::string> ReportRow(const FitPoint& point, const PointResidual& residual);
// "RMS residual (sqrt(sum / n)): 0.52 px" and
// "corrected RMS (sqrt(sum / (2n - p)), p = 4): 0.73 px" ("-" when 2n = p).
std::string PlainRmsText(const FitReport& report);
std::string CorrectedRmsText(const FitReport& report);
// The projection comparison as the Control points window and quillmap-tool residuals show it:
// its sentence and, on a line of its own, which fit it used when that is not the map's own
// (`chosen`): "(compared with one scale: conformal fit)".
std::string ComparisonLines(const ProjectionComparison& comparison, FitTransform chosen);
