// Two map documents on one settings file stand for two programs (two windows, a window and
// quillmap-tool): each change of one must survive the other's next change, whichever it is.

#include "document/MapDocument.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/CalibratedSection.h"
#include "support/MessageRecorder.h"
#include "support/TempFolder.h"

namespace {

// The tests lean on what this section holds: scale points named Cape Alava, WA and Ballast Key,
// FL, the two list lines below in that order, and no bitmap size. It must also end with a line end
// inside the map's section, because kSized appends keys to it.
const char* const kSection = kCalibratedSection;

const std::string kFourCorners = "Four Corners;   36 59 56 ;  -109  2 42 ";
const std::string kEstcourt = "Estcourt Station, ME;   47 27 58 ;  -69 13 47 ";

// Makes one place per name at longitude -100, with latitudes rising by a degree from 30: two names
// stand at 30 and 31. Up to 60 names stay below the pole; a 61st would stand at 90.
std::vector<TDefinedloc> Places(std::vector<std::string> names) {
    std::vector<TDefinedloc> places;
    long double latitude = 30;
    for (const std::string& name : names) {
        TDefinedloc place;
        place.LocName = name;
        place.Latitude = latitude++;
        place.Longitude = -100;
        places.push_back(place);
    }
    return places;
}

// Gives a test two documents opened on the same section of one Mercator.ini. Neither is told about
// the other, so a change passes between them through the file, when a document reloads or next
// changes something itself. Members are destroyed in reverse order, which keeps the folder, the
// marks and the recorder alive until both documents are gone.
class TwoDocuments : public ::testing::Test {
  protected:
    TempFolder folder;
    NoMarks marks;
    MessageRecorder messages;
    MapDocument one{marks, PortablePlaces(folder.Folder())};
    MapDocument other{marks, PortablePlaces(folder.Folder())};

    TwoDocuments() {
        // Must precede OpenMap: without a stored calibration the map opens uncalibrated, and a
        // click would then set a scale point instead of adding a place.
        folder.Write("Mercator.ini", kSection);
        for (MapDocument* document : {&one, &other}) {
            // Keeps angle texts independent of the machine's locale. It is set before OpenMap
            // because opening already parses the stored lines.
            document->DecimalSeparator = [] { return '.'; };
            document->OpenMap(folder.File("USA.bmp"));
        }
    }

    // The list keys' values in the file's order, and every ListItem key the file holds.
    std::vector<std::string> StoredList() const {
        std::vector<std::string> lines;
        const std::string ini = folder.Read("Mercator.ini");
        // The line feed in the search ties the match to the start of a line. Keys of any number
        // are collected, so one left behind by a shortened list shows up as an extra entry.
        for (std::size_t at = ini.find("\nListItem"); at != std::string::npos;
             at = ini.find("\nListItem", at + 1)) {
            const std::size_t end = ini.find("\r\n", at + 1);
            // Drops the line feed before the key and the CRLF after it. With the match at 100 and
            // "ListItem01=A" behind it, the end is found at 113 and 113 - 100 - 1 = 12 characters
            // are taken.
            lines.push_back(ini.substr(at + 1, end - at - 1));
        }
        return lines;
    }
    static std::vector<std::string> Lines(const MapDocument& document) {
        std::vector<std::string> lines;
        for (std::size_t k = 0; k < document.List.Count(); ++k) {
            // Makes an owned copy of the text, so the result can still be compared after the
            // document has changed its list.
            lines.emplace_back(document.List.Text(k));
        }
        return lines;
    }
    static std::vector<std::string> Keys(const std::vector<std::string>& lines) {
        std::vector<std::string> keys;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            // Keys count from 1 and have two digits: index 8 gives ListItem09 and index 9 gives
            // ListItem10.
            keys.push_back((k < 9 ? "ListItem0" : "ListItem") + std::to_string(k + 1) + "=" +
                           lines[k]);
        }
        return keys;
    }
    // Selects the first line with exactly this text. FAIL() returns from this helper alone, so a
    // missing line is reported while the calling test runs on with its earlier selection.
    void Select(MapDocument& document, const std::string& text) {
        for (std::size_t k = 0; k < document.List.Count(); ++k) {
            if (document.List.Text(k) == text) {
                document.List.Select(static_cast<int>(k));
                return;
            }
        }
        FAIL() << "no line " << text;
    }
};

