/*
 * Checks the files that place a map bitmap in a GIS: a world file, a projection file and an
 * auxiliary XML file. A calibration, made of pixel scales and one reference point, goes through
 * WorldFileFor to six parameters, which WorldFileText turns into text; WorldFilePaths settles the
 * names, and ExportWorldFile writes the set to disk. The numeric tests hold the parameters against
 * PixelToProjected, so that a GIS and a click agree. The tests on files work in temporary folders,
 * and some take away write permission to force a refusal.
 */
#include "exchange/WorldFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "angles/UAngles.h"
#include "support/TempFolder.h"

namespace {
// Calibrations of different shapes: the worked one (Cape Alava at 40, 60 and Ballast
// Key at 600, 580), one with the reference at the left edge, and one mirrored (south up).
ScaleReference WorkedCalibration() {
    TDefinedloc point1;
    point1.ProjX = MercatorX(-124.733333333333333L);
    point1.ProjY = MercatorY(48.166666666666667L);
    point1.PixelX = 40;
    point1.PixelY = 60;
    ScaleReference ref{0,   0,  MercatorX(-81.963611111111111L), MercatorY(24.520833333333333L),
                       600, 580};
    // Both scales start at zero and are filled in through the reference. A non-empty result means
    // failure, and throwing here keeps a calibration with zero scales out of the tests.
    if (!ComputeScale(point1, ref).empty()) {
        throw std::logic_error("the worked calibration has no scale");
    }
    return ref;
}

std::vector<ScaleReference> References() {
    return {
        WorkedCalibration(),
        {2.5L, -3.25L, 10.0L, 20.0L, 1, 7},
        {-1.0L / 3, 7.0L / 9, -170.0L, -80.0L, 5000, 40000},
    };
}

// Reads one number per line. A final line break adds no entry, but a blank or unreadable line
// counts as 0, so the size of the result is the number of lines.
std::vector<long double> ReadNumbers(const std::string& text) {
    std::vector<long double> numbers;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        numbers.push_back(std::strtold(line.c_str(), nullptr));
    }
    return numbers;
}
}  // namespace

// The world file maps raster pixel/line (x + 0.5, y + 0.5), the centre of pixel (x, y), to exactly
// what a click on pixel (x, y) gives: for every calibration, at corners and far off the map.
TEST(WorldFile, MapsPixelCentresAsTheClickMappingDoes) {
    for (const ScaleReference& ref : References()) {
        const WorldFileParameters p = WorldFileFor(ref);
        // The formulas below leave out the rotation terms B and D, so they describe the whole
        // mapping only while both are zero.
        EXPECT_EQ(p.B, 0);
        EXPECT_EQ(p.D, 0);
        for (const std::int32_t x : {0, 1, 40, 600, 637, -5000, 1000000}) {
            for (const std::int32_t y : {0, 1, 60, 580, 648, -7, 2000000}) {
                long double projX = 0;
                long double projY = 0;
                PixelToProjected(x, y, ref, projX, projY);
                // The world file names the centre of the first pixel, pixel/line (0.5, 0.5): a
                // GIS maps pixel/line (u, v) to (C + A (u - 0.5), F + E (v - 0.5)).
                const long double u = x + 0.5L;
                const long double v = y + 0.5L;
                // The halves cancel: for x = 40, u is 40.5 and metresX is C + 40 A. C and F
                // therefore belong to the centre of pixel (0, 0), not to its outer corner.
                const long double metresX = p.C + p.A * (u - 0.5L);
                const long double metresY = p.F + p.E * (v - 0.5L);
                // The tolerance grows with the coordinates, because the far pixels give large
                // values whose rounding error is larger too. The added 1 keeps it above zero where
                // both coordinates are near 0.
                const long double scale = std::fabs(projX) + std::fabs(projY) + 1;
                EXPECT_NEAR(metresX / MetresPerProjectedDegree, projX, scale * 1e-15L)
                    << "pixel " << x << "," << y;
                EXPECT_NEAR(metresY / MetresPerProjectedDegree, projY, scale * 1e-15L)
                    << "pixel " << x << "," << y;
            }
        }
    }
}

// One projected degree is pi * 6378137 / 180, about 111319.49 m, on a sphere with the equatorial
// radius of WGS 84.
TEST(WorldFile, MetresAreTheSphereOfEpsg3857) {
    // EPSG:3857 puts the antimeridian at 20037508.342789244 m.
    EXPECT_NEAR(180 * MetresPerProjectedDegree, 20037508.342789244L, 1e-8L);
}

