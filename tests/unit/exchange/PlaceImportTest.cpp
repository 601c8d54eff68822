/*
 * Reads places from CSV and GeoJSON texts and files and checks either the places or the exact
 * reason for a refusal. Most tests are tables of cases: a good case goes through ExpectPlaces,
 * which compares names and angles, and a bad case expects an error and no places at all, even when
 * good rows came first. Errors name the row or the feature, counted from 1, so a change in how
 * rows, blank lines or points are counted shows up here. The remaining tests cover the choice of
 * reader by file name or content, the summary sentence, and inputs too long to be judged from
 * their beginning.
 */
#include "exchange/PlaceImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MessageRecorder.h"
#include "support/TempFolder.h"

namespace {
// Latitude comes before longitude here, the reverse of the order in GeoJSON coordinates and in
// WKT.
struct Expected {
    std::string name;
    long double latitude;
    long double longitude;
};

// The error is compared first, so a refused input shows its reason and not just a wrong count. The
// assertion on the size protects the indexing below; it leaves this helper alone, so the caller
// goes on to its next case. The tolerance covers rounding in angles put together from minutes and
// seconds.
void ExpectPlaces(const ImportedPlaces& result, const std::vector<Expected>& expected,
                  const std::string& label) {
    EXPECT_EQ(result.Error, "") << label;
    ASSERT_EQ(result.Places.size(), expected.size()) << label;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(result.Places[k].LocName, expected[k].name) << label << " place " << k;
        EXPECT_NEAR(result.Places[k].Latitude, expected[k].latitude, 1e-12L) << label;
        EXPECT_NEAR(result.Places[k].Longitude, expected[k].longitude, 1e-12L) << label;
    }
}

struct GoodCase {
    const char* label;
    std::string text;
    std::vector<Expected> places;
};

// The error is normally the whole message. Where its end is not fixed, the test using the case
// compares only the beginning.
struct BadCase {
    const char* label;
    std::string text;
    std::string error;
};
}  // namespace

// Columns are found by their header names, whatever their case, order or surrounding blanks. Among
// the angle texts, 47 36 35 N is 47 + 36/60 + 35/3600, 151:12.5 is 151 + 12.5/60, -0 30 keeps its
// sign and gives -0.5, and 1E2 is 100. The byte order mark must not become part of the first
// header name, or the name column would not be found.
TEST(PlaceImport, CsvThatReads) {
    const GoodCase cases[] = {
        {"exported form",
         "name,latitude,longitude\r\nFour Corners,36.99888888888889,-109.045\r\n",
         {{"Four Corners", 36.99888888888889L, -109.045L}}},
        {"LF, no final line end, columns in another order among others",
         "id,Longitude,NAME , latitude\n1,-109.045,Four Corners,37\n2,10,B,-20",
         {{"Four Corners", 37, -109.045L}, {"B", -20, 10}}},
        {"angle texts in every form StrToAngle reads",
         "name,latitude,longitude\nA,47 36 35 N,122 19 59 W\nB,\"33°52'04\"\"S\",151:12.5\n"
         "C,-0 30,1E2\n",
         {{"A", 47 + 36 / 60.0L + 35 / 3600.0L, -(122 + 19 / 60.0L + 59 / 3600.0L)},
          {"B", -(33 + 52 / 60.0L + 4 / 3600.0L), 151 + 12.5L / 60},
          {"C", -0.5L, 100}}},
        {"byte order mark, blank lines, quoted commas, quotes and line breaks in other columns",
         "\xEF\xBB\xBFname,note,latitude,longitude\r\n\r\n\"Cape Alava, WA\",\"two\nlines\",48,"
         "-124\r\n\n\"Say \"\"hi\"\"\",,1,2\r\n",
         {{"Cape Alava, WA", 48, -124}, {"Say \"hi\"", 1, 2}}},
        {"Unicode and an empty name",
         "name,latitude,longitude\nŁódź,51.77,19.45\n,1,2\n",
         {{"Łódź", 51.77L, 19.45L}, {"", 1, 2}}},
    };
    for (const GoodCase& c : cases) {
        ExpectPlaces(ReadPlacesCsv(c.text), c.places, c.label);
    }
}

