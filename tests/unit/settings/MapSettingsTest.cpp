/*
 * Saves, reads and rewrites map sections in a real settings file and checks the resulting bytes
 * and values. The fixture's fields stand for the texts of the window's controls; Save passes them
 * with a click count to SaveMapSettings, and ReadMapSection or a plain key read shows the outcome.
 * Fields and file keep their state between the rows of a table within one test, so a row must set
 * again whatever it depends on. The last two tests fork processes that save for real, to check
 * that a save is whole and that two writers do not lose each other's sections.
 */
#include "settings/MapSettings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "support/MessageRecorder.h"

#include "support/TempFolder.h"
#include "support/TestData.h"

namespace {

namespace fs = std::filesystem;

// 48 + 10/60 is stored as 48.1666666666667, and 124 + 44/60 with W as -124.733333333333.
const std::string kCapeAlava = "Cape Alava, WA; 48 10 N; 124 44 W";
// 24 + 31/60 + 15/3600 is stored as 24.5208333333333, and 81 + 57/60 + 49/3600 with W as
// -81.9636111111111.
const std::string kBallastKey = "Ballast Key, FL; 24 31 15 N; 81 57 49 W";
const std::string kPixel1 = "Pixel location Y=63, X=31";
const std::string kPixel2 = "Pixel location Y=611, X=468";
// List lines are stored as they stand, so the runs of blanks in these two must come back
// unchanged.
const std::string kFourCorners = "Four Corners;   36 59 56 ;  -109  2 42 ";
const std::string kEstcourt = "Estcourt Station, ME;   47 27 58 ;  -69 13 47 ";

// Ends each line with CR LF, as a newly made settings file does, so the same helper builds both
// input files and expected ones. Files with LF ends are spelt out by hand.
std::string Lines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}

// The window's controls as a save reads them, over a settings file in a fresh folder.
class MapSettingsTest : public ::testing::Test {
  protected:
    void Put(const std::string& bytes) const { temp_.Write("Mercator.ini", bytes); }
    std::string Get() const { return temp_.Read("Mercator.ini"); }
    void SetList(const std::vector<std::string>& lines) {
        list_.Clear();
        for (const std::string& line : lines) {
            list_.Append(line);
        }
    }
    // With scaleClicks 0 or 1 the name and angles of point 2 are left alone; with 2 they are
    // written too. The fields are read at each call, so a test changes one and saves again.
    void Save(int scaleClicks, char separator = '.', const std::string& section = "USA.bmp") {
        const MapSettingsInputs inputs{loc1_, loc2_, pixel1_, pixel2_, scaleClicks, list_};
        SaveMapSettings(path_, section, inputs, separator);
    }
    // Reads the stored text itself, not the parsed number that ReadMapSection gives; "<missing>"
    // tells an absent key from one with an empty value.
    std::string Value(const std::string& key) const {
        return IniFile(path_).Read().ReadString("USA.bmp", key, "<missing>");
    }

    // Must stay ahead of folder_ and path_, which are initialised from it in declaration order.
    TempFolder temp_;
    fs::path folder_ = temp_.Path();
    std::string path_ = temp_.File("Mercator.ini");
    // Both points start out valid and both pixel captions empty, so a test that sets nothing gets
    // a save without errors and with pixels of 0.
    std::string loc1_ = kCapeAlava;
    std::string loc2_ = kBallastKey;
    std::string pixel1_;
    std::string pixel2_;
    LocationList list_;
};

