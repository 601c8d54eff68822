// Control points in the map document: how they are stored, fitted, undone and shared with
// another program on the same settings file.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "angles/UAngles.h"
#include "document/MapDocument.h"
#include "support/CalibratedSection.h"
#include "support/MessageRecorder.h"
#include "support/TempFolder.h"

namespace {

// The settings each test starts from, except the turned map, which builds its own. It holds two
// scale points and no control points, and is also the exact text expected back when nothing has
// changed or everything is undone.
const char* const kSection = kCalibratedSection;

// Gives each test a fresh folder, message recorder and document. Members are built in the order
// declared, and the initializer of document uses marks and folder, so it has to stay after them.
class ControlPoints : public ::testing::Test {
  protected:
    TempFolder folder;
    NoMarks marks;
    MessageRecorder messages;
    MapDocument document{marks, PortablePlaces(folder.Folder())};

    // The settings must be on disk before the map is opened, because opening reads them.
    void Open(MapDocument& d, const std::string& ini) {
        folder.Write("Mercator.ini", ini);
        Reopen(d);
    }
    // Opens the map without writing the file, so a second document sees what the first one stored.
    // The decimal separator is set first, so that it already applies while the map opens.
    void Reopen(MapDocument& d) {
        d.DecimalSeparator = [] { return '.'; };
        d.OpenMap(folder.File("USA.bmp"));
    }
    std::string Ini() const { return folder.Read("Mercator.ini"); }
    // The line breaks on both sides make this match a whole line, not a part of a longer one. The
    // first line of the file has no break before it and so is not found.
    bool IniHas(const std::string& line) const {
        return Ini().find("\r\n" + line + "\r\n") != std::string::npos;
    }
};

// The pixel of a place on the USA map turned counter-clockwise by `degrees` about (320, 320).
PlanePoint TurnedPixel(long double latitude, long double longitude, long double degrees) {
    const long double t = DegToRad(degrees);
    // Pixels per degree. The offsets below are from the turning centre, at longitude -103 and
    // ordinate 45 (an ordinate, not a latitude), so longitude -102 lies 13.09 pixels to the right
    // of it.
    const long double scale = 13.09L;
    const long double x = (MercatorX(longitude) + 103) * scale;
    // Negated because ordinates grow northwards while rows grow downwards.
    const long double y = -(MercatorY(latitude) - 45) * scale;
    // With rows growing downwards, these signs turn counter-clockwise on screen: a point 100
    // pixels right of the centre moves up by about 1.75 pixels at 1 degree.
    return PlanePoint{320 + x * std::cos(t) + y * std::sin(t),
                      320 - x * std::sin(t) + y * std::cos(t)};
}

TEST_F(ControlPoints, TwoScalePointsAloneCalibrateAsAlwaysWhateverTheTransform) {
    Open(document, kSection);
    for (const FitTransform t :
         {FitTransform::Axis, FitTransform::Conformal, FitTransform::Affine}) {
        document.SetTransform(t);
        EXPECT_FALSE(document.Reference().Fit) << TransformKey(t);
        EXPECT_FALSE(document.FitResult);
        // The worked calibration: Four Corners at column 246, row 325.
        EXPECT_EQ(document.List.Record(0)->PixelX, 246);
        EXPECT_EQ(document.List.Record(0)->PixelY, 325);
        // The typed location gives row 326 where the list record has 325, so the two expectations
        // are not interchangeable.
        EXPECT_EQ(document.TypedLocationPixel(36.9988888889L, -109.045L).Y, 326);
    }
    // The loop ends on affine, so the choice is stored even though no fit was made with it.
    EXPECT_TRUE(IniHas("Fit=affine"));
    EXPECT_EQ(Ini().find("Control"), std::string::npos);
}

TEST_F(ControlPoints, ASectionWithoutThemSavesAsItAlwaysDid) {
    Open(document, kSection);
    // Nothing was edited, so comparing the whole file catches an added key, a changed order or a
    // number written in another form.
    document.ScaleChange();  // a save of everything
    EXPECT_EQ(Ini(), kSection);
}

TEST_F(ControlPoints, AddMoveRemoveAreEachOneStoredUndoableStep) {
    Open(document, kSection);
    document.AddControlPoint(
        {"Estcourt Station, ME", 47.4661111111L, -69.2297222222L, 551.5, 77.25});
    // Keys count from 01 while the list counts from 0. The latitude comes to 27 minutes 57.9999996
    // seconds, which rounds to a whole 58 at four decimals and is written without any.
    EXPECT_TRUE(IniHas("Control01=Estcourt Station, ME;   47 27 58 ;  -69 13 47 ; 551.5; 77.25"))
        << Ini();
    ASSERT_TRUE(document.FitResult);  // three points: the least-squares fit
    EXPECT_TRUE(document.Reference().Fit);
    EXPECT_EQ(document.FitResult->Points.size(), 3u);
    document.MoveControlPoint(0, 552.125L, 76);
    EXPECT_TRUE(IniHas("Control01=Estcourt Station, ME;   47 27 58 ;  -69 13 47 ; 552.125; 76"));
    document.Undo();
    EXPECT_TRUE(IniHas("Control01=Estcourt Station, ME;   47 27 58 ;  -69 13 47 ; 551.5; 77.25"));
    document.Redo();
    // 552.125 is exact in binary, so equality is a fair test here.
    EXPECT_EQ(document.ControlPoints.at(0).X, 552.125L);
    document.RemoveControlPoint(0);
    EXPECT_TRUE(document.ControlPoints.empty());
    EXPECT_FALSE(document.Reference().Fit);  // back to the two-point calibration
    EXPECT_EQ(document.List.Record(0)->PixelX, 246);
    // From here three undos take back the removal, the move and the addition, in that order.
    document.Undo();
    ASSERT_EQ(document.ControlPoints.size(), 1u);
    document.Undo();
    document.Undo();
    EXPECT_TRUE(document.ControlPoints.empty());
    EXPECT_EQ(Ini(), kSection);  // every step taken back: the file as it was, byte for byte
}

TEST_F(ControlPoints, AConformalFitCalibratesATurnedMap) {
    // The USA map turned by 1 degree: the scale points clicked on their whole pixels, two control
    // points placed to a fraction.
    const PlanePoint cape = TurnedPixel(48.1666666666667L, -124.733333333333L, 1);
    const PlanePoint key = TurnedPixel(24.5208333333333L, -81.9636111111111L, 1);
    const PlanePoint estcourt = TurnedPixel(47.4661111111L, -69.2297222222L, 1);
    const PlanePoint diego = TurnedPixel(32.53L, -117.12L, 1);
    // Rounding shifts a scale point by up to half a pixel each way. The two points are about 680
    // pixels apart, so such a shift turns the line between them by about 0.04 degrees, which is
    // why the fit is checked loosely below.
    auto whole = [](long double v) { return std::to_string(std::lround(v)); };
    const std::string ini = std::string("[USA.bmp]\r\nSname1=Cape Alava, WA\r\n") +
                            "Latitude1=48.1666666666667\r\nLongitude1=-124.733333333333\r\n" +
                            "Y1=" + whole(cape.Y) + "\r\nX1=" + whole(cape.X) + "\r\n" +
                            "Y2=" + whole(key.Y) + "\r\nX2=" + whole(key.X) + "\r\n" +
                            "Sname2=Ballast Key, FL\r\nLatitude2=24.5208333333333\r\n" +
                            "Longitude2=-81.9636111111111\r\n";
    Open(document, ini);
    document.AddControlPoint({"Estcourt", 47.4661111111L, -69.2297222222L, estcourt.X, estcourt.Y});
    document.AddControlPoint({"San Diego", 32.53L, -117.12L, diego.X, diego.Y});
    const PlanePoint corners = TurnedPixel(36.9988888889L, -109.045L, 1);
    const BitmapPoint axis = AnglesToPoint(36.9988888889L, -109.045L, document.Reference());
    // Shows that the turn matters: if the axis fit came this close, the conformal result would
    // prove nothing.
    EXPECT_GT(std::hypot(axis.X - corners.X, axis.Y - corners.Y), 2);  // turned: axis misses
    document.SetTransform(FitTransform::Conformal);
    ASSERT_TRUE(document.FitResult) << document.FitProblem;
    EXPECT_NEAR(document.FitResult->Fit.RotationDegrees(), 1, 0.05L);
    const BitmapPoint fitted = AnglesToPoint(36.9988888889L, -109.045L, document.Reference());
    EXPECT_LT(std::hypot(fitted.X - corners.X, fitted.Y - corners.Y), 0.5L);
    // A click on Four Corners' pixel reads Four Corners; a typed Four Corners lands there.
    const PixelPosition pixel = NearestPixel(BitmapPoint{corners.X, corners.Y});
    const auto readout = document.ClickReadout(pixel.X, pixel.Y);
    ASSERT_TRUE(readout);
    const BitmapPoint back =
        AnglesToPoint(readout->Latitude, readout->Longitude, document.Reference());
    EXPECT_LT(std::hypot(back.X - corners.X, back.Y - corners.Y), 1);
    const PixelPosition typed = document.TypedLocationPixel(36.9988888889L, -109.045L);
    EXPECT_EQ(typed.X, NearestPixel(fitted).X);
    EXPECT_EQ(typed.Y, NearestPixel(fitted).Y);
    // Another program opening the map gets the same fit.
    MapDocument other{marks, PortablePlaces(folder.Folder())};
    // Reopen rather than Open, which would overwrite the file that the first document saved.
    Reopen(other);
    EXPECT_EQ(other.Transform, FitTransform::Conformal);
    ASSERT_EQ(other.ControlPoints.size(), 2u);
    // The tolerance leaves room for positions stored to three decimals; the rotation below is
    // compared loosely for the same reason.
    EXPECT_NEAR(static_cast<double>(other.ControlPoints[1].X), static_cast<double>(diego.X), 5e-4);
    ASSERT_TRUE(other.FitResult);
    EXPECT_NEAR(other.FitResult->Fit.RotationDegrees(), document.FitResult->Fit.RotationDegrees(),
                1e-4L);
}

TEST_F(ControlPoints, AFitThatCannotBeMadeSaysWhyAndKeepsTheCalibration) {
    Open(document, kSection);
    // Halfway between the scale points on the map's plane: three points on one line.
    const long double midY = (MercatorY(48.1666666666667L) + MercatorY(24.5208333333333L)) / 2;
    document.AddControlPoint(
        {"Mid", InvMercatorY(midY), (-124.733333333333L - 81.9636111111111L) / 2, 320, 320});
    ASSERT_TRUE(document.FitResult);
    // Copied now, to compare once the affine attempt has failed.
    const PlaneFit before = document.FitResult->Fit;
    // Cleared so that the count below covers only the failed fit.
    messages.messages.clear();
    document.SetTransform(FitTransform::Affine);
    EXPECT_FALSE(document.FitResult);
    EXPECT_NE(document.FitProblem.find("on one line"), std::string::npos) << document.FitProblem;
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0], document.FitProblem);
    // FitResult is empty after the failure, but the reference goes on using the fit made before
    // it.
    ASSERT_TRUE(document.Reference().Fit);
    EXPECT_EQ(*document.Reference().Fit, before);
    EXPECT_TRUE(IniHas("Fit=affine"));  // the choice is stored; the points stay
    EXPECT_EQ(document.ControlPoints.size(), 1u);
}

