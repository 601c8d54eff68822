// quillmap-tool route: exactly two lines, "great-circle DISTANCE INITIAL FINAL" and "rhumb
// DISTANCE BEARING", with 3 and 9 decimals, equal to what GeographicLib's own solvers print for
// the same places; angle texts in any form the program reads; bad places and usage errors by
// the tool's contract.

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/GeographicLibTools.h"
#include "tool/ToolSupport.h"

namespace {

// Checks the route command against independent answers: the two solver programs get all pairs in
// one batch, the tool one pair a run, and the numbers must agree within the rounding of the
// printed decimals. Single runs with decimal degrees then serve as the reference for other ways of
// giving the same places, compared as whole text. Errors are checked by exit status and a piece of
// the message.
struct Places {
    const char* what;
    const char* from;  // "LAT;LON" in decimal degrees
    const char* to;
};

// Beyond plain routes these sit on special cases: from longitude 170 to -165 the short way is 25
// degrees, not 335, and equal places have no natural bearing. Entries must stay in decimal
// degrees, since SolverLine only swaps semicolons for spaces.
const Places kRoutes[] = {
    {"Seattle to Miami", "47.6062;-122.3321", "25.7617;-80.1918"},
    {"Lisbon to the North Cape", "38.7223;-9.1393", "71.1725;25.7839"},
    {"Sydney to London", "-33.8688;151.2093", "51.5074;-0.1278"},
    {"across the antimeridian", "52;170", "55;-165"},
    {"nearly antipodal", "30;0", "-29.9;179.8"},
    {"along the equator", "0;10", "0;80"},
    {"due south along a meridian", "10;5", "-10;5"},
    {"next to the pole", "45;30", "89.9999999;0"},
    {"the same place", "10;10", "10;10"},
};

// Joins both places into the one line of four numbers the solvers read: "52;170" and "55;-165"
// become "52 170 55 -165".
std::string SolverLine(const Places& p) {
    std::string line = std::string(p.from) + " " + p.to;
    for (char& c : line) {
        c = c == ';' ? ' ' : c;
    }
    return line;
}

// Reading stops at the first thing that is not a number, without an error, so an empty or shorter
// result is possible. The classic locale keeps the point as decimal mark whatever the global
// locale is.
std::vector<long double> Numbers(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::vector<long double> numbers;
    for (long double v = 0; in >> v;) {
        numbers.push_back(v);
    }
    return numbers;
}

TEST(RouteTool, PrintsWhatGeographicLibsSolversPrint) {
    std::vector<std::string> lines;
    for (const Places& p : kRoutes) {
        lines.push_back(SolverLine(p));
    }
    const auto geodesics = SolveInverse("GeodSolve", lines);
    const auto rhumbs = SolveInverse("RhumbSolve", lines);
    ASSERT_EQ(geodesics.size(), std::size(kRoutes));
    ASSERT_EQ(rhumbs.size(), std::size(kRoutes));
    // regex_match has to cover the whole output, so an extra line or a missing newline fails.
    // Groups 1 to 3 are the great-circle values, 4 and 5 the rhumb ones.
    const std::regex form(
        "great-circle (-?[0-9]+\\.[0-9]{3}) (-?[0-9]+\\.[0-9]{9}) (-?[0-9]+\\.[0-9]{9})\n"
        "rhumb (-?[0-9]+\\.[0-9]{3}) (-?[0-9]+\\.[0-9]{9})\n");
    // Half a unit in the last decimal printed, and a hair for the solvers' own rounding.
    const long double metres = 0.0005L + 1e-9L;
    const long double degrees = 5e-10L + 1e-13L;
    for (std::size_t i = 0; i < std::size(kRoutes); ++i) {
        const Places& p = kRoutes[i];
        SCOPED_TRACE(p.what);
        const ProgramResult result = RunTool({"route", p.from, p.to});
        ASSERT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(result.Err, "");
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(result.Out, parts, form)) << result.Out;
        const std::vector<long double> g = geodesics[i];
        const std::vector<long double> r = rhumbs[i];
        ASSERT_EQ(g.size(), 3u);
        ASSERT_EQ(r.size(), 3u);
        const auto number = [&](int k) { return Numbers(parts[k].str()).at(0); };
        // The solvers put bearings first and the distance last, the tool the distance first, hence
        // group 1 against g[2] and group 4 against r[1].
        EXPECT_NEAR(number(1), g[2], metres);
        // 180 and -180 are the same direction though they differ by 360, so bearings are compared
        // as angles.
        EXPECT_LE(AngleApart(number(2), g[0]), degrees);
        EXPECT_LE(AngleApart(number(3), g[1]), degrees);
        EXPECT_NEAR(number(4), r[1], metres);
        EXPECT_LE(AngleApart(number(5), r[0]), degrees);
        // Comparing directions cannot tell -180 from 180, so the half-open range is checked on the
        // printed numbers here.
        for (const int k : {2, 3, 5}) {
            EXPECT_GT(number(k), -180.0L);
            EXPECT_LE(number(k), 180.0L);
        }
    }
}

