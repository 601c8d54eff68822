// GeoTIFF tags as GIS tools write them, read back into the program's pixel convention: a
// tiepoint with a pixel scale under PixelIsArea and PixelIsPoint, a ModelTransformation, the
// coordinate systems the keys name, and files that hold no georeference.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <string>
#include <vector>

#include <geotiff.h>
#include <geovalues.h>
#include <xtiffio.h>

#include "gis/GeoTiff.h"
#include "gis/GeoTiffTags.h"
#include "support/TempFolder.h"

namespace {

// What a test GeoTIFF holds; an empty vector leaves its tag out, a key of 0 leaves it out.
struct Tags {
    std::vector<double> Tiepoints;
    std::vector<double> Scale;
    std::vector<double> Matrix;
    int RasterType = 0;
    int ModelType = ModelTypeProjected;
    int Epsg = 0;
    std::string Citation;
};

void WriteTiff(const std::string& path, const Tags& tags, bool keys = true) {
    TIFF* tiff = XTIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 3);
    if (!tags.Tiepoints.empty()) {
        TIFFSetField(tiff, TIFFTAG_GEOTIEPOINTS, int(tags.Tiepoints.size()), tags.Tiepoints.data());
    }
    if (!tags.Scale.empty()) {
        TIFFSetField(tiff, TIFFTAG_GEOPIXELSCALE, int(tags.Scale.size()), tags.Scale.data());
    }
    if (!tags.Matrix.empty()) {
        TIFFSetField(tiff, TIFFTAG_GEOTRANSMATRIX, int(tags.Matrix.size()), tags.Matrix.data());
    }
    if (keys) {
        GTIF* gtif = GTIFNew(tiff);
        GTIFKeySet(gtif, GTModelTypeGeoKey, TYPE_SHORT, 1, tags.ModelType);
        if (tags.RasterType != 0) {
            GTIFKeySet(gtif, GTRasterTypeGeoKey, TYPE_SHORT, 1, tags.RasterType);
        }
        const bool geographic = tags.ModelType == ModelTypeGeographic;
        if (tags.Epsg != 0) {
            GTIFKeySet(gtif, geographic ? GeographicTypeGeoKey : ProjectedCSTypeGeoKey, TYPE_SHORT,
                       1, tags.Epsg);
        }
        if (!tags.Citation.empty()) {
            GTIFKeySet(gtif, GTCitationGeoKey, TYPE_ASCII, 0, tags.Citation.c_str());
        }
        GTIFWriteKeys(gtif);
        GTIFFree(gtif);
    }
    unsigned char row[4] = {0, 85, 170, 255};
    for (std::uint32_t y = 0; y < 3; ++y) {
        TIFFWriteScanline(tiff, row, y, 0);
    }
    XTIFFClose(tiff);
}

struct TransformCase {
    const char* name;
    Tags tags;
    WorldFileParameters expected;  // A, D, B, E, C, F for program pixels
};

