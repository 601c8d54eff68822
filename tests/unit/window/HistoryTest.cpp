// Undo and redo of list changes on a calibrated map: after every step the list, its records, the
// selection, the marks on the map and the saved file are what they were at that point of the
// history.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "unit/window/CoreFixture.h"

namespace {

// What the user sees and what the file holds at one point of the history.
struct Snapshot {
    std::vector<std::string> lines;
    std::vector<std::optional<std::pair<int, int>>> pixels;  // each line's record position
    std::vector<std::optional<std::pair<long double, long double>>> angles;
    int selected = -1;
    std::string ini;
    bool operator==(const Snapshot&) const = default;
};

class History : public CoreFixture {
  protected:
    History() {
        folder.Write("Mercator.ini", kCalibratedSection);
        core.FormActivate();
    }

    Snapshot Take() const {
        Snapshot snapshot{Lines(), {}, {}, core.List.Selected(), Ini()};
        for (std::size_t k = 0; k < core.List.Count(); ++k) {
            const TDefinedloc* record = core.List.Record(k);
            snapshot.pixels.push_back(
                record ? std::optional(std::pair(record->PixelX, record->PixelY)) : std::nullopt);
            snapshot.angles.push_back(
                record ? std::optional(std::pair(record->Latitude, record->Longitude))
                       : std::nullopt);
        }
        return snapshot;
    }

    // The marks an undo or redo leaves: the two scale points and the red mark of the selection.
    std::vector<Dot> ExpectedMarks() const {
        std::vector<Dot> marks{{40, 60, DotColour::Black}, {600, 580, DotColour::Black}};
        const int selected = core.List.Selected();
        if (selected >= 0) {
            if (const TDefinedloc* record = core.List.Record(static_cast<std::size_t>(selected))) {
                marks.push_back({record->PixelX, record->PixelY, DotColour::Red});
            }
        }
        return marks;
    }

