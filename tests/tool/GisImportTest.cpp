// Imports of what GIS tools write, run through the real programs: ogr2ogr writes every CSV
// variant and GeoJSON and GeoJSONSeq from the same places, and quillmap-tool imports each into
// the same lines; files we wrote come back identical through standard input and output.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "model/LocationLine.h"
#include "platform/IniFile.h"
#include "support/TempFolder.h"
#include "tool/ToolSupport.h"

namespace {
// Imports four places from GeoJSON through the tool to get reference lines, then holds other ways
// in and out of the same data against them. The fixture gives each test its own folder, where a
// test adds a calibrated but empty map, runs the tool on it and reads the result back through a
// window core. The map must exist before its import and be read after it, since the steps share
// only the files in that folder.
struct SourcePlace {
    const char* name;
    long double latitude;
    long double longitude;
};

// Sub-second angles (which the lines must keep), whole seconds, a comma, quotes and Unicode.
const SourcePlace kPlaces[] = {
    {"Empire, NY", 40.748433L, -73.985656L},
    {"Four Corners", 36.99888888888889L, -109.045L},
    {"Say \"hi\"", 25.7617L, -80.1918L},
    {"Łódź", 51.759445L, 19.457216L},
};

// Coordinates go out longitude first, as GeoJSON wants. Of the characters JSON needs escaped only
// the double quote is handled, so a place added to kPlaces must have no backslash or control
// character in its name.
std::string SourceGeoJson() {
    std::string text = R"({"type":"FeatureCollection","features":[)";
    for (const SourcePlace& p : kPlaces) {
        std::string name;
        for (const char* c = p.name; *c != '\0'; ++c) {
            name += *c == '"' ? std::string("\\\"") : std::string(1, *c);
        }
        text += std::string(&p == kPlaces ? "" : ",") +
                R"({"type":"Feature","properties":{"name":")" + name +
                R"("},"geometry":{"type":"Point","coordinates":[)";
        // 17 significant digits bring a double back exactly. A number takes at most 24 characters
        // in this format, so two with a comma and the terminator need 50 of the 96.
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, "%.17g,%.17g", static_cast<double>(p.longitude),
                      static_cast<double>(p.latitude));
        text += std::string(numbers) + "]}}";
    }
    return text + "]}\n";
}

// A program folder holding the shipped USA map and settings file, to which calibrated maps
// without places are added.
class GisImport : public ::testing::Test {
  protected:
    TempFolder folder;
    // Initialised from `folder`, so it must stay declared after it.
    std::string ini = folder.File("Mercator.ini");

    GisImport() {
        for (const char* name : {"USA.bmp", "Mercator.ini"}) {
            std::filesystem::copy_file(std::filesystem::path(QUILLMAP_BUNDLED_DATA) / name,
                                       folder.Path() / name);
        }
    }

    // A copy of USA.bmp named `map` with the USA calibration and no places.
    void AddEmptyMap(const std::string& map) {
        // Throws if `map` is already there, so a test needs a new name for every map it adds.
        std::filesystem::copy_file(folder.Path() / "USA.bmp", folder.Path() / map);
        IniFile(ini).Update([&map](IniDocument& document) {
            // Only the two calibration points are copied; the list of places stays behind, so
            // whatever Lines finds later came from the import.
            for (const char* key : {"Sname1", "Latitude1", "Longitude1", "X1", "Y1", "Sname2",
                                    "Latitude2", "Longitude2", "X2", "Y2"}) {
                document.WriteString(map, key, document.ReadString("USA.bmp", key, ""));
            }
        });
    }

    ProgramResult Tool(std::vector<std::string> arguments, const std::string& input = {}) {
        // The option goes right behind the subcommand: import A.bmp - becomes import --settings
        // INI A.bmp -. `arguments` must hold at least the subcommand, or begin() + 1 is out of
        // range.
        arguments.insert(arguments.begin() + 1, {"--settings", ini});
        return RunTool(arguments, input);
    }

    // Opens a new window core each time, so it sees what the last tool run left on disk. The texts
    // are copied into strings because the window is gone on return.
    std::vector<std::string> Lines(const std::string& map) {
        const WindowCore window(folder.Folder(), map);
        std::vector<std::string> lines;
        for (std::size_t k = 0; k < window.core.List.Count(); ++k) {
            lines.emplace_back(window.core.List.Text(k));
        }
        return lines;
    }
};
}  // namespace

