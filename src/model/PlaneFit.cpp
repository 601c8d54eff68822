/*
 * Fits a linear map from projected degrees to pixels by least squares and judges how well it
 * holds. FitPoints projects the points, centres both sides on their means and has Solve find the
 * 2x2 matrix. AnalyseFit measures that fit at each point and refits without it; CompareProjections
 * sets the projections' results against each other and words a verdict. Nothing is kept between
 * calls, and a fit that cannot be made comes back as a message.
 */
#include "model/PlaneFit.h"

#include <cmath>
#include <utility>

#include "angles/UAngles.h"
#include "platform/Format.h"

namespace {
// How near to one line the points may lie before an affine fit is refused: the squared
// correlation of their plane coordinates may not come within this of 1.
constexpr long double kCollinear = 1e-12L;
// A comparison names a projection only when it fits this many times better than the next.
constexpr long double kClearlyBetter = 2.0L;
// Above this corrected RMS (pixels) no projection is said to fit.
constexpr long double kFitsWell = 3.0L;

// The transform's name in messages: its key, but "axis-aligned" for the axis.
std::string TransformName(FitTransform transform) {
    return transform == FitTransform::Axis ? "axis-aligned" : TransformKey(transform);
}

// Sums over the centred coordinates: x, y plane; u, v pixels.
struct CentredSums {
    long double Sxx = 0, Syy = 0, Sxy = 0;
    long double Sxu = 0, Syu = 0, Sxv = 0, Syv = 0;
};

// Taking both sides relative to their means removes the offset from the least-squares problem,
// leaving only the matrix to solve for. The two vectors must be of equal length, with point i of
// one belonging to point i of the other.
CentredSums SumsOf(const std::vector<PlanePoint>& plane, const std::vector<PlanePoint>& pixel,
                   PlanePoint planeCentre, PlanePoint pixelCentre) {
    CentredSums s;
    for (std::size_t i = 0; i < plane.size(); ++i) {
        const long double x = plane[i].X - planeCentre.X;
        const long double y = plane[i].Y - planeCentre.Y;
        const long double u = pixel[i].X - pixelCentre.X;
        const long double v = pixel[i].Y - pixelCentre.Y;
        s.Sxx += x * x;
        s.Syy += y * y;
        s.Sxy += x * y;
        s.Sxu += x * u;
        s.Syu += y * u;
        s.Sxv += x * v;
        s.Syv += y * v;
    }
    return s;
}

PlanePoint Mean(const std::vector<PlanePoint>& points) {
    PlanePoint mean;
    for (const PlanePoint& p : points) {
        mean.X += p.X;
        mean.Y += p.Y;
    }
    const auto n = static_cast<long double>(points.size());
    return PlanePoint{mean.X / n, mean.Y / n};
}

// Solves the centred normal equations of `transform` into fit.M; the empty text on success.
// `least` is the smallest sum of squares that counts as a spread: points closer together than
// about 1e-9 degree (0.1 mm) are one place, whatever rounding left of their differences.
std::string Solve(const CentredSums& s, FitTransform transform, long double least, PlaneFit& fit) {
    const long double spread = s.Sxx + s.Syy;
    // The negated comparison also refuses a NaN sum, which spread <= least would let through.
    if (!(spread > least)) {
        return "The points all lie at one place: the fit needs points spread over the map.";
    }
    // A conformal fit has one scale for both axes, so points on a single meridian or parallel
    // still determine it. The axis fit divides by Sxx and Syy separately, and the affine
    // determinant vanishes when either is zero.
    if (transform != FitTransform::Conformal) {
        if (!(s.Sxx > least)) {
            return "The points all have the same longitude: the fit needs points that differ in "
                   "longitude and in latitude.";
        }
        if (!(s.Syy > least)) {
            return "The points all have the same latitude: the fit needs points that differ in "
                   "longitude and in latitude.";
        }
    }
    switch (transform) {
        case FitTransform::Axis:
            fit.M = {{{s.Sxu / s.Sxx, 0}, {0, s.Syv / s.Syy}}};
            break;
        // With the derivatives for a and b set to zero the Sxy terms cancel, so each follows from
        // one division by the spread. Two points at x = -1 and 1, y = 0, placed at u = -10 and 10,
        // v = 0, give Sxu = 20 and spread = 2: a = 10 and b = 0, a north-up map.
        case FitTransform::Conformal: {
            // u = a x + b y, v = b x - a y: a turn and a scale of the plane with its y axis
            // flipped, because rows grow downwards while the plane's y grows northwards.
            const long double a = (s.Sxu - s.Syv) / spread;
            const long double b = (s.Syu + s.Sxv) / spread;
            fit.M = {{{a, b}, {b, -a}}};
            break;
        }
        case FitTransform::Affine: {
            const long double det = s.Sxx * s.Syy - s.Sxy * s.Sxy;
            // det is Sxx * Syy * (1 - r^2) for the correlation r of x and y, so this compares 1 -
            // r^2 with kCollinear whatever the size of the area.
            if (!(det > kCollinear * s.Sxx * s.Syy)) {
                return "The points all lie on one line: an affine fit needs points that span the "
                       "map in both directions.";
            }
            fit.M = {
                {{(s.Sxu * s.Syy - s.Syu * s.Sxy) / det, (s.Syu * s.Sxx - s.Sxu * s.Sxy) / det},
                 {(s.Sxv * s.Syy - s.Syv * s.Sxy) / det, (s.Syv * s.Sxx - s.Sxv * s.Sxy) / det}}};
            break;
        }
    }
    // The checks above look at the plane side only. Points spread over the ground but all placed
    // on pixel row 0 give an axis fit with Syv = 0, hence det = 0; ToPlane would divide by that.
    const long double det = fit.M[0][0] * fit.M[1][1] - fit.M[0][1] * fit.M[1][0];
    if (!std::isfinite(det) || det == 0) {
        return "The points' positions on the map all lie on one line: place each point where its "
               "place lies on the map.";
    }
    return {};
}

std::string Pixels(long double value) {
    return FormatFixed(value, 1) + " px";
}
}  // namespace

