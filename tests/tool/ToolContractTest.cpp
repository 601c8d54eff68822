// The contract of quillmap-tool, as a table: each subcommand with good and bad input, its exit
// status, its standard output exactly, what its standard error says, and whether the settings
// file changed. Expected conversions come from the window's own core over the same file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "angles/UAngles.h"
#include "exchange/PlaceExport.h"
#include "support/TempFolder.h"
#include "tool/ToolSupport.h"

namespace {
// Worked.bmp is calibrated on two places clicked at (40, 60) and (600, 580); Half.bmp has only
// its first scale point; Ghost.bmp is calibrated but its bitmap is missing; Plain.bmp is a
// bitmap without a section.
const char* const kSettings =
    "[Worked.bmp]\r\n"
    "Sname1=Cape Alava, WA\r\nLatitude1=48.1666666666667\r\nLongitude1=-124.733333333333\r\n"
    "Y1=60\r\nX1=40\r\nY2=580\r\nX2=600\r\n"
    "Sname2=Ballast Key, FL\r\nLatitude2=24.5208333333333\r\nLongitude2=-81.9636111111111\r\n"
    "ListItem01=Four Corners;   36 59 56 ;  -109  2 42 \r\n"
    "ListItem02=Broken; 12\r\n"
    "\r\n[Half.bmp]\r\nSname1=A\r\nLatitude1=10\r\nLongitude1=10\r\nY1=5\r\nX1=5\r\n"
    "\r\n[Ghost.bmp]\r\n"
    "Sname1=Cape Alava, WA\r\nLatitude1=48.1666666666667\r\nLongitude1=-124.733333333333\r\n"
    "Y1=60\r\nX1=40\r\nY2=580\r\nX2=600\r\n"
    "Sname2=Ballast Key, FL\r\nLatitude2=24.5208333333333\r\nLongitude2=-81.9636111111111\r\n";

// Writes a number with 10 decimals in plain notation, so 48.1666666666667 becomes "48.1666666667".
// std::to_chars takes no account of the locale, so the decimal sign stays a point wherever the
// tests run. It adds no terminating zero, so the string's end must come from r.ptr.
std::string Fixed10(long double value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + 64, value, std::chars_format::fixed, 10);
    return std::string(buffer, r.ptr);
}

// The same for 9 decimals, the precision of inverse results. The two are kept apart because the
// tool's output is compared character for character, and one digit more or less would fail a row.
std::string Fixed9(long double value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + 64, value, std::chars_format::fixed, 9);
    return std::string(buffer, r.ptr);
}

// Google Test builds this fixture anew for each test, so each one starts with its own folder and
// fresh files. The helpers below compute expected output by calling the core directly, while the
// tests run the tool as a separate program and compare the two.
class ToolContract : public ::testing::Test {
  protected:
    TempFolder folder;
    // Must stay declared after folder: members are initialised in the order of declaration, and
    // this initialiser already calls folder.
    std::string ini = folder.File("Mercator.ini");

    // Lays out the files that the rows name. The bitmaps hold a few letters and no real header,
    // which is enough where only their names or their presence count. good.csv has a hemisphere
    // letter, a signed decimal and a quoted name with a comma. In bad.csv the faulty place is the
    // second, but messages call it row 3, since the header line counts as row 1.
    ToolContract() {
        folder.Write("Mercator.ini", kSettings);
        folder.Write("Worked.bmp", "BM worked");
        folder.Write("Half.bmp", "BM half");
        folder.Write("Plain.bmp", "BM plain");
        folder.Write("good.csv", "name,latitude,longitude\nA, 40 N, 100 W\n\"B, C\",30.5,-90.25\n");
        folder.Write("bad.csv", "name,latitude,longitude\nA,40,-100\nB,forty,-90\n");
        std::filesystem::create_directory(folder.Path() / "sub");
        // The link points to itself, so resolving it ends in the system's error for too many
        // levels of links. It gives the rows a path that exists in the folder and yet can't be
        // opened.
        std::filesystem::create_symlink(folder.Path() / "loop", folder.Path() / "loop");
        // Opening a FIFO for reading normally blocks until a writer comes, and none ever does
        // here. A tool that opened it before looking at its type would hang the test instead of
        // failing it.
        mkfifo(folder.File("fifo.ini").c_str(), 0600);
    }

