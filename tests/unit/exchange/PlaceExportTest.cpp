/*
 * Turns lists of locations into CSV and GeoJSON and checks the bytes, the counts and the summary
 * sentence that follow. MakeList parses typed lines into records and gives them pixels by hand, so
 * no map or calibration is needed. SampleList builds on it with seven lines, of which four can be
 * exported, and the CSV, GeoJSON and layout tests share it: a line added there changes the counts
 * expected in all three. The GeoJSON is parsed again and compared with the records it came from,
 * while the CSV is compared as literal text.
 */
#include "exchange/PlaceExport.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "model/LocationLine.h"

namespace {
// A list as the window holds it: each line with the record its parse gives, and a pixel.
struct ListLine {
    const char* text;
    bool record;
    int x;
    int y;
};

// Builds a list in the given order. A line marked as having no record is appended with a null
// pointer, as one that failed to parse; otherwise the record is filled from the text, given its
// pixel and handed over to the list, which owns it from then on.
LocationList MakeList(std::initializer_list<ListLine> lines) {
    LocationList list;
    for (const ListLine& line : lines) {
        std::unique_ptr<TDefinedloc> record;
        if (line.record) {
            record = std::make_unique<TDefinedloc>();
            ParseLocation(line.text, *record, false);
            record->PixelX = line.x;
            record->PixelY = line.y;
        }
        list.Append(line.text, std::move(record));
    }
    return list;
}

LocationList SampleList() {
    return MakeList({
        {"Cape Alava, WA;   48 10  0 ;  -124 44  0 ", true, 13, 37},
        {"Four Corners; 36 59 56 N; 109 2 42 W", true, 180, 199},
        {"Broken; 12", false, 0, 0},                     // did not parse: no record
        {" ", true, 0, 0},                               // no ";": names no place
        {"  Say \"hi\" ; -0 30; 0.25", true, -4, 2000},  // quotes, blanks, a negative pixel
        {"Łódź, PL; 51 46 N; 19 27 E", true, 500, 100},
        {"Far; 1e400; 0", true, 0, 0},  // reads, but has no decimal degrees in a double
    });
}
}  // namespace

TEST(PlaceExport, NameIsTheTypedTextBeforeTheFirstSemicolonTrimmed) {
    EXPECT_EQ(PlaceName("Cape Alava, WA; 48 10 N; 124 44 W"), "Cape Alava, WA");
    // Only the outer blanks go; the quotes are part of the name and are escaped later by the CSV
    // writer.
    EXPECT_EQ(PlaceName("  Say \"hi\" ; 1; 2"), "Say \"hi\"");
    EXPECT_EQ(PlaceName("a:b'c; 1; 2"), "a:b'c");  // delimiters stay, unlike in the record
    EXPECT_EQ(PlaceName("; 1; 2"), "");
}

// The decimal columns can be checked by hand: 48 10 0 is 48 + 10/60 = 48.1666..., and -109 2 42 is
// -(109 + 2/60 + 42/3600) = -109.045. The line typed as -0 30 must keep its sign in both forms
// although its degrees are zero. A field is quoted for a comma or a quote inside it, and the inner
// quotes are doubled.
TEST(PlaceExport, CsvHasTheHeaderAndOneQuotedWhereNeededRowPerPlace) {
    const ExportedPlaces csv = PlacesToCsv(SampleList());
    EXPECT_EQ(csv.Exported, 4u);
    EXPECT_EQ(csv.Skipped, 3u);
    EXPECT_EQ(csv.Bytes,
              "name,latitude,longitude,latitude_dms,longitude_dms,pixel_x,pixel_y\r\n"
              "\"Cape Alava, WA\",48.166666666666664,-124.73333333333333,  48 10  0 , -124 44  0 ,"
              "13,37\r\n"
              "Four Corners,36.99888888888889,-109.045,  36 59 56 , -109  2 42 ,180,199\r\n"
              "\"Say \"\"hi\"\"\",-0.5,0.25,-  0 30  0 ,   0 15  0 ,-4,2000\r\n"
              "\"Łódź, PL\",51.766666666666666,19.45,  51 46  0 ,  19 27  0 ,500,100\r\n");
}

