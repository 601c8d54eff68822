// The points file and the VRT: the pixel-centre convention, the round trip, what a reader
// refuses, and which georeference a VRT carries.

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>

#include "angles/UAngles.h"
#include "gis/ControlPointFiles.h"

namespace {
// USA.bmp's shipped calibration: San Diego at (94, 255), Estcourt Station at (603, 49).
MapGeoreference UsaGeoreference() {
    // Estcourt Station serves as the reference point. The scales start at zero because they are
    // derived next from the pixel and projected distances between the two places.
    ScaleReference ref{0, 0, MercatorX(-69.2252777777778L), MercatorY(47.4608333333333L), 603, 49};
    // 509 pixels over about 47.94 degrees of longitude give some 10.6 pixels per degree. The
    // vertical scale comes out negative, as 49 - 255 is negative while the latitude rises.
    ref.XScale = (603.0L - 94) / (ref.RefProjX - MercatorX(-117.161111111111L));
    ref.YScale = (49.0L - 255) / (ref.RefProjY - MercatorY(32.7158333333333L));
    MapGeoreference g;
    g.Transform = TransformOf(ref);
    // The order matters: the points file is written in it, and tests below take San Diego from the
    // first row and the first GCP.
    g.Points = {{"San Diego", 32.7158333333333L, -117.161111111111L, 94, 255},
                {"Estcourt", 47.4608333333333L, -69.2252777777778L, 603, 49}};
    return g;
}

// A point that lies exactly where the fit puts it, at program coordinates (x, y).
MapPoint OnTheFit(const MapGeoreference& g, long double x, long double y) {
    MapPoint p{"", 0, 0, x, y};
    long double mapX = 0;
    long double mapY = 0;
    // Going from pixel to map to angles makes the residual zero by construction, so a test can
    // move X or Y afterwards to get a known error.
    g.Transform.Apply(x, y, mapX, mapY);
    g.Crs.ToAngles(mapX, mapY, p.Latitude, p.Longitude);
    return p;
}

const std::string kHeader = "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n";
}  // namespace

// Program pixel (x, y) is raster pixel/line (x + 0.5, y + 0.5): GDAL's transform of the raster's
// corner is the calibration's mapping at (-0.5, -0.5), and the two agree everywhere.
TEST(Georeference, GeoTransformIsHalfAPixelFromTheProgramMapping) {
    // All six coefficients are non-zero and differ, so a dropped or exchanged rotation term would
    // show in the comparison.
    PixelToCrs t{1000, 10, 0.25L, 5000, -0.5L, -10};
    const GeoTransform g = GeoTransformOf(t);
    for (const auto& [x, y] : {std::pair{-0.5L, -0.5L}, {0.0L, 0.0L}, {300.5L, 17.25L}}) {
        long double mapX = 0;
        long double mapY = 0;
        t.Apply(x, y, mapX, mapY);
        // At x = y = -0.5 both raster coordinates are 0, which leaves G[0] and G[3] alone to match
        // the map position of the corner.
        const long double p = x + 0.5L;
        const long double l = y + 0.5L;
        EXPECT_NEAR(g.G[0] + p * g.G[1] + l * g.G[2], mapX, 1e-9);
        EXPECT_NEAR(g.G[3] + p * g.G[4] + l * g.G[5], mapY, 1e-9);
        long double backX = 0;
        long double backY = 0;
        ASSERT_TRUE(t.Invert(mapX, mapY, backX, backY));
        EXPECT_NEAR(backX, x, 1e-9);
        EXPECT_NEAR(backY, y, 1e-9);
    }
    long double x = 0;
    long double y = 0;
    // Invert reports a transform without an inverse through its return value, so callers must test
    // it before they use the two outputs.
    EXPECT_FALSE(PixelToCrs{}.Invert(1, 1, x, y));
}

