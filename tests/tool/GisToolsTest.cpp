// quillmap-tool's files read by real GIS tools (GDAL), on the shipped maps. Nothing here knows
// the maps' pixels: every expectation is computed from the shipped settings through the window's
// core, so the maps may be regenerated.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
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

// gdaltransform to EPSG:4326 at the centre of a pixel, pixel/line (x + 0.5, y + 0.5), quillmap-tool
// convert of program pixel (x, y) and a click on pixel (x, y) in the window agree on every pixel
// of a grid over the map; so do gdaltransform and convert a fraction of a pixel further on.
TEST_P(GisMaps, GdaltransformConvertAndAClickAgree) {
    const std::string map = GetParam();
    ASSERT_EQ(Tool({"export", "--world-file", map}).Status, 0);
    const ProgramResult info = RunProgram({"gdalinfo", "-json", folder.File(map)});
    const nlohmann::json size = nlohmann::json::parse(info.Out)["size"];
    const auto grid = PixelGrid(size[0].get<int>(), size[1].get<int>());
    std::string gdalInput;
    std::string toolInput;
    for (const auto& [x, y] : grid) {
        gdalInput += std::to_string(x + 0.5) + " " + std::to_string(y + 0.5) + "\n";
        toolInput += std::to_string(x) + " " + std::to_string(y) + "\n";
    }
    for (const auto& [x, y] : grid) {  // a quarter pixel right, three quarters up
        gdalInput += std::to_string(x + 0.75) + " " + std::to_string(y - 0.25) + "\n";
        toolInput += std::to_string(x + 0.25) + " " + std::to_string(y - 0.75) + "\n";
    }
    const ProgramResult gdal = RunProgram(
        {"gdaltransform", "-t_srs", "EPSG:4326", "-output_xy", folder.File(map)}, gdalInput);
    ASSERT_EQ(gdal.Status, 0) << gdal.Err;
    const ProgramResult tool = Tool({"convert", map}, toolInput);
    ASSERT_EQ(tool.Status, 0) << tool.Err;
    const auto gdalRows = Numbers(gdal.Out);  // longitude latitude
    const auto toolRows = Numbers(tool.Out);  // latitude longitude
    ASSERT_EQ(gdalRows.size(), 2 * grid.size());
    ASSERT_EQ(toolRows.size(), 2 * grid.size());
    for (std::size_t k = 0; k < gdalRows.size(); ++k) {
        ASSERT_EQ(gdalRows[k].size(), 2u);
        ASSERT_EQ(toolRows[k].size(), 2u);
        EXPECT_NEAR(gdalRows[k][1], toolRows[k][0], kDegreesTolerance) << "input line " << k + 1;
        EXPECT_NEAR(gdalRows[k][0], toolRows[k][1], kDegreesTolerance) << "input line " << k + 1;
    }

    // The window clicks in a folder of its own, since each click saves.
    TempFolder clicks;
    std::filesystem::copy_file(folder.Path() / "Mercator.ini", clicks.Path() / "Mercator.ini");
    WindowCore window(clicks.Folder(), map);
    for (std::size_t k = 0; k < grid.size(); ++k) {
        const auto [x, y] = grid[k];
        SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
        window.core.Image1Click(x, y);
        const TDefinedloc& clicked = *window.core.List.Record(window.core.List.Count() - 1);
        EXPECT_NEAR(gdalRows[k][1], static_cast<double>(clicked.Latitude), kDegreesTolerance);
        EXPECT_NEAR(gdalRows[k][0], static_cast<double>(clicked.Longitude), kDegreesTolerance);
    }
}

