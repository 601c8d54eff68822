// The GeoTIFF, the VRT and the points file read back by GDAL's own tools, on the bundled maps:
// the CRS, the corners, the pixels, the rings where they belong after a reprojection, and the
// control points' transform against quillmap-tool convert. Expectations come from the settings
// through the window's core and from the maps' catalogue, never from the maps' pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "MapCatalogue.h"
#include "angles/UAngles.h"
#include "gis/ControlPointFiles.h"
#include "gis/GeoTiff.h"
#include "platform/IniFile.h"
#include "platform/ValueText.h"
#include "support/BmpFiles.h"
#include "support/TempFolder.h"
#include "tool/ToolSupport.h"

namespace fs = std::filesystem;

namespace {
nlohmann::json GdalInfo(const std::string& path, bool checksum = false) {
    std::vector<std::string> command = {"gdalinfo", "-json"};
    if (checksum) {
        command.push_back("-checksum");
    }
    command.push_back(path);
    const ProgramResult info = RunProgram(command);
    EXPECT_EQ(info.Status, 0) << info.Err;
    return nlohmann::json::parse(info.Out);
}

std::vector<int> Checksums(const nlohmann::json& info) {
    std::vector<int> sums;
    for (const auto& band : info["bands"]) {
        sums.push_back(band["checksum"].get<int>());
    }
    return sums;
}

// Writes a calibrated section for `map` into `ini`: two scale points at the given pixels.
void Calibrate(const std::string& ini, const std::string& map, const NamedPlace& a, std::int32_t ax,
               std::int32_t ay, const NamedPlace& b, std::int32_t bx, std::int32_t by) {
    IniFile(ini).Update([&](IniDocument& document) {
        int n = 0;
        for (const auto& [place, x, y] : {std::tuple{&a, ax, ay}, std::tuple{&b, bx, by}}) {
            const std::string k = std::to_string(++n);
            document.WriteString(map, "Sname" + k, place->Name);
            document.WriteString(map, "Latitude" + k,
                                 FloatToText(static_cast<double>(place->Where.Latitude), '.'));
            document.WriteString(map, "Longitude" + k,
                                 FloatToText(static_cast<double>(place->Where.Longitude), '.'));
            document.WriteString(map, "X" + k, std::to_string(x));
            document.WriteString(map, "Y" + k, std::to_string(y));
        }
    });
}

// Every bundled map in a program folder of its own; those without a shipped calibration are
// calibrated on their catalogue places at the pixels that stand for them.
class BundledMaps : public ::testing::TestWithParam<const char*> {
  protected:
    TempFolder folder;
    std::string ini = folder.File("Mercator.ini");
    std::string map = GetParam();
    const MapLayout& layout = LayoutNamed(map);

    BundledMaps() {
        for (const std::string& name : {map, std::string("Mercator.ini")}) {
            fs::copy_file(fs::path(QUILLMAP_BUNDLED_DATA) / name, folder.Path() / name);
        }
        if (!layout.ShipsCalibration) {
            const MapFrame frame = FrameOf(layout);
            const NamedPlace& a = *layout.Calibration[0];
            const NamedPlace& b = *layout.Calibration[1];
            Calibrate(ini, map, a, frame.Column(a.Where.Longitude), frame.Row(a.Where.Latitude), b,
                      frame.Column(b.Where.Longitude), frame.Row(b.Where.Latitude));
        }
    }

    ProgramResult Tool(std::vector<std::string> arguments, const std::string& input = {}) {
        arguments.insert(arguments.begin() + 1, {"--settings", ini});
        return RunTool(arguments, input);
    }
};
}  // namespace