// The two-point mapping is the click mapping: PixelToProjected at each whole pixel.
TEST(Georeference, TransformOfACalibrationIsTheClickMapping) {
    // Pixel (600, 50) is the reference, so it maps to -100.125 and 40.5; pixel (0, 0) gives
    // -100.125 - 600 / 2.5 = -340.125 across. Pixels outside a picture, such as (-7, 1000), must
    // follow the same mapping.
    ScaleReference ref{2.5L, -3.25L, -100.125L, 40.5L, 600, 50};
    const PixelToCrs t = TransformOf(ref);
    for (const auto& [x, y] : {std::pair{0, 0}, {600, 50}, {94, 255}, {-7, 1000}}) {
        long double projX = 0;
        long double projY = 0;
        PixelToProjected(x, y, ref, projX, projY);
        long double mapX = 0;
        long double mapY = 0;
        t.Apply(x, y, mapX, mapY);
        // The click mapping works in projected degrees and the transform in metres, hence the
        // factor.
        EXPECT_NEAR(mapX, projX * MetresPerProjectedDegree, 1e-6);
        EXPECT_NEAR(mapY, projY * MetresPerProjectedDegree, 1e-6);
    }
}

TEST(PointsFile, WritesTheCrsHeaderAndPixelCentres) {
    const std::string text = PointsFileText(UsaGeoreference());
    EXPECT_EQ(text.substr(0, 6), "#CRS: ");
    EXPECT_NE(text.find("AUTHORITY[\"EPSG\",\"3857\"]]\n" + kHeader), std::string::npos);
    // Pixel (94, 255) is written at its centre with Y pointing up: 94 + 0.5 and -(255 + 0.5). The
    // point is enabled and its errors are 0, since two points define the fit exactly.
    EXPECT_NE(text.find(",94.5,-255.5,1,0,0,0\n"), std::string::npos) << text;
    EXPECT_NE(text.find(",603.5,-49.5,1,0,0,0\n"), std::string::npos) << text;
    long double mapX = 0;
    long double mapY = 0;
    MapCrs().FromAngles(32.7158333333333L, -117.161111111111L, mapX, mapY);
    // The first data row starts right after the header; stold stops at the comma, so the second
    // call can take the rest of the text.
    const std::size_t line = text.find(kHeader) + kHeader.size();
    const std::size_t comma = text.find(',', line);
    EXPECT_NEAR(std::stold(text.substr(line, comma - line)), mapX, 1e-6);
    EXPECT_NEAR(std::stold(text.substr(comma + 1)), mapY, 1e-6);
}

// Export, import, export: the same bytes, for the scale points alone and with further points at
// fractional positions, one of them off the fit (its residual written and read back).
TEST(PointsFile, ExportImportExportIsIdentical) {
    MapGeoreference two = UsaGeoreference();
    MapGeoreference five = two;
    five.Points.push_back(OnTheFit(five, 321.125L, 12.5L));
    // This point lies on the raster's border: its raster position is (0, 373) on a map 373 rows
    // high. The reader has to accept the border as part of the map.
    five.Points.push_back(OnTheFit(five, -0.5L, 372.5L));
    MapPoint off = OnTheFit(five, 10.25L, 100.75L);
    // Moved after its map position was computed, so the fit still puts it at 10.25 while the point
    // says 11.75. The file then holds source X 11.75 + 0.5 = 12.25, source Y -(100.75 + 0.5) =
    // -101.25, dX 10.25 - 11.75 = -1.5 and residual 1.5.
    off.X += 1.5L;
    five.Points.push_back(off);
    for (const MapGeoreference* g : {&two, &five}) {
        const std::string first = PointsFileText(*g);
        const ImportedPoints imported = ReadPointsFile(first, g->Crs, 638, 373);
        ASSERT_EQ(imported.Error, "");
        ASSERT_EQ(imported.Points.size(), g->Points.size());
        for (std::size_t k = 0; k < g->Points.size(); ++k) {
            EXPECT_NEAR(imported.Points[k].X, g->Points[k].X, 1e-9);
            EXPECT_NEAR(imported.Points[k].Y, g->Points[k].Y, 1e-9);
            EXPECT_NEAR(imported.Points[k].Latitude, g->Points[k].Latitude, 1e-9);
            EXPECT_NEAR(imported.Points[k].Longitude, g->Points[k].Longitude, 1e-9);
        }
        MapGeoreference again = *g;
        // The transform and coordinate system stay as they were and just the points are replaced,
        // so the residuals in the second text are computed again from the imported positions.
        again.Points = imported.Points;
        EXPECT_EQ(PointsFileText(again), first);
    }
    EXPECT_NE(PointsFileText(five).find(",12.25,-101.25,1,-1.5,0,1.5\n"), std::string::npos);
}