// The default map calibrated by two clicks, then two places added: the keys come in the order
// the saves first write them.
TEST_F(MapSettingsTest, CalibratedDefaultMapGivesTheKnownSection) {
    pixel1_ = kPixel1;
    Save(1);  // first scale click: point 1, both pixel pairs (point 2's as 0)
    pixel2_ = kPixel2;
    Save(2);  // second scale click adds point 2
    SetList({kFourCorners});
    Save(2);
    SetList({kFourCorners, kEstcourt});
    Save(2);
    // The first save lays down point 1 and the four pixel keys. The second changes Y2 and X2 from
    // 0 to 611 and 468 where they stand and appends the name and angles of point 2, which is why
    // those come after its pixels.
    EXPECT_EQ(Get(), Lines({"[USA.bmp]", "Sname1=Cape Alava, WA", "Latitude1=48.1666666666667",
                            "Longitude1=-124.733333333333", "Y1=63", "X1=31", "Y2=611", "X2=468",
                            "Sname2=Ballast Key, FL", "Latitude2=24.5208333333333",
                            "Longitude2=-81.9636111111111", "ListItem01=" + kFourCorners,
                            "ListItem02=" + kEstcourt}));

    const auto stored = ReadMapSection(path_, "usa.BMP", '.');
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ListLines, (std::vector<std::string>{kFourCorners, kEstcourt}));
    const StoredScalePoint& p1 = stored->Points[0];
    const StoredScalePoint& p2 = stored->Points[1];
    EXPECT_EQ(p1.LocName, "Cape Alava, WA");
    // The expected number is a double that is then widened. A long double literal could hold more
    // digits than the double and compare unequal.
    EXPECT_EQ(p1.Latitude, static_cast<long double>(48.1666666666667));
    EXPECT_EQ(p1.Longitude, static_cast<long double>(-124.733333333333));
    EXPECT_EQ(p1.PixelX, 31);
    EXPECT_EQ(p1.PixelY, 63);
    EXPECT_EQ(p2.LocName, "Ballast Key, FL");
    EXPECT_EQ(p2.Latitude, static_cast<long double>(24.5208333333333));
    EXPECT_EQ(p2.PixelX, 468);
    EXPECT_EQ(p2.PixelY, 611);
}

// A value is written with the writer's separator and reads the same under either.
TEST_F(MapSettingsTest, DecimalSeparatorBothWays) {
    struct Row {
        char write;
        char read;
        const char* text;
        long double latitude;
    };
    const Row rows[] = {
        {'.', '.', "48.1666666666667", static_cast<long double>(48.1666666666667)},
        {',', ',', "48,1666666666667", static_cast<long double>(48.1666666666667)},
        {'.', ',', "48.1666666666667", static_cast<long double>(48.1666666666667)},
        {',', '.', "48,1666666666667", static_cast<long double>(48.1666666666667)},
    };
    // Save(0) is enough here, since point 1 is written before any click. Each save overwrites the
    // Latitude1 of the row before, so the text also changes from one separator to the other in
    // place.
    for (const Row& row : rows) {
        Save(0, row.write);
        EXPECT_EQ(Value("Latitude1"), row.text);
        EXPECT_EQ(ReadMapSection(path_, "USA.bmp", row.read)->Points[0].Latitude, row.latitude)
            << row.write << " then " << row.read;
    }
}

TEST_F(MapSettingsTest, TinyAngleUsesExponentFormAndReadsBack) {
    // A sign on the seconds alone makes the whole angle negative: -0.09 / 3600 is -2.5E-5. Values
    // this far below 0.0001 are written with an exponent.
    loc1_ = "Tiny; 0 0 0.09; 0 0 -0.09";  // 0.09 seconds is 2.5E-5 degrees
    Save(0);
    EXPECT_EQ(Value("Latitude1"), "2.5E-5");
    EXPECT_EQ(Value("Longitude1"), "-2.5E-5");
    const auto stored = ReadMapSection(path_, "USA.bmp", '.');
    EXPECT_EQ(stored->Points[0].Latitude, static_cast<long double>(2.5e-5));
    EXPECT_EQ(stored->Points[0].Longitude, static_cast<long double>(-2.5e-5));
}

