// quillmap-tool's files read by real GIS tools (GDAL), on the shipped maps. Nothing here knows
// the maps' pixels: every expectation is computed from the shipped settings through the window's
// core, so the maps may be regenerated.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "angles/UAngles.h"
#include "exchange/PlaceExport.h"
#include "exchange/WorldFile.h"
#include "model/LocationLine.h"
#include "platform/IniFile.h"
#include "support/TempFolder.h"
#include "tool/ToolSupport.h"

namespace {
constexpr double kDegreesTolerance = 1e-7;

// A program folder holding copies of the shipped maps and settings file.
class ShippedMaps : public ::testing::Test {
  protected:
    TempFolder folder;
    std::string ini = folder.File("Mercator.ini");

    ShippedMaps() {
        for (const char* name : {"USA.bmp", "Europe.bmp", "Mercator.ini"}) {
            std::filesystem::copy_file(std::filesystem::path(QUILLMAP_BUNDLED_DATA) / name,
                                       folder.Path() / name);
        }
    }

    ProgramResult Tool(std::vector<std::string> arguments, const std::string& input = {}) {
        arguments.insert(arguments.begin() + 1, {"--settings", ini});
        return RunTool(arguments, input);
    }
};

std::vector<std::vector<double>> Numbers(const std::string& text) {
    std::vector<std::vector<double>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<double> row;
        for (double v; fields >> v;) {
            row.push_back(v);
        }
        rows.push_back(row);
    }
    return rows;
}

// A grid of pixels over the whole bitmap, corners and edges included.
std::vector<std::pair<int, int>> PixelGrid(int width, int height) {
    std::vector<std::pair<int, int>> grid;
    for (int i = 0; i <= 6; ++i) {
        for (int j = 0; j <= 6; ++j) {
            grid.emplace_back((width - 1) * i / 6, (height - 1) * j / 6);
        }
    }
    return grid;
}

class GisMaps : public ShippedMaps, public ::testing::WithParamInterface<const char*> {};
}  // namespace

// gdalinfo reads the bitmap with its world file and side-car: the shipped map's calibration, in
// EPSG:3857, with the raster's corner at pixel/line (0, 0).
TEST_P(GisMaps, GdalinfoReadsTheMapWithItsWorldFile) {
    const std::string map = GetParam();
    const ProgramResult exported = Tool({"export", "--world-file", map});
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    const ProgramResult info = RunProgram({"gdalinfo", "-json", folder.File(map)});
    ASSERT_EQ(info.Status, 0) << info.Err;
    const nlohmann::json json = nlohmann::json::parse(info.Out);
    EXPECT_NE(json["coordinateSystem"]["wkt"].get<std::string>().find("ID[\"EPSG\",3857]"),
              std::string::npos);
    const WindowCore window(folder.Folder(), map);
    ASSERT_TRUE(window.core.Calibrated());
    const WorldFileParameters p = WorldFileFor(window.core.Reference());
    const std::vector<double> expected = {static_cast<double>(p.C - p.A / 2),
                                          static_cast<double>(p.A),
                                          0,
                                          static_cast<double>(p.F - p.E / 2),
                                          0,
                                          static_cast<double>(p.E)};
    const nlohmann::json& transform = json["geoTransform"];
    ASSERT_EQ(transform.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(transform[i].get<double>(), expected[i], 1e-6) << i;
    }
}