// Files from other writers: CRLF, no #CRS line, WKT 2, columns in another order, a disabled point.
TEST(PointsFile, ReadsWhatQgisWrites) {
    const std::string wkt2 = "#CRS: PROJCRS[\"WGS 84 / Pseudo-Mercator\",ID[\"EPSG\",3857]]\r\n";
    const ImportedPoints read = ReadPointsFile(
        wkt2 + "sourceX,sourceY,mapX,mapY,enable\r\n10.5,-20.5,0,0,1\r\n1,-1,5,5,0\r\n\r\n",
        MapCrs(), 100, 100);
    ASSERT_EQ(read.Error, "");
    ASSERT_EQ(read.Points.size(), 1u);
    // The row with enable 0 is counted but not returned, and the blank line at the end is neither
    // a point nor an error.
    EXPECT_EQ(read.Disabled, 1u);
    // Reading undoes the half pixel and the sign: 10.5 - 0.5 = 10 and 20.5 - 0.5 = 20.
    EXPECT_EQ(read.Points[0].X, 10);
    EXPECT_EQ(read.Points[0].Y, 20);
    EXPECT_NEAR(read.Points[0].Latitude, 0, 1e-12);
    // Without an enable column the point counts as enabled. Its source position is the centre of
    // the sole pixel of a 1 x 1 map.
    const ImportedPoints bare =
        ReadPointsFile("mapX,mapY,sourceX,sourceY\n0,0,0.5,-0.5\n", MapCrs(), 1, 1);
    ASSERT_EQ(bare.Error, "");
    EXPECT_EQ(bare.Points.size(), 1u);
}

// All or nothing: each refusal says why and returns no point.
TEST(PointsFile, RefusesWithAMessage) {
    const std::string crs = "#CRS: " + Epsg3857Wkt() + "\n";
    const std::pair<std::string, std::string> cases[] = {
        // Source coordinates in map units: QGIS writes them for a georeferenced raster.
        {crs + kHeader +
             "-13042315,3857646,94.5,-255.5,1,0,0,0\n-13042315,3857646,-13042315,3857646,1,0,0,0\n",
         "line 4: the source position -13042315, 3857646 is no pixel of this 638 x 373 map: the "
         "file holds map units"},
        {crs + kHeader + "1,2,700.5,-1,1,0,0,0\n", "is no pixel of this 638 x 373 map"},
        {"#CRS: GEOGCRS[\"WGS 84\",ID[\"EPSG\",4326]]\n" + kHeader,
         "line 1: the points are in another coordinate system than the map's (WGS 84 / "
         "Pseudo-Mercator)"},
        {crs + "mapX,mapY,sourceX\n", "line 2: no sourceY column"},
        {crs + kHeader + "1,2,3,x,1,0,0,0\n", "line 3: the source coordinates do not read"},
        {crs + kHeader + "1,,3,-4,1,0,0,0\n", "line 3: the map coordinates do not read"},
        {crs + kHeader + "1,2,3\n", "line 3: the source coordinates do not read"},
        {crs, "no mapX,mapY,sourceX,sourceY header"},
    };
    for (const auto& [text, why] : cases) {
        const ImportedPoints read = ReadPointsFile(text, MapCrs(), 638, 373);
        EXPECT_NE(read.Error.find(why), std::string::npos) << read.Error;
        EXPECT_TRUE(read.Points.empty());
    }
}