// Six lines, in the order A D B E C F, each with 17 significant digits (so each reads back to
// the same double), "." as the decimal point.
TEST(WorldFile, TextHoldsSixNumbersWithSeventeenDigits) {
    const WorldFileParameters p = WorldFileFor(WorkedCalibration());
    const std::string text = WorldFileText(p);
    const std::vector<long double> numbers = ReadNumbers(text);
    // Stops the test here on a wrong count, since the loop below indexes six entries.
    ASSERT_EQ(numbers.size(), 6u) << text;
    const long double expected[] = {p.A, p.D, p.B, p.E, p.C, p.F};
    for (int i = 0; i < 6; ++i) {
        // Seventeen digits restore a double but not a wider long double, so both sides are
        // narrowed before the exact comparison.
        EXPECT_EQ(static_cast<double>(numbers[i]), static_cast<double>(expected[i])) << i;
    }
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // A: digits of a number like 1.2345678901234567e+04
    std::size_t digits = 0;
    // Cuts off the exponent, whose digits are not significant ones: the example above has 17
    // digits before the e and 19 in all. Without an exponent the whole line is counted.
    for (const char c : line.substr(0, line.find_first_of("eE"))) {
        digits += (c >= '0' && c <= '9') ? 1 : 0;
    }
    EXPECT_EQ(digits, 17u) << line;
    EXPECT_EQ(text.find(','), std::string::npos);
}

