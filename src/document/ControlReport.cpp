/*
 * Gathers a map's calibration points with their fit errors and turns those figures into display
 * text. ReportOf takes the fit the document already holds or computes an axis fit on the spot,
 * without changing the document. The text functions work from the values passed in, and the
 * numeric ones share FixedText.
 */
#include "document/ControlReport.h"

#include "angles/UAngles.h"
#include "document/MapDocument.h"
#include "platform/Format.h"
#include "platform/ValueText.h"

ControlReport ReportOf(const MapDocument& document) {
    ControlReport result;
    result.Points = document.CalibrationPoints();
    // Refit leaves FitResult empty for two points under the spherical projection, so that case
    // needs the fit made below.
    if (document.FitResult) {
        result.Report = document.FitResult;
    } else if (FitAnalysis twoPoints =
                   AnalyseFit(result.Points, FitTransform::Axis, document.Projection);
               twoPoints.Report) {
        result.Report = std::move(twoPoints.Report);
    }
    return result;
}

std::string FixedText(long double value, int decimals) {
    // No "-0.000": a value that rounds to zero is written without a sign.
    std::string text = FormatFixed(value, decimals);
    // "-0.00" has only zeros and separators after its sign and loses it; "-0.01" stops the search
    // at the 1 and keeps it.
    if (text.starts_with('-') && text.find_first_not_of("0.,", 1) == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

std::string PointAngleText(long double angle) {
    return std::string(TrimBlanks(AngleToPreciseStr(angle)));
}

// The residual must belong to this same point; the pairing is not checked here.
std::vector<std::string> ReportRow(const FitPoint& point, const PointResidual& residual) {
    return {point.Name,
            PointAngleText(point.Latitude),
            PointAngleText(point.Longitude),
            FixedText(point.X, 3),
            FixedText(point.Y, 3),
            FixedText(residual.DX, 2),
            FixedText(residual.DY, 2),
            FixedText(residual.Pixels, 2),
            FixedText(residual.Metres, 1),
            residual.LeaveOneOut ? FixedText(*residual.LeaveOneOut, 2) : "-"};
}

std::string PlainRmsText(const FitReport& report) {
    return "RMS residual (sqrt(sum / n)): " + FixedText(report.Rms, 2) + " px";
}

std::string CorrectedRmsText(const FitReport& report) {
    // With p = 4, two points give a divisor of 0 and so "-", three give 2.
    return "corrected RMS (sqrt(sum / (2n - p)), p = " +
           std::to_string(ParameterCount(report.Fit.Transform)) +
           "): " + (report.CorrectedRms ? FixedText(*report.CorrectedRms, 2) + " px" : "-");
}

std::string ComparisonLines(const ProjectionComparison& comparison, FitTransform chosen) {
    if (comparison.Transform == chosen) {
        return comparison.Text;
    }
    return comparison.Text + "\n(compared with one scale: " + TransformKey(comparison.Transform) +
           " fit)";
}