// Two points: the calibration's GeoTransform (what two points define); three or more: their GCPs
// at pixel centres. An indexed bitmap is one palette band with its colours.
TEST(Vrt, GeoTransformForTwoPointsGcpsForMore) {
    MapGeoreference g = UsaGeoreference();
    const BmpLayout rgb{638, 373, false, {}};
    pugi::xml_document two;
    // Parsing the text instead of comparing it keeps the test independent of layout and also
    // proves that the XML is well formed.
    ASSERT_TRUE(two.load_string(VrtText(g, rgb, "USA.bmp", true).c_str()));
    const pugi::xml_node dataset = two.child("VRTDataset");
    EXPECT_EQ(dataset.attribute("rasterXSize").as_int(), 638);
    EXPECT_TRUE(dataset.child("GCPList").empty());
    EXPECT_NE(std::string(dataset.child("SRS").text().get()).find("\"EPSG\",\"3857\""),
              std::string::npos);
    const GeoTransform expected = GeoTransformOf(g.Transform);
    // A calibration from two scale points has no rotation, so both cross terms must be written as
    // a plain 0, not as a tiny rounding remainder.
    EXPECT_EQ(std::string(dataset.child_value("GeoTransform")),
              NumberText(expected.G[0]) + ", " + NumberText(expected.G[1]) + ", 0, " +
                  NumberText(expected.G[3]) + ", 0, " + NumberText(expected.G[5]));
    int bands = 0;
    for (const pugi::xml_node band : dataset.children("VRTRasterBand")) {
        ++bands;
        EXPECT_STREQ(band.child("SimpleSource").child_value("SourceFilename"), "USA.bmp");
        EXPECT_EQ(
            band.child("SimpleSource").child("SourceFilename").attribute("relativeToVRT").as_int(),
            1);
    }
    EXPECT_EQ(bands, 3);

    // The third point switches the output from a GeoTransform to GCPs, even though it lies on the
    // fit. It has no name, which leaves the trailing space in its expected text below.
    g.Points.push_back(OnTheFit(g, 300.25L, 100));
    const BmpLayout indexed{638, 373, true, {{0, 0, 0}, {255, 128, 1}}};
    pugi::xml_document more;
    ASSERT_TRUE(more.load_string(VrtText(g, indexed, "/maps/USA.bmp", false).c_str()));
    const pugi::xml_node list = more.child("VRTDataset").child("GCPList");
    EXPECT_NE(std::string(list.attribute("Projection").value()).find("Pseudo-Mercator"),
              std::string::npos);
    // The two georeferences exclude each other: with GCPs present no GeoTransform may be written.
    EXPECT_TRUE(more.child("VRTDataset").child("GeoTransform").empty());
    std::vector<std::string> pixels;
    for (const pugi::xml_node gcp : list.children("GCP")) {
        pixels.push_back(std::string(gcp.attribute("Pixel").value()) + " " +
                         gcp.attribute("Line").value() + " " + gcp.attribute("Info").value());
    }
    // Pixel and line are at centres as in the points file, but the line counts downwards and stays
    // positive: 255.5 here, -255.5 there.
    EXPECT_EQ(pixels, (std::vector<std::string>{"94.5 255.5 San Diego", "603.5 49.5 Estcourt",
                                                "300.75 100.5 "}));
    const pugi::xml_node band = more.child("VRTDataset").child("VRTRasterBand");
    EXPECT_STREQ(band.child_value("ColorInterp"), "Palette");
    // The last palette colour is {255, 128, 1}, and c2 is its second channel; the three differing
    // values would reveal exchanged channels.
    EXPECT_EQ(band.child("ColorTable").last_child().attribute("c2").as_int(), 128);
    EXPECT_TRUE(band.next_sibling("VRTRasterBand").empty());
}