    // The forward result of the window's click mapping, as convert writes it.
    std::string Forward(int x, int y, bool dms = false) const {
        WindowCore window(folder.Folder(), "Worked.bmp");
        long double latitude = 0;
        long double longitude = 0;
        // Fills latitude and longitude through its last two parameters. It takes whole pixels,
        // whereas ForwardAt goes through PointToAngles, which also takes fractions such as 300.5.
        PixelToAngles(x, y, window.core.Reference(), latitude, longitude);
        if (dms) {
            return AngleToStr(latitude) + ";" + AngleToStr(longitude) + "\n";
        }
        return Fixed10(latitude) + " " + Fixed10(longitude) + "\n";
    }
    // The forward result at program coordinates (x, y), which for whole numbers is the click's.
    std::string ForwardAt(long double x, long double y) const {
        WindowCore window(folder.Folder(), "Worked.bmp");
        long double latitude = 0;
        long double longitude = 0;
        PointToAngles(x, y, window.core.Reference(), latitude, longitude);
        return Fixed10(latitude) + " " + Fixed10(longitude) + "\n";
    }
    // What --inverse --typed writes: the pixel at which Add a location puts the place.
    std::string Inverse(long double latitude, long double longitude) const {
        WindowCore window(folder.Folder(), "Worked.bmp");
        // Asks the core for the pixel instead of rounding here, so that --typed is held to the
        // window's own rule for typed places. Holding uses another function, and the two results
        // need not be the same pixel.
        const PixelPosition p = window.core.TypedLocationPixel(latitude, longitude);
        return std::to_string(p.X) + " " + std::to_string(p.Y) + "\n";
    }
    // What --inverse writes: the program coordinates, with 9 decimals.
    std::string Coordinates(long double latitude, long double longitude) const {
        WindowCore window(folder.Folder(), "Worked.bmp");
        // The place's position before any rounding to a pixel. Holding starts from this same call
        // and then rounds, so --inverse and --inverse --pixel are checked against one calculation.
        const BitmapPoint p = AnglesToPoint(latitude, longitude, window.core.Reference());
        return Fixed9(p.X) + " " + Fixed9(p.Y) + "\n";
    }
    // What --inverse --pixel writes: the pixel that holds the place.
    std::string Holding(long double latitude, long double longitude) const {
        WindowCore window(folder.Folder(), "Worked.bmp");
        // Pixel n is centred on program coordinate n and reaches half a unit to either side: 300.5
        // is the right edge of pixel 300, so a place at 300.2 belongs to pixel 300.
        const PixelPosition p =
            NearestPixel(AnglesToPoint(latitude, longitude, window.core.Reference()));
        return std::to_string(p.X) + " " + std::to_string(p.Y) + "\n";
    }
};

// One run of the tool and what it must give. The rows are brace-initialised by position, so the
// order of the fields is part of the table: a new field belongs at the end with a default, as
// changesSettings has, or every row must be edited. The placeholders of args work in out and
// errHas too.
struct Row {
    std::string label;
    std::vector<std::string> args;  // "{ini}" and "{dir}" stand for the settings file and folder
    std::string input;
    int status;
    std::string out;                  // exactly, unless it starts with "~": then it must start so
    // Parts of the message, not the whole of it, in any order. An empty list checks nothing, so a
    // row that succeeds may still write to standard error.
    std::vector<std::string> errHas;  // each must be in standard error
    // Left out, it demands that the run leaves the settings file byte for byte as it was. Only the
    // successful import row sets it.
    bool changesSettings = false;
};

// Returns a copy of the texts with each placeholder filled in. dir must end with its separator,
// because rows write "{dir}good.csv" with nothing between: a folder "/tmp/x/" gives
// "/tmp/x/good.csv".
std::vector<std::string> Expand(const std::vector<std::string>& args, const std::string& ini,
                                const std::string& dir) {
    std::vector<std::string> expanded;
    for (std::string a : args) {
        // The first pair is spelled out because the list's element type is deduced from it; the
        // second, in bare braces, then takes that type. "{ini}" is replaced before "{dir}".
        for (const auto& [key, value] : {std::pair{std::string("{ini}"), ini}, {"{dir}", dir}}) {
            // Searches again from the start after each replacement, so a text may hold a
            // placeholder several times, as the world file row's output does. The loop ends
            // because the text put in doesn't itself contain the key.
            for (std::size_t at; (at = a.find(key)) != std::string::npos;) {
                a.replace(at, key.size(), value);
            }
        }
        expanded.push_back(a);
    }
    return expanded;
}
}  // namespace