// Every error names the row as a spreadsheet numbers it (the header is row 1) and says why; no
// place is returned, and nothing is shown in a message box.
TEST(PlaceImport, CsvThatDoesNotReadNamesTheRowAndAddsNothing) {
    // Blank lines and line breaks inside quotes count as rows. In the second case the header is
    // row 1, A is 2, B is 3, the blank line is 4 and C is 5. In the one with the quoted break, A
    // takes up rows 2 and 3, so C is row 4.
    const BadCase cases[] = {
        {"no latitude column", "name,height,longitude\nA,1,2\n",
         "row 1: the header has no latitude column (\"latitude\", \"lat\" or \"y\") and no WKT "
         "column (\"WKT\" or \"geometry\")"},
        {"bad angle after good rows", "name,latitude,longitude\nA,1,2\nB,1,2\n\nC,47 x,2\n",
         "row 5: the latitude does not read: Invalid character in minutes field in string 47 x"},
        {"empty longitude", "name,latitude,longitude\nA,1,\n", "row 2: the longitude is empty"},
        {"beyond the double range (found by fuzzing)", "name,latitude,longitude\nA,48e889,1\n",
         "row 2: the latitude is beyond the range of decimal degrees"},
        {"short row", "name,latitude,longitude\nA,1\n", "row 2: the longitude is empty"},
        {"a row after a quoted line break counts its lines",
         "name,note,latitude,longitude\nA,\"x\ny\",1,2\nC,,N,2\n",
         "row 4: the latitude does not read: Invalid character in degrees field in string N"},
        {"unclosed quote", "name,latitude,longitude\nA,\"1,2\n",
         "row 2: a quoted field has no "
         "closing quote"},
        {"semicolon in a name", "name,latitude,longitude\na;b,1,2\n",
         "row 2: the name holds a \";\", which would end the name in its location line"},
        {"line break in a name", "name,latitude,longitude\n\"a\nb\",1,2\n",
         "row 2: the name holds a line break"},
        {"not UTF-8", "name,latitude,longitude\nK\xF6ln,1,2\n",
         "row 2: the name is not UTF-8 text"},
        {"only a header", "name,latitude,longitude\r\n",
         "the file holds no place, only its header"},
        {"empty", "", "the file is empty: it needs a header row with name, latitude, longitude"},
    };
    for (const BadCase& c : cases) {
        // Made before the reading, so that a message box raised on the way, by the angle parser
        // for instance, would be recorded and fail the case.
        MessageRecorder messages;
        const ImportedPlaces result = ReadPlacesCsv(c.text);
        EXPECT_EQ(result.Error, c.error) << c.label;
        EXPECT_TRUE(result.Places.empty()) << c.label;
        EXPECT_TRUE(messages.messages.empty()) << c.label;
    }
}

// Coordinates are longitude first: [2,1,300] is latitude 1, longitude 2, and the third number is
// ignored. A null name and null properties both give an empty name, and properties other than the
// name are passed over.
TEST(PlaceImport, GeoJsonThatReads) {
    const GoodCase cases[] = {
        {"collection",
         R"({"type":"FeatureCollection","features":[
             {"type":"Feature","geometry":{"type":"Point","coordinates":[-109.045,36.99888888888889]},
              "properties":{"name":"Four Corners","location":"ignored"}},
             {"type":"Feature","geometry":{"type":"Point","coordinates":[2,1,300]},
              "properties":{"name":null}},
             {"type":"Feature","geometry":{"type":"Point","coordinates":[4,3]},"properties":null}]})",
         {{"Four Corners", 36.99888888888889L, -109.045L}, {"", 1, 2}, {"", 3, 4}}},
        {"one feature",
         R"({"type":"Feature","geometry":{"type":"Point","coordinates":[19.45,51.77]},
             "properties":{"name":"Łódź"}})",
         {{"Łódź", 51.77L, 19.45L}}},
    };
    for (const GoodCase& c : cases) {
        ExpectPlaces(ReadPlacesGeoJson(c.text), c.places, c.label);
    }
}