// Before point 2 is clicked its name and angles are not looked at, while its pixel keys are
// written from its caption (0 and 0 when empty).
TEST_F(MapSettingsTest, SaveBeforeSecondClickLeavesPointTwoAlone) {
    const std::string before =
        Lines({"[USA.bmp]", "Sname2=Old", "Latitude2=1.5", "Longitude2=-2.5", "Y2=9", "X2=8"});
    for (const int clicks : {0, 1}) {
        // Put back for each click count, because the first save has already turned Y2 and X2 into
        // 0.
        Put(before);
        // Without a semicolon this text would bring up the Sname2 message if it were parsed, so an
        // empty recorder shows that point 2 was not looked at.
        loc2_ = "not a scale point";
        MessageRecorder recorder;
        Save(clicks);
        EXPECT_TRUE(recorder.messages.empty()) << clicks;
        EXPECT_EQ(Value("Sname2"), "Old") << clicks;
        EXPECT_EQ(Value("Latitude2"), "1.5") << clicks;
        EXPECT_EQ(Value("Longitude2"), "-2.5") << clicks;
        EXPECT_EQ(Value("Y2"), "0") << clicks;
        EXPECT_EQ(Value("X2"), "0") << clicks;
        EXPECT_EQ(Value("Sname1"), "Cape Alava, WA") << clicks;
    }
}

// The first error is shown once; keys queued before it stay, no pixel or list key is written,
// and list keys beyond the list are still deleted.
TEST_F(MapSettingsTest, InvalidScalePointTextShowsItsMessage) {
    struct Row {
        std::string loc1;
        std::string loc2;
        std::vector<std::string> messages;
        const char* sname1;  // after the save
    };
    const Row rows[] = {
        {"No semicolon",
         kBallastKey,
         {"Sname1: Name and Lat must be separated by a semicolon"},
         "Stored"},
        {"Name; 48 10 N",
         kBallastKey,
         {"Sname1: Lat and Long must be separated by a semicolon"},
         "Stored"},
        {"Name;x;1",
         kBallastKey,
         {"Invalid character in degrees field in string x", "Latitude is not a valid angle"},
         "Stored"},
        {"Name; 1;  ", kBallastKey, {"Longitude is not a valid angle"}, "Stored"},
        {"Cape; Alava; 48 10 N; 124 44 W",
         kBallastKey,  // a name holding ";"
         {"Invalid character in degrees field in string  Alava", "Latitude is not a valid angle"},
         "Stored"},
        {kCapeAlava,
         "Ballast Key",
         {"Sname2: Name and Lat must be separated by a semicolon"},
         "Cape Alava, WA"},  // point 1's keys are written before point 2 fails
    };
    for (const Row& row : rows) {
        // Every stored value differs from what a good save would write, so a key that still holds
        // its old value was not written.
        Put(Lines({"[USA.bmp]", "Sname1=Stored", "Y1=5", "X1=6", "ListItem01=a", "ListItem02=b",
                   "ListItem03=c", "Sname2=Two"}));
        loc1_ = row.loc1;
        loc2_ = row.loc2;
        pixel1_ = kPixel1;
        SetList({"new"});
        MessageRecorder recorder;
        // Two clicks are needed, or the last row's faulty point 2 would not be parsed at all.
        Save(2);
        EXPECT_EQ(recorder.messages, row.messages) << row.loc1 << " / " << row.loc2;
        EXPECT_EQ(Value("Sname1"), row.sname1) << row.loc1;
        EXPECT_EQ(Value("Sname2"), "Two") << row.loc1;
        EXPECT_EQ(Value("Y1"), "5") << row.loc1;
        EXPECT_EQ(Value("X1"), "6") << row.loc1;
        // The list has one line, "new". ListItem01 lies within it and keeps "a" because list lines
        // are not written after an error; ListItem02 and ListItem03 lie beyond it and are deleted
        // all the same.
        EXPECT_EQ(Value("ListItem01"), "a") << row.loc1;
        EXPECT_EQ(Value("ListItem02"), "<missing>") << row.loc1;
        EXPECT_EQ(Value("ListItem03"), "<missing>") << row.loc1;
    }
}