TEST_F(ToolContract, Table) {
    const std::string s = "--settings";
    // The long double divisors matter: with whole numbers 59 / 60 would be 0. The result is
    // 36.998888..., the value that the stream rows also write as a decimal.
    const long double fourCornersLatitude = 36 + 59 / 60.0L + 56 / 3600.0L;
    // The minus applies to the whole sum. 2 / 60 + 42 / 3600 is 0.045, so this is -109.045;
    // negating the degrees alone would give -108.955.
    const long double fourCornersLongitude = -(109 + 2 / 60.0L + 42 / 3600.0L);
    // Worked out once, because several rows spell this place differently, as angle texts, with a
    // decimal point or with a decimal comma, and each must come out the same.
    const std::string fourCorners = Coordinates(fourCornersLatitude, fourCornersLongitude);
    const Row rows[] = {
        // convert, forward and inverse, from arguments and from standard input
        {"forward",
         {"convert", s, "{ini}", "Worked.bmp", "300", "300"},
         "",
         0,
         Forward(300, 300),
         {}},
        {"forward, angle texts",
         {"convert", "--dms", s, "{ini}", "Worked.bmp", "300", "300"},
         "",
         0,
         "  38 10 11 ; -104 52 33 \n",
         {}},
        {"forward, negative and far pixels",
         {"convert", s, "{ini}", "Worked.bmp", "-5", "+9000"},
         "",
         0,
         Forward(-5, 9000),
         {}},
        {"inverse",
         {"convert", "--inverse", s, "{ini}", "Worked.bmp", "36 59 56 N", "109 2 42 W"},
         "",
         0,
         fourCorners,
         {}},
        {"inverse, decimal",
         {"convert", "--inverse", s, "{ini}", "Worked.bmp", "36.5", "-100"},
         "",
         0,
         Coordinates(36.5L, -100),
         {}},
        {"inverse, the pixel that holds the place",
         {"convert", "--inverse", "--pixel", s, "{ini}", "Worked.bmp", "36.5", "-100"},
         "",
         0,
         Holding(36.5L, -100),
         {}},
        {"inverse, the pixel at which Add a location puts the place",
         {"convert", "--inverse", "--typed", s, "{ini}", "Worked.bmp", "36 59 56 N", "109 2 42 W"},
         "",
         0,
         Inverse(fourCornersLatitude, fourCornersLongitude),
         {}},
        {"--pixel and --typed together",
         {"convert", "--inverse", "--pixel", "--typed", s, "{ini}", "Worked.bmp"},
         "",
         2,
         "",
         {"--pixel and --typed exclude each other"}},
        {"--pixel without --inverse",
         {"convert", "--pixel", s, "{ini}", "Worked.bmp"},
         "",
         2,
         "",
         {"--pixel applies to --inverse only"}},
        {"forward, decimal pixels: 300.5 is the right edge of pixel 300",
         {"convert", s, "{ini}", "Worked.bmp", "300.5", "-0,25"},
         "",
         0,
         ForwardAt(300.5L, -0.25L),
         {}},
        {"forward, bad argument",
         {"convert", s, "{ini}", "Worked.bmp", "3e5", "300"},
         "",
         1,
         "*\n",
         {"the column \"3e5\" is not a decimal number"}},
        {"forward stream",
         {"convert", s, "{ini}", "Worked.bmp"},
         "300 300\n\n12 x\r\n40\t60\r\n1 2 3\n99999999999 1\n  # a comment\n \t\n600 580",
         1,
         Forward(300, 300) + "\n*\n" + Forward(40, 60) + "*\n*\n  # a comment\n \t\n" +
             Forward(600, 580),
         {"line 3: the row \"x\" is not a decimal number", "line 5: expected a pixel column",
          "line 6: the column \"99999999999\" is out of range"}},
        {"inverse stream",
         {"convert", "--inverse", s, "{ini}", "Worked.bmp"},
         "36 59 56 N;109 2 42 W\n36.998888888888889 -109.045\n  36°59'56\"N ; 109:2:42 W\n"
         "47 x;1\n1;2;3\n1\n",
         1,
         fourCorners + fourCorners + fourCorners + "*\n*\n*\n",
         {"line 4: the latitude does not read: Invalid character in minutes field in string 47 x",
          "line 5: the longitude does not read: Invalid character in degrees field in string 2;3",
          "line 6: expected a latitude and a longitude"}},
        // A decimal comma, as a German desktop writes numbers, is a decimal point here, not
        // the minutes separator of an angle text; other forms need "LAT;LON".
        {"inverse stream, decimal numbers only between blanks",
         {"convert", "--inverse", s, "{ini}", "Worked.bmp"},
         "36,998888888888889 -109,045\n+36.998888888888889\t-109.045\n36:59:56 -109.045\n"
         "36.99N -109.045\n36.9,9 -109\n- -109\n",
         1,
         fourCorners + fourCorners + "*\n*\n*\n*\n",
         {"line 3: the latitude \"36:59:56\" is not a decimal number (angle texts go in the form "
          "\"LAT;LON\")",
          "line 4: the latitude \"36.99N\"", "line 5: the latitude \"36.9,9\"",
          "line 6: the latitude \"-\""}},
        // Only latitudes that exist: strictly between -90 and 90 degrees.
        {"inverse, latitudes beyond the poles",
         {"convert", "--inverse", s, "{ini}", "Worked.bmp"},
         "90;0\n-90;0\n89.9999999;-100\n90.0000001;0\n1000;0\n1e308;0\n-89.9999999 -100\n",
         1,
         "*\n*\n" + Coordinates(89.9999999L, -100) + "*\n*\n*\n" + Coordinates(-89.9999999L, -100),
         {"line 1: the latitude 90 is not strictly between -90 and 90 degrees",
          "line 2: the latitude -90 is not", "line 4: the latitude 90.0000001 is not",
          "line 5: the latitude 1000 is not", "line 6: the latitude 1E308 is not"}},
        {"stream, all good", {"convert", s, "{ini}", "Worked.bmp"}, "1 1\n", 0, Forward(1, 1), {}},
        {"empty stream", {"convert", s, "{ini}", "Worked.bmp"}, "", 0, "", {}},
        {"unknown map",
         {"convert", s, "{ini}", "Nowhere.bmp", "1", "1"},
         "",
         2,
         "",
         {"no map \"Nowhere.bmp\" in " + ini}},
        {"map by its path",
         {"convert", s, "{ini}", "{dir}Worked.bmp", "300", "300"},
         "",
         0,
         Forward(300, 300),
         {}},
        {"uncalibrated map",
         {"convert", s, "{ini}", "Half.bmp", "1", "1"},
         "",
         2,
         "",
         {"the map \"Half.bmp\" is not calibrated"}},
        {"bitmap without a section",
         {"convert", s, "{ini}", "{dir}Plain.bmp"},
         "1 1\n",
         2,
         "",
         {"the map \"Plain.bmp\" is not calibrated"}},
        {"no map", {"convert", s, "{ini}"}, "", 2, "", {"convert needs a map", "usage:"}},
        {"one coordinate",
         {"convert", s, "{ini}", "Worked.bmp", "1"},
         "",
         2,
         "",
         {"convert takes a map and two coordinates"}},
        {"unknown option",
         {"convert", "--bogus", s, "{ini}", "Worked.bmp"},
         "",
         2,
         "",
         {"unknown option --bogus"}},
        {"settings without a file",
         {"convert", "Worked.bmp", s},
         "",
         2,
         "",
         {"--settings needs a value"}},
        {"dms with inverse",
         {"convert", "--inverse", "--dms", s, "{ini}", "Worked.bmp"},
         "",
         2,
         "",
         {"--dms applies to forward results only"}},
        {"convert help", {"convert", "--help"}, "", 0, "~usage: quillmap-tool convert", {}},
        // export
        {"export csv to standard output",
         {"export", s, "{ini}", "--csv", "Worked.bmp"},
         "",
         0,
         "~name,latitude,longitude,latitude_dms,longitude_dms,pixel_x,pixel_y\r\n"
         "Four Corners,36.99888888888889,-109.045,  36 59 56 , -109  2 42 ,",
         {"1 place written to standard output; 1 line without a place was left out."}},
        {"export geojson to a file",
         {"export", s, "{ini}", "--geojson", "Worked.bmp", "-o", "{dir}out.geojson"},
         "",
         0,
         "",
         {"1 place written to {dir}out.geojson"}},
        {"export world file",
         {"export", s, "{ini}", "--world-file", "Worked.bmp"},
         "",
         0,
         "{dir}Worked.bpw\n{dir}Worked.prj\n{dir}Worked.bmp.aux.xml\n",
         {}},
        {"export world file, missing bitmap",
         {"export", s, "{ini}", "--world-file", "Ghost.bmp"},
         "",
         2,
         "",
         {"cannot find the bitmap {dir}Ghost.bmp"}},
        {"export world file, not a folder",
         {"export", s, "{ini}", "--world-file", "Worked.bmp", "-o", "{dir}good.csv"},
         "",
         2,
         "",
         {"is not a folder"}},
        {"export, uncalibrated",
         {"export", s, "{ini}", "--csv", "Half.bmp"},
         "",
         2,
         "",
         {"is not calibrated"}},
        {"export, no kind",
         {"export", s, "{ini}", "Worked.bmp"},
         "",
         2,
         "",
         {"export needs one of --world-file, --geotiff, --points, --vrt, --geojson, --csv"}},
        {"export, two kinds",
         {"export", s, "{ini}", "--csv", "--geojson", "Worked.bmp"},
         "",
         2,
         "",
         {"export needs one of"}},
        {"export, unwritable output",
         {"export", s, "{ini}", "--csv", "Worked.bmp", "-o", "{dir}no/such/folder.csv"},
         "",
         1,
         "",
         {"Unable to write to {dir}no/such/folder.csv"}},
        {"export help", {"export", "--help"}, "", 0, "~usage: quillmap-tool export", {}},
        // import
        {"import",
         {"import", s, "{ini}", "Worked.bmp", "{dir}good.csv"},
         "",
         0,
         "",
         {"2 places imported from {dir}good.csv."},
         true},
        {"import, a bad row",
         {"import", s, "{ini}", "Worked.bmp", "{dir}bad.csv"},
         "",
         1,
         "",
         {"Nothing was imported from {dir}bad.csv: row 3: the latitude does not read: Invalid "
          "character in degrees field in string forty."}},
        {"import, missing file",
         {"import", s, "{ini}", "Worked.bmp", "{dir}none.csv"},
         "",
         1,
         "",
         {"cannot read {dir}none.csv"}},
        {"import, uncalibrated",
         {"import", s, "{ini}", "Half.bmp", "{dir}good.csv"},
         "",
         2,
         "",
         {"is not calibrated"}},
        {"import, unknown map",
         {"import", s, "{ini}", "Nowhere.bmp", "{dir}good.csv"},
         "",
         2,
         "",
         {"no map \"Nowhere.bmp\""}},
        {"import, no file",
         {"import", s, "{ini}", "Worked.bmp"},
         "",
         2,
         "",
         {"import takes a map and a file"}},
        {"import help", {"import", "-h"}, "", 0, "~usage: quillmap-tool import", {}},
        // list
        {"list",
         {"list", s, "{ini}"},
         "",
         0,
         "Worked.bmp\tcalibrated\t1\nHalf.bmp\tnot calibrated\t0\nGhost.bmp\tcalibrated\t0\n",
         {}},
        // a settings file that a subcommand which only reads cannot read
        {"list, no settings file",
         {"list", s, "{dir}none.ini"},
         "",
         2,
         "",
         {"the settings file {dir}none.ini does not exist"}},
        {"convert, no settings file",
         {"convert", s, "{dir}none.ini", "Worked.bmp", "1", "1"},
         "",
         2,
         "",
         {"the settings file {dir}none.ini does not exist"}},
        {"export, no settings file",
         {"export", s, "{dir}none.ini", "--csv", "Worked.bmp"},
         "",
         2,
         "",
         {"the settings file {dir}none.ini does not exist"}},
        {"list, settings file is a folder",
         {"list", s, "{dir}sub"},
         "",
         2,
         "",
         {"{dir}sub is a folder, not a settings file"}},
        {"convert, settings file is a folder",
         {"convert", s, "{dir}sub", "Worked.bmp"},
         "",
         2,
         "",
         {"{dir}sub is a folder, not a settings file"}},
        {"list, settings file is a FIFO: said at once, never waited on",
         {"list", s, "{dir}fifo.ini"},
         "",
         2,
         "",
         {"{dir}fifo.ini is a FIFO, not a settings file"}},
        {"import, settings file is a FIFO",
         {"import", s, "{dir}fifo.ini", "Worked.bmp", "{dir}good.csv"},
         "",
         2,
         "",
         {"fifo.ini is a FIFO"}},
        {"list, settings file in a loop of links",
         {"list", s, "{dir}loop"},
         "",
         2,
         "",
         {"cannot read the settings file {dir}loop: Too many levels of symbolic links"}},
        {"empty --settings",
         {"list", s, ""},
         "",
         2,
         "",
         {"--settings needs a value, not an empty text"}},
        {"list, a map", {"list", s, "{ini}", "Worked.bmp"}, "", 2, "", {"list takes no map"}},
        {"list help", {"list", "--help"}, "", 0, "~usage: quillmap-tool list", {}},
        // the tool itself
        {"version",
         {"--version"},
         "",
         0,
         std::string("quillmap-tool ") + QUILLMAP_VERSION + "\n",
         {}},
        {"tool help", {"--help"}, "", 0, "~usage: quillmap-tool SUBCOMMAND", {}},
        {"no subcommand", {}, "", 2, "", {"usage: quillmap-tool SUBCOMMAND"}},
        {"unknown subcommand", {"frobnicate"}, "", 2, "", {"unknown subcommand \"frobnicate\""}},
    };
    const std::string dir = folder.Folder();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Puts the original back before each row, so the import row's new places can't reach later
        // rows, and the comparison at the end of the loop judges this run alone.
        folder.Write("Mercator.ini", kSettings);
        const ProgramResult result = RunTool(Expand(row.args, ini, dir), row.input);
        EXPECT_EQ(result.Status, row.status) << result.Err;
        // Expand works on lists, so the single text goes in as a list of one and is taken out
        // again.
        const std::string out = Expand({row.out}, ini, dir)[0];
        if (!out.empty() && out[0] == '~') {
            // rfind with start position 0 can match only at the very beginning, which makes this a
            // test for a prefix. The text after "~" must therefore open the output, while what
            // follows it is free.
            EXPECT_EQ(result.Out.rfind(out.substr(1), 0), 0u) << result.Out;
        } else {
            EXPECT_EQ(result.Out, out);
        }
        for (const std::string& part : Expand(row.errHas, ini, dir)) {
            EXPECT_NE(result.Err.find(part), std::string::npos) << "missing: " << part << "\n"
                                                                << result.Err;
        }
        // Messages never reach standard output.
        EXPECT_EQ(result.Out.find("quillmap-tool:"), std::string::npos);
        // Checks both directions: a row that should change the file fails if it didn't, and each
        // other row fails if a single byte differs.
        EXPECT_EQ(folder.Read("Mercator.ini") != kSettings, row.changesSettings);
    }
}