TEST(PlaceImport, GeoJsonThatDoesNotReadNamesTheFeature) {
    // A good feature without properties. Placed ahead of the line in the third case, it makes the
    // refused one feature 2 and shows that a good feature is not returned when a later one fails.
    const std::string point =
        R"({"type":"Feature","geometry":{"type":"Point","coordinates":[1,2]}})";
    const BadCase cases[] = {
        {"not JSON", "{\"type\":", ""},
        {"not GeoJSON", R"({"type":"Topology"})",
         "the file is not a GeoJSON FeatureCollection, Feature or Point"},
        {"a line",
         R"({"type":"FeatureCollection","features":[)" + point +
             R"(,{"type":"Feature","geometry":{"type":"LineString","coordinates":[[1,2],[3,4]]}}]})",
         "feature 2: its geometry is a LineString, not a Point or a MultiPoint"},
        {"no geometry", R"({"type":"FeatureCollection","features":[{"type":"Feature"}]})",
         "feature 1: it has no geometry"},
        {"one coordinate", R"({"type":"Feature","geometry":{"type":"Point","coordinates":[1]}})",
         "feature 1: its coordinates are not [longitude, latitude]"},
        {"a number for a name",
         R"({"type":"Feature","geometry":{"type":"Point","coordinates":[1,2]},"properties":{"name":5}})",
         "feature 1: its name is not a text"},
        {"semicolon in a name",
         R"({"type":"Feature","geometry":{"type":"Point","coordinates":[1,2]},"properties":{"name":"a;b"}})",
         "feature 1: the name holds a \";\", which would end the name in its location line"},
        {"no features", R"({"type":"FeatureCollection","features":[]})", "the file holds no place"},
        // Found by fuzzing: members of another type than GeoJSON gives them are errors, not
        // exceptions.
        {"type an object", R"({"type":{"name":"Four Corners"}})",
         "the file is not a GeoJSON FeatureCollection, Feature or Point"},
        {"feature type an object",
         R"({"type":"FeatureCollection","features":[{"type":{"name":"Four Cor(((ners"}}]})",
         "feature 1: it is not a Feature"},
        {"geometry type a number",
         R"({"type":"Feature","geometry":{"type":5,"coordinates":[1,2]}})",
         "feature 1: its geometry is not a Point or a MultiPoint"},
        {"features not a list", R"({"type":"FeatureCollection","features":{"type":"Feature"}})",
         "the file is not a GeoJSON FeatureCollection, Feature or Point"},
    };
    for (const BadCase& c : cases) {
        const ImportedPlaces result = ReadPlacesGeoJson(c.text);
        // An empty expectation marks the one case whose message ends in details of the JSON error;
        // for it only the fixed beginning is compared.
        if (c.error.empty()) {
            EXPECT_EQ(result.Error.rfind("the file is not JSON: ", 0), 0u) << result.Error;
        } else {
            EXPECT_EQ(result.Error, c.error) << c.label;
        }
        EXPECT_TRUE(result.Places.empty()) << c.label;
    }
}

TEST(PlaceImport, FileKindComesFromTheExtensionOrTheFirstCharacter) {
    TempFolder folder;
    const std::string csv = "name,latitude,longitude\nA,1,2\n";
    // The blank before the brace is deliberate: a .txt file is judged by its first character that
    // is not blank.
    const std::string json =
        R"( {"type":"Feature","geometry":{"type":"Point","coordinates":[2,1]},"properties":{"name":"A"}})";
    folder.Write("a.CSV", csv);
    folder.Write("a.geojson", json);
    folder.Write("a.json", json);
    folder.Write("a.txt", json);
    folder.Write("b.txt", csv);
    // The upper-case .CSV shows that the case of the extension does not matter. The two .txt files
    // have no telling extension, so their content decides.
    for (const char* name : {"a.CSV", "a.geojson", "a.json", "a.txt", "b.txt"}) {
        ExpectPlaces(ReadPlacesFile(folder.File(name)), {{"A", 1, 2}}, name);
    }
    // A .csv extension outweighs the content: the file goes to the CSV reader, which refuses it,
    // though the same text reads under the other names.
    folder.Write("wrong.csv", json);
    EXPECT_NE(ReadPlacesFile(folder.File("wrong.csv")).Error, "");
    EXPECT_EQ(ReadPlacesFile(folder.File("missing.csv")).Error,
              "cannot read " + folder.File("missing.csv"));
}

TEST(PlaceImport, SummaryTellsWhatHappened) {
    ImportedPlaces two;
    // Two default places are enough, since the summary uses nothing but their number.
    two.Places.resize(2);
    EXPECT_EQ(ImportSummary(two, "p.csv"), "2 places imported from p.csv.");
    // With an error the summary gives the reason in place of a count and adds the full stop
    // itself.
    EXPECT_EQ(ImportSummary(ImportedPlaces{{}, "row 3: the latitude is empty"}, "p.csv"),
              "Nothing was imported from p.csv: row 3: the latitude is empty.");
}

namespace {
// The comma in the first name tests the quoting in each form. The signs of the angles differ
// between the two places, and Sydney's longitude lies beyond 90, so swapped columns cannot go
// unnoticed.
const std::vector<Expected> kTwoPlaces = {{"Empire, NY", 40.748433L, -73.985656L},
                                          {"Sydney", -33.8688L, 151.2093L}};
}  // namespace

// The same two places in every CSV form that spreadsheets and GIS tools write.
TEST(PlaceImport, CsvOfEveryDelimiterColumnNamingAndLineEnd) {
    // X is the longitude and Y the latitude, whichever comes first. Several headers end in a
    // delimiter and so have an unnamed last column that the rows do not fill; that must not count
    // as an error. In WKT the longitude comes first and a height, here 10, is dropped. When angle
    // columns are present the WKT is not even judged: the LINESTRING in the last case would be
    // refused otherwise.
    const GoodCase cases[] = {
        {"ogr2ogr AS_XY",
         "X,Y,name,\n-73.985656,40.748433,\"Empire, NY\"\n151.2093,-33.8688,Sydney\n", kTwoPlaces},
        {"ogr2ogr AS_YX",
         "Y,X,name,\n40.748433,-73.985656,\"Empire, NY\"\n-33.8688,151.2093,Sydney\n", kTwoPlaces},
        {"ogr2ogr AS_WKT",
         "WKT,name\n\"POINT (-73.985656 40.748433)\",\"Empire, NY\"\n\"POINT (151.2093 -33.8688)\","
         "Sydney\n",
         kTwoPlaces},
        {"semicolons, CRLF",
         "X;Y;name;\r\n-73.985656;40.748433;\"Empire, NY\"\r\n151.2093;-33.8688;Sydney\r\n",
         kTwoPlaces},
        {"tabs",
         "X\tY\tname\t\n-73.985656\t40.748433\t\"Empire, NY\"\n151.2093\t-33.8688\tSydney\n",
         kTwoPlaces},
        {"old Mac CR line ends, lines of blanks",
         "Title,Lat,Lng\r   \r\"Empire, "
         "NY\",40.748433,-73.985656\r\t\r\rSydney,-33.8688,151.2093\r",
         kTwoPlaces},
        {"label, lon; a quoted CR inside a field counts one line",
         "label,note,lat,lon\n\"Empire, "
         "NY\",\"a\rb\",40.748433,-73.985656\nSydney,,-33.8688,151.2093",
         kTwoPlaces},
        {"geometry column in lower case, POINT Z, the dimension written close",
         "name;geometry\n\"Empire, NY\";point z(-73.985656 40.748433 10)\nSydney;POINT(151.2093 "
         "-33.8688)\n",
         kTwoPlaces},
        {"both the angle columns and WKT: the angle columns win, latitude before y",
         "name,y,latitude,longitude,WKT\n\"Empire, NY\",1,40.748433,-73.985656,POINT (0 0)\n"
         "Sydney,2,-33.8688,151.2093,LINESTRING (0 0, 1 1)\n",
         kTwoPlaces},
    };
    for (const GoodCase& c : cases) {
        ExpectPlaces(ReadPlacesCsv(c.text), c.places, c.label);
    }
}

// "40,5" is 40.5 degrees where "," cannot be the delimiter (what a spreadsheet writes under a
// decimal-comma locale), and 40 degrees 5 minutes, an angle text, where it can only be quoted.
TEST(PlaceImport, DecimalCommaWhereCommasDoNotSeparate) {
    // The same text changes its meaning with the delimiter. Between semicolons "40,5" is 40.5;
    // quoted in a comma file it is 40 + 5/60 = 40.0833. A second comma rules out a decimal number,
    // so 40,30,36 is 40 + 30/60 + 36/3600 = 40.51. Digits may be missing on one side of the comma:
    // "-,5" is -0.5 and "+1," is 1.
    const GoodCase cases[] = {
        {"semicolons",
         "name;latitude;longitude\nA;40,5;-3,25\nB;\"40 30 N\";3,0E1\n",
         {{"A", 40.5L, -3.25L}, {"B", 40.5L, 30}}},
        {"tabs", "name\tlatitude\tlongitude\nA\t-,5\t+1,\n", {{"A", -0.5L, 1}}},
        {"commas: quoted, an angle text as today",
         "name,latitude,longitude\nA,\"40,5\",\"3,30\"\n",
         {{"A", 40 + 5 / 60.0L, 3.5L}}},
        {"semicolons, two commas: an angle text",
         "name;latitude;longitude\nA;40,30,36;1\n",
         {{"A", 40.51L, 1}}},
    };
    for (const GoodCase& c : cases) {
        ExpectPlaces(ReadPlacesCsv(c.text), c.places, c.label);
    }
}

// Files that say one thing and hold another, and files that mix forms: each refused with what
// is wrong and where.
TEST(PlaceImport, MislabelledAndMixedFilesNameWhatIsWrong) {
    // The header alone settles the delimiter. In the case with a header by semicolons, the row
    // A,1,2 is therefore one field, the name, and the latitude comes out empty. A header lacking
    // one angle column is refused for that column, with WKT named as the other way to give a
    // place.
    const BadCase csv[] = {
        {"GeoJSON given as CSV", R"({"type":"Feature"})", "row 1: the file holds GeoJSON, not CSV"},
        {"no name column", "lat,lon\n1,2\n",
         "row 1: the header has no name column (\"name\", \"label\" or \"title\")"},
        {"a longitude column missing, no WKT", "name;lat;elevation\nA;1;2\n",
         "row 1: the header has no longitude column (\"longitude\", \"lon\", \"lng\", \"long\" or "
         "\"x\") and no WKT column (\"WKT\" or \"geometry\")"},
        {"header by semicolons, rows by commas", "name;lat;lon\nA,1,2\n",
         "row 2: the latitude is empty"},
        {"a line in a WKT column", "WKT,name\n\"POINT (1 2)\",A\n\"LINESTRING (1 2, 3 4)\",B\n",
         "row 3: the WKT is a LINESTRING, not a POINT"},
        {"an empty point", "WKT,name\nPOINT EMPTY,A\n", "row 2: the WKT is an empty POINT"},
        {"a number where WKT belongs", "WKT,name\n12,A\n",
         "row 2: the WKT \"12\" is not a WKT geometry"},
        {"a point with one number", "WKT,name\n\"POINT (12)\",A\n",
         "row 2: the WKT \"POINT (12)\" is not \"POINT (lon lat)\""},
    };
    for (const BadCase& c : csv) {
        const ImportedPlaces result = ReadPlacesCsv(c.text);
        EXPECT_EQ(result.Error, c.error) << c.label;
        EXPECT_TRUE(result.Places.empty()) << c.label;
    }
    const ImportedPlaces csvAsJson = ReadPlacesGeoJson("name,latitude,longitude\nA,1,2\n");
    EXPECT_EQ(csvAsJson.Error.rfind("the file is not JSON: ", 0), 0u) << csvAsJson.Error;
    // The JSON error on its own would not tell the user much, so the message adds what the text
    // looks like.
    EXPECT_NE(csvAsJson.Error.find("(it looks like CSV)"), std::string::npos) << csvAsJson.Error;
}

// Every GeoJSON form: a collection, one Feature, a bare Point, a MultiPoint (one place per point)
// as a geometry and as a Feature, and text sequences by lines and by record separators.
TEST(PlaceImport, GeoJsonOfEveryForm) {
    const std::string empire =
        R"({"type":"Feature","properties":{"name":"Empire, NY"},"geometry":{"type":"Point","coordinates":[-73.985656,40.748433]}})";
    // Written with blanks between the tokens, unlike the first feature, so that a sequence mixes
    // both styles.
    const std::string sydney =
        R"({ "type": "Feature", "properties": { "name": "Sydney" }, "geometry": { "type": "Point", "coordinates": [ 151.2093, -33.8688 ] } })";
    // A MultiPoint becomes one place per point, numbered from 1: "Stop 1" and "Stop 2", or just
    // "1" and "2" when it has no name. Coordinates given as texts are read like CSV angles:
    // "151,2093" has a decimal comma, and 33 52 7.68 S is -(33 + 52/60 + 7.68/3600) = -33.8688.
    const GoodCase cases[] = {
        {"collection, members in any order",
         R"({"features":[)" + empire + "," + sydney + R"(],"type":"FeatureCollection"})",
         kTwoPlaces},
        {"bare Point",
         R"({"type":"Point","coordinates":[151.2093,-33.8688]})",
         {{"", -33.8688L, 151.2093L}}},
        {"bare MultiPoint",
         R"({"type":"MultiPoint","coordinates":[[1,2],[3,4]]})",
         {{"1", 2, 1}, {"2", 4, 3}}},
        {"MultiPoint feature",
         R"({"type":"Feature","properties":{"name":"Stop"},"geometry":{"type":"MultiPoint","coordinates":[[1,2],[3,4,5]]}})",
         {{"Stop 1", 2, 1}, {"Stop 2", 4, 3}}},
        {"sequence by lines", empire + "\n" + sydney + "\n", kTwoPlaces},
        {"sequence by record separators (RFC 8142)", "\x1E" + empire + "\n\x1E" + sydney + "\n",
         kTwoPlaces},
        {"coordinates as texts",
         R"({"type":"Point","coordinates":["151,2093","33 52 7.68 S"]})",
         {{"", -33.8688L, 151.2093L}}},
    };
    for (const GoodCase& c : cases) {
        ExpectPlaces(ReadPlacesGeoJson(c.text), c.places, c.label);
    }
    // In a sequence the texts are counted as features, so a broken third text is feature 3 and the
    // two good ones before it are not returned. Inside a MultiPoint the message also counts the
    // points.
    const BadCase bad[] = {
        {"a polygon named", R"({"type":"Polygon","coordinates":[[[0,0],[1,0],[0,1],[0,0]]]})",
         "feature 1: its geometry is a Polygon, not a Point or a MultiPoint"},
        {"a line in a sequence",
         empire + "\n" +
             R"({"type":"Feature","geometry":{"type":"LineString","coordinates":[[1,2],[3,4]]}})",
         "feature 2: its geometry is a LineString, not a Point or a MultiPoint"},
        {"a broken text in a sequence", empire + "\n" + sydney + "\n{\"type\":\n",
         "feature 3: it is not JSON: "},
        {"a bad point of a MultiPoint", R"({"type":"MultiPoint","coordinates":[[1,2],[3]]})",
         "feature 1: point 2 of its MultiPoint: its coordinates are not [longitude, latitude]"},
        {"an empty MultiPoint", R"({"type":"MultiPoint","coordinates":[]})",
         "feature 1: its MultiPoint holds no point"},
        {"a number among the features",
         R"({"type":"FeatureCollection","features":[)" + empire + R"(,7]})",
         "feature 2: it is not a Feature"},
        {"a text that is no coordinate", R"({"type":"Point","coordinates":["east",1]})",
         "feature 1: the longitude does not read: Invalid character in degrees field in string "
         "east"},
    };
    for (const BadCase& c : bad) {
        const ImportedPlaces result = ReadPlacesGeoJson(c.text);
        // Compares as many characters as the case gives, because the message for a broken text
        // goes on with details of the JSON error.
        EXPECT_EQ(result.Error.substr(0, c.error.size()), c.error)
            << c.label << ": " << result.Error;
        EXPECT_TRUE(result.Places.empty()) << c.label;
    }
}

// Only latitudes that exist, strictly between -90 and 90 degrees, in CSV and GeoJSON alike: the
// message names the row and the value, and nothing is added.
TEST(PlaceImport, LatitudesAtOrBeyondAPoleAreRefused) {
    // The limit is exclusive, so 90 is refused and 89.9999999 is read. The message shows the value
    // as it was understood and not as it was typed: "100 S" appears as -100 and 1e308 as 1E308.
    const struct {
        const char* latitude;
        const char* shown;  // empty: the place reads
    } rows[] = {{"90", "90"},
                {"-90", "-90"},
                {"89.9999999", ""},
                {"-89.9999999", ""},
                {"90.0000001", "90.0000001"},
                {"1000", "1000"},
                {"1e308", "1E308"},
                {"100 S", "-100"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.latitude);
        const std::string tail = std::string(
            " is not strictly between -90 and 90 degrees: no place on the map lies "
            "there");
        // The good row A comes first, so the tested latitude is in row 3, and an empty result
        // shows that A was not kept.
        const ImportedPlaces csv = ReadPlacesCsv(
            std::string("name,latitude,longitude\nA,10,20\nB,") + row.latitude + ",20\n");
        if (row.shown[0] == '\0') {
            EXPECT_EQ(csv.Error, "");
            EXPECT_EQ(csv.Places.size(), 2u);
        } else {
            EXPECT_EQ(csv.Error, std::string("row 3: the latitude ") + row.shown + tail);
            EXPECT_TRUE(csv.Places.empty());
        }
        if (std::string(row.latitude).find(' ') != std::string::npos) {
            continue;  // GeoJSON holds numbers only
        }
        // The latitude goes second, after the longitude 20. It is inserted as a bare number, not
        // as a quoted text.
        const ImportedPlaces json = ReadPlacesGeoJson(
            std::string(R"({"type":"Feature","geometry":{"type":"Point","coordinates":[20,)") +
            row.latitude + "]}}");
        if (row.shown[0] == '\0') {
            EXPECT_EQ(json.Error, "");
        } else {
            EXPECT_EQ(json.Error, std::string("feature 1: the latitude ") + row.shown + tail);
            EXPECT_TRUE(json.Places.empty());
        }
    }
}

// The findings as files (they seed the import fuzz harness too): a CSV with a pole, a ";" in a
// name, a name too long for its line, and GeoJSON as ogr2ogr -t_srs EPSG:3857 writes it, whose
// metres would read as a latitude of millions of degrees.
TEST(PlaceImport, FindingsAreRefusedNamingWhy) {
    // The files are read through ReadPlacesFile, so the extension chooses the reader as it would
    // for a user's file. The limit in the name-too-long case is on the whole location line, angles
    // included, and not on the name: 4126 bytes are 30 over the 4096 allowed.
    const std::string data = std::string(QUILLMAP_TEST_DATA) + "/import/";
    const struct {
        const char* file;
        std::string error;
    } rows[] = {
        {"latitude-beyond-pole.csv",
         "row 2: the latitude 90 is not strictly between -90 and 90 degrees: no place on the map "
         "lies there"},
        {"semicolon-in-name.csv",
         "row 2: the name holds a \";\", which would end the name in its location line"},
        {"name-too-long.csv",
         "row 2: the name is too long: its location line would take 4126 bytes, and a line holds "
         "at most 4096"},
        {"epsg3857-seattle.geojson",
         "the file's coordinates are in urn:ogc:def:crs:EPSG::3857, not in WGS84 longitude and "
         "latitude (CRS84 or EPSG:4326)"},
    };
    for (const auto& row : rows) {
        const ImportedPlaces result = ReadPlacesFile(data + row.file);
        EXPECT_EQ(result.Error, row.error) << row.file;
        EXPECT_TRUE(result.Places.empty()) << row.file;
    }
}

TEST(PlaceImport, GeoJsonInWgs84LongitudeLatitudeReads) {
    // All three names give the same result, longitude first: [2,1] is latitude 1, longitude 2.
    // That includes EPSG:4326, whose formal axis order is the reverse.
    for (const char* crs :
         {"urn:ogc:def:crs:OGC:1.3:CRS84", "EPSG:4326", "urn:ogc:def:crs:EPSG::4326"}) {
        const std::string text =
            std::string(
                R"({"type":"FeatureCollection","crs":{"type":"name","properties":{"name":")") +
            crs +
            R"("}},"features":[{"type":"Feature","geometry":{"type":"Point","coordinates":[2,1]}}]})";
        ExpectPlaces(ReadPlacesGeoJson(text), {{"", 1, 2}}, crs);
    }
    // This crs has no name to compare, so it is refused and quoted as JSON. It sits on a single
    // Feature, which shows that the check is not limited to collections.
    const ImportedPlaces odd = ReadPlacesGeoJson(
        R"({"type":"Feature","crs":{"type":"link"},"geometry":{"type":"Point","coordinates":[2,1]}})");
    EXPECT_EQ(odd.Error.rfind("the file's coordinates are in {\"type\":\"link\"}", 0), 0u)
        << odd.Error;
}