// gdaltransform to EPSG:4326, quillmap-tool convert and a click in the window agree on every
// pixel of a grid over the map.
TEST_P(GisMaps, GdaltransformConvertAndAClickAgree) {
    const std::string map = GetParam();
    ASSERT_EQ(Tool({"export", "--world-file", map}).Status, 0);
    const ProgramResult info = RunProgram({"gdalinfo", "-json", folder.File(map)});
    const nlohmann::json size = nlohmann::json::parse(info.Out)["size"];
    const auto grid = PixelGrid(size[0].get<int>(), size[1].get<int>());
    std::string input;
    for (const auto& [x, y] : grid) {
        input += std::to_string(x) + " " + std::to_string(y) + "\n";
    }
    const ProgramResult gdal =
        RunProgram({"gdaltransform", "-t_srs", "EPSG:4326", "-output_xy", folder.File(map)}, input);
    ASSERT_EQ(gdal.Status, 0) << gdal.Err;
    const ProgramResult tool = Tool({"convert", map}, input);
    ASSERT_EQ(tool.Status, 0) << tool.Err;
    const auto gdalRows = Numbers(gdal.Out);  // longitude latitude
    const auto toolRows = Numbers(tool.Out);  // latitude longitude
    ASSERT_EQ(gdalRows.size(), grid.size());
    ASSERT_EQ(toolRows.size(), grid.size());

    // The window clicks in a folder of its own, since each click saves.
    TempFolder clicks;
    std::filesystem::copy_file(folder.Path() / "Mercator.ini", clicks.Path() / "Mercator.ini");
    WindowCore window(clicks.Folder(), map);
    for (std::size_t k = 0; k < grid.size(); ++k) {
        const auto [x, y] = grid[k];
        SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
        window.core.Image1Click(x, y);
        const TDefinedloc& clicked = *window.core.List.Record(window.core.List.Count() - 1);
        ASSERT_EQ(gdalRows[k].size(), 2u);
        ASSERT_EQ(toolRows[k].size(), 2u);
        EXPECT_NEAR(gdalRows[k][1], static_cast<double>(clicked.Latitude), kDegreesTolerance);
        EXPECT_NEAR(gdalRows[k][0], static_cast<double>(clicked.Longitude), kDegreesTolerance);
        EXPECT_NEAR(toolRows[k][0], static_cast<double>(clicked.Latitude), kDegreesTolerance);
        EXPECT_NEAR(toolRows[k][1], static_cast<double>(clicked.Longitude), kDegreesTolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, GisMaps, ::testing::Values("USA.bmp", "Europe.bmp"));

// ogrinfo reads the exported GeoJSON: one feature per place, with its name.
TEST_F(ShippedMaps, OgrinfoReadsOneFeaturePerPlace) {
    const std::string out = folder.File("usa.geojson");
    ASSERT_EQ(Tool({"export", "--geojson", "USA.bmp", "-o", out}).Status, 0);
    const WindowCore window(folder.Folder(), "USA.bmp");
    const std::size_t places = CountPlaces(window.core.List);
    ASSERT_GT(places, 0u);
    const ProgramResult summary = RunProgram({"ogrinfo", "-ro", "-al", "-so", out});
    ASSERT_EQ(summary.Status, 0) << summary.Err;
    EXPECT_NE(summary.Out.find("Geometry: Point"), std::string::npos) << summary.Out;
    EXPECT_NE(summary.Out.find("Feature Count: " + std::to_string(places) + "\n"),
              std::string::npos)
        << summary.Out;
    const ProgramResult features = RunProgram({"ogrinfo", "-ro", "-al", out});
    for (std::size_t k = 0; k < window.core.List.Count(); ++k) {
        if (window.core.List.Record(k) != nullptr) {
            EXPECT_NE(features.Out.find("name (String) = " + PlaceName(window.core.List.Text(k))),
                      std::string::npos);
        }
    }
}

// Export to CSV, import onto a fresh calibrated map: lines in the written form come back
// identical; others come back in the written form with the same name and the same angles to the
// second.
TEST_F(ShippedMaps, CsvExportThenImportOntoAFreshMap) {
    const std::vector<std::string> typed = {
        "Typed Place; 24 31 15.6 N; 81 57 49 W",
        "  Padded, \"quoted\" name ; 47:36.5; -122.33",
        "Łódź; 51°46′N; 19°27′E",
    };
    std::size_t firstTyped = 0;
    {
        // A click (exact angles in its record) and typed lines, after the shipped ones.
        WindowCore source(folder.Folder(), "USA.bmp");
        source.core.Image1Click(123, 45);
        const std::size_t count = source.core.List.Count();
        firstTyped = count;
        IniFile(ini).Update([&](IniDocument& document) {
            for (std::size_t k = 0; k < typed.size(); ++k) {
                const std::size_t n = count + k + 1;
                document.WriteString(
                    "USA.bmp", (n < 10 ? "ListItem0" : "ListItem") + std::to_string(n), typed[k]);
            }
        });
    }
    // Fresh.bmp: the USA calibration, no places.
    std::filesystem::copy_file(folder.Path() / "USA.bmp", folder.Path() / "Fresh.bmp");
    IniFile(ini).Update([](IniDocument& document) {
        for (const char* key : {"Sname1", "Latitude1", "Longitude1", "X1", "Y1", "Sname2",
                                "Latitude2", "Longitude2", "X2", "Y2"}) {
            document.WriteString("Fresh.bmp", key, document.ReadString("USA.bmp", key, ""));
        }
    });
    const WindowCore source(folder.Folder(), "USA.bmp");
    const LocationList& lines = source.core.List;
    ASSERT_EQ(lines.Count(), firstTyped + typed.size());

    const std::string csv = folder.File("usa.csv");
    ASSERT_EQ(Tool({"export", "--csv", "USA.bmp", "-o", csv}).Status, 0);
    const ProgramResult imported = Tool({"import", "Fresh.bmp", csv});
    ASSERT_EQ(imported.Status, 0) << imported.Err;

    const WindowCore fresh(folder.Folder(), "Fresh.bmp");
    ASSERT_EQ(fresh.core.List.Count(), lines.Count());
    for (std::size_t k = 0; k < lines.Count(); ++k) {
        const std::string& before = lines.Text(k);
        const std::string& after = fresh.core.List.Text(k);
        const TDefinedloc& record = *lines.Record(k);
        const std::string written =
            LocationLineText(before.substr(0, before.find(';')), record.Latitude, record.Longitude);
        SCOPED_TRACE(before);
        if (before == written) {
            EXPECT_EQ(after, before);
        } else {
            // An imported place keeps the precision its angles came with.
            EXPECT_EQ(after, LocationLineText(PlaceName(before), record.Latitude,
                                              record.Longitude, AngleForm::Precise));
            EXPECT_EQ(PlaceName(after), PlaceName(before));
        }
        const TDefinedloc& back = *fresh.core.List.Record(k);
        EXPECT_EQ(AngleToStr(back.Latitude), AngleToStr(record.Latitude));
        EXPECT_EQ(AngleToStr(back.Longitude), AngleToStr(record.Longitude));
    }
    // The typed lines were not in the written form.
    EXPECT_NE(fresh.core.List.Text(firstTyped), typed[0]);
}