std::string TransformKey(FitTransform transform) {
    switch (transform) {
        case FitTransform::Conformal:
            return "conformal";
        case FitTransform::Affine:
            return "affine";
        case FitTransform::Axis:
            break;
    }
    return "axis";
}

std::optional<FitTransform> TransformFromKey(const std::string& key) {
    for (const FitTransform transform :
         {FitTransform::Axis, FitTransform::Conformal, FitTransform::Affine}) {
        if (TransformKey(transform) == key) {
            return transform;
        }
    }
    return std::nullopt;
}

int ParameterCount(FitTransform transform) {
    return transform == FitTransform::Affine ? 6 : 4;
}

std::size_t PointsNeeded(FitTransform transform) {
    // Each point gives two equations, one for each pixel coordinate, so half of ParameterCount is
    // the least that can determine the fit.
    return transform == FitTransform::Affine ? 3 : 2;
}

PlanePoint PlaneFit::ToPixel(PlanePoint plane) const {
    const long double x = plane.X - PlaneCentre.X;
    const long double y = plane.Y - PlaneCentre.Y;
    return PlanePoint{PixelCentre.X + M[0][0] * x + M[0][1] * y,
                      PixelCentre.Y + M[1][0] * x + M[1][1] * y};
}

PlanePoint PlaneFit::ToPlane(PlanePoint pixel) const {
    const long double u = pixel.X - PixelCentre.X;
    const long double v = pixel.Y - PixelCentre.Y;
    const long double det = M[0][0] * M[1][1] - M[0][1] * M[1][0];
    return PlanePoint{PlaneCentre.X + (M[1][1] * u - M[0][1] * v) / det,
                      PlaneCentre.Y + (M[0][0] * v - M[1][0] * u) / det};
}

PlanePoint PlaneFit::AnglesToPixel(long double latitude, long double longitude) const {
    return ToPixel(PlanePoint{MercatorX(longitude), ProjectLatitude(Projection, latitude)});
}

void PlaneFit::PixelToAngles(PlanePoint pixel, long double& latitude,
                             long double& longitude) const {
    const PlanePoint plane = ToPlane(pixel);
    latitude = UnprojectLatitude(Projection, plane.Y);
    longitude = InvMercatorX(plane.X);
}