// What the table's import row wrote: each place as Add a location adds it, once, after the lines
// the section held.
// convert reads its standard input in blocks of 64 KiB (a file gives whole blocks): a line may
// start in one block and end in the next, or reach over a whole block, and is converted whole.
// Each row puts the line "300 300" so that it starts `before` bytes ahead of the first block's
// end, after lines of "1 1" and one line of "1", spaces and "1" that pads the rest.
TEST_F(ToolContract, LinesAcrossTheReadBlocksAreConvertedWhole) {
    // Has to equal the size in which the tool reads. With another value the target line would no
    // longer meet a block's edge, and the test would pass without checking anything of the kind.
    constexpr std::size_t Block = 65536;
    const std::string target = "300 300";
    const std::string one = Forward(1, 1);
    struct Row {
        const char* what;
        std::size_t before;  // bytes of the line in the first block
    };
    // The target has 7 characters and a newline, so 0, 1, 4, 7 and 8 bytes in the first block
    // cover both ends of the line, its middle, and the newline on either side of the edge.
    for (const Row row :
         {Row{"the line starts the second block", 0}, Row{"one character in the first block", 1},
          Row{"split in the middle", 4}, Row{"only the newline in the second block", target.size()},
          Row{"the newline ends the first block", target.size() + 1}}) {
        SCOPED_TRACE(row.what);
        const std::size_t prefix = Block - row.before;
        // Each "1 1" line takes 4 bytes, and at least 8 are held back for the padding line. For
        // before = 0 the prefix is 65536, giving 16382 lines and 8 bytes left; for before = 1 it
        // is 65535, giving 16381 lines and 11 bytes left. The remainder is always 8 to 11 bytes,
        // enough for a valid line.
        const std::size_t ones = (prefix - 8) / 4;
        std::string input;
        std::string expected;
        for (std::size_t k = 0; k < ones; ++k) {
            input += "1 1\n";
        }
        input += '1';
        // The 2 leaves room for the closing "1" and its newline. With before = 1 the input holds
        // 65525 bytes here, so 8 spaces are added and the line is 11 bytes long.
        input.append(prefix - input.size() - 2, ' ');
        input += "1\n";
        // Stops the test if the arithmetic above is off, since the target would then start at the
        // wrong byte and the comparison would prove nothing.
        ASSERT_EQ(input.size(), prefix);
        // Runs to ones inclusive: the padding line is also pixel 1 1, only with more blanks, and
        // yields one result more.
        for (std::size_t k = 0; k <= ones; ++k) {
            expected += one;
        }
        // The line after the target shows that reading carries on at the right byte once a split
        // line has been put together.
        input += target + "\n40 60\n";
        expected += Forward(300, 300) + Forward(40, 60);
        const ProgramResult result = RunTool({"convert", "--settings", ini, "Worked.bmp"}, input);
        EXPECT_EQ(result.Status, 0);
        EXPECT_EQ(result.Err.find("line "), std::string::npos) << result.Err;  // no line refused
        // Compares inside EXPECT_TRUE so that a failure prints only the tail of the output.
        // EXPECT_EQ would print both texts, each of more than 16000 lines.
        EXPECT_TRUE(result.Out == expected) << result.Out.substr(result.Out.size() - 200);
    }
    // A line longer than a block: the column, spaces over the whole second block, the row.
    const std::string input = "1 1\n300" + std::string(2 * Block, ' ') + "300\n1 1";
    const ProgramResult result = RunTool({"convert", "--settings", ini, "Worked.bmp"}, input);
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Err.find("line "), std::string::npos) << result.Err;
    EXPECT_EQ(result.Out, one + Forward(300, 300) + one);
}

