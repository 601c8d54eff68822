// Rescale asks first, and Rescale, each scale-point click and Change Name or Lat/Long can be
// taken back: Undo brings the calibration, the scale points, their texts, the list and the
// settings file (byte for byte, when no other program changed it) back as they were; Redo goes
// forward again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/window/CoreFixture.h"

namespace {

// What the calibration and the file are at one moment.
struct State {
    bool scaling;
    int clicks;
    long double xScale, yScale;
    std::string box1, box2, caption1, caption2, status;
    std::vector<std::string> lines;
    std::vector<std::pair<int, int>> pixels;
    std::string ini;
    bool operator==(const State&) const = default;
};

void PrintTo(const State& s, std::ostream* os) {
    *os << "scaling=" << s.scaling << " clicks=" << s.clicks << " texts=[" << s.box1 << "|"
        << s.box2 << "|" << s.caption1 << "|" << s.caption2 << "|" << s.status
        << "] lines=" << s.lines.size() << " ini=\n"
        << s.ini;
}

class CalibrationUndo : public CoreFixture {
  protected:
    CalibrationUndo() {
        folder.Write("Mercator.ini", kCalibratedSection);
        core.FormActivate();
    }
    State Take() const {
        State state{core.Scaling,
                    core.ScaleClicks,
                    core.XScale,
                    core.YScale,
                    core.ScaleLoc1Text,
                    core.ScaleLoc2Text,
                    core.Scale1PixelCaption,
                    core.Scale2PixelCaption,
                    core.SetScaleCaption,
                    Lines(),
                    {},
                    Ini()};
        for (std::size_t k = 0; k < core.List.Count(); ++k) {
            const TDefinedloc* record = core.List.Record(k);
            state.pixels.push_back(record ? std::pair(record->PixelX, record->PixelY)
                                          : std::pair(-9999, -9999));
        }
        return state;
    }
};

TEST_F(CalibrationUndo, RescaleAsksAndNoChangesNothing) {
    ASSERT_FALSE(core.Scaling);
    const State before = Take();
    screen.rescaleAnswer = false;
    core.RescaleBtnClick();
    ASSERT_EQ(screen.rescaleQuestions,
              std::vector<std::string>{"Rescaling forgets the calibration of USA.bmp. Rescale?"});
    EXPECT_EQ(Take(), before);
    EXPECT_FALSE(core.CanUndo());
    screen.rescaleAnswer = true;
    core.RescaleBtnClick();
    EXPECT_TRUE(core.Scaling);
    EXPECT_TRUE(core.CanUndo());
}

TEST_F(CalibrationUndo, UndoStepsBackThroughRescaleAndBothClicksByteForByte) {
    core.Image1Click(300, 300);  // a list step first
    const State calibrated = Take();
    core.RescaleBtnClick();
    const State rescaled = Take();
    ASSERT_TRUE(rescaled.scaling);
    core.Image1Click(50, 70);  // scale point 1 somewhere new: saved
    const State onePoint = Take();
    ASSERT_NE(onePoint.ini, calibrated.ini);
    core.Image1Click(610, 590);  // scale point 2: calibrated again, saved
    const State twoPoints = Take();
    ASSERT_FALSE(twoPoints.scaling);
    ASSERT_NE(twoPoints.ini, onePoint.ini);

    core.Undo();
    EXPECT_EQ(Take(), onePoint);
    core.Undo();
    EXPECT_EQ(Take(), rescaled);
    core.Undo();
    EXPECT_EQ(Take(), calibrated);      // the file byte for byte, the calibration computed before
    EXPECT_EQ(screen.dots.size(), 3u);  // both scale points and the selection, drawn anew
    core.Undo();                        // the click before the Rescale is gone with it
    EXPECT_EQ(Take(), calibrated);
    EXPECT_FALSE(core.CanUndo());

    core.Redo();
    EXPECT_EQ(Take(), rescaled);
    core.Redo();
    EXPECT_EQ(Take(), onePoint);
    core.Redo();
    EXPECT_EQ(Take(), twoPoints);
    EXPECT_FALSE(core.CanRedo());

    // A new change after an Undo drops what could have been redone.
    core.Undo();
    core.Image1Click(620, 600);
    EXPECT_FALSE(core.CanRedo());
}

TEST_F(CalibrationUndo, ChangeNameOrLatLongNeedsNoQuestionAndIsUndone) {
    const State before = Take();
    screen.dialogAnswers = {Confirm("Neah Bay, WA", 48.37L, -124.62L),
                            Confirm("Ballast Key, FL", 24.5208333333333L, -81.9636111111111L)};
    core.ChangeScaleBtnClick();
    EXPECT_TRUE(screen.rescaleQuestions.empty());
    EXPECT_TRUE(core.Scaling);
    EXPECT_EQ(core.ScaleLoc1Text.substr(0, 12), "Neah Bay, WA");
    core.Undo();
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(core.ScaleLocs[0].LocName, "Cape Alava, WA");
}

TEST_F(CalibrationUndo, ChangeNameOrLatLongWithTheSameValuesKeepsTheCalibration) {
    const State before = Take();
    const TDefinedloc one = core.ScaleLocs[0];
    const TDefinedloc two = core.ScaleLocs[1];
    screen.dialogAnswers = {Confirm(one.LocName, one.Latitude, one.Longitude),
                            Confirm(two.LocName, two.Latitude, two.Longitude)};
    core.ChangeScaleBtnClick();
    EXPECT_FALSE(core.Scaling);
    EXPECT_EQ(Take().ini, before.ini);
    EXPECT_EQ(Take().xScale, before.xScale);
    EXPECT_FALSE(core.CanUndo());
}

TEST_F(CalibrationUndo, AnotherProgramsChangeIsKeptAndTheCalibrationStillComesBack) {
    core.RescaleBtnClick();
    core.Image1Click(50, 70);
    // Another program adds a line meanwhile.
    std::string ini = Ini();
    const std::size_t end = ini.find("ListItem02=");
    ASSERT_NE(end, std::string::npos);
    ini.insert(ini.find("\r\n", end) + 2, "ListItem03=Elsewhere;   40  0  0 ;  -100  0  0 \r\n");
    folder.Write("Mercator.ini", ini);
    core.Undo();
    EXPECT_TRUE(core.Scaling);
    EXPECT_EQ(core.ScaleClicks, 0);
    EXPECT_NE(Ini().find("Elsewhere"), std::string::npos);
}

}  // namespace