// With no places, one pair a line from standard input: each pair's two lines as its own run
// prints them, comments and blank lines through unchanged, a bad line one "*".
TEST(RouteTool, ReadsPairsFromStandardInput) {
    std::string input = "# routes\n";
    std::string expected = "# routes\n";
    for (const Places& p : kRoutes) {
        input += std::string(p.from) + ";" + p.to + "\n";
        expected += RunTool({"route", p.from, p.to}).Out;
    }
    input +=
        "\n  \t\n47 36 36 N;122 19 48 W;25 45 N;80 12 W\r\n47,61;-122,33;25,75;-80,2\n"
        "1;2;3\n95;0;1;1\n10;10;10;10";
    const std::string dms = RunTool({"route", "47.61;-122.33", "25.75;-80.2"}).Out;
    expected += "\n  \t\n" + dms + dms + "*\n*\n" + RunTool({"route", "10;10", "10;10"}).Out;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"route"}, std::vector<std::string>{"route", "-"}}) {
        const ProgramResult result = RunTool(args, input);
        EXPECT_EQ(result.Status, 1);
        EXPECT_EQ(result.Out, expected);
        EXPECT_NE(result.Err.find("line 15: the second place \"3\" is not \"LAT;LON\""),
                  std::string::npos)
            << result.Err;
        EXPECT_NE(
            result.Err.find(
                "line 16: the first place: the latitude 95 is not strictly between -90 and 90"),
            std::string::npos)
            << result.Err;
    }
}

// A bearing just west of due south, -179.99999999997, rounds to -180 at 9 decimals: it is
// written as 180, inside (-180, 180] as the help says.
TEST(RouteTool, BearingsStayInsideTheirRangeAfterRounding) {
    const ProgramResult result = RunTool({"route", "10;0.00000000001", "-10;0"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    // The bearing lies about 3e-11 from -180, far less than half of the last decimal, 5e-10, so
    // rounding carries it onto the excluded end.
    EXPECT_EQ(result.Out,
              "great-circle 2211709.666 180.000000000 180.000000000\n"
              "rhumb 2211709.666 180.000000000\n");
}

TEST(RouteTool, ReadsAngleTextsInEveryForm) {
    const std::string decimal = RunTool({"route", "-33.8688;151.2093", "51.5074;-0.1278"}).Out;
    // Without this, runs that all fail with empty output would compare as equal.
    ASSERT_FALSE(decimal.empty());
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"33.8688 S;151.2093 E", "51.5074 N;0.1278 W"},
             {"S33.8688;E151.2093", "N51.5074;W0.1278"},
             {" -33.8688 ; 151.2093 ", "51.5074;-0.1278"},
         }) {
        const ProgramResult result = RunTool({"route", from, to});
        EXPECT_EQ(result.Status, 0) << from << " " << result.Err;
        EXPECT_EQ(result.Out, decimal) << from;
    }
    // Degrees, minutes and seconds: 47 36 36 N is 47.61 exactly.
    const ProgramResult dms = RunTool({"route", "47 36 36 N;122 19 48 W", "25 45 N;80 12 W"});
    EXPECT_EQ(dms.Status, 0) << dms.Err;
    EXPECT_EQ(dms.Out, RunTool({"route", "47.61;-122.33", "25.75;-80.2"}).Out);
}

// Places that cannot be used end with status 1, a command line that is wrong in itself with 2;
// neither may leave anything on standard output.
TEST(RouteTool, BadPlacesAndUsageErrors) {
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string errHas;
    };
    const Row rows[] = {
        {{"route", "47.6 -122.3", "25.7;-80.2"}, 1, "the first place \"47.6 -122.3\" is not"},
        {{"route", "47.6;-122.3", "forty;-80.2"},
         1,
         "the second place: the latitude does not read"},
        {{"route", "47.6;-122.3;1", "25.7;-80.2"}, 1, "the first place: the longitude"},
        // Only latitudes that exist: strictly between -90 and 90 degrees.
        {{"route", "95;0", "25.7;-80.2"}, 1, "the first place: the latitude 95 is not strictly"},
        {{"route", "0;0", "90;0"}, 1, "the second place: the latitude 90 is not strictly"},
        {{"route", "-90;0", "0;0"}, 1, "the first place: the latitude -90 is not strictly"},
        {{"route", "90.0000001;0", "0;0"}, 1, "the latitude 90.0000001 is not strictly"},
        {{"route", "0;0", "1000;0"}, 1, "the latitude 1000 is not strictly"},
        {{"route", "0;0", "1e308;0"}, 1, "the latitude 1E308 is not strictly"},
        {{"route", "47.6;", "25.7;-80.2"}, 1, "the first place: the longitude"},
        {{"route", "47.6;-122.3"}, 2, "route takes two places"},
        {{"route", "1;1", "2;2", "3;3"}, 2, "route takes two places"},
        {{"route", "--bogus", "1;1", "2;2"}, 2, "unknown option --bogus"},
    };
    for (const Row& row : rows) {
        // Rows that start with the same place, such as "0;0", share this trace; the error text
        // printed below tells them apart.
        SCOPED_TRACE(row.args.size() > 1 ? row.args[1] : "");
        const ProgramResult result = RunTool(row.args);
        EXPECT_EQ(result.Status, row.status) << result.Err;
        EXPECT_EQ(result.Out, "");
        EXPECT_NE(result.Err.find(row.errHas), std::string::npos) << result.Err;
    }
    const ProgramResult help = RunTool({"route", "--help"});
    EXPECT_EQ(help.Status, 0);
    // rfind from position 0 can match only at the very start, so the usage line has to come first.
    EXPECT_EQ(help.Out.rfind("usage: quillmap-tool route \"LAT;LON\" \"LAT;LON\"\n", 0), 0u);
    const ProgramResult list = RunTool({"--help"});
    EXPECT_NE(list.Out.find("route"), std::string::npos) << list.Out;
}

}  // namespace