// 30 m pixels; the tiepoint's model point is (500000, 4000000).
const TransformCase TransformCases[] = {
    // PixelIsArea: raster (0, 0) is the corner, program (0, 0) half a pixel inside it.
    {"area_tiepoint_at_corner",
     {{0, 0, 0, 500000, 4000000, 0},
      {30, 30, 0},
      {},
      RasterPixelIsArea,
      ModelTypeProjected,
      3857,
      ""},
     {30, 0, 0, -30, 500015, 3999985}},
    // No raster type key: PixelIsArea, as the format defines.
    {"no_raster_type_is_area",
     {{0, 0, 0, 500000, 4000000, 0}, {30, 30, 0}, {}, 0, ModelTypeProjected, 3857, ""},
     {30, 0, 0, -30, 500015, 3999985}},
    // PixelIsPoint: raster (0, 0) is the centre of the top-left pixel, program (0, 0).
    {"point_tiepoint",
     {{0, 0, 0, 500000, 4000000, 0},
      {30, 30, 0},
      {},
      RasterPixelIsPoint,
      ModelTypeProjected,
      3857,
      ""},
     {30, 0, 0, -30, 500000, 4000000}},
    // A tiepoint inside the raster: raster (10, 20) at the model point.
    {"area_tiepoint_inside",
     {{10, 20, 0, 500000, 4000000, 0},
      {30, 30, 0},
      {},
      RasterPixelIsArea,
      ModelTypeProjected,
      3857,
      ""},
     {30, 0, 0, -30, 500000 - 9.5 * 30, 4000000 + 19.5 * 30}},
    // A turned raster: X = 20 P + 5 L + 1000, Y = 4 P - 25 L + 9000.
    {"area_transformation",
     {{},
      {},
      {20, 5, 0, 1000, 4, -25, 0, 9000, 0, 0, 0, 0, 0, 0, 0, 1},
      RasterPixelIsArea,
      ModelTypeProjected,
      3857,
      ""},
     {20, 4, 5, -25, 1000 + 12.5, 9000 - 10.5}},
    {"point_transformation",
     {{},
      {},
      {20, 5, 0, 1000, 4, -25, 0, 9000, 0, 0, 0, 0, 0, 0, 0, 1},
      RasterPixelIsPoint,
      ModelTypeProjected,
      3857,
      ""},
     {20, 4, 5, -25, 1000, 9000}},
};

class ReadsTransform : public ::testing::TestWithParam<TransformCase> {};

TEST_P(ReadsTransform, InProgramPixels) {
    const TransformCase& c = GetParam();
    TempFolder folder;
    WriteTiff(folder.File("map.tif"), c.tags);
    const auto read = ReadGeoTiffGeoreference(folder.File("map.tif"));
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->Transform) << read->Problem;
    const WorldFileParameters& p = *read->Transform;
    const WorldFileParameters& e = c.expected;
    for (const auto& [got, want] :
         {std::pair{p.A, e.A}, {p.B, e.B}, {p.C, e.C}, {p.D, e.D}, {p.E, e.E}, {p.F, e.F}}) {
        EXPECT_NEAR(static_cast<double>(got), static_cast<double>(want), 1e-9);
    }
    EXPECT_EQ(read->Crs.What, GeoreferenceCrs::Kind::WebMercator);
}