// A positive angle is an anticlockwise turn: with east pointing up the screen (M[0][0] = 0,
// M[1][0] = -10), atan2(10, 0) gives 90.
long double PlaneFit::RotationDegrees() const {
    // The plane's x axis (east) on the screen: column M[0][0], row M[1][0]; rows grow downwards.
    return RadToDeg(std::atan2(-M[1][0], M[0][0]));
}

FitOutcome FitPoints(const std::vector<FitPoint>& points, FitTransform transform,
                     MapProjection projection) {
    if (points.size() < PointsNeeded(transform)) {
        return {std::nullopt, std::string(transform == FitTransform::Conformal ? "A " : "An ") +
                                  TransformName(transform) + " fit needs at least " +
                                  std::to_string(PointsNeeded(transform)) +
                                  " points (scale and control points together); there are " +
                                  std::to_string(points.size()) + "."};
    }
    std::vector<PlanePoint> plane;
    std::vector<PlanePoint> pixel;
    for (const FitPoint& p : points) {
        plane.push_back({MercatorX(p.Longitude), ProjectLatitude(projection, p.Latitude)});
        pixel.push_back({p.X, p.Y});
    }
    PlaneFit fit;
    fit.Transform = transform;
    fit.Projection = projection;
    fit.PlaneCentre = Mean(plane);
    fit.PixelCentre = Mean(pixel);
    // The limit grows with the size of the coordinates, as rounding in their differences does. A
    // centre at (10, 50) gives 1e-9 * 61 = 6.1e-8 degrees; for four points least is then 4 *
    // (6.1e-8)^2, about 1.5e-14.
    const long double tolerance =
        1e-9L * (1 + std::fabs(fit.PlaneCentre.X) + std::fabs(fit.PlaneCentre.Y));
    const long double least = static_cast<long double>(points.size()) * tolerance * tolerance;
    const std::string problem =
        Solve(SumsOf(plane, pixel, fit.PlaneCentre, fit.PixelCentre), transform, least, fit);
    if (!problem.empty()) {
        return {std::nullopt, problem};
    }
    return {fit, {}};
}

FitAnalysis AnalyseFit(const std::vector<FitPoint>& points, FitTransform transform,
                       MapProjection projection) {
    FitOutcome outcome = FitPoints(points, transform, projection);
    if (!outcome.Fit) {
        return {std::nullopt, outcome.Problem};
    }
    FitReport report;
    report.Fit = *outcome.Fit;
    long double sum = 0;
    long double worst = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const FitPoint& point = points[i];
        PointResidual r;
        const PlanePoint fitted = report.Fit.AnglesToPixel(point.Latitude, point.Longitude);
        r.DX = fitted.X - point.X;
        r.DY = fitted.Y - point.Y;
        r.Pixels = std::hypot(r.DX, r.DY);
        long double latitude = 0;
        long double longitude = 0;
        // Carries the point's pixel back to angles, so that the error can also be given on the
        // ground: the distance from the given place to the one the fit puts at that pixel.
        report.Fit.PixelToAngles({point.X, point.Y}, latitude, longitude);
        r.Metres =
            GroundMetres(point.Latitude, latitude - point.Latitude, longitude - point.Longitude);
        std::vector<FitPoint> others = points;
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
        // With only as many points as the transform needs, the refit has one too few and fails, so
        // LeaveOneOut is not assigned.
        if (const FitOutcome without = FitPoints(others, transform, projection); without.Fit) {
            const PlanePoint predicted =
                without.Fit->AnglesToPixel(point.Latitude, point.Longitude);
            r.LeaveOneOut = std::hypot(predicted.X - point.X, predicted.Y - point.Y);
            if (*r.LeaveOneOut > worst) {
                worst = *r.LeaveOneOut;
                report.WorstLeaveOneOut = i;
            }
        }
        sum += r.DX * r.DX + r.DY * r.DY;
        report.Points.push_back(r);
    }
    const auto n = static_cast<long double>(points.size());
    report.Rms = std::sqrt(sum / n);
    // Two equations for each point, less the fitted parameters. Three points in a conformal fit
    // leave 6 - 4 = 2, so a squared sum of 8 gives an RMS of about 1.6 but a corrected one of 2.
    // At zero the fit has no residual to judge by, and CorrectedRms is not assigned.
    const long double freedom = 2 * n - ParameterCount(transform);
    if (freedom > 0) {
        report.CorrectedRms = std::sqrt(sum / freedom);
    }
    return {std::move(report), {}};
}