TEST_F(ToolContract, ImportAddsTheLinesAsTheWindowDoes) {
    const ProgramResult result =
        RunTool({"import", "--settings", ini, "Worked.bmp", folder.File("good.csv")});
    ASSERT_EQ(result.Status, 0) << result.Err;
    // Opened only after the import has ended, so the list comes from the file as the tool left it.
    WindowCore window(folder.Folder(), "Worked.bmp");
    const LocationList& list = window.core.List;
    // Two lines were in the section and good.csv adds two. It is an ASSERT because the checks
    // below read entries 2 and 3.
    ASSERT_EQ(list.Count(), 4u);
    EXPECT_EQ(list.Text(0), "Four Corners;   36 59 56 ;  -109  2 42 ");
    EXPECT_EQ(list.Text(1), "Broken; 12");  // a line that does not read is kept as it was
    // "40 N" and "100 W" are stored in the list's own form: whole degrees, minutes and seconds in
    // padded columns, with west as a minus sign.
    EXPECT_EQ(list.Text(2), "A;   40  0  0 ;  -100  0  0 ");
    // 30.5 becomes 30 30 0 and -90.25 becomes -90 15 0. The quotes of the CSV field are gone, but
    // the comma stays part of the name.
    EXPECT_EQ(list.Text(3), "B, C;   30 30  0 ;  -90 15  0 ");
    const std::string settings = folder.Read("Mercator.ini");
    // The new keys go on from ListItem02 without a gap and in the order of the CSV rows, with the
    // same line ends as the rest of the file.
    EXPECT_NE(settings.find("ListItem03=A;   40  0  0 ;  -100  0  0 \r\n"
                            "ListItem04=B, C;   30 30  0 ;  -90 15  0 \r\n"),
              std::string::npos)
        << settings;
    // The other maps' sections are untouched.
    EXPECT_NE(settings.find("\r\n[Half.bmp]\r\nSname1=A\r\nLatitude1=10\r\nLongitude1=10\r\nY1=5"
                            "\r\nX1=5\r\n"),
              std::string::npos);
}