TEST_F(TwoDocuments, AChangeOfOneKeepsWhatTheOtherSavedMeanwhile) {
    ASSERT_TRUE(one.Calibrated());
    other.AddLocations(Places({"Imported A", "Imported B"}));
    const std::vector<std::string> afterImport = Lines(other);
    ASSERT_EQ(afterImport.size(), 4u);

    // This document still holds the two lines it opened with. Before it adds the click it has to
    // take over the imports from the file, or its save would drop them.
    one.ClickAt(300, 300);
    std::vector<std::string> expected = afterImport;
    // The click's text depends on the calibration, so it is taken from the document itself and
    // just its start is checked. What the comparison then proves is that the imports come before
    // it and that the file holds the same four lines.
    expected.emplace_back(one.List.Text(one.List.Count() - 1));
    EXPECT_THAT(expected.back(), ::testing::StartsWith("Clicked point;"));
    EXPECT_EQ(Lines(one), expected);
    EXPECT_EQ(StoredList(), Keys(expected));
    // The one that was taken over places the other's places by its calibration.
    ASSERT_NE(one.List.Record(2), nullptr);
    EXPECT_GT(one.List.Record(2)->PixelX, 0);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(TwoDocuments, DeleteAfterAnotherProgramsImportLeavesNoGapAndNoHiddenLine) {
    Select(one, kEstcourt);
    other.AddLocations(Places({"Imported A", "Imported B"}));
    const std::vector<std::string> imported = Lines(other);

    // The selection was made when the list had two lines. The delete has to remove that line from
    // the four now stored and move the imports up from places 3 and 4 to 2 and 3; a ListItem04
    // left in the file would fail the comparison of keys.
    one.DeleteSelected();
    const std::vector<std::string> expected{kFourCorners, imported[2], imported[3]};
    EXPECT_EQ(Lines(one), expected);
    EXPECT_EQ(StoredList(), Keys(expected));  // ListItem01..03 and nothing after them
    // The selection stays at index 1, where Imported A now stands in place of the deleted line.
    EXPECT_EQ(one.List.Selected(), 1);
}

TEST_F(TwoDocuments, UndoStepsBackOnlyItsOwnChange) {
    one.ClickAt(300, 300);
    // Copied now, because Undo takes the line out of the list before the text is needed again.
    const std::string click(one.List.Text(2));
    other.AddLocations(Places({"Imported A"}));
    // Index 3, not 2: the import first took over the click that the other document had saved.
    const std::string imported(other.List.Text(3));

    // Undo cannot simply put back the list as it was before the click: that list had two lines and
    // knew nothing of the import. It removes the clicked line and keeps the imported one.
    one.Undo();
    EXPECT_EQ(Lines(one), (std::vector<std::string>{kFourCorners, kEstcourt, imported}));
    EXPECT_EQ(StoredList(), Keys(Lines(one)));
    one.Redo();
    // Redo returns the click to its old place, index 2, ahead of the import that was saved after
    // it.
    EXPECT_EQ(Lines(one), (std::vector<std::string>{kFourCorners, kEstcourt, click, imported}));
    EXPECT_EQ(StoredList(), Keys(Lines(one)));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(TwoDocuments, AStepWhoseLinesAreGoneIsSkippedWithAMessage) {
    one.ClickAt(300, 300);
    const std::string click(one.List.Text(2));
    // Needed before Select: until it reloads, this document's list does not hold the line clicked
    // in the first one.
    other.Reload();
    Select(other, click);
    other.DeleteSelected();
    // Read after the other document's delete, so that any write by the Undo below would show as a
    // difference.
    const std::string before = folder.Read("Mercator.ini");

    one.Undo();
    EXPECT_EQ(folder.Read("Mercator.ini"), before);
    EXPECT_EQ(Lines(one), (std::vector<std::string>{kFourCorners, kEstcourt}));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_THAT(messages.messages[0], ::testing::HasSubstr("skipped"));
    // The skipped step leaves the history, so a second Undo does not meet the same missing line
    // again.
    EXPECT_FALSE(one.History.CanUndo());
}

// An edit or a delete finds its line by its text; when the line is gone it changes nothing.
TEST_F(TwoDocuments, EditAndDeleteFindTheirLineByItsText) {
    struct Case {
        const char* name;
        std::function<void(MapDocument&)> act;
    };
    const Case cases[] = {
        {"delete", [](MapDocument& d) { d.DeleteSelected(); }},
        {"edit", [](MapDocument& d) { d.ReplaceSelected("Edited", 40, -100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both documents serve all cases, so the file is written afresh and reopened by both
        // before each half of a case.
        folder.Write("Mercator.ini", kSection);
        one.OpenMap(folder.File("USA.bmp"));
        other.OpenMap(folder.File("USA.bmp"));
        messages.messages.clear();
        // Estcourt Station is selected at index 1, but the other document's delete moves it to
        // index 0 in the file. The old index no longer points at a line; the text still finds it.
        Select(one, kEstcourt);
        // The other program removes the line before it: the line moves up one place.
        Select(other, kFourCorners);
        other.DeleteSelected();
        c.act(one);
        const std::vector<std::string> now = Lines(one);
        // Holds for both actions: the delete leaves an empty list, the edit leaves one line that
        // starts with Edited.
        EXPECT_EQ(std::count(now.begin(), now.end(), kEstcourt), 0);
        EXPECT_EQ(std::count(now.begin(), now.end(), kFourCorners), 0);
        EXPECT_EQ(StoredList(), Keys(now));
        EXPECT_TRUE(messages.messages.empty());

        // Now the line itself is gone: a message, and the file stays as it is.
        folder.Write("Mercator.ini", kSection);
        one.OpenMap(folder.File("USA.bmp"));
        other.OpenMap(folder.File("USA.bmp"));
        Select(one, kEstcourt);
        Select(other, kEstcourt);
        other.DeleteSelected();
        const std::string before = folder.Read("Mercator.ini");
        c.act(one);
        EXPECT_EQ(folder.Read("Mercator.ini"), before);
        // The first half of the case ended with no messages, so this one comes from the action on
        // the missing line.
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_THAT(messages.messages[0], ::testing::HasSubstr("no longer in the list"));
    }
}

TEST_F(TwoDocuments, AHandEditOfAScalePointSurvivesTheNextClick) {
    std::string ini = folder.Read("Mercator.ini");
    // The count of 21 covers "Sname1=" (7) and "Cape Alava, WA" (14) and leaves the line end
    // alone. If the section no longer held that text, find would give npos and replace would
    // throw, so the test cannot pass on an unedited file.
    ini.replace(ini.find("Sname1=Cape Alava, WA"), 21, "Sname1=Cape Alava lighthouse");
    folder.Write("Mercator.ini", ini);
    // Saving a click writes the section, scale points included. The name edited by hand survives
    // because it is taken over before the save.
    one.ClickAt(300, 300);
    const std::string after = folder.Read("Mercator.ini");
    EXPECT_NE(after.find("Sname1=Cape Alava lighthouse\r\n"), std::string::npos);
    EXPECT_EQ(one.ScaleLocs[0].LocName, "Cape Alava lighthouse");
    EXPECT_TRUE(one.Calibrated());
}

TEST_F(TwoDocuments, ReloadTakesOverTheOthersChangesAndKeepsTheSelection) {
    Select(one, kEstcourt);
    EXPECT_FALSE(one.Reload());  // nothing changed since it read the section
    other.AddLocations(Places({"Imported A"}));
    EXPECT_TRUE(one.Reload());
    EXPECT_EQ(Lines(one), Lines(other));
    EXPECT_EQ(one.List.Selected(), 1);
    EXPECT_FALSE(one.Reload());  // its own view is now the file's
    // A save also updates what the document remembers of the file. Otherwise the next Reload would
    // report the document's own click as a foreign change.
    one.ClickAt(100, 100);
    EXPECT_FALSE(one.Reload());  // its own save is no change of another program
}

TEST_F(TwoDocuments, ALineRewrittenInAnotherFormIsNoChangeButAnotherValueIs) {
    std::string ini = folder.Read("Mercator.ini");
    // Puts a blank before the "=" and changes nothing else.
    ini.replace(ini.find("Sname1=Cape Alava, WA"), 7, "Sname1 =");  // the same name and value
    folder.Write("Mercator.ini", ini);
    EXPECT_FALSE(one.Reload());
    EXPECT_FALSE(one.Reload());
    // The text is one character longer now, hence 22. Only the case of the state differs, and that
    // counts as another value.
    ini.replace(ini.find("Sname1 =Cape Alava, WA"), 22, "Sname1 =Cape Alava, wa");
    folder.Write("Mercator.ini", ini);
    EXPECT_TRUE(one.Reload());
    EXPECT_EQ(one.ScaleLocs[0].LocName, "Cape Alava, wa");
}

TEST_F(TwoDocuments, ABoxBeingEditedKeepsTheUsersTextAndLeavingItSavesIt) {
    one.ScaleLoc1Text = "Typed point; 48 10 N; 124 44 W";
    // Stands for a user who has typed into the first box and not left it yet. Index 0 belongs to
    // ScaleLoc1Text and Sname1.
    one.ScaleTextEdited[0] = true;
    std::string ini = folder.Read("Mercator.ini");
    ini.replace(ini.find("Sname1=Cape Alava, WA"), 21, "Sname1=Hand edit");
    ini.replace(ini.find("Sname2=Ballast Key, FL"), 22, "Sname2=Other hand edit");
    folder.Write("Mercator.ini", ini);
    // Both names changed in the file, but the first box is being edited: Reload fills the second
    // box and leaves the typed text in the first.
    EXPECT_TRUE(one.Reload());
    EXPECT_EQ(one.ScaleLoc1Text, "Typed point; 48 10 N; 124 44 W");
    EXPECT_THAT(one.ScaleLoc2Text, ::testing::StartsWith("Other hand edit;"));
    // Leaving the box saves the typed point over the hand edit of Sname1, while the hand edit of
    // Sname2, taken over by the Reload, is written back unchanged.
    one.ScaleChange();
    const std::string after = folder.Read("Mercator.ini");
    EXPECT_NE(after.find("Sname1=Typed point\r\n"), std::string::npos);
    EXPECT_NE(after.find("Sname2=Other hand edit\r\n"), std::string::npos);
}

}  // namespace

namespace {
// Marks over a bitmap of a given size, answering the size question as told.
class SizedMarks : public NoMarks {
  public:
    bool answer = false;
    std::vector<std::string> questions;
    // Records the question before answering, so a test can check both that it was asked and its
    // wording.
    bool AskYesNo(const std::string& question) override {
        questions.push_back(question);
        return answer;
    }
};

// Gives a test one document and leaves the opening to it, since the stored section and the bitmap
// size differ from case to case. The document consults the marks when it opens a map, so a test
// sets the answer before calling Open.
class StoredSize : public ::testing::Test {
  protected:
    TempFolder folder;
    SizedMarks marks;
    MessageRecorder messages;
    MapDocument document{marks, PortablePlaces(folder.Folder())};

    StoredSize() {
        document.DecimalSeparator = [] { return '.'; };
    }
    void Open(const std::string& ini, BitmapSize size) {
        folder.Write("Mercator.ini", ini);
        document.OpenMap(folder.File("USA.bmp"), size);
    }
};

// The size keys follow the calibrated section directly and so belong to it.
const std::string kSized = std::string(kSection) + "BitmapWidth=640\r\nBitmapHeight=600\r\n";
}  // namespace

TEST_F(StoredSize, TheSizeOfTheBitmapDecidesWhetherTheStoredCalibrationIsUsed) {
    struct Case {
        const char* name;
        std::string ini;
        BitmapSize size;
        bool answer;
        bool asked;
        bool calibrated;
    };
    const Case cases[] = {
        {"a section without a size loads as it always did",
         kSection,
         {320, 300},
         false,
         false,
         true},
        {"the same size", kSized, {640, 600}, false, false, true},
        {"a size the window does not know", kSized, {}, false, false, true},
        {"another size, Yes", kSized, {320, 300}, true, true, true},
        {"another size, No", kSized, {320, 300}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marks.questions.clear();
        marks.answer = c.answer;
        Open(c.ini, c.size);
        // An assertion, because the text of questions[0] is read next and exists only if a
        // question was asked.
        ASSERT_EQ(marks.questions.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(marks.questions[0],
                      "The calibration stored for USA.bmp was made on a 640 x 600 map; this one is "
                      "320 x 300. Use it?");
        }
        EXPECT_EQ(document.Calibrated(), c.calibrated);
        // Answering No leaves out the stored places together with the calibration: the list is
        // empty, not just without pixels.
        EXPECT_EQ(document.List.Count(), c.calibrated ? 2u : 0u);
    }
}

TEST_F(StoredSize, YesRecordsTheNewSizeAtTheNextSave) {
    marks.answer = true;
    Open(kSized, {320, 300});
    // The map counts as calibrated after Yes, so this click adds a place, and its save replaces
    // 640 x 600 with 320 x 300.
    document.ClickAt(100, 100);
    const std::string ini = folder.Read("Mercator.ini");
    EXPECT_NE(ini.find("BitmapWidth=320\r\nBitmapHeight=300\r\n"), std::string::npos) << ini;
}

TEST_F(StoredSize, NoStoresNothingUntilTheUserCalibrates) {
    marks.answer = false;
    Open(kSized, {320, 300});
    EXPECT_NE(document.ScaleCheckCaption.find("replace the calibration stored under USA.bmp"),
              std::string::npos);
    document.ScaleChange();  // leaving a scale-point box saves a calibrated map
    EXPECT_EQ(folder.Read("Mercator.ini"), kSized);
    // The section set aside by No is still in the file. It must not count as another program's
    // change, or Reload would bring back what the user declined.
    EXPECT_FALSE(document.Reload());
    // The user enters the scale points (Change Name or Lat/Long) and clicks the first one.
    document.ScaleLoc1Text = "Cape Alava, WA; 48 10 N; 124 44 W";
    document.ScaleLoc2Text = "Ballast Key, FL; 24 31 15 N; 81 57 49 W";
    // Turns the two box texts into scale points. It comes before the click, which gives the first
    // of them its pixel.
    document.ParseAllLocations();
    document.ClickAt(50, 60);
    const std::string ini = folder.Read("Mercator.ini");
    EXPECT_NE(ini, kSized);
    EXPECT_NE(ini.find("X1=50\r\n"), std::string::npos);
}

TEST_F(StoredSize, ACompletedCalibrationRecordsTheSizeAfterTheScalePoints) {
    Open("", {638, 649});
    document.ScaleLoc1Text = "Cape Alava, WA; 48 10 N; 124 44 W";
    document.ScaleLoc2Text = "Ballast Key, FL; 24 31 15 N; 81 57 49 W";
    document.ParseAllLocations();
    document.ClickAt(40, 60);
    EXPECT_EQ(folder.Read("Mercator.ini").find("BitmapWidth"), std::string::npos);
    document.ClickAt(600, 580);
    const std::string ini = folder.Read("Mercator.ini");
    // The sizes follow Longitude2, the last key of the second scale point. Its value is 81 57 49 W
    // in degrees: 57 x 60 + 49 = 3469 seconds, and 3469 / 3600 = 0.96361, so -81.96361.
    EXPECT_NE(ini.find("Longitude2=-81.9636111111111\r\nBitmapWidth=638\r\nBitmapHeight=649\r\n"),
              std::string::npos)
        << ini;
    // A change of the list of a section saved before sizes were recorded adds no size.
    Open(kSection, {638, 649});
    document.ClickAt(300, 300);
    EXPECT_EQ(folder.Read("Mercator.ini").find("BitmapWidth"), std::string::npos);
}

// A latitude typed into a scale-point box must exist; the message names it and nothing is saved.
TEST_F(TwoDocuments, AScalePointBoxRefusesALatitudeBeyondThePoles) {
    const std::string before = folder.Read("Mercator.ini");
    struct Case {
        const char* text;
        bool refused;
    };
    // The poles themselves are refused along with anything beyond them, because the limits are
    // exclusive; a latitude just short of 90 is accepted.
    const Case cases[] = {
        {"Pole; 90; 0", true},
        {"Pole; -90; 0", true},
        {"Far; 1000; 0", true},
        {"Near; 89.9999999; 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages.messages.clear();
        // An accepted case saves its scale point, so each case starts again from the original
        // section.
        folder.Write("Mercator.ini", before);
        one.OpenMap(folder.File("USA.bmp"));
        one.ScaleLoc1Text = c.text;
        one.ScaleTextEdited[0] = true;
        one.ScaleChange();
        if (c.refused) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_THAT(messages.messages[0], ::testing::StartsWith("Scale point 1: "));
            EXPECT_THAT(messages.messages[0], ::testing::HasSubstr("-90 and 90"));
            EXPECT_EQ(folder.Read("Mercator.ini"), before);
        } else {
            EXPECT_TRUE(messages.messages.empty());
            EXPECT_NE(folder.Read("Mercator.ini").find("Sname1=Near\r\n"), std::string::npos);
        }
    }
}

namespace {
// quillmap-tool's ways with a long list must come to what the window's come to: places added
// as lines made while a file streams in, saved from the list itself rather than a copy, give
// the same file byte for byte; the stored lines read one by one, without loading the list, give
// the same places at the same pixels, and the same message for a line that does not read.
TEST(StreamedPlaces, AddAndReadAsTheWindowDoes) {
    NoMarks marks;
    TempFolder windowFolder;
    TempFolder toolFolder;
    windowFolder.Write("Mercator.ini", kSection);
    toolFolder.Write("Mercator.ini", kSection);
    MapDocument window{marks, PortablePlaces(windowFolder.Folder())};
    MapDocument tool{marks, PortablePlaces(toolFolder.Folder())};
    // These three settings are where the tool differs from the window: no undo history, no records
    // kept for added lines, and saving from the list itself.
    tool.RecordsHistory = false;
    tool.KeepsAddedRecords = false;
    tool.SavesListInPlace = true;
    std::vector<TDefinedloc> places = Places({"Imported A", "", "Imported C", "Imported D"});
    // 0.00001 degree is 0.036 seconds, which whole seconds would lose. The files can agree only if
    // both ways write the precise form.
    places[2].Latitude += 0.00001L;  // kept to a ten-thousandth of a second
    window.DecimalSeparator = tool.DecimalSeparator = [] { return '.'; };
    window.OpenMap(windowFolder.File("USA.bmp"));
    tool.OpenMap(toolFolder.File("USA.bmp"));
    window.AddLocations(places);
    // The lines are appended as text without a record, as the tool makes them while it reads.
    LocationList lines;
    for (const TDefinedloc& place : places) {
        lines.Append(
            LocationLineText(place.LocName, place.Latitude, place.Longitude, AngleForm::Precise));
    }
    tool.AddLocationLines(std::move(lines));
    // The document takes the lines over instead of copying them, so the caller's list is left
    // empty.
    EXPECT_TRUE(lines.Empty());
    EXPECT_EQ(toolFolder.Read("Mercator.ini"), windowFolder.Read("Mercator.ini"));
    EXPECT_EQ(tool.List.Count(), window.List.Count());
    EXPECT_EQ(tool.List.Selected(), window.List.Selected());

    std::string stored = toolFolder.Read("Mercator.ini");
    const std::size_t second = stored.find("ListItem02=");
    ASSERT_NE(second, std::string::npos);
    // "ListItem02=" has 11 characters and the broken text 16. The new value goes in right after
    // the "=", and the erase below removes the old value from offset 27 up to the line end,
    // leaving one whole line that does not parse.
    stored.insert(second + 11, "Broken; abc; def");
    stored.erase(second + 11 + 16, stored.find("\r\n", second) - second - 11 - 16);
    toolFolder.Write("Mercator.ini", stored);

    struct Read {
        std::vector<std::string> lines;
        std::vector<std::pair<int, int>> pixels;  // (-1, -1) for a line without a place
        std::vector<std::string> messages;
    };
    // Reads the file with a fresh document in one of the two ways and returns what came out in the
    // same form for both. The recorder is made before the document so that messages raised while
    // opening are caught, and LoadsList is set before OpenMap, which acts on it.
    const auto readBack = [&](bool loadsList) {
        MessageRecorder recorder;
        MapDocument reader{marks, PortablePlaces(toolFolder.Folder())};
        reader.DecimalSeparator = [] { return '.'; };
        reader.LoadsList = loadsList;
        reader.OpenMap(toolFolder.File("USA.bmp"));
        EXPECT_TRUE(reader.Calibrated());
        Read read;
        const auto take = [&read](std::string_view line, const TDefinedloc* place) {
            read.lines.emplace_back(line);
            read.pixels.push_back(place ? std::make_pair(place->PixelX, place->PixelY)
                                        : std::make_pair(-1, -1));
        };
        if (loadsList) {
            for (std::size_t k = 0; k < reader.List.Count(); ++k) {
                take(reader.List.Text(k), reader.List.Record(k));
            }
        } else {
            EXPECT_TRUE(reader.List.Empty());
            reader.ForEachStoredPlace(take);
        }
        // Copied after the reading, so it holds the messages of the opening and of the streaming
        // alike.
        read.messages = recorder.messages;
        return read;
    };
    const Read loaded = readBack(true);
    const Read streamed = readBack(false);
    ASSERT_EQ(loaded.lines.size(), 6u);
    EXPECT_EQ(loaded.lines[1], "Broken; abc; def");
    EXPECT_EQ(streamed.lines, loaded.lines);
    EXPECT_EQ(streamed.pixels, loaded.pixels);
    EXPECT_EQ(loaded.pixels[1], std::make_pair(-1, -1));
    EXPECT_GT(loaded.pixels[5].first, 0);
    EXPECT_EQ(streamed.messages, loaded.messages);
    EXPECT_THAT(streamed.messages, ::testing::Contains("Location 2(Broken; abc; def) is invalid"));
}
}  // namespace