    // Runs one letter of a script: c click, a add a location, i import three places as one
    // change, e edit the selection, d delete the
    // selection, 0..9 select that line, u undo, r redo.
    void Run(char op, int& clicks) {
        switch (op) {
            case 'c':
                ++clicks;
                core.Image1Click(100 + 7 * clicks, 200 + 3 * clicks);
                break;
            case 'a':
                screen.dialogAnswers = {Confirm("Łódź", 51.76, 19.46)};
                core.AddlocBtnClick();
                break;
            case 'i': {
                std::vector<TDefinedloc> places(3);
                for (int k = 0; k < 3; ++k) {
                    places[k].LocName = "Imported " + std::to_string(k);
                    places[k].Latitude = 30 + k;
                    places[k].Longitude = -90 - k;
                }
                core.AddLocations(places);
                break;
            }
            case 'e':
                screen.dialogAnswers = {Confirm("Edited; place", 40.5, -100.25)};
                core.EditLocation();
                break;
            case 'd':
                core.LocationListKeyUp(DeleteKeyCode);
                break;
            case 'u':
                core.Undo();
                break;
            case 'r':
                core.Redo();
                break;
            default:
                core.List.Select(op - '0');
                core.LocationListClick();
                break;
        }
    }
};

struct Script {
    const char* name;
    const char* ops;
};

const Script kScripts[] = {
    {"click", "cur"},
    {"add a location", "aur"},
    {"delete the first line", "0dur"},
    {"delete the last line", "1dur"},
    {"delete the middle line", "c1durr"},
    {"edit a line", "1eur"},
    {"an import is one step", "ciuruu"},
    {"two clicks undone and redone", "ccuurr"},
    {"undo after a redo", "caurruu"},
    {"a change after an undo drops the redo branch", "ccuaurr"},
    {"every kind in turn, all undone, all redone", "ca0d0e3iuuuuurrrrr"},
    {"more undos than steps", "cuuu"},
};

TEST_F(History, EveryStepComesBackAsItWas) {
    for (const Script& script : kScripts) {
        SCOPED_TRACE(script.name);
        folder.Write("Mercator.ini", kCalibratedSection);
        core.LoadMap("USA.bmp");
        int clicks = 0;
        // states[k] is the history after k steps in effect, as it stood right after step k; `at`
        // is the step now in effect. An undo back to k brings the selection that the user had
        // made just before step k + 1, a redo the one right after step k.
        std::vector<Snapshot> states{Take()};
        std::vector<int> selectedBeforeNext{-1};
        std::size_t at = 0;
        for (const char* op = script.ops; *op != '\0'; ++op) {
            SCOPED_TRACE(std::string("at op ") + *op);
            const std::size_t loadsBefore = screen.loads.size();
            const int clearsBefore = screen.clears;
            const int selectedBefore = core.List.Selected();
            Run(*op, clicks);
            if (*op == 'u' || *op == 'r') {
                const bool possible = *op == 'u' ? at > 0 : at + 1 < states.size();
                if (!possible) {
                    EXPECT_EQ(Take(), states[at]);
                    EXPECT_EQ(screen.clears, clearsBefore);  // nothing happened
                    continue;
                }
                at = *op == 'u' ? at - 1 : at + 1;
                Snapshot expected = states[at];
                if (*op == 'u') {
                    expected.selected = selectedBeforeNext[at];
                }
                EXPECT_EQ(Take(), expected);
                // The marks are drawn anew on the map as it is; its file is not read again.
                EXPECT_EQ(screen.clears, clearsBefore + 1);
                EXPECT_EQ(screen.loads.size(), loadsBefore);
                EXPECT_EQ(screen.dots, ExpectedMarks());
            } else if (*op < '0' || *op > '9') {  // a selection alone is no step
                states.resize(at + 1);
                selectedBeforeNext.resize(at + 1);
                selectedBeforeNext[at] = selectedBefore;
                states.push_back(Take());
                selectedBeforeNext.push_back(-1);
                ++at;
            }
            EXPECT_EQ(core.History.CanUndo(), at > 0);
            EXPECT_EQ(core.History.CanRedo(), at + 1 < states.size());
        }
        EXPECT_TRUE(messages.messages.empty());
    }
}

TEST_F(History, EditRewritesTheLineInPlaceWithTheTypedMapping) {
    core.List.Select(0);
    screen.dialogAnswers = {[](LocationEntry& entry) {
        // The dialog opens on the place: the name as the line holds it, the record's angles.
        EXPECT_EQ(entry.LocName, "Four Corners");
        EXPECT_NEAR(static_cast<double>(entry.Latitude), 36.998888889, 1e-8);
        EXPECT_NEAR(static_cast<double>(entry.Longitude), -109.045, 1e-8);
        EXPECT_FALSE(entry.Blank);
        entry.Latitude = 37;
        return true;
    }};
    core.EditLocation();
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Four Corners;   37  0  0 ;  -109  2 42 ",
                                        "Estcourt Station, ME;   47 27 58 ;  -69 13 47 "}));
    EXPECT_EQ(core.List.Selected(), 0);
    // The same place typed into Add a location lands on the same pixel.
    screen.dialogAnswers = {Confirm("Four Corners", 37, core.List.Record(0)->Longitude)};
    core.AddlocBtnClick();
    EXPECT_EQ(core.List.Record(0)->PixelX, core.List.Record(2)->PixelX);
    EXPECT_EQ(core.List.Record(0)->PixelY, core.List.Record(2)->PixelY);
    EXPECT_NE(Ini().find("ListItem01=Four Corners;   37  0  0 ;  -109  2 42 \r\n"),
              std::string::npos);
}

TEST_F(History, EditCancelledOrOnALineWithoutAPlace) {
    const std::string before = Ini();
    core.List.Select(1);
    screen.dialogAnswers = {Cancel};
    core.EditLocation();
    EXPECT_EQ(Ini(), before);
    EXPECT_FALSE(core.History.CanUndo());
    EXPECT_EQ(screen.dialogCaptions.size(), 1u);

    core.List.Append("not a place");
    core.List.Select(2);
    screen.dialogAnswers = {[](LocationEntry& entry) {
        EXPECT_TRUE(entry.Blank);
        entry = LocationEntry{"Now a place", 45, -100};
        return true;
    }};
    core.EditLocation();
    EXPECT_EQ(core.List.Text(2), "Now a place;   45  0  0 ;  -100  0  0 ");
    ASSERT_NE(core.List.Record(2), nullptr);
    core.Undo();
    EXPECT_EQ(core.List.Text(2), "not a place");
    EXPECT_EQ(core.List.Record(2), nullptr);

    core.List.Select(-1);  // nothing selected: nothing to edit
    core.EditLocation();
    EXPECT_EQ(screen.dialogCaptions.size(), 2u);
}

TEST_F(History, LoadAndRescaleClearTheHistory) {
    core.Image1Click(120, 130);
    ASSERT_TRUE(core.History.CanUndo());
    core.LoadMap("USA.bmp");
    EXPECT_FALSE(core.History.CanUndo());

    core.Image1Click(120, 130);
    core.Undo();
    ASSERT_TRUE(core.History.CanRedo());
    core.RescaleBtnClick();
    EXPECT_FALSE(core.History.CanUndo());
    EXPECT_FALSE(core.History.CanRedo());
    // A scale-point click is no step of the history.
    core.Image1Click(40, 60);
    EXPECT_FALSE(core.History.CanUndo());
}

}  // namespace
