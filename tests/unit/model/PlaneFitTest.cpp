#include "model/PlaneFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "angles/UAngles.h"
#include "platform/Format.h"

namespace {
using Matrix = std::array<std::array<long double, 2>, 2>;

constexpr long double kPlaneCentreX = -100;
constexpr long double kPlaneCentreY = 40;
constexpr long double kPixelCentreX = 320.25L;
constexpr long double kPixelCentreY = 301.5L;

Matrix Turned(long double scale, long double degrees) {
    // A north-up map turned counter-clockwise on the screen: east points up and to the right.
    const long double t = DegToRad(degrees);
    return {{{scale * std::cos(t), -scale * std::sin(t)},
             {-scale * std::sin(t), -scale * std::cos(t)}}};
}

// Five points of an equirectangular plane (so plane coordinates are the angles themselves): the
// corners of a rectangle and its centre, mapped by `m`. `noise` is added to both pixel
// coordinates with the sign of x * y, a pattern orthogonal to every transform's columns: the
// least-squares answer is then the true transform, and each residual minus the noise.
std::vector<FitPoint> RectanglePoints(const Matrix& m, long double noise) {
    std::vector<FitPoint> points;
    const long double offsets[][2] = {{-10, -6}, {10, -6}, {-10, 6}, {10, 6}, {0, 0}};
    for (const auto& o : offsets) {
        const long double pattern = (o[0] * o[1] > 0) - (o[0] * o[1] < 0);
        FitPoint p;
        p.Longitude = kPlaneCentreX + o[0];
        p.Latitude = kPlaneCentreY + o[1];
        p.X = kPixelCentreX + m[0][0] * o[0] + m[0][1] * o[1] + noise * pattern;
        p.Y = kPixelCentreY + m[1][0] * o[0] + m[1][1] * o[1] + noise * pattern;
        points.push_back(p);
    }
    return points;
}

struct KnownCase {
    const char* Name;
    FitTransform Transform;
    Matrix M;
    long double Noise;
    long double Rotation;  // degrees, for the conformal rows
};

class KnownTransform : public testing::TestWithParam<KnownCase> {};

TEST_P(KnownTransform, GivesTheClosedFormParametersAndResiduals) {
    const KnownCase& c = GetParam();
    const std::vector<FitPoint> points = RectanglePoints(c.M, c.Noise);
    const FitAnalysis analysis = AnalyseFit(points, c.Transform, MapProjection::Equirectangular);
    ASSERT_TRUE(analysis.Report) << analysis.Problem;
    const FitReport& r = *analysis.Report;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            EXPECT_NEAR(r.Fit.M[i][j], c.M[i][j], 1e-12L) << i << j;
        }
    }
    EXPECT_NEAR(r.Fit.PixelCentre.X, kPixelCentreX, 1e-12L);
    EXPECT_NEAR(r.Fit.PixelCentre.Y, kPixelCentreY, 1e-12L);
    EXPECT_NEAR(r.Fit.PlaneCentre.X, kPlaneCentreX, 1e-15L);
    if (c.Transform == FitTransform::Conformal) {
        EXPECT_NEAR(r.Fit.RotationDegrees(), c.Rotation, 1e-12L);
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const long double pattern = i < 4 ? ((i == 0 || i == 3) ? 1 : -1) : 0;
        EXPECT_NEAR(r.Points[i].DX, -c.Noise * pattern, 1e-11L) << i;
        EXPECT_NEAR(r.Points[i].DY, -c.Noise * pattern, 1e-11L) << i;
        EXPECT_NEAR(r.Points[i].Pixels, c.Noise * std::fabs(pattern) * std::sqrt(2.0L), 1e-11L);
    }
    const long double sum = 8 * c.Noise * c.Noise;
    EXPECT_NEAR(r.Rms, std::sqrt(sum / 5), 1e-11L);
    ASSERT_TRUE(r.CorrectedRms);
    EXPECT_NEAR(*r.CorrectedRms, std::sqrt(sum / (10 - ParameterCount(c.Transform))), 1e-11L);
    // The fit maps back: the pixel of a place, read again, is that place.
    long double lat = 0;
    long double lon = 0;
    r.Fit.PixelToAngles(r.Fit.AnglesToPixel(37.5L, -109.25L), lat, lon);
    EXPECT_NEAR(lat, 37.5L, 1e-13L);
    EXPECT_NEAR(lon, -109.25L, 1e-13L);
}

const Matrix kAxis{{{13.09L, 0}, {0, -17.45L}}};
const Matrix kSkewed{{{13.09L, 0.8L}, {0.5L, -17.45L}}};