TEST_F(ControlPoints, FractionsOfASecondSurviveASaveAndALoad) {
    std::string ini = kSection;
    // The 16 characters replaced are the whole number, and the shorter one leaves a fraction of a
    // second: 0.1667 degrees is 10.002 minutes, or 10 minutes and 0.12 seconds.
    ini.replace(ini.find("48.1666666666667"), 16, "48.1667");  // 48 10 0.12 N
    Open(document, ini);
    EXPECT_EQ(document.ScaleLoc1Text, "Cape Alava, WA;   48 10  0.12 ;  -124 44  0 ");
    // This latitude needs all four decimals: 0.99888875 degrees is 59.933325 minutes, and 0.933325
    // minutes is 55.9995 seconds.
    document.AddControlPoint({"Corner", 36.99888875L, -109.045L, 246.5, 325.125});
    document.ScaleChange();
    EXPECT_TRUE(IniHas("Latitude1=48.1667")) << Ini();
    EXPECT_TRUE(IniHas("Control01=Corner;   36 59 55.9995 ;  -109  2 42 ; 246.5; 325.125"))
        << Ini();
    MapDocument other{marks, PortablePlaces(folder.Folder())};
    Reopen(other);
    ASSERT_EQ(other.ControlPoints.size(), 1u);
    // A whole second is about 2.8e-4 degrees, so a latitude stored to whole seconds would fail
    // this by far.
    EXPECT_NEAR(other.ControlPoints[0].Latitude, 36.99888875L, 1e-10L);
    EXPECT_EQ(other.ScaleLoc1Text, document.ScaleLoc1Text);
}

TEST_F(ControlPoints, AKeyThatDoesNotReadIsReportedAndKeptAsItWas) {
    // The x cannot be read as minutes. The Projection key stands after the broken one to show that
    // loading carries on past it.
    Open(document,
         std::string(kSection) + "Control01=Broken; 12 x; 3; 4; 5\r\nProjection=ellipsoidal\r\n");
    EXPECT_TRUE(document.ControlPoints.empty());
    EXPECT_EQ(document.Projection, MapProjection::Ellipsoidal);
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_NE(messages.messages.back().find("Control point 1(Broken"), std::string::npos);
    document.AddControlPoint({"A", 40, -100, 300, 300});
    // Once there is a point that reads, the broken entry is saved behind it as Control02, with its
    // text unchanged, so the user's data is not lost by a save.
    EXPECT_TRUE(IniHas("Control02=Broken; 12 x; 3; 4; 5")) << Ini();
    EXPECT_TRUE(IniHas("Projection=ellipsoidal"));
}

}  // namespace