// The export's file is what the exchange layer makes of the list the window loads.
TEST_F(ToolContract, ExportWritesWhatTheWindowsListGives) {
    const std::string out = folder.File("places.geojson");
    ASSERT_EQ(RunTool({"export", "--settings", ini, "--geojson", "Worked.bmp", "-o", out}).Status,
              0);
    WindowCore window(folder.Folder(), "Worked.bmp");
    // Compares whole files, so a difference in number format, order or line ends fails as well as
    // a missing place.
    EXPECT_EQ(folder.Read("places.geojson"), PlacesToGeoJson(window.core.List).Bytes);
    const ProgramResult csv = RunTool({"export", "--settings", ini, "--csv", "Worked.bmp"});
    // Standard output must hold the exported bytes and nothing else, so the count of places
    // written has to go to standard error.
    EXPECT_EQ(csv.Out, PlacesToCsv(window.core.List).Bytes);
}

// Without --settings the tool uses the settings file the window uses: beside the program when
// its folder holds the data, and for an installed program the user's copy, seeded from the
// shipped file on first use.
TEST_F(ToolContract, DefaultSettingsFileIsTheWindowsOne) {
    TempFolder portable;
    // The program itself is copied because the default depends on the folder it runs from. That
    // folder holds no bitmap, so listing a map must not need one.
    std::filesystem::copy_file(QUILLMAP_TOOL, portable.Path() / "quillmap-tool");
    portable.Write("Mercator.ini", kSettings);
    const ProgramResult mine = RunProgram({portable.File("quillmap-tool"), "list"});
    EXPECT_EQ(mine.Status, 0) << mine.Err;
    EXPECT_EQ(mine.Out.rfind("Worked.bmp\tcalibrated\t1\n", 0), 0u) << mine.Out;

    TempFolder installed;
    // Lays out an installed program: the executable in bin, and the shipped data in share/quillmap
    // beside it.
    std::filesystem::create_directories(installed.Path() / "bin");
    std::filesystem::create_directories(installed.Path() / "share/quillmap");
    std::filesystem::copy_file(QUILLMAP_TOOL, installed.Path() / "bin/quillmap-tool");
    installed.Write("share/quillmap/Mercator.ini", kSettings);
    installed.Write("share/quillmap/USA.bmp", "BM");
    // Started through env so that the user's data folder lies inside the temporary one, which
    // keeps the run away from the real user's settings. The folder "data" doesn't exist yet, so
    // the tool has to create it.
    const ProgramResult seeded =
        RunProgram({"env", "XDG_DATA_HOME=" + installed.File("data"),
                    installed.File("bin/quillmap-tool"), "convert", "Worked.bmp", "40", "60"});
    EXPECT_EQ(seeded.Status, 0) << seeded.Err;
    // Pixel (40, 60) is the first scale point, so the answer is that place's stored latitude and
    // longitude rounded to 10 decimals. The result can thus be checked without the core.
    EXPECT_EQ(seeded.Out, "48.1666666667 -124.7333333333\n");
    // The user's copy must match the shipped file byte for byte: converting reads the settings and
    // adds nothing to them.
    EXPECT_EQ(installed.Read("data/quillmap/Mercator.ini"), kSettings);
}