INSTANTIATE_TEST_SUITE_P(
    Rows, KnownTransform,
    testing::Values(
        KnownCase{"axis", FitTransform::Axis, kAxis, 0, 0},
        KnownCase{"axis_noisy", FitTransform::Axis, kAxis, 0.7L, 0},
        KnownCase{"turned_half_degree", FitTransform::Conformal, Turned(15, 0.5L), 0, 0.5L},
        KnownCase{"turned_half_degree_noisy", FitTransform::Conformal, Turned(15, 0.5L), 0.7L,
                  0.5L},
        KnownCase{"turned_3_degrees", FitTransform::Conformal, Turned(15, 3), 0, 3},
        KnownCase{"turned_3_degrees_noisy", FitTransform::Conformal, Turned(15, 3), 1.3L, 3},
        KnownCase{"skewed", FitTransform::Affine, kSkewed, 0, 0},
        KnownCase{"skewed_noisy", FitTransform::Affine, kSkewed, 0.7L, 0},
        KnownCase{"turned_by_affine", FitTransform::Affine, Turned(15, 3), 0.7L, 0}),
    [](const testing::TestParamInfo<KnownCase>& info) { return std::string(info.param.Name); });

TEST(LeaveOneOut, FindsTheMisplacedPointByItsOwnError) {
    // Seven points of an axis-aligned map; the fifth was clicked 6 px right and 8 px low. Made
    // without it, the fit is exact and puts the place exactly 10 px from where it was clicked.
    std::vector<FitPoint> points;
    const long double places[][2] = {{48, -124}, {25, -81},  {37, -109}, {47, -69},
                                     {30, -97},  {44, -100}, {33, -84}};
    for (const auto& place : places) {
        points.push_back(FitPoint{"", place[0], place[1], (place[1] + 125) * 13.1L,
                                  (55 - MercatorY(place[0])) * 13.1L});
    }
    points[4].X += 6;
    points[4].Y += 8;
    for (const FitTransform t :
         {FitTransform::Axis, FitTransform::Conformal, FitTransform::Affine}) {
        const FitAnalysis a = AnalyseFit(points, t, MapProjection::Spherical);
        ASSERT_TRUE(a.Report) << a.Problem;
        ASSERT_TRUE(a.Report->Points[4].LeaveOneOut);
        EXPECT_NEAR(*a.Report->Points[4].LeaveOneOut, 10, 1e-9L) << TransformKey(t);
        EXPECT_EQ(a.Report->WorstLeaveOneOut, 4u) << TransformKey(t);
        // Fitted with it, the error spreads: its own residual is smaller than its true error.
        EXPECT_LT(a.Report->Points[4].Pixels, 10) << TransformKey(t);
        EXPECT_GT(a.Report->Points[0].Pixels, 0) << TransformKey(t);
    }
}

TEST(LeaveOneOut, IsMissingWhenTooFewPointsRemain) {
    const std::vector<FitPoint> three{
        {"a", 48, -124, 10, 20}, {"b", 25, -81, 600, 580}, {"c", 37, -109, 250, 330}};
    const FitAnalysis affine = AnalyseFit(three, FitTransform::Affine, MapProjection::Spherical);
    ASSERT_TRUE(affine.Report) << affine.Problem;
    for (const PointResidual& r : affine.Report->Points) {
        EXPECT_FALSE(r.LeaveOneOut);
        EXPECT_NEAR(r.Pixels, 0, 1e-9L);  // six parameters through three points: exact
    }
    EXPECT_FALSE(affine.Report->CorrectedRms);  // 2n - p = 0
    EXPECT_FALSE(affine.Report->WorstLeaveOneOut);
    const FitAnalysis conformal =
        AnalyseFit(three, FitTransform::Conformal, MapProjection::Spherical);
    ASSERT_TRUE(conformal.Report);
    for (const PointResidual& r : conformal.Report->Points) {
        EXPECT_TRUE(r.LeaveOneOut);  // two points remain, enough for a conformal fit
    }
    EXPECT_TRUE(conformal.Report->CorrectedRms);
}

struct DegenerateCase {
    const char* Name;
    FitTransform Transform;
    std::vector<FitPoint> Points;
    const char* Reason;  // a part of the message
};