INSTANTIATE_TEST_SUITE_P(GeoTiffTags, ReadsTransform, ::testing::ValuesIn(TransformCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct CrsCase {
    const char* name;
    int modelType;
    int epsg;
    const char* citation;
    GeoreferenceCrs::Kind kind;
    const char* named;  // a part of the name for Other
};

const CrsCase CrsCases[] = {
    {"epsg_3857", ModelTypeProjected, 3857, "", GeoreferenceCrs::Kind::WebMercator, ""},
    {"old_google_code", ModelTypeProjected, 3785, "", GeoreferenceCrs::Kind::WebMercator, ""},
    {"utm_33n", ModelTypeProjected, 32633, "WGS 84 / UTM zone 33N", GeoreferenceCrs::Kind::Other,
     "WGS 84 / UTM zone 33N (EPSG:32633)"},
    {"utm_without_citation", ModelTypeProjected, 32633, "", GeoreferenceCrs::Kind::Other,
     "EPSG:32633"},
    {"world_mercator", ModelTypeProjected, 3395, "", GeoreferenceCrs::Kind::WorldMercator, ""},
    {"geographic_4326", ModelTypeGeographic, 4326, "", GeoreferenceCrs::Kind::Geographic, ""},
    {"geographic_nad27", ModelTypeGeographic, 4267, "NAD27", GeoreferenceCrs::Kind::Other,
     "NAD27 (EPSG:4267)"},
    {"user_defined_pseudo_mercator", ModelTypeProjected, KvUserDefined, "WGS 84 / Pseudo-Mercator",
     GeoreferenceCrs::Kind::WebMercator, ""},
    {"user_defined_other", ModelTypeProjected, KvUserDefined, "Lambert of my own",
     GeoreferenceCrs::Kind::Other, "Lambert of my own"},
    {"nothing_named", ModelTypeProjected, 0, "", GeoreferenceCrs::Kind::None, ""},
};

class NamesCrs : public ::testing::TestWithParam<CrsCase> {};

TEST_P(NamesCrs, FromTheKeys) {
    const CrsCase& c = GetParam();
    TempFolder folder;
    Tags tags{{0, 0, 0, 500000, 4000000, 0},
              {30, 30, 0},
              {},
              RasterPixelIsArea,
              c.modelType,
              c.epsg,
              c.citation};
    WriteTiff(folder.File("map.tif"), tags);
    const auto read = ReadGeoTiffGeoreference(folder.File("map.tif"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Crs.What, c.kind);
    EXPECT_NE(read->Crs.Name.find(c.named), std::string::npos) << read->Crs.Name;
}

INSTANTIATE_TEST_SUITE_P(GeoTiffTags, NamesCrs, ::testing::ValuesIn(CrsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GeoTiffTags, ControlPointsAloneAreNamedNotRead) {
    TempFolder folder;
    Tags tags;
    tags.Tiepoints = {0, 0, 0, 500000, 4000000, 0, 3, 2, 0, 500090, 3999940, 0};
    tags.Epsg = 3857;
    WriteTiff(folder.File("map.tif"), tags);
    const auto read = ReadGeoTiffGeoreference(folder.File("map.tif"));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->Transform);
    EXPECT_EQ(read->Problem, "control points without a transform");
}

TEST(GeoTiffTags, FilesWithoutAGeoreferenceGiveNothing) {
    TempFolder folder;
    WriteTiff(folder.File("plain.tif"), Tags{}, false);
    EXPECT_FALSE(ReadGeoTiffGeoreference(folder.File("plain.tif")));
    folder.Write("map.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0'));
    EXPECT_FALSE(ReadGeoTiffGeoreference(folder.File("map.png")));
    // A TIFF header whose first directory lies beyond the file.
    folder.Write("cut.tif", std::string("II*\0\xff\xff\x00\x00", 8));
    EXPECT_FALSE(ReadGeoTiffGeoreference(folder.File("cut.tif")));
    EXPECT_FALSE(ReadGeoTiffGeoreference(folder.File("missing.tif")));
}

// The program's own GeoTIFF export reads back to the mapping it was written from, an
// axis-aligned one as a tiepoint and a turned one as a matrix.
TEST(GeoTiffTags, OwnExportReadsBack) {
    RasterImage image;
    image.Width = 5;
    image.Height = 4;
    image.Samples.assign(5 * 4 * 3, 128);
    const PixelToCrs aligned{-13000000.25, 1234.5, 0, 6500000.75, 0, -1500.125};
    const PixelToCrs turned{-13000000.25, 1234.5, 80.5, 6500000.75, -60.25, -1500.125};
    for (const PixelToCrs& transform : {aligned, turned}) {
        TempFolder folder;
        WriteGeoTiff(folder.File("map.tif"), image, MapCrs{}, transform);
        const auto read = ReadGeoTiffGeoreference(folder.File("map.tif"));
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->Transform);
        EXPECT_EQ(read->Crs.What, GeoreferenceCrs::Kind::WebMercator);
        const WorldFileParameters& p = *read->Transform;
        // Program pixel (x, y) maps where the export's mapping puts it, to 1e-6 pixel.
        for (const auto& [x, y] : {std::pair{0.0L, 0.0L}, {4.0L, 3.0L}, {2.5L, -0.5L}}) {
            long double mapX = 0;
            long double mapY = 0;
            transform.Apply(x, y, mapX, mapY);
            EXPECT_NEAR(
                static_cast<double>((p.C + p.A * x + p.B * y - mapX) / transform.XPerColumn), 0,
                1e-6);
            EXPECT_NEAR(static_cast<double>((p.F + p.D * x + p.E * y - mapY) / transform.YPerRow),
                        0, 1e-6);
        }
    }
}

}  // namespace