// Twenty imports of one place each, started at once, are twenty changes of the file: each one
// adds its place to the list as the file holds it when its turn comes, so none is lost.
TEST_F(ToolContract, ParallelImportsLoseNoPlace) {
    constexpr int kImports = 20;
    // Each import gets its own input file, written before any child starts, so the settings file
    // is the only one that the children compete for.
    for (int i = 0; i < kImports; ++i) {
        folder.Write("one" + std::to_string(i) + ".csv",
                     "name,latitude,longitude\nPlace " + std::to_string(i) + ",40,-100\n");
    }
    std::vector<pid_t> children;
    for (int i = 0; i < kImports; ++i) {
        const std::string file = folder.File("one" + std::to_string(i) + ".csv");
        // Forks directly because RunTool returns only when the program has ended, which would run
        // the imports one after another and leave nothing to compete.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Discards the children's messages, which would otherwise mix with the test's own
            // output.
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, 1);
            dup2(devNull, 2);
            execl(QUILLMAP_TOOL, QUILLMAP_TOOL, "import", "--settings", ini.c_str(), "Worked.bmp",
                  file.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails; the parent then sees status 127 and the test fails.
            // _exit rather than exit keeps the child from flushing buffers and running exit
            // handlers that it inherited from the test program.
            _exit(127);
        }
        children.push_back(child);
    }
    // A second loop, so that every import is started before the first is waited for. The window
    // below may read the file only once all of them have finished.
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The exit status means something only if the child ended by itself, so that is asked
        // first. A child killed by a signal fails here too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    WindowCore window(folder.Folder(), "Worked.bmp");
    const LocationList& list = window.core.List;
    // The 2 lines from before plus 20 new ones. Together with the check of names below, this rules
    // out both a lost place and one added twice.
    ASSERT_EQ(list.Count(), 2u + kImports);
    // The order in which the imports get their turn isn't fixed, so the names are gathered in a
    // set and looked up, not compared by position.
    std::set<std::string> names;
    for (std::size_t k = 2; k < list.Count(); ++k) {
        // Takes the text before the first semicolon, so "Place 7;   40  0  0 ;  -100  0  0 " gives
        // "Place 7".
        names.emplace(list.Text(k).substr(0, list.Text(k).find(';')));
    }
    for (int i = 0; i < kImports; ++i) {
        EXPECT_EQ(names.count("Place " + std::to_string(i)), 1u) << i;
    }
}