TEST_F(GisImport, EveryFileOgr2ogrWritesGivesTheSameLines) {
    const std::string source = folder.File("places.geojson");
    folder.Write("places.geojson", SourceGeoJson());
    AddEmptyMap("Source.bmp");
    const ProgramResult first = Tool({"import", "Source.bmp", source});
    ASSERT_EQ(first.Status, 0) << first.Err;
    const std::vector<std::string> expected = Lines("Source.bmp");
    // Stops here on a wrong count, since the loop below indexes kPlaces with the same k.
    ASSERT_EQ(expected.size(), std::size(kPlaces));
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(expected[k], LocationLineText(kPlaces[k].name, kPlaces[k].latitude,
                                                kPlaces[k].longitude, AngleForm::Precise));
    }
    // Literal texts also catch an error in LocationLineText, which computed the expectation above:
    // 0.748433 degrees is 2694.3588 seconds, thus 44 minutes 54.3588 seconds.
    EXPECT_EQ(expected[0], "Empire, NY;   40 44 54.3588 ;  -73 59  8.3616 ");
    EXPECT_EQ(expected[1], "Four Corners;   36 59 56 ;  -109  2 42 ");

    struct Variant {
        const char* file;
        std::vector<std::string> options;
    };
    // The import gets no option naming the format, so column order, separator, line ends and
    // record marks have to come out of the file itself. The last entry has no extension to go by
    // either.
    const Variant variants[] = {
        {"xy.csv", {"-f", "CSV", "-lco", "GEOMETRY=AS_XY"}},
        {"yx.csv", {"-f", "CSV", "-lco", "GEOMETRY=AS_YX"}},
        {"wkt.csv", {"-f", "CSV", "-lco", "GEOMETRY=AS_WKT"}},
        {"semicolon.csv", {"-f", "CSV", "-lco", "GEOMETRY=AS_XY", "-lco", "SEPARATOR=SEMICOLON"}},
        {"tab.csv", {"-f", "CSV", "-lco", "GEOMETRY=AS_YX", "-lco", "SEPARATOR=TAB"}},
        {"crlf.csv", {"-f", "CSV", "-lco", "GEOMETRY=AS_WKT", "-lco", "LINEFORMAT=CRLF"}},
        {"copy.geojson", {"-f", "GeoJSON"}},
        {"lines.geojsonl", {"-f", "GeoJSONSeq"}},
        {"separators.geojsons", {"-f", "GeoJSONSeq", "-lco", "RS=YES"}},
        {"no-extension", {"-f", "GeoJSONSeq"}},
    };
    int n = 0;
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.file);
        std::vector<std::string> ogr = {"ogr2ogr"};
        ogr.insert(ogr.end(), variant.options.begin(), variant.options.end());
        ogr.push_back(folder.File(variant.file));
        ogr.push_back(source);
        const ProgramResult written = RunProgram(ogr);
        ASSERT_EQ(written.Status, 0) << written.Err;
        const std::string map = "Variant" + std::to_string(++n) + ".bmp";
        AddEmptyMap(map);
        const ProgramResult imported = Tool({"import", map, folder.File(variant.file)});
        ASSERT_EQ(imported.Status, 0) << imported.Err;
        EXPECT_EQ(Lines(map), expected);
    }
}

// Export, import the export through standard input, export again: the same bytes, and the
// lines keep their precision.
TEST_F(GisImport, FilesWeWroteComeBackIdenticalThroughPipes) {
    folder.Write("places.geojson", SourceGeoJson());
    AddEmptyMap("Source.bmp");
    ASSERT_EQ(Tool({"import", "Source.bmp", folder.File("places.geojson")}).Status, 0);
    int n = 0;
    for (const char* kind : {"--csv", "--geojson"}) {
        SCOPED_TRACE(kind);
        const ProgramResult exported = Tool({"export", kind, "Source.bmp", "-o", "-"});
        ASSERT_EQ(exported.Status, 0) << exported.Err;
        // The notice goes to standard error, so exported.Out can be piped on as it is.
        EXPECT_NE(exported.Err.find("written to standard output"), std::string::npos);
        const std::string map = "Back" + std::to_string(++n) + ".bmp";
        AddEmptyMap(map);
        // Standard input has no file name and no option gives the kind, so the content alone shows
        // whether this is CSV or GeoJSON.
        const ProgramResult imported = Tool({"import", map, "-"}, exported.Out);
        ASSERT_EQ(imported.Status, 0) << imported.Err;
        EXPECT_NE(imported.Err.find("4 places imported from standard input"), std::string::npos)
            << imported.Err;
        EXPECT_EQ(Lines(map), Lines("Source.bmp"));
        // Without -o this export has to reach standard output too, so the comparison covers both
        // ways of asking for it.
        const ProgramResult again = Tool({"export", kind, map});
        ASSERT_EQ(again.Status, 0) << again.Err;
        EXPECT_EQ(again.Out, exported.Out);
    }
    const ProgramResult csv = Tool({"export", "--csv", "Source.bmp"});
    EXPECT_NE(
        csv.Out.find("\"Empire, NY\",40.748433,-73.985656,  40 44 54.3588 , -73 59  8.3616 ,"),
        std::string::npos)
        << csv.Out;
}

TEST_F(GisImport, StandardStreamsWhereOneFileIsMeant) {
    const ProgramResult world = Tool({"export", "--world-file", "USA.bmp", "-o", "-"});
    // Status 2 marks a command that cannot be carried out as written, 1 an import that got
    // nothing.
    EXPECT_EQ(world.Status, 2);
    EXPECT_NE(world.Err.find("--world-file writes several files"), std::string::npos) << world.Err;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "-"));
    const ProgramResult empty = Tool({"import", "USA.bmp", "-"}, "");
    EXPECT_EQ(empty.Status, 1);
    EXPECT_NE(empty.Err.find("Nothing was imported from standard input: the file is empty"),
              std::string::npos)
        << empty.Err;
    // A semicolon file from a decimal-comma spreadsheet, through standard input.
    AddEmptyMap("Comma.bmp");
    // With semicolons between the fields a comma can be the decimal mark: 40,5 is 40 30 0 and
    // -100,25 is -100 15 0. The header row must yield no line.
    const ProgramResult comma =
        Tool({"import", "Comma.bmp", "-"}, "Name;Lat;Lon\r\nCentre;40,5;-100,25\r\n");
    ASSERT_EQ(comma.Status, 0) << comma.Err;
    EXPECT_EQ(Lines("Comma.bmp"), std::vector<std::string>{"Centre;   40 30  0 ;  -100 15  0 "});
}