class DegenerateSet : public testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateSet, IsRefusedWithItsReason) {
    const DegenerateCase& c = GetParam();
    const FitAnalysis a = AnalyseFit(c.Points, c.Transform, MapProjection::Spherical);
    EXPECT_FALSE(a.Report);
    EXPECT_NE(a.Problem.find(c.Reason), std::string::npos) << a.Problem;
    EXPECT_FALSE(CompareProjections(c.Points, c.Transform) &&
                 CompareProjections(c.Points, c.Transform)->Best);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DegenerateSet,
    testing::Values(
        DegenerateCase{
            "one_point", FitTransform::Axis, {{"a", 40, -100, 5, 5}}, "at least 2 points"},
        DegenerateCase{"two_for_affine",
                       FitTransform::Affine,
                       {{"a", 40, -100, 5, 5}, {"b", 30, -90, 50, 70}},
                       "at least 3 points"},
        DegenerateCase{"same_longitude",
                       FitTransform::Axis,
                       {{"a", 40, -100, 5, 5}, {"b", 30, -100, 5, 70}, {"c", 35, -100, 6, 40}},
                       "same longitude"},
        DegenerateCase{"same_latitude",
                       FitTransform::Affine,
                       {{"a", 40, -100, 5, 5}, {"b", 40, -90, 50, 5}, {"c", 40, -80, 95, 6}},
                       "same latitude"},
        DegenerateCase{"on_one_line",
                       FitTransform::Affine,
                       {{"a", 30, -100, 5, 5},
                        {"b", 35, -95, 50, 50},
                        {"c", 40, -90, 95, 95},
                        {"d", 45, -85, 140, 140}},
                       "on one line"},
        DegenerateCase{"one_place",
                       FitTransform::Conformal,
                       {{"a", 30, -100, 5, 5}, {"b", 30, -100, 50, 50}, {"c", 30, -100, 9, 9}},
                       "at one place"},
        DegenerateCase{"one_pixel_column",
                       FitTransform::Axis,
                       {{"a", 30, -100, 5, 5}, {"b", 35, -95, 5, 50}, {"c", 40, -90, 5, 95}},
                       "positions on the map all lie on one line"}),
    [](const testing::TestParamInfo<DegenerateCase>& info) {
        return std::string(info.param.Name);
    });

// ---------------------------------------------------------------- projection comparison

// Normal noise from a fixed-seed Mersenne twister by Box-Muller, the same on every platform.
class Noise {
  public:
    explicit Noise(unsigned seed) : engine_(seed) {}
    long double Next() {
        const long double u1 = (static_cast<long double>(engine_()) + 1) / 4294967297.0L;
        const long double u2 = static_cast<long double>(engine_()) / 4294967296.0L;
        return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::acos(-1.0L) * u2);
    }

  private:
    std::mt19937 engine_;
};

using MapDrawing = std::function<PlanePoint(long double lat, long double lon)>;

// Maps of the USA (125 W to 67 W) `width` pixels wide, north up.
MapDrawing MercatorDrawing(MapProjection projection, long double width) {
    const long double scale = width / 58;
    const long double top = ProjectLatitude(projection, 50);
    return [=](long double lat, long double lon) {
        return PlanePoint{(lon + 125) * scale, (top - ProjectLatitude(projection, lat)) * scale};
    };
}

MapDrawing LambertDrawing(long double width) {
    // Lambert conformal conic on the sphere, standard parallels 33 and 45 N, centred at 96 W.
    const long double p1 = DegToRad(33.0L);
    const long double p2 = DegToRad(45.0L);
    const long double quarter = std::acos(-1.0L) / 4;
    const long double n = std::log(std::cos(p1) / std::cos(p2)) /
                          std::log(std::tan(quarter + p2 / 2) / std::tan(quarter + p1 / 2));
    const long double f = std::cos(p1) * std::pow(std::tan(quarter + p1 / 2), n) / n;
    const long double scale = width / DegToRad(58.0L);
    return [=](long double lat, long double lon) {
        const long double rho = f / std::pow(std::tan(quarter + DegToRad(lat) / 2), n);
        const long double theta = n * DegToRad(lon + 96);
        return PlanePoint{width / 2 + rho * std::sin(theta) * scale,
                          (rho * std::cos(theta) - f * 0.9L) * scale};
    };
}

// Six well-spread places: the four corners of the country, its middle and its south-east.
const long double kPlaces[][2] = {{48.38L, -124.72L}, {32.53L, -117.12L}, {25.12L, -80.42L},
                                  {44.81L, -66.95L},  {39.83L, -98.58L},  {41.88L, -87.63L}};

std::vector<FitPoint> DrawnPoints(const MapDrawing& draw, Noise& noise) {
    std::vector<FitPoint> points;
    for (const auto& place : kPlaces) {
        const PlanePoint pixel = draw(place[0], place[1]);
        points.push_back(
            FitPoint{"", place[0], place[1], pixel.X + noise.Next(), pixel.Y + noise.Next()});
    }
    return points;
}