TEST_F(MapSettingsTest, PixelCaptionsGiveTheirNumbers) {
    struct Row {
        const char* caption;
        const char* y;
        const char* x;
    };
    // The text for Y runs from "Y=" to the next comma and X is looked for in what follows: in the
    // first row Y takes "63" and the rest gives 31. Words, blanks and colons before "Y=" do not
    // matter, and text that is not a whole number counts as 0.
    const Row rows[] = {
        {"Pixel location Y=63, X=31", "63", "31"},
        {"", "0", "0"},
        {"Pixel  location: Y=0, X=0", "0", "0"},
        {"Pixel location Y=-4, X=-7", "-4", "-7"},
        {"Y=12", "12", "0"},       // no "," after "Y=": all of it is Y
        {"X=5", "0", "5"},         // no "Y=": the whole caption is searched for "X="
        {"Y=abc, X=9", "0", "9"},  // not a number
    };
    for (const Row& row : rows) {
        pixel1_ = row.caption;
        Save(0);
        EXPECT_EQ(Value("Y1"), row.y) << row.caption;
        EXPECT_EQ(Value("X1"), row.x) << row.caption;
    }
}

// The list ends at the first missing or empty key. A save writes the list and deletes the keys
// that follow it only while they are consecutive.
TEST_F(MapSettingsTest, ListGapRules) {
    struct Row {
        const char* name;
        std::vector<std::string> keys;
        std::vector<std::string> keysAfterSave;
    };
    // In the second row the list read is just "a". The save writes ListItem01, then deletes 02, 03
    // and 04, and stops at the missing 05, so 06 survives. In the first row the deleting stops at
    // once, at the missing 02, and 03 stays.
    const Row rows[] = {
        {"missing ListItem02", {"ListItem01=a", "ListItem03=c"}, {"ListItem01=a", "ListItem03=c"}},
        {"empty ListItem02",
         {"ListItem01=a", "ListItem02=", "ListItem03=c", "ListItem04=d", "ListItem06=f"},
         {"ListItem01=a", "ListItem06=f"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> lines = {"[USA.bmp]"};
        lines.insert(lines.end(), row.keys.begin(), row.keys.end());
        Put(Lines(lines));
        const auto stored = ReadMapSection(path_, "USA.bmp", '.');
        ASSERT_TRUE(stored) << row.name;
        EXPECT_EQ(stored->ListLines, std::vector<std::string>{"a"}) << row.name;
        SetList(stored->ListLines);
        Save(0);
        const IniDocument doc = IniFile(path_).Read();
        std::vector<std::string> listKeys;
        // Asks for each key by itself, since ReadMapSection ends at the first gap and would not
        // show a survivor such as ListItem06. The fixed "0" in the name limits this to nine keys.
        for (int k = 1; k <= 9; ++k) {
            const std::string key = "ListItem0" + std::to_string(k);
            if (doc.ValueExists("USA.bmp", key)) {
                listKeys.push_back(key + "=" + doc.ReadString("USA.bmp", key, ""));
            }
        }
        EXPECT_EQ(listKeys, row.keysAfterSave) << row.name;
    }
}

TEST_F(MapSettingsTest, HundredAndMoreLines) {
    std::vector<std::string> lines;
    for (int k = 1; k <= 120; ++k) {
        lines.push_back("Place " + std::to_string(k) + "; 1; 2");
    }
    SetList(lines);
    Save(0);
    const std::string bytes = Get();
    // Numbers are padded to two digits and simply grow a third at 100, with the keys still in
    // numeric order in the file.
    EXPECT_NE(bytes.find("\r\nListItem09=Place 9; 1; 2\r\nListItem10="), std::string::npos);
    EXPECT_NE(bytes.find("\r\nListItem99=Place 99; 1; 2\r\nListItem100=Place 100; 1; 2\r\n"),
              std::string::npos);
    EXPECT_EQ(ReadMapSection(path_, "USA.bmp", '.')->ListLines, lines);

    lines.resize(5);
    SetList(lines);
    Save(0);
    EXPECT_EQ(ReadMapSection(path_, "USA.bmp", '.')->ListLines, lines);
    // Searches the raw bytes, because leftover keys beyond a gap would not show up in ListLines.
    // "ListItem1" cannot match the five keys kept, whose names go on with a 0.
    EXPECT_EQ(Get().find("ListItem06"), std::string::npos);
    EXPECT_EQ(Get().find("ListItem1"), std::string::npos);  // 10 to 120 gone as well
}

TEST_F(MapSettingsTest, ListRewriteAfterDelete) {
    struct Row {
        const char* name;
        std::vector<std::string> fileList;
        // Counted from 0 in the list as it was before the delete, with -1 for no selection;
        // listAfter is the list with the line already taken out.
        int removedIndex;
        std::vector<std::string> listAfter;
        std::vector<std::string> expectedKeys;
    };
    // When removedIndex equals the length of listAfter, the last line was removed and only its key
    // is deleted: index 2 with two lines left drops ListItem03. The final row shows that nothing
    // is written in that case: index 3 aims at ListItem04, which is not there, and "c" is not
    // added. Otherwise the list is written again: removing index 1 of a, b, c puts "c" in
    // ListItem02 and deletes ListItem03.
    const Row rows[] = {
        {"last line: only its key goes", {"a", "b", "c"}, 2, {"a", "b"}, {"a", "b"}},
        {"first of three", {"a", "b", "c"}, 0, {"b", "c"}, {"b", "c"}},
        {"middle line", {"a", "b", "c"}, 1, {"a", "c"}, {"a", "c"}},
        {"none selected: all rewritten, next key deleted",
         {"a", "b", "c", "stale"},
         -1,
         {"a", "b", "c"},
         {"a", "b", "c"}},
        {"only line", {"a"}, 0, {}, {}},
        // The removed line's key is already gone: nothing changes.
        {"last line, file already short", {"a", "b"}, 3, {"a", "b", "c"}, {"a", "b"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> lines = {"[USA.bmp]", "Sname1=S", "X1=4"};
        for (std::size_t k = 0; k < row.fileList.size(); ++k) {
            lines.push_back("ListItem0" + std::to_string(k + 1) + "=" + row.fileList[k]);
        }
        Put(Lines(lines));
        SetList(row.listAfter);
        RewriteListAfterDelete(path_, "USA.bmp", row.removedIndex, list_);
        std::vector<std::string> expected = {"[USA.bmp]", "Sname1=S", "X1=4"};
        for (std::size_t k = 0; k < row.expectedKeys.size(); ++k) {
            expected.push_back("ListItem0" + std::to_string(k + 1) + "=" + row.expectedKeys[k]);
        }
        // Compares the whole file, so Sname1 and X1 must also come through untouched.
        EXPECT_EQ(Get(), Lines(expected)) << row.name;
    }
}

TEST_F(MapSettingsTest, ReadMapSectionRules) {
    struct Row {
        const char* name;
        std::string file;
        bool found;
        std::vector<std::string> list;
        StoredScalePoint p1;
        StoredScalePoint p2;
    };
    // What a point reads as when its keys are absent. The fields are name, latitude, longitude, X
    // and then Y, the reverse of the pixel order in the captions.
    const StoredScalePoint unknown{"Unknown", 0, 0, 0, 0};
    // A section counts as found once it holds any key, even only a list line; a bare header with a
    // comment does not. A name stored empty stays empty and does not become "Unknown". "48,5.1"
    // has two separators and "1.5" is no integer, so both read as 0.
    const Row rows[] = {
        {"no file", "", false, {}, {}, {}},
        {"header without a key",
         Lines({"[USA.bmp]", "; note", "[Other]", "Sname1=x"}),
         false,
         {},
         {},
         {}},
        {"only list keys",
         Lines({"[USA.bmp]", "ListItem01=a; 1; 2"}),
         true,
         {"a; 1; 2"},
         unknown,
         unknown},
        {"empty name",
         Lines({"[USA.bmp]", "Sname1=", "X1=0", "Y1=5"}),
         true,
         {},
         {"", 0, 0, 0, 5},
         unknown},
        {"a fraction of a second read as stored",
         Lines({"[USA.bmp]", "Latitude2=24.5210000000000", "Longitude2=-81.9636111111111", "X2=468",
                "Y2=611", "Sname2=Ballast Key, FL"}),
         true,
         {},
         unknown,
         {"Ballast Key, FL", static_cast<long double>(24.521),
          static_cast<long double>(-81.9636111111111), 468, 611}},
        {"values that are not numbers",
         Lines({"[USA.bmp]", "Latitude1=48,5.1", "X1=abc", "Y1=1.5"}),
         true,
         {},
         {"Unknown", 0, 0, 0, 0},
         unknown},
    };
    for (const Row& row : rows) {
        // Clears the file of the previous row. An empty text in the table means that no file
        // exists, not a file of length zero.
        fs::remove(path_);
        if (!row.file.empty()) {
            Put(row.file);
        }
        const auto stored = ReadMapSection(path_, "usa.bmp", '.');
        // Must be an ASSERT: going on after a mismatch would compare a section that was read
        // against expectations for none.
        ASSERT_EQ(stored.has_value(), row.found) << row.name;
        if (!stored) {
            continue;
        }
        EXPECT_EQ(stored->ListLines, row.list) << row.name;
        for (int i = 0; i < 2; ++i) {
            const StoredScalePoint& want = i == 0 ? row.p1 : row.p2;
            const StoredScalePoint& got = stored->Points[i];
            EXPECT_EQ(got.LocName, want.LocName) << row.name << " point " << i + 1;
            EXPECT_EQ(got.Latitude, want.Latitude) << row.name << " point " << i + 1;
            EXPECT_EQ(got.Longitude, want.Longitude) << row.name << " point " << i + 1;
            EXPECT_EQ(got.PixelX, want.PixelX) << row.name << " point " << i + 1;
            EXPECT_EQ(got.PixelY, want.PixelY) << row.name << " point " << i + 1;
        }
    }
}

// Sections of other maps, comments, blank lines, unknown keys and odd spacing keep every byte;
// so do the LF line ends of a file written elsewhere.
TEST_F(MapSettingsTest, ForeignContentSurvivesASave) {
    const std::string head =
        "; Settings of the Mercator maps\n"
        "\n"
        "[World.bmp]\n"
        "Sname1 = Somewhere\n"
        "  ListItem01=kept;1;2\n"
        "\n";
    const std::string tail =
        "; between\n"
        "[Europe.bmp]\n"
        "Unknown=\xB0 and \xB4\n"
        "=no key\n"
        "junk line\n";
    // The section and its first key are spelt in another case than the save uses, and the key has
    // blanks around it, so the save must find them and not add a second copy.
    Put(head + "[usa.bmp]\n  sname1 =  old\n; inside\nColour=red\n" + tail);
    pixel1_ = kPixel1;
    SetList({kFourCorners});
    Save(0);
    // The header and the key keep their own spelling, while the rewritten line loses its blanks.
    // Keys that are new go after Colour=red, the last line of the section, and ahead of the
    // comment "; between" that leads to the next one.
    EXPECT_EQ(Get(), head +
                         "[usa.bmp]\nsname1=Cape Alava, WA\n; inside\nColour=red\n"
                         "Latitude1=48.1666666666667\nLongitude1=-124.733333333333\n"
                         "Y1=63\nX1=31\nY2=0\nX2=0\nListItem01=" +
                         kFourCorners + "\n" + tail);
}

// A file the original program wrote (CP1252: "[KÖLN.BMP]", degree signs, a comment) with one
// line a UTF-8 editor added: read right, kept byte for byte through a save that moves one
// pixel, then written once as UTF-8 when a place that CP1252 cannot hold is added.
TEST_F(MapSettingsTest, Cp1252FileIsReadKeptAndUpgraded) {
    Put(TestData("settings/koeln-cp1252.ini"));
    // The name is given in UTF-8 and lower case, yet must match the CP1252 header in capitals, so
    // case folding has to cover the ö as well.
    const auto stored = ReadMapSection(path_, "köln.bmp", '.');
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->Points[0].LocName, "Köln Dom");
    EXPECT_EQ(stored->Points[0].Latitude, static_cast<long double>(50.9413888888889));
    EXPECT_EQ(stored->Points[0].PixelY, 120);
    const std::vector<std::string> lines = {"Dom, Köln;   50°56´29 ;  6°57´30 ",
                                            "Zürich HB;   47°22´40 ;  8°32´25 "};
    EXPECT_EQ(stored->ListLines, lines);

    // 50 + 56/60 + 29/3600 gives the stored 50.9413888888889 again, so Y1, going from 120 to 121,
    // is the one value that changes.
    loc1_ = "Köln Dom; 50 56 29; 6 57 30";
    pixel1_ = "Pixel location Y=121, X=200";
    SetList(lines);
    Save(1, '.', "köln.bmp");
    EXPECT_EQ(Get(), TestData("settings/koeln-cp1252-saved.ini"));

    std::vector<std::string> longer = lines;
    // Ł and ź have no byte in CP1252, which forces the change of encoding.
    longer.push_back("Łódź Kaliska;   51°45´27 ;  19°25´47 ");
    SetList(longer);
    Save(1, '.', "KÖLN.BMP");
    EXPECT_EQ(Get(), TestData("settings/koeln-utf8-upgraded.ini"));
    EXPECT_EQ(ReadMapSection(path_, "köln.bmp", '.')->ListLines, longer);
}

// Fuzzing found that a section holding "ListItem01=" and then a hidden "ListItem01" (spelt the
// same, or with blanks or NUL around it) brought the hidden line into the list after a save.
TEST_F(MapSettingsTest, RepeatedListKeyNeverSurfaces) {
    // Two separate ways by which list keys get written and deleted; both must deal with the
    // repeated key.
    const std::vector<std::function<void()>> operations = {
        [&] { Save(0); },                                              // save the empty list
        [&] { RewriteListAfterDelete(path_, "USA.bmp", -1, list_); },  // Delete, none selected
    };
    for (const char* file : {"settings/repeated-key.ini", "settings/repeated-key-blanks.ini",
                             "settings/repeated-key-nul.ini"}) {
        for (const bool withPlace : {false, true}) {
            for (const auto& operation : operations) {
                Put(TestData(file));
                // The first ListItem01 is empty and ends the list at once. Were a save to delete
                // just that line, the second ListItem01 would become the one that is read, and its
                // text would appear in the list.
                ASSERT_TRUE(ReadMapSection(path_, "USA.bmp", '.')->ListLines.empty()) << file;
                SetList(withPlace ? std::vector<std::string>{kFourCorners}
                                  : std::vector<std::string>{});
                operation();
                EXPECT_EQ(Get().find("Hidden"), std::string::npos) << file;
                EXPECT_EQ(ReadMapSection(path_, "USA.bmp", '.')->ListLines.size(),
                          withPlace ? 1u : 0u)
                    << file;
            }
        }
    }
}

TEST_F(MapSettingsTest, RefusedSaveStopsAndChangesNothing) {
    const std::string before = Lines({"[USA.bmp]", "Sname1=Old", "ListItem01=a", "ListItem02=b"});
    Put(before);
    // Takes away the right to write but leaves reading, so Get can still compare the bytes
    // afterwards.
    fs::permissions(path_, fs::perms::owner_read);
    SetList({"x"});
    for (const auto& operation : std::vector<std::function<void()>>{
             [&] { Save(0); }, [&] { RewriteListAfterDelete(path_, "USA.bmp", 0, list_); }}) {
        // Caught by hand because the exact message, with the path in it, is part of what is
        // checked.
        try {
            operation();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + path_);
        }
        EXPECT_EQ(Get(), before);
    }
}

// A process saving in a loop is killed at random moments; the file must always hold one whole
// save: every key of the section from the same save, and the other section untouched.
TEST_F(MapSettingsTest, KilledSaveLeavesOldOrNewSectionWhole) {
    constexpr int kLines = 40;
    const std::string other = Lines({"[Other.bmp]", "Sname1=keep me"});
    Put(other);
    // A fixed seed gives the same series of delays on every run.
    std::mt19937 random(12345);
    // The file is not put back between rounds, so each child has to save over whatever the
    // previous kill left behind.
    for (int kill = 0; kill < 300; ++kill) {
        // The child reports its first completed save, so that the kill always lands while
        // later saves are going on, however slow the machine.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            LocationList list;
            for (int g = 0;; ++g) {
                list.Clear();
                for (int k = 0; k < kLines; ++k) {
                    list.Append("Run " + std::to_string(kill) + " gen " + std::to_string(g));
                }
                // Round and generation go into both names and every list line, and the generation
                // plus 1 into Y. Any mixture of two saves would therefore show up as values that
                // disagree.
                const std::string name = "Gen " + std::to_string(kill) + "-" + std::to_string(g);
                const std::string loc = name + "; 48 10 N; 124 44 W";
                const std::string pixel = "Pixel location Y=" + std::to_string(g + 1) + ", X=1";
                SaveMapSettings(path_, "USA.bmp", {loc, loc, pixel, pixel, 2, list}, '.');
                if (g == 0) {
                    const char done = 1;
                    if (write(ready[1], &done, 1) != 1) {
                        // Leaves without running exit handlers or returning into the test
                        // framework, which belong to the parent.
                        _exit(1);
                    }
                }
            }
        }
        // The parent must close its copy of the write end. Otherwise a child that died before
        // reporting would leave the read below waiting for ever, instead of returning 0 bytes.
        close(ready[1]);
        char done = 0;
        const bool saved = read(ready[0], &done, 1) == 1;
        close(ready[0]);
        usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that nothing is still writing when the file is
        // read.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Checked only after the kill and the wait, so a failure here leaves no child running.
        ASSERT_TRUE(saved) << "the saving child failed in round " << kill;

        const std::string bytes = Get();
        ASSERT_EQ(bytes.substr(0, other.size()), other) << "after kill " << kill;
        const auto stored = ReadMapSection(path_, "USA.bmp", '.');
        ASSERT_TRUE(stored.has_value()) << "after kill " << kill;
        const std::string name = stored->Points[0].LocName;
        ASSERT_EQ(stored->Points[1].LocName, name) << "after kill " << kill;
        // The section is this round's: one of its saves is whole in the file.
        ASSERT_EQ(name.substr(0, name.find('-')), "Gen " + std::to_string(kill));
        // "Gen 12-7" gives generation 7, whose save wrote Y1 as 8.
        const std::string generation = name.substr(name.find('-') + 1);
        ASSERT_EQ(stored->Points[0].PixelY, std::stoi(generation) + 1) << "after kill " << kill;
        ASSERT_EQ(stored->ListLines.size(), static_cast<std::size_t>(kLines));
        for (const std::string& line : stored->ListLines) {
            ASSERT_EQ(line, "Run " + std::to_string(kill) + " gen " + generation)
                << "after kill " << kill;
        }
    }
}

// Two processes saving different maps into one file at the same time: each save rewrites the
// whole file, so without a lock one would wipe out the other's section.
TEST_F(MapSettingsTest, ConcurrentSavesOfTwoMapsBothComplete) {
    constexpr int kSaves = 150;
    const char* sections[] = {"MapA.bmp", "MapB.bmp"};
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            LocationList list;
            for (int i = 1; i <= kSaves; ++i) {
                // The other process's save must not have wiped out this one's previous save.
                const auto mine = ReadMapSection(path_, sections[c], '.');
                // Before save i both the list in memory and the section should hold i - 1 lines.
                // On the first pass there is no section yet, so the check starts at the second.
                if (i > 1 && (!mine || mine->ListLines.size() != list.Count())) {
                    _exit(1);
                }
                list.Append(std::string(sections[c]) + " place " + std::to_string(i));
                const std::string pixel = "Pixel location Y=" + std::to_string(i) + ", X=2";
                SaveMapSettings(path_, sections[c], {kCapeAlava, kBallastKey, pixel, "", 1, list},
                                '.');
            }
            _exit(0);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that found its lines gone exits with 1, and one ended by a signal has not exited
        // at all; both fail here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const char* section : sections) {
        const auto stored = ReadMapSection(path_, section, '.');
        ASSERT_TRUE(stored) << section;
        // The last save of each child had 150 lines and Y=150, so both sections must show their
        // final state.
        EXPECT_EQ(stored->ListLines.size(), static_cast<std::size_t>(kSaves)) << section;
        EXPECT_EQ(stored->ListLines.back(), std::string(section) + " place 150");
        EXPECT_EQ(stored->Points[0].PixelY, kSaves) << section;
    }
}

}  // namespace