// The bundled maps draw each graticule line in the pixel whose centre lies nearest to it. With the
// exported world file, GDAL puts every such line inside the pixels that show it: the column (or
// row) of a meridian (parallel) is the raster pixel that holds GDAL's pixel/line of its degree.
TEST_P(GisMaps, GraticuleLinesLieInThePixelsThatShowThem) {
    const std::string map = GetParam();
    ASSERT_EQ(Tool({"export", "--world-file", map}).Status, 0);
    const std::string raw = folder.File("pixels.raw");
    const ProgramResult translated = RunProgram(
        {"gdal_translate", "-q", "-of", "ENVI", "-co", "INTERLEAVE=BIP", folder.File(map), raw});
    ASSERT_EQ(translated.Status, 0) << translated.Err;
    const nlohmann::json size =
        nlohmann::json::parse(RunProgram({"gdalinfo", "-json", folder.File(map)}).Out)["size"];
    const int width = size[0].get<int>();
    const int height = size[1].get<int>();
    std::ifstream in(raw, std::ios::binary);
    const std::string rgb{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width) * height * 3);
    const auto grey = [&](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return static_cast<unsigned char>(rgb[at]) == 200 &&
               static_cast<unsigned char>(rgb[at + 1]) == 200 &&
               static_cast<unsigned char>(rgb[at + 2]) == 200;
    };
    // A graticule line runs across most of the map; labels and outlines interrupt it. `lines`
    // columns (or rows) of `length` pixels each; `at(i, k)` is pixel k of line i.
    const auto linesOf = [&](int lines, int length, const std::function<bool(int, int)>& at) {
        std::vector<int> found;
        for (int i = 0; i < lines; ++i) {
            int count = 0;
            for (int k = 0; k < length; ++k) {
                count += at(i, k) ? 1 : 0;
            }
            if (count > length / 2) {
                found.push_back(i);
            }
        }
        return found;
    };
    const std::vector<int> meridians =
        linesOf(width, height, [&](int x, int y) { return grey(x, y); });
    const std::vector<int> parallels =
        linesOf(height, width, [&](int y, int x) { return grey(x, y); });
    ASSERT_GE(meridians.size(), 3u);
    ASSERT_GE(parallels.size(), 3u);
    // The degree of each line, from the centre of a pixel on it, and back to pixel/line.
    std::string forward;
    for (const int x : meridians) {
        forward += std::to_string(x + 0.5) + " " + std::to_string(height / 2 + 0.5) + "\n";
    }
    for (const int y : parallels) {
        forward += std::to_string(width / 2 + 0.5) + " " + std::to_string(y + 0.5) + "\n";
    }
    const auto degrees =
        Numbers(RunProgram({"gdaltransform", "-t_srs", "EPSG:4326", "-output_xy", folder.File(map)},
                           forward)
                    .Out);
    ASSERT_EQ(degrees.size(), meridians.size() + parallels.size());
    std::string inverse;
    for (std::size_t k = 0; k < degrees.size(); ++k) {
        ASSERT_EQ(degrees[k].size(), 2u);
        const bool meridian = k < meridians.size();
        const double longitude = meridian ? std::round(degrees[k][0]) : degrees[k][0];
        const double latitude = meridian ? degrees[k][1] : std::round(degrees[k][1]);
        inverse += std::to_string(longitude) + " " + std::to_string(latitude) + "\n";
    }
    const auto pixelLine = Numbers(
        RunProgram({"gdaltransform", "-i", "-t_srs", "EPSG:4326", "-output_xy", folder.File(map)},
                   inverse)
            .Out);
    ASSERT_EQ(pixelLine.size(), degrees.size());
    for (std::size_t k = 0; k < meridians.size(); ++k) {
        ASSERT_EQ(pixelLine[k].size(), 2u);
        EXPECT_EQ(static_cast<int>(std::floor(pixelLine[k][0])), meridians[k])
            << "meridian " << std::round(degrees[k][0]) << " at pixel/line " << pixelLine[k][0];
    }
    for (std::size_t k = 0; k < parallels.size(); ++k) {
        const std::size_t at = meridians.size() + k;
        ASSERT_EQ(pixelLine[at].size(), 2u);
        EXPECT_EQ(static_cast<int>(std::floor(pixelLine[at][1])), parallels[k])
            << "parallel " << std::round(degrees[at][1]) << " at pixel/line " << pixelLine[at][1];
    }
}

// Forward then inverse on 10,000 random decimal pixels gives the pixels back, and inverse then
// forward gives the places back to 1e-9 degrees: the 9 decimals of the inverse are enough.
TEST_P(GisMaps, ConvertRoundTripsDecimalPixels) {
    const std::string map = GetParam();
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> column(-50.0, 700.0);
    std::uniform_real_distribution<double> row(-50.0, 450.0);
    std::vector<std::pair<double, double>> pixels(10000);
    std::string input;
    char buffer[64];
    for (auto& [x, y] : pixels) {
        x = column(random);
        y = row(random);
        std::snprintf(buffer, sizeof buffer, "%.6f %.6f\n", x, y);
        input += buffer;
        std::sscanf(buffer, "%lf %lf", &x, &y);  // the pixel exactly as written
    }
    const ProgramResult places = Tool({"convert", map}, input);
    ASSERT_EQ(places.Status, 0) << places.Err;
    const ProgramResult back = Tool({"convert", "--inverse", map}, places.Out);
    ASSERT_EQ(back.Status, 0) << back.Err;
    const auto placeRows = Numbers(places.Out);
    const auto pixelRows = Numbers(back.Out);
    ASSERT_EQ(pixelRows.size(), pixels.size());
    for (std::size_t k = 0; k < pixels.size(); ++k) {
        ASSERT_EQ(pixelRows[k].size(), 2u);
        EXPECT_NEAR(pixelRows[k][0], pixels[k].first, 1e-7) << "line " << k + 1;
        EXPECT_NEAR(pixelRows[k][1], pixels[k].second, 1e-7) << "line " << k + 1;
    }
    const ProgramResult again = Tool({"convert", map}, back.Out);
    ASSERT_EQ(again.Status, 0) << again.Err;
    const auto againRows = Numbers(again.Out);
    ASSERT_EQ(againRows.size(), placeRows.size());
    for (std::size_t k = 0; k < placeRows.size(); ++k) {
        EXPECT_NEAR(againRows[k][0], placeRows[k][0], 1e-9) << "line " << k + 1;
        EXPECT_NEAR(againRows[k][1], placeRows[k][1], 1e-9) << "line " << k + 1;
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
        const std::string before(lines.Text(k));
        const std::string after(fresh.core.List.Text(k));
        const TDefinedloc& record = *lines.Record(k);
        const std::string written =
            LocationLineText(before.substr(0, before.find(';')), record.Latitude, record.Longitude);
        SCOPED_TRACE(before);
        if (before == written) {
            EXPECT_EQ(after, before);
        } else {
            // An imported place keeps the precision its angles came with.
            EXPECT_EQ(after, LocationLineText(PlaceName(before), record.Latitude, record.Longitude,
                                              AngleForm::Precise));
            EXPECT_EQ(PlaceName(after), PlaceName(before));
        }
        const TDefinedloc& back = *fresh.core.List.Record(k);
        EXPECT_EQ(AngleToStr(back.Latitude), AngleToStr(record.Latitude));
        EXPECT_EQ(AngleToStr(back.Longitude), AngleToStr(record.Longitude));
    }
    // The typed lines were not in the written form.
    EXPECT_NE(fresh.core.List.Text(firstTyped), typed[0]);
}