// gdalinfo reads the GeoTIFF's CRS, its transform (the corner of the raster at program
// coordinates (-0.5, -0.5)), PixelIsArea, Deflate, and the bitmap's own pixels.
TEST_P(BundledMaps, GdalinfoReadsTheGeoTiff) {
    const std::string out = folder.File("out.tif");
    const ProgramResult exported = Tool({"export", "--geotiff", map, "-o", out});
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    EXPECT_EQ(exported.Out, out + "\n");
    const nlohmann::json info = GdalInfo(out, true);
    EXPECT_NE(info["coordinateSystem"]["wkt"].get<std::string>().find("ID[\"EPSG\",3857]]"),
              std::string::npos);
    EXPECT_EQ(info["metadata"][""]["AREA_OR_POINT"], "Area");
    EXPECT_EQ(info["metadata"]["IMAGE_STRUCTURE"]["COMPRESSION"], "DEFLATE");
    const WindowCore window(folder.Folder(), map);
    ASSERT_TRUE(window.core.Calibrated());
    const PixelToCrs t = TransformOf(window.core.Reference());
    const std::uint32_t width = info["size"][0].get<std::uint32_t>();
    const std::uint32_t height = info["size"][1].get<std::uint32_t>();
    long double x = 0;
    long double y = 0;
    t.Apply(-0.5L, -0.5L, x, y);
    EXPECT_NEAR(info["cornerCoordinates"]["upperLeft"][0].get<double>(), x, 1e-3);
    EXPECT_NEAR(info["cornerCoordinates"]["upperLeft"][1].get<double>(), y, 1e-3);
    t.Apply(width - 0.5L, height - 0.5L, x, y);
    EXPECT_NEAR(info["cornerCoordinates"]["lowerRight"][0].get<double>(), x, 1e-3);
    EXPECT_NEAR(info["cornerCoordinates"]["lowerRight"][1].get<double>(), y, 1e-3);
    const GeoTransform g = GeoTransformOf(t);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(info["geoTransform"][i].get<double>(), static_cast<double>(g.G[i]), 1e-6);
    }
    EXPECT_EQ(Checksums(info), Checksums(GdalInfo(folder.File(map), true)));
}

// gdalwarp to EPSG:4326 (at a quarter of a pixel, nearest neighbour) puts every ring of the map
// within half a pixel of its place: the ring's extent is found in the warped raster by its
// colour, its centre taken back through the warped raster's transform, and compared with the
// place in the map's own pixels.
TEST_P(BundledMaps, GdalwarpPutsTheRingsAtTheirPlaces) {
    const std::string tif = folder.File("out.tif");
    ASSERT_EQ(Tool({"export", "--geotiff", map, "-o", tif}).Status, 0);
    const WindowCore window(folder.Folder(), map);
    const ScaleReference ref = window.core.Reference();
    const std::string resolution = std::to_string(1.0L / std::fabs(ref.XScale) / 4);
    const std::string warped = folder.File("warped.tif");
    const ProgramResult warp = RunProgram({"gdalwarp", "-q", "-t_srs", "EPSG:4326", "-r", "near",
                                           "-tr", resolution, resolution, tif, warped});
    ASSERT_EQ(warp.Status, 0) << warp.Err;
    const std::string bmp = folder.File("warped.bmp");
    ASSERT_EQ(RunProgram({"gdal_translate", "-q", "-of", "BMP", warped, bmp}).Status, 0);
    const nlohmann::json info = GdalInfo(warped);
    const double g[6] = {info["geoTransform"][0], info["geoTransform"][1], info["geoTransform"][2],
                         info["geoTransform"][3], info["geoTransform"][4], info["geoTransform"][5]};
    const RasterImage image = ReadBmpFile(bmp);
    ASSERT_FALSE(image.Indexed);
    ASSERT_FALSE(layout.Rings.empty());
    double worst = 0;
    for (const Ring& ring : layout.Rings) {
        SCOPED_TRACE(ring.Place.Name);
        const LatLong place = ring.Place.Where;
        const BitmapPoint want =
            ProjectedToBitmap(MercatorX(place.Longitude), MercatorY(place.Latitude), ref);
        // The warped raster's pixel/line of the place, and a window around it.
        const long double p = (place.Longitude - g[0]) / g[1];
        const long double l = (place.Latitude - g[3]) / g[5];
        const long double reach = 40;
        long double minP = 1e9, maxP = -1e9, minL = 1e9, maxL = -1e9;
        for (long double row = std::max<long double>(0, std::floor(l - reach));
             row < std::min<long double>(image.Height, l + reach); ++row) {
            for (long double col = std::max<long double>(0, std::floor(p - reach));
                 col < std::min<long double>(image.Width, p + reach); ++col) {
                const std::size_t at =
                    (static_cast<std::size_t>(row) * image.Width + static_cast<std::size_t>(col)) *
                    3;
                if (image.Samples[at] == ring.Colour.Red &&
                    image.Samples[at + 1] == ring.Colour.Green &&
                    image.Samples[at + 2] == ring.Colour.Blue) {
                    minP = std::min(minP, col), maxP = std::max(maxP, col);
                    minL = std::min(minL, row), maxL = std::max(maxL, row);
                }
            }
        }
        ASSERT_LT(minP, maxP) << "no ring found";
        // The centre of the ring's extent, in continuous pixel/line, back to degrees.
        const long double lon = g[0] + (minP + maxP + 1) / 2 * g[1];
        const long double lat = g[3] + (minL + maxL + 1) / 2 * g[5];
        const BitmapPoint found = ProjectedToBitmap(MercatorX(lon), MercatorY(lat), ref);
        EXPECT_LT(std::fabs(found.X - want.X), 0.5L);
        EXPECT_LT(std::fabs(found.Y - want.Y), 0.5L);
        worst = std::max({worst, static_cast<double>(std::fabs(found.X - want.X)),
                          static_cast<double>(std::fabs(found.Y - want.Y))});
    }
    RecordProperty("worst_ring_offset_px", std::to_string(worst));
}