// A bitmap path whose size differs from the one the section was saved for is not mapped by that
// section's calibration.
TEST_F(ToolContract, ABitmapOfAnotherSizeIsRefusedNamingBothSizes) {
    // A bitmap that is all header: 14 bytes of file header and 40 of info header, without pixels.
    // The fields are little-endian, and 100 and 50 each fit in the lowest byte, so the zeros
    // already there complete them.
    std::string bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[14] = 40;
    bmp[18] = 100;  // width 100
    bmp[22] = 50;   // height 50
    // The copy keeps the name Worked.bmp in another folder, so it still leads to the section
    // [Worked.bmp] and only its size tells it apart.
    std::filesystem::create_directory(folder.File("copy"));
    folder.Write("copy/Worked.bmp", bmp);
    std::string settings = kSettings;
    // Puts the two size keys before the first list line, which lies in Worked.bmp's section. Only
    // the 2 characters of the line end are replaced, and the new text begins and ends with one, so
    // the lines on both sides stay whole.
    settings.replace(settings.find("\r\nListItem01"), 2,
                     "\r\nBitmapWidth=640\r\nBitmapHeight=600\r\n");
    folder.Write("Mercator.ini", settings);
    const ProgramResult result =
        RunTool({"convert", "--settings", ini, folder.File("copy/Worked.bmp"), "10", "10"});
    EXPECT_EQ(result.Status, 2);
    // 640 x 600 comes from the section and 100 x 50 from the bitmap's header. Both must be named,
    // so that the user can tell which of the two is off.
    EXPECT_NE(result.Err.find("640 x 600"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("100 x 50"), std::string::npos) << result.Err;
    // The refusal comes before any conversion: there isn't even the "*" that stands for a bad
    // line.
    EXPECT_EQ(result.Out, "");
    // Given by its section name, the map is the stored one.
    EXPECT_EQ(RunTool({"convert", "--settings", ini, "Worked.bmp", "10", "10"}).Status, 0);
}