TEST(PlaceExport, GeoJsonIsAFeatureCollectionOfPointsAtFullPrecision) {
    const LocationList list = SampleList();
    const ExportedPlaces geojson = PlacesToGeoJson(list);
    EXPECT_EQ(geojson.Exported, 4u);
    EXPECT_EQ(geojson.Skipped, 3u);
    const nlohmann::json document = nlohmann::json::parse(geojson.Bytes);
    EXPECT_EQ(document["type"], "FeatureCollection");
    const nlohmann::json& features = document["features"];
    ASSERT_EQ(features.size(), 4u);
    const std::size_t lineOf[] = {0, 1, 4, 5};
    for (std::size_t k = 0; k < 4; ++k) {
        const nlohmann::json& f = features[k];
        const TDefinedloc& record = *list.Record(lineOf[k]);
        EXPECT_EQ(f["type"], "Feature");
        EXPECT_EQ(f["geometry"]["type"], "Point");
        // [longitude, latitude], each the record's angle as a double, bit for bit.
        EXPECT_EQ(f["geometry"]["coordinates"][0].get<double>(),
                  static_cast<double>(record.Longitude));
        EXPECT_EQ(f["geometry"]["coordinates"][1].get<double>(),
                  static_cast<double>(record.Latitude));
        // The name is the trimmed text before the first ";", while "location" carries the whole
        // line as it was typed.
        EXPECT_EQ(f["properties"]["name"], PlaceName(list.Text(lineOf[k])));
        EXPECT_EQ(f["properties"]["location"], list.Text(lineOf[k]));
        EXPECT_EQ(f["properties"]["pixel_x"], record.PixelX);
        EXPECT_EQ(f["properties"]["pixel_y"], record.PixelY);
    }
    // The count made without writing anything has to agree with what the writers export.
    EXPECT_EQ(CountPlaces(list), 4u);
}

TEST(PlaceExport, EmptyListGivesAnEmptyCollectionAndTheHeader) {
    const LocationList empty;
    EXPECT_EQ(nlohmann::json::parse(PlacesToGeoJson(empty).Bytes)["features"].size(), 0u);
    EXPECT_EQ(PlacesToCsv(empty).Bytes,
              "name,latitude,longitude,latitude_dms,longitude_dms,pixel_x,pixel_y\r\n");
}

TEST(PlaceExport, SummaryCountsThePlacesAndTheLinesLeftOut) {
    // The braces give the bytes, the places written and the lines skipped, in that order. Each
    // count picks its own singular or plural, zero places is plural, and the second clause
    // disappears when nothing was skipped.
    EXPECT_EQ(ExportSummary({"", 1, 0}, "a.csv"), "1 place written to a.csv.");
    EXPECT_EQ(ExportSummary({"", 4, 2}, "b.geojson"),
              "4 places written to b.geojson; 2 lines without a place were left out.");
    EXPECT_EQ(ExportSummary({"", 0, 1}, "c.csv"),
              "0 places written to c.csv; 1 line without a place was left out.");
}

// GeoJSON holds longitudes within [-180, 180] (RFC 7946): the same meridian, whatever was typed.
TEST(PlaceExport, GeoJsonLongitudesLieWithin180Degrees) {
    const struct {
        long double typed, written;
    } rows[] = {{0, 0},   {180, 180},  {-180, -180},   {190, -170}, {-190, 170},
                {360, 0}, {540, -180}, {725.5L, 5.5L}, {-1000, 80}, {179.999L, 179.999L}};
    // Whole turns are added or taken away: 190 - 360 = -170, 725.5 - 720 = 5.5 and -1000 + 1080 =
    // 80. Both ends of the range stay as typed, but a value brought in from outside, such as 540,
    // lands on -180.
    for (const auto& row : rows) {
        EXPECT_EQ(GeoJsonLongitude(row.typed), row.written) << static_cast<double>(row.typed);
    }
}

// Written feature by feature, the file is laid out as the whole collection dumped at once with
// an indent of 2: with no place, one, and several.
TEST(PlaceExport, GeoJsonWrittenFeatureByFeatureIsTheWholeCollectionsLayout) {
    const LocationList lists[] = {MakeList({{"Broken; 12", false, 0, 0}}),
                                  MakeList({{"Four Corners; 36 59 56 N; 109 2 42 W", true, 1, 2}}),
                                  SampleList()};
    for (const LocationList& list : lists) {
        const ExportedPlaces written = PlacesToGeoJson(list);
        // The ordered type keeps the members in the order they were written. The plain json type
        // sorts them by key, and its dump could not be compared byte for byte.
        const nlohmann::ordered_json read = nlohmann::ordered_json::parse(written.Bytes);
        EXPECT_EQ(written.Bytes,
                  read.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
        EXPECT_EQ(read["features"].size(), written.Exported);
    }
}