// An axis fit has a y scale of its own, which can hide a wrong projection: at 60 degrees Mercator
// stretches y twice as much as equirectangular, and over a small area M[1][1] would absorb that. A
// conformal fit ties the two scales, so the mismatch shows in the residuals.
FitTransform ComparisonTransform(FitTransform chosen) {
    return chosen == FitTransform::Affine ? FitTransform::Affine : FitTransform::Conformal;
}

std::optional<ProjectionComparison> CompareProjections(const std::vector<FitPoint>& points,
                                                       FitTransform chosen) {
    // One point above the minimum leaves something to compare: three points in a conformal
    // comparison, or four in an affine one, leave 2 degrees of freedom.
    if (points.size() < PointsNeeded(chosen) + 1) {
        return std::nullopt;
    }
    const FitTransform transform = ComparisonTransform(chosen);
    ProjectionComparison comparison;
    comparison.Transform = transform;
    std::optional<std::size_t> best;
    std::optional<std::size_t> next;
    for (std::size_t k = 0; k < 3; ++k) {
        // A projection in which the map's own fit cannot be made is none the map could be
        // calibrated in, however well the comparison's fit goes.
        if (transform != chosen && !FitPoints(points, chosen, AllProjections[k]).Fit) {
            continue;
        }
        const FitAnalysis analysis = AnalyseFit(points, transform, AllProjections[k]);
        if (analysis.Report) {
            comparison.CorrectedRms[k] = analysis.Report->CorrectedRms;
        }
        if (!comparison.CorrectedRms[k]) {
            continue;
        }
        const long double rms = *comparison.CorrectedRms[k];
        // Keeps the two smallest values in one pass. With 5, 1 and 3, the 1 moves the 5 to next
        // and the 3 then replaces it. On a tie the earlier projection stays best.
        if (!best || rms < *comparison.CorrectedRms[*best]) {
            next = best;
            best = k;
        } else if (!next || rms < *comparison.CorrectedRms[*next]) {
            next = k;
        }
    }
    if (!best) {
        comparison.Text = "No projection could be fitted to the points.";
        return comparison;
    }
    const long double bestRms = *comparison.CorrectedRms[*best];
    const std::string bestName = ProjectionName(AllProjections[*best]);
    // Tested before the ratio, so a projection far ahead of the others is still not named when it
    // misses by more than kFitsWell pixels.
    if (bestRms > kFitsWell) {
        comparison.NoneFits = true;
        comparison.Text = "The map fits none of the three well (best: " + bestName + ", " +
                          Pixels(bestRms) +
                          " corrected RMS): it may be in another projection, "
                          "or a point is off";
        return comparison;
    }
    if (!next) {
        comparison.Text = bestName + " fits with " + Pixels(bestRms) + " corrected RMS";
        return comparison;
    }
    const long double nextRms = *comparison.CorrectedRms[*next];
    const std::string nextName = ProjectionName(AllProjections[*next]);
    const std::string figures =
        "(" + Pixels(bestRms) + " against " + Pixels(nextRms) + " corrected RMS)";
    // With 1.0 against 1.9 pixels the two count as equal and Best is not assigned; 1.0 against 2.5
    // goes on to name the winner.
    if (nextRms < kClearlyBetter * bestRms) {
        comparison.Text =
            bestName + " fits best, but " + nextName + " fits equally well " + figures;
        return comparison;
    }
    comparison.Best = AllProjections[*best];
    const long double ratio = bestRms > 0 ? nextRms / bestRms : 1000.0L;
    const std::string times =
        ratio >= 1000.0L ? "more than 1000 times" : FormatFixed(ratio, 1) + " times";
    comparison.Text = bestName + " fits " + times + " better " + figures;
    if (AllProjections[*best] == MapProjection::Equirectangular) {
        comparison.Text += ": this map may not be Mercator";
    }
    return comparison;
}