TEST(WorldFile, ProjectionTextsNameWebMercator) {
    EXPECT_NE(EsriWkt().find("WGS_1984_Web_Mercator_Auxiliary_Sphere"), std::string::npos);
    EXPECT_NE(GdalAuxXml().find("AUTHORITY[\"EPSG\",\"3857\"]"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so nothing, not even
    // an XML declaration, may precede the root element.
    EXPECT_EQ(GdalAuxXml().rfind("<PAMDataset>", 0), 0u);
}

TEST(WorldFile, PathsBesideTheBitmapOrWithACopy) {
    TempFolder maps;
    TempFolder other;
    maps.Write("Map.v2.bmp", "BM");
    const WorldFileSet beside = WorldFilePaths(maps.File("Map.v2.bmp"), maps.Path().string());
    // Only the last extension is replaced, so the inner ".v2" survives. The auxiliary file instead
    // adds its ending to the full bitmap name.
    EXPECT_EQ(beside.WorldFile, maps.File("Map.v2.bpw"));
    EXPECT_EQ(beside.Projection, maps.File("Map.v2.prj"));
    EXPECT_EQ(beside.AuxXml, maps.File("Map.v2.bmp.aux.xml"));
    // An empty copy path means that the bitmap already lies in the target folder and needs no
    // copying.
    EXPECT_EQ(beside.BitmapCopy, "");
    // The same folder named another way is still the bitmap's own.
    EXPECT_EQ(WorldFilePaths(maps.File("Map.v2.bmp"), maps.Folder() + "./").BitmapCopy, "");
    const WorldFileSet elsewhere = WorldFilePaths(maps.File("Map.v2.bmp"), other.Path().string());
    EXPECT_EQ(elsewhere.WorldFile, other.File("Map.v2.bpw"));
    EXPECT_EQ(elsewhere.BitmapCopy, other.File("Map.v2.bmp"));
}

// The ending is the first and last letter of the bitmap's extension plus a w, so jpeg gives jgw
// and webp gives wpw. Capitals carry over, as in PNG to PGW, and a name without an extension gets
// wld. No bitmap is created here: the names come from the path alone.
TEST(WorldFile, EachFormatHasItsWorldFileName) {
    const struct {
        const char* bitmap;
        const char* worldFile;
        const char* auxXml;
    } rows[] = {
        {"Map.bmp", "Map.bpw", "Map.bmp.aux.xml"},    {"Map.png", "Map.pgw", "Map.png.aux.xml"},
        {"Map.jpg", "Map.jgw", "Map.jpg.aux.xml"},    {"Map.jpeg", "Map.jgw", "Map.jpeg.aux.xml"},
        {"Map.tif", "Map.tfw", "Map.tif.aux.xml"},    {"Map.tiff", "Map.tfw", "Map.tiff.aux.xml"},
        {"Map.gif", "Map.gfw", "Map.gif.aux.xml"},    {"Map.webp", "Map.wpw", "Map.webp.aux.xml"},
        {"SCAN.PNG", "SCAN.PGW", "SCAN.PNG.aux.xml"}, {"Scan.Tif", "Scan.Tfw", "Scan.Tif.aux.xml"},
        {"Scan", "Scan.wld", "Scan.aux.xml"},
    };
    TempFolder maps;
    for (const auto& row : rows) {
        const WorldFileSet set = WorldFilePaths(maps.File(row.bitmap), maps.Path().string());
        EXPECT_EQ(set.WorldFile, maps.File(row.worldFile)) << row.bitmap;
        // The projection file keeps its lower-case ending whatever the bitmap's case: SCAN.PNG
        // gives SCAN.prj.
        EXPECT_EQ(set.Projection,
                  maps.File(std::filesystem::path(row.bitmap).stem().string() + ".prj"))
            << row.bitmap;
        EXPECT_EQ(set.AuxXml, maps.File(row.auxXml)) << row.bitmap;
    }
}

TEST(WorldFile, ExportWritesTheSetAndCopiesTheBitmapElsewhere) {
    TempFolder maps;
    TempFolder other;
    // Bytes outside ASCII and a length of 1002 show that the copy is binary and complete.
    const std::string bitmap = std::string("BM") + std::string(1000, '\xAB');
    maps.Write("USA.bmp", bitmap);
    const ScaleReference ref = WorkedCalibration();
    const std::vector<std::string> written =
        ExportWorldFile(ref, maps.File("USA.bmp"), other.Path().string());
    // The result lists the full paths with the bitmap copy first, then the world file, the
    // projection and the auxiliary file.
    EXPECT_EQ(written,
              (std::vector<std::string>{other.File("USA.bmp"), other.File("USA.bpw"),
                                        other.File("USA.prj"), other.File("USA.bmp.aux.xml")}));
    EXPECT_EQ(other.Read("USA.bmp"), bitmap);
    EXPECT_EQ(other.Read("USA.bpw"), WorldFileText(WorldFileFor(ref)));
    EXPECT_EQ(other.Read("USA.prj"), EsriWkt());
    EXPECT_EQ(other.Read("USA.bmp.aux.xml"), GdalAuxXml());

    // Exporting into the bitmap's own folder must leave the bitmap as it was, not copy it onto
    // itself.
    ExportWorldFile(ref, maps.File("USA.bmp"), maps.Path().string());
    EXPECT_EQ(maps.Read("USA.bpw"), WorldFileText(WorldFileFor(ref)));
    EXPECT_EQ(maps.Read("USA.bmp"), bitmap);
}

TEST(WorldFile, WriteProtectedFolderIsRefusedAndReported) {
    TempFolder maps;
    maps.Write("USA.bmp", "BM");
    EXPECT_TRUE(BitmapFolderWritable(maps.File("USA.bmp")));
    // Mode 0555 keeps read and search permission, so the bitmap stays readable while an ordinary
    // user can create nothing beside it.
    chmod(maps.Path().c_str(), 0555);
    EXPECT_FALSE(BitmapFolderWritable(maps.File("USA.bmp")));
    try {
        ExportWorldFile(WorkedCalibration(), maps.File("USA.bmp"), maps.Path().string());
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        // With no copy to make, the world file is the first one attempted, so the message names
        // its full path.
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + maps.File("USA.bpw"));
    }
    EXPECT_EQ(maps.Read("USA.bpw"), "");
}

TEST(WorldFile, MissingBitmapIsReportedBeforeAnyFileIsWritten) {
    TempFolder maps;
    TempFolder other;
    // The target folder is writable, so the missing bitmap alone causes the exception. The empty
    // folder afterwards shows that a failed export leaves no partial set.
    EXPECT_THROW(ExportWorldFile(WorkedCalibration(), maps.File("Gone.bmp"), other.Path().string()),
                 std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_empty(other.Path()));
}

// Exports go beside the bitmap only where the user's files belong: a writable folder, but never
// the bundled maps folder of an installed program, not even when it is writable (to root).
TEST(WorldFile, ExportsGoBesideTheBitmapOnlyOutsideAnInstalledTree) {
    TempFolder tree;
    std::filesystem::create_directories(tree.Path() / "usr/bin");
    std::filesystem::create_directories(tree.Path() / "usr/share/quillmap");
    tree.Write("usr/share/quillmap/USA.bmp", "BM");
    tree.Write("Mine.bmp", "BM");
    // The home folder is placed inside the temporary tree, which keeps the real user's folders out
    // of the test.
    const UserFolders user{"", tree.File("home")};
    const ProgramPlaces places = LocateProgramPlaces(tree.File("usr/bin/"), user);
    ASSERT_TRUE(places.Installed);
    const ProgramPlaces portable = PortablePlaces(tree.File("usr/share/quillmap/"));

    const std::string shipped = tree.File("usr/share/quillmap/USA.bmp");
    // Proves that the refusals below come from where the folder is, not from its permissions.
    ASSERT_TRUE(BitmapFolderWritable(shipped));
    EXPECT_FALSE(ExportsBesideBitmap(shipped, places));
    // A detour through ".." leads to the same folder, so comparing the spelling of the paths would
    // not be enough.
    EXPECT_FALSE(ExportsBesideBitmap(tree.File("usr/share/quillmap/../quillmap/USA.bmp"), places));
    // The same folder is allowed once the program counts as portable.
    EXPECT_TRUE(ExportsBesideBitmap(shipped, portable));
    EXPECT_TRUE(ExportsBesideBitmap(tree.File("Mine.bmp"), places));
    // Mine.bmp was accepted just above, so losing write permission is the one thing that changes
    // its answer.
    chmod(tree.Path().c_str(), 0555);
    EXPECT_FALSE(ExportsBesideBitmap(tree.File("Mine.bmp"), places));
}