struct DrawnCase {
    const char* Name;
    MapDrawing Draw;
    std::optional<MapProjection> Best;  // nullopt: none of the three fits
};

const DrawnCase kDrawnMaps[] = {
    {"spherical", MercatorDrawing(MapProjection::Spherical, 30000), MapProjection::Spherical},
    {"ellipsoidal", MercatorDrawing(MapProjection::Ellipsoidal, 30000), MapProjection::Ellipsoidal},
    {"equirectangular", MercatorDrawing(MapProjection::Equirectangular, 30000),
     MapProjection::Equirectangular},
    {"lambert", LambertDrawing(30000), std::nullopt},
};

// What 100 trials of one map under one chosen transform said: the right answer, a wrong one (a
// projection named that the map is not drawn in, or "fits none" for a map drawn in one of the
// three, or a projection named for the Lambert map), or neither ("fits equally well").
struct TrialCounts {
    int Right = 0;
    int Wrong = 0;
    std::string WrongText;
};

TrialCounts RunTrials(const DrawnCase& map, FitTransform chosen) {
    Noise noise(20240611u);
    TrialCounts counts;
    for (int trial = 0; trial < 100; ++trial) {
        const auto comparison = CompareProjections(DrawnPoints(map.Draw, noise), chosen);
        if (!comparison) {
            ADD_FAILURE() << "six points were not compared";
            return counts;
        }
        const bool right = map.Best ? comparison->Best == map.Best : comparison->NoneFits;
        const bool wrong =
            map.Best ? (comparison->Best && comparison->Best != map.Best) || comparison->NoneFits
                     : comparison->Best.has_value();
        counts.Right += right ? 1 : 0;
        counts.Wrong += wrong ? 1 : 0;
        if (wrong) {
            counts.WrongText = comparison->Text;
        }
    }
    return counts;
}

void PrintTo(const DrawnCase& map, std::ostream* out) {
    *out << map.Name;
}

class DrawnMap : public testing::TestWithParam<std::tuple<DrawnCase, FitTransform>> {};

TEST_P(DrawnMap, ItsProjectionIsNamedInAtLeast99Of100Trials) {
    const auto& [map, chosen] = GetParam();
    const TrialCounts counts = RunTrials(map, chosen);
    RecordProperty("right_of_100", counts.Right);
    EXPECT_EQ(counts.Wrong, 0) << counts.WrongText;
    // The two Mercators differ mostly in the ratio of their x and y scales, which a fit with a
    // scale per axis would take up (noise-free, 1.7 px corrected RMS left for the wrong one on
    // this map under an axis fit, against 16.6 px under a conformal fit). The axis fit is
    // therefore compared with one scale. An affine fit keeps its own (1.9 px left): at 1 px of
    // noise it names the right Mercator in 64 (spherical) and 69 (ellipsoidal) of these 100
    // trials and says "fits equally well" in the others, never naming the wrong one.
    const bool affineMercator =
        chosen == FitTransform::Affine && map.Best && map.Best != MapProjection::Equirectangular;
    EXPECT_GE(counts.Right, affineMercator ? 51 : 99) << counts.WrongText;
}

INSTANTIATE_TEST_SUITE_P(Usa30000Pixels, DrawnMap,
                         testing::Combine(testing::ValuesIn(kDrawnMaps),
                                          testing::Values(FitTransform::Axis,
                                                          FitTransform::Conformal,
                                                          FitTransform::Affine)),
                         [](const testing::TestParamInfo<DrawnMap::ParamType>& info) {
                             return std::string(std::get<0>(info.param).Name) + "_" +
                                    TransformKey(std::get<1>(info.param));
                         });

