/*
 * Table-driven checks of one text format in both directions: a place line holding a name, a
 * latitude and a longitude split by semicolons is parsed into a record, and a record's values are
 * written back as a line. The parsing tests start from a record with known contents, so they also
 * pin down which fields a bad line has already changed by the time it is refused. The last test
 * joins the two directions, writing a line and parsing it again to show what precision survives.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/LocationLine.h"
#include "support/MessageRecorder.h"

namespace {
// The tables give angles to six decimals, so 48 10 N, exactly 48 1/6, differs from 48.166667 by
// about 3.3e-7 and still passes.
constexpr long double kMicro = 1e-6L;

struct ParseRow {
    const char* line;
    // The expected return value; it is also true for a line with no semicolon, which leaves the
    // record as it was.
    bool valid;
    const char* name;  // expected LocName afterwards
    long double latitude;
    long double longitude;
    // Exact texts in order; a line can be refused with none, as when its longitude is missing or
    // its latitude is blank.
    std::vector<std::string> messages;
};

// Each row starts from the same record, so untouched fields show as the sentinel values.
TDefinedloc Sentinel() {
    TDefinedloc record;
    record.LocName = "before";
    // Neither angle is 0, because an angle that cannot be read is stored as 0: "a;b; 5" ends with
    // latitude 0 and longitude still 22, so a failed field differs from one never reached.
    record.Latitude = 11;
    record.Longitude = 22;
    record.PixelX = 5;
    record.PixelY = 6;
    return record;
}

// Fields are filled from left to right and parsing stops at the first bad one. In "A; 1; 2; 3" the
// latitude becomes 1, then all that follows the second semicolon is taken as the longitude, fails
// and leaves 0. Commas, colons and degree or second marks in a name each become one space, hence
// the two spaces in "Cape Alava  WA".
const ParseRow kParseRows[] = {
    {"Cape Alava, WA; 48 10 N; 124 44 W", true, "Cape Alava  WA", 48.166667L, -124.733333L, {}},
    {"Cape Alava, WA;   48 10  0 ;  -124 44  0 ",
     true,
     "Cape Alava  WA",
     48.166667L,
     -124.733333L,
     {}},
    {"Ballast Key, FL; 24 31 15 N; 81 57 49 W",
     true,
     "Ballast Key  FL",
     24.520833L,
     -81.963611L,
     {}},
    {"no semicolon at all", true, "before", 11, 22, {}},
    {"Click \"Change\" button to add 2 scaling points", true, "before", 11, 22, {}},
    {" ", true, "before", 11, 22, {}},
    {"Four Corners; 36 59 56 N", false, "Four Corners", 11, 22, {}},
    {"A; 1; 2; 3", false, "A", 1, 0, {"Invalid character in degrees field in string  2; 3"}},
    {"A;; 5", false, "A", 11, 22, {}},
    {"Each point requires: Placename; latitude; Longitude",
     false,
     "Each point requires  Placename",
     0,
     22,
     {"Invalid character in degrees field in string  latitude"}},
    {"a;b; 5", false, "a", 0, 22, {"Invalid character in degrees field in string b"}},
    {"Clicked point; -  0 30  0 ;    0 15  0 ", true, "Clicked point", -0.5L, 0.25L, {}},
    // Delimiters are characters of any length; other characters stay as they are.
    {"\u0141\u00F3d\u017A; 51\u00B046\u2032N; 19\u00B027\u2032E",
     true,
     "\u0141\u00F3d\u017A",
     51.766667L,
     19.45L,
     {}},
    {"Caf\u00E9\u00B0\u2033x; 48\u00B4 30; 2", true, "Caf\u00E9  x", 48.5L, 2, {}},
};

TEST(ParseLocation, ReadsLinesAsTheTableSays) {
    for (const ParseRow& row : kParseRows) {
        SCOPED_TRACE(row.line);
        // A new recorder for each row keeps one row's messages out of the next comparison.
        MessageRecorder recorder;
        TDefinedloc record = Sentinel();
        EXPECT_EQ(ParseLocation(row.line, record, false), row.valid);
        EXPECT_EQ(record.LocName, row.name);
        EXPECT_NEAR(static_cast<double>(record.Latitude), static_cast<double>(row.latitude),
                    static_cast<double>(kMicro));
        EXPECT_NEAR(static_cast<double>(record.Longitude), static_cast<double>(row.longitude),
                    static_cast<double>(kMicro));
        EXPECT_EQ(record.PixelX, 5);  // never touched while not scaling
        EXPECT_EQ(recorder.messages, row.messages);
    }
}

TEST(ParseLocation, SingleSpaceLineGivesAnEmptyRecord) {
    // The line changes nothing, as its table row shows, so the values checked here are the
    // record's own defaults.
    TDefinedloc record;
    EXPECT_TRUE(ParseLocation(" ", record, false));
    EXPECT_EQ(record.LocName, "");
    EXPECT_EQ(record.Latitude, 0);
    EXPECT_EQ(record.Longitude, 0);
}

TEST(ParseLocation, ScalingResetsThePixelOnceTheLatitudeIsRead) {
    struct Row {
        const char* line;
        bool valid;
        bool reset;
    };
    // The pixel is cleared between the two angles, so "A; 1; x" returns false yet has lost its
    // pixel, while "A; x; 2" keeps 5 and 6.
    const Row rows[] = {
        {"A; 1; 2", true, true},   {"A; 1; x", false, true},  // only the longitude failed
        {"A; x; 2", false, false}, {"A; 1", false, false},   {"no semicolon", true, false},
    };
    MessageRecorder recorder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        TDefinedloc record = Sentinel();
        EXPECT_EQ(ParseLocation(row.line, record, true), row.valid);
        EXPECT_EQ(record.PixelX, row.reset ? 0 : 5);
        EXPECT_EQ(record.PixelY, row.reset ? 0 : 6);
    }
}

TEST(LocationLineName, IsTheNameAsTheLineShowsIt) {
    // Unlike the name ParseLocation stores, this one keeps its comma; only the blanks around it
    // go.
    EXPECT_EQ(LocationLineName("Cape Alava, WA; 48 10 N; 124 44 W"), "Cape Alava, WA");
    EXPECT_EQ(LocationLineName("Clicked point;   38 10 11 ;  -104 52 33 "), "Clicked point");
    EXPECT_EQ(LocationLineName(" \tNo angles at all "), "No angles at all");
    EXPECT_EQ(LocationLineName("; 1; 2"), "");
    EXPECT_EQ(LocationLineName(" "), "");
}

TEST(LocationLineText, WritesTheFixedForm) {
    struct Row {
        const char* name;
        long double latitude;
        long double longitude;
        const char* line;
    };
    // A minus sign cannot be carried by zero degrees, so -0.5 is written with the sign standing
    // apart, "-  0 30  0", a form the parsing table reads back as -0.5.
    const Row rows[] = {
        {"Cape Alava, WA", 48.166667L, -124.733333L, "Cape Alava, WA;   48 10  0 ;  -124 44  0 "},
        {"Four Corners", 36.998889L, -109.045L, "Four Corners;   36 59 56 ;  -109  2 42 "},
        {"Blacksburg, VA", 37.35L, -80.683333L, "Blacksburg, VA;   37 21  0 ;  -80 41  0 "},
        {"Clicked point", -0.5L, 0.25L, "Clicked point; -  0 30  0 ;    0 15  0 "},
        {"a;b", 1, 2, "a;b;    1  0  0 ;    2  0  0 "},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(LocationLineText(row.name, row.latitude, row.longitude), row.line) << row.name;
    }
}

TEST(LocationLineText, WrittenLinesReadBackRoundedToWholeSeconds) {
    const long double latitude = 38.169627L;     // 38 10 10.66
    const long double longitude = -104.875962L;  // 104 52 33.46
    TDefinedloc record;
    ASSERT_TRUE(ParseLocation(LocationLineText("P", latitude, longitude), record, false));
    // The 10.66 seconds round up to 11 and the longitude's 33.46 down to 33. The tight 1e-12
    // demands exactly those whole seconds; the unrounded latitude is about 1e-4 degrees away and
    // would fail.
    EXPECT_NEAR(static_cast<double>(record.Latitude), 38 + 10 / 60.0 + 11 / 3600.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(record.Longitude), -(104 + 52 / 60.0 + 33 / 3600.0), 1e-12);
}
}  // namespace