// The VRT over the bitmap: gdalinfo finds the CRS and the bitmap's pixels, and gdaltransform
// -order 1 at pixel/line (x + 0.5, y + 0.5) agrees with quillmap-tool convert x y to 0.01 px,
// for the two scale points alone (a GeoTransform) and with three more points on the fit (GCPs).
TEST_P(BundledMaps, GdaltransformOnTheVrtAgreesWithConvert) {
    const WindowCore window(folder.Folder(), map);
    const ScaleReference ref = window.core.Reference();
    const std::string twoPoints = folder.File("two.vrt");
    ASSERT_EQ(Tool({"export", "--vrt", map, "-o", twoPoints}).Status, 0);
    MapGeoreference more = GeoreferenceOf(window.core);
    for (const Ring& ring : layout.Rings) {
        const BitmapPoint at = ProjectedToBitmap(MercatorX(ring.Place.Where.Longitude),
                                                 MercatorY(ring.Place.Where.Latitude), ref);
        more.Points.push_back(
            {ring.Place.Name, ring.Place.Where.Latitude, ring.Place.Where.Longitude, at.X, at.Y});
    }
    // Two points more than the scale points on every map, at places no scale point is.
    for (const auto& [x, y] : {std::pair{30.25L, 20.5L}, {400.75L, 300.25L}, {500.0L, 100.0L}}) {
        long double projX = 0;
        long double projY = 0;
        PixelToProjected(0, 0, ref, projX, projY);
        more.Points.push_back(
            {"", InvMercatorY(projY + y / ref.YScale), InvMercatorX(projX + x / ref.XScale), x, y});
    }
    const std::string gcps = folder.File("gcps.vrt");
    WriteVrt(gcps, more, folder.File(map));

    const nlohmann::json size = GdalInfo(folder.File(map))["size"];
    const int width = size[0].get<int>();
    const int height = size[1].get<int>();
    std::string pixels;
    std::string rasterPixels;
    for (int i = 0; i <= 6; ++i) {
        for (int j = 0; j <= 6; ++j) {
            const int x = (width - 1) * i / 6;
            const int y = (height - 1) * j / 6;
            pixels += std::to_string(x) + " " + std::to_string(y) + "\n";
            rasterPixels += std::to_string(x + 0.5) + " " + std::to_string(y + 0.5) + "\n";
        }
    }
    const ProgramResult tool = Tool({"convert", map}, pixels);
    ASSERT_EQ(tool.Status, 0) << tool.Err;
    const auto toolRows = Numbers(tool.Out);  // latitude longitude
    for (const std::string& vrt : {twoPoints, gcps}) {
        SCOPED_TRACE(vrt);
        const nlohmann::json info = GdalInfo(vrt, true);
        EXPECT_EQ(Checksums(info), Checksums(GdalInfo(folder.File(map), true)));
        const ProgramResult gdal =
            RunProgram({"gdaltransform", "-order", "1", "-t_srs", "EPSG:4326", "-output_xy", vrt},
                       rasterPixels);
        ASSERT_EQ(gdal.Status, 0) << gdal.Err;
        const auto gdalRows = Numbers(gdal.Out);  // longitude latitude
        ASSERT_EQ(gdalRows.size(), toolRows.size());
        for (std::size_t k = 0; k < gdalRows.size(); ++k) {
            ASSERT_EQ(gdalRows[k].size(), 2u);
            const long double dx = (gdalRows[k][0] - toolRows[k][1]) * ref.XScale;
            const long double dy =
                (MercatorY(gdalRows[k][1]) - MercatorY(toolRows[k][0])) * ref.YScale;
            EXPECT_LT(std::fabs(dx), 0.01L) << k;
            EXPECT_LT(std::fabs(dy), 0.01L) << k;
        }
    }
    EXPECT_NE(GdalInfo(gcps)["gcps"]["coordinateSystem"]["wkt"].get<std::string>().find(
                  "ID[\"EPSG\",3857]]"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Bundled, BundledMaps, ::testing::Values("USA.bmp", "Europe.bmp", "Mexico.bmp", "Canada.bmp"),
    [](const auto& info) {
        return std::string(info.param).substr(0, std::string(info.param).find('.'));
    });

// Indexed maps keep their palette and their indices: GDAL reads the same colour table and the
// same pixels from the GeoTIFF as from the bitmap, for every depth and encoding.
TEST(GeoTiffPixels, IndexedMapsKeepTheirPalette) {
    TempFolder folder;
    const std::string ini = folder.File("Mercator.ini");
    const NamedPlace a{"A", {40, -100}};
    const NamedPlace b{"B", {45, -90}};
    for (const auto& [bits, compression] : {std::pair{1, bmp::Compression::None},
                                            {4, bmp::Compression::Rle4},
                                            {8, bmp::Compression::Rle8},
                                            {8, bmp::Compression::None},
                                            {24, bmp::Compression::None}}) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely about "literal" + string.
        std::string map = "m";
        map += std::to_string(bits);
        map += std::to_string(static_cast<int>(compression));
        map += ".bmp";
        SCOPED_TRACE(map);
        bmp::Write(folder.File(map),
                   bmp::MapPicture(731, 509, static_cast<std::uint16_t>(bits), compression));
        Calibrate(ini, map, a, 10, 400, b, 700, 20);
        const std::string out = folder.File(map + ".tif");
        const ProgramResult exported =
            RunTool({"export", "--settings", ini, "--geotiff", folder.File(map), "-o", out});
        ASSERT_EQ(exported.Status, 0) << exported.Err;
        const nlohmann::json tiff = GdalInfo(out, true);
        const nlohmann::json source = GdalInfo(folder.File(map), true);
        EXPECT_EQ(Checksums(tiff), Checksums(source));
        EXPECT_EQ(tiff["bands"].size(), bits == 24 ? 3u : 1u);
        if (bits != 24) {
            EXPECT_EQ(tiff["bands"][0]["colorInterpretation"], "Palette");
            const auto& entries = tiff["bands"][0]["colorTable"]["entries"];
            const auto& sourceEntries = source["bands"][0]["colorTable"]["entries"];
            ASSERT_GE(entries.size(), sourceEntries.size());
            for (std::size_t i = 0; i < sourceEntries.size(); ++i) {
                EXPECT_EQ(entries[i], sourceEntries[i]) << i;
            }
        }
    }
}

// A turned fit is written as a ModelTransformation, which GDAL reads back with its rotation.
TEST(GeoTiffPixels, ATurnedFitIsAModelTransformation) {
    TempFolder folder;
    RasterImage image;
    image.Width = 40;
    image.Height = 30;
    image.Samples.assign(40 * 30 * 3, 200);
    const long double turn = 0.05L;
    const PixelToCrs t{-1e7L, 1000 * std::cos(turn), 1000 * std::sin(turn),
                       5e6L,  1000 * std::sin(turn), -1000 * std::cos(turn)};
    const std::string out = folder.File("turned.tif");
    WriteGeoTiff(out, image, MapCrs(), t);
    const nlohmann::json info = GdalInfo(out);
    const GeoTransform g = GeoTransformOf(t);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(info["geoTransform"][i].get<double>(), static_cast<double>(g.G[i]), 1e-6) << i;
    }
    EXPECT_NE(info["coordinateSystem"]["wkt"].get<std::string>().find("ID[\"EPSG\",3857]]"),
              std::string::npos);
}

// The points file that quillmap-tool writes reads back into the same file.
TEST(PointsExport, ToolPointsFileReadsBackIdentical) {
    TempFolder folder;
    for (const char* name : {"USA.bmp", "Mercator.ini"}) {
        fs::copy_file(fs::path(QUILLMAP_BUNDLED_DATA) / name, folder.Path() / name);
    }
    const ProgramResult exported =
        RunTool({"export", "--settings", folder.File("Mercator.ini"), "--points", "USA.bmp"});
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    const WindowCore window(folder.Folder(), "USA.bmp");
    MapGeoreference g = GeoreferenceOf(window.core);
    const ImportedPoints imported = ReadPointsFile(exported.Out, g.Crs, 638, 373);
    ASSERT_EQ(imported.Error, "");
    ASSERT_EQ(imported.Points.size(), 2u);
    EXPECT_EQ(imported.Points[0].X, 94);
    EXPECT_EQ(imported.Points[0].Y, 255);
    g.Points = imported.Points;
    EXPECT_EQ(PointsFileText(g), exported.Out);
}