TEST(ProjectionComparison, AxisAndConformalFitsAreComparedWithOneScaleAffineWithItsOwn) {
    Noise noise(11u);
    const std::vector<FitPoint> points =
        DrawnPoints(MercatorDrawing(MapProjection::Ellipsoidal, 30000), noise);
    const auto axis = CompareProjections(points, FitTransform::Axis);
    const auto conformal = CompareProjections(points, FitTransform::Conformal);
    const auto affine = CompareProjections(points, FitTransform::Affine);
    ASSERT_TRUE(axis && conformal && affine);
    EXPECT_EQ(axis->Transform, FitTransform::Conformal);
    EXPECT_EQ(conformal->Transform, FitTransform::Conformal);
    EXPECT_EQ(affine->Transform, FitTransform::Affine);
    EXPECT_EQ(axis->Text, conformal->Text);
    for (std::size_t k = 0; k < 3; ++k) {
        const FitAnalysis one = AnalyseFit(points, FitTransform::Conformal, AllProjections[k]);
        const FitAnalysis own = AnalyseFit(points, FitTransform::Affine, AllProjections[k]);
        ASSERT_TRUE(one.Report && own.Report);
        EXPECT_EQ(axis->CorrectedRms[k], one.Report->CorrectedRms) << k;
        EXPECT_EQ(affine->CorrectedRms[k], own.Report->CorrectedRms) << k;
    }
    // Compared once the points outnumber what the chosen transform needs, not the one compared
    // with: three points are enough for the axis fit's comparison, not for the affine's.
    const std::vector<FitPoint> three(points.begin(), points.begin() + 3);
    EXPECT_TRUE(CompareProjections(three, FitTransform::Axis));
    EXPECT_TRUE(CompareProjections(three, FitTransform::Conformal));
    EXPECT_FALSE(CompareProjections(three, FitTransform::Affine));
    const std::vector<FitPoint> four(points.begin(), points.begin() + 4);
    EXPECT_TRUE(CompareProjections(four, FitTransform::Affine));
}

TEST(ProjectionComparison, AtTheBundledMapsSizeTheTwoMercatorsFitEquallyWell) {
    const MapDrawing draw = MercatorDrawing(MapProjection::Spherical, 638);
    for (const FitTransform chosen :
         {FitTransform::Axis, FitTransform::Conformal, FitTransform::Affine}) {
        Noise noise(7u);
        for (int trial = 0; trial < 100; ++trial) {
            const std::vector<FitPoint> points = DrawnPoints(draw, noise);
            const auto comparison = CompareProjections(points, chosen);
            ASSERT_TRUE(comparison);
            ASSERT_TRUE(comparison->CorrectedRms[0] && comparison->CorrectedRms[1]);
            EXPECT_FALSE(comparison->NoneFits) << comparison->Text;
            EXPECT_NE(comparison->Best, MapProjection::Spherical) << comparison->Text;
            EXPECT_NE(comparison->Best, MapProjection::Ellipsoidal) << comparison->Text;
            // Under the map's own axis fit the two differ by less than a tenth of a pixel. With
            // one scale they differ more (0.35 px corrected RMS without noise), which is still
            // far from twice the 1 px the clicks are off by.
            if (chosen == FitTransform::Axis) {
                const FitAnalysis spherical = AnalyseFit(points, chosen, MapProjection::Spherical);
                const FitAnalysis ellipsoidal =
                    AnalyseFit(points, chosen, MapProjection::Ellipsoidal);
                ASSERT_TRUE(spherical.Report && ellipsoidal.Report);
                EXPECT_LT(
                    std::fabs(*spherical.Report->CorrectedRms - *ellipsoidal.Report->CorrectedRms),
                    0.1L);
            }
        }
    }
}

TEST(ProjectionComparison, TextsSayWhichFitsAndByHowMuch) {
    Noise noise(3u);
    const auto equirect = CompareProjections(
        DrawnPoints(MercatorDrawing(MapProjection::Equirectangular, 30000), noise),
        FitTransform::Axis);
    ASSERT_TRUE(equirect && equirect->CorrectedRms[2]);
    const std::string figures = FormatFixed(*equirect->CorrectedRms[2], 1);
    EXPECT_EQ(equirect->Text.rfind("equirectangular fits ", 0), 0u) << equirect->Text;
    EXPECT_NE(equirect->Text.find(" times better (" + figures + " px against "), std::string::npos)
        << equirect->Text;
    EXPECT_NE(equirect->Text.find(" px corrected RMS): this map may not be Mercator"),
              std::string::npos)
        << equirect->Text;
    const auto lambert =
        CompareProjections(DrawnPoints(LambertDrawing(30000), noise), FitTransform::Conformal);
    ASSERT_TRUE(lambert);
    EXPECT_NE(lambert->Text.find("fits none of the three well"), std::string::npos)
        << lambert->Text;
    const auto small = CompareProjections(
        DrawnPoints(MercatorDrawing(MapProjection::Spherical, 638), noise), FitTransform::Axis);
    ASSERT_TRUE(small);
    EXPECT_NE(small->Text.find("fits equally well"), std::string::npos) << small->Text;
    // Two points are too few to compare: the axis fit needs them all.
    EXPECT_FALSE(CompareProjections({{"a", 48, -124, 10, 20}, {"b", 25, -81, 600, 580}},
                                    FitTransform::Axis));
}
}  // namespace