TEST(PlaceImport, SummaryCountsPlacesOutsideTheBitmap) {
    ImportedPlaces three;
    three.Places.resize(3);
    // The last argument is the number of places outside the bitmap; it adds a second sentence,
    // whose verb agrees with that number and not with the total.
    EXPECT_EQ(ImportSummary(three, "p.csv", 1),
              "3 places imported from p.csv. 1 of them lies outside the map's bitmap.");
    EXPECT_EQ(ImportSummary(three, "p.csv", 2),
              "3 places imported from p.csv. 2 of them lie outside the map's bitmap.");
    // A bitmap of 10 x 5 has columns 0 to 9 and rows 0 to 4. (0, 0) and (9, 4) are its corners and
    // lie inside; each of the other four is one pixel over a different edge.
    const std::vector<PixelPosition> pixels = {{0, 0}, {9, 4}, {10, 4}, {9, 5}, {-1, 0}, {0, -1}};
    EXPECT_EQ(CountOutsideBitmap(pixels, 10, 5), 4u);
}

// A first line longer than what is looked at ahead is told from a sequence's by reading it
// through, from a file and from memory alike.
TEST(PlaceImport, GeoJsonWhoseFirstLineIsLongerThanTheLookAhead) {
    // Large enough that the end of the first line lies beyond the part looked at ahead, both for
    // the collection and for the MultiPoint, whose points take some 15 characters each.
    const std::size_t count = 30000;  // some 2 MB on one line
    std::string features;
    std::string points;
    for (std::size_t k = 0; k < count; ++k) {
        features += std::string(k == 0 ? "" : ",") +
                    R"({"type":"Feature","properties":{"name":"P)" + std::to_string(k) +
                    R"("},"geometry":{"type":"Point","coordinates":[-100.5,40.25]}})";
        points += std::string(k == 0 ? "" : ",") + "[-100.5,40.25]";
    }
    const std::string collection = R"({"type":"FeatureCollection","features":[)" + features + "]}";
    const std::string feature =
        R"({"type":"Feature","properties":{"name":"Last"},"geometry":{"type":"Point","coordinates":[2,1]}})";
    // One feature that becomes 30000 places, so it makes a long first line that is still a valid
    // member of a sequence.
    const std::string multiPoint =
        R"({"type":"Feature","properties":{"name":"M"},"geometry":{"type":"MultiPoint","coordinates":[)" +
        points + "]}}";
    struct Case {
        const char* label;
        std::string text;
        std::size_t places;
        std::string error;
    };
    // A first line that is complete JSON with nothing after it is read as one document; with more
    // text after it, it is the first member of a sequence. Hence the last case: the collection
    // itself is fine, but a sequence holds features, so it is refused as feature 1 and none of its
    // places are kept.
    const Case cases[] = {
        {"one-line collection", collection + "\n", count, ""},
        {"sequence with a long first line", multiPoint + "\n" + feature + "\n", count + 1, ""},
        {"one-line collection with more after it", collection + "\n" + feature + "\n", 0,
         "feature 1: its geometry is a FeatureCollection, not a Point or a MultiPoint"},
    };
    TempFolder folder;
    for (const Case& row : cases) {
        folder.Write("long.geojson", row.text);
        // Both readers get the same text, so a difference between reading from a file and from
        // memory would show under the same label.
        for (const ImportedPlaces& result :
             {ReadPlacesFile(folder.File("long.geojson")), ReadPlacesGeoJson(row.text)}) {
            EXPECT_EQ(result.Error, row.error) << row.label;
            ASSERT_EQ(result.Places.size(), row.places) << row.label;
            if (row.places > 0) {
                // The last name proves that reading went on to the end. The sequence has one place
                // more than count and ends with "Last"; the collection ends with P29999, since its
                // names start at P0.
                EXPECT_EQ(result.Places.back().LocName, row.places > count ? "Last" : "P29999")
                    << row.label;
            }
        }
    }
}
