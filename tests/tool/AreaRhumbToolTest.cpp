// quillmap-tool area and rhumb: the areas and perimeters Planimeter prints (-R for rhumb edges),
// the end points RhumbSolve prints, the distance to the pole, the map ratio of a moved region,
// and bad input by the tool's contract.

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "support/GeographicLibTools.h"
#include "tool/ToolSupport.h"

namespace {

// Each word is parsed through a stream of its own, so a label such as "area" fails alone and is
// skipped without stopping the outer loop. The result holds the numbers in printed order, without
// their labels, so callers check the labels themselves.
std::vector<long double> NumbersOf(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::vector<long double> numbers;
    std::string word;
    while (in >> word) {
        std::istringstream one(word);
        one.imbue(std::locale::classic());
        long double v = 0;
        if (one >> v) {
            numbers.push_back(v);
        }
    }
    return numbers;
}

struct Region {
    const char* what;
    std::vector<std::string> corners;  // "LAT;LON"
};

// The corners run in both directions on purpose: the box is counter-clockwise and the second
// region clockwise, which changes the sign of the area Planimeter prints.
const Region kRegions[] = {
    {"a box the size of Greenland", {"60;-50", "60;-20", "70;-20", "70;-50"}},
    {"clockwise across the antimeridian", {"-5;175", "-10;-175", "-20;-170", "-20;170"}},
    {"a thin triangle", {"0;0", "0.001;10", "-0.001;20"}},
};

// Turns "60;-50" into the line "60 -50". The corner is copied because it is edited in place, and
// it must hold a semicolon, or find gives npos and the index is out of range.
std::string SolverInput(const Region& region) {
    std::string input;
    for (std::string corner : region.corners) {
        corner[corner.find(';')] = ' ';
        input += corner + "\n";
    }
    return input;
}

TEST(AreaTool, PrintsWhatPlanimeterPrints) {
    for (const Region& region : kRegions) {
        SCOPED_TRACE(region.what);
        for (const bool rhumb : {true, false}) {
            std::vector<std::string> args = {"area"};
            // The defaults are opposite: the tool takes rhumb edges unless told --geodesic, while
            // Planimeter takes geodesic edges unless given -R.
            if (!rhumb) {
                args.push_back("--geodesic");
            }
            args.insert(args.end(), region.corners.begin(), region.corners.end());
            const ProgramResult ours = RunTool(args);
            ASSERT_EQ(ours.Status, 0) << ours.Err;
            // NumbersOf drops the labels, so this check is what ties got[0] to the area.
            ASSERT_EQ(ours.Out.rfind("area ", 0), 0u) << ours.Out;
            const std::vector<long double> got = NumbersOf(ours.Out);
            std::vector<std::string> solver = {"Planimeter", "-p", "6"};
            if (rhumb) {
                solver.push_back("-R");
            }
            const ProgramResult theirs = RunProgram(solver, SolverInput(region));
            ASSERT_EQ(theirs.Status, 0) << theirs.Err;
            const std::vector<long double> want = NumbersOf(theirs.Out);  // count perimeter area
            ASSERT_EQ(got.size(), 2u);
            ASSERT_EQ(want.size(), 3u);
            // The tool's area is compared with Planimeter's without its sign. The tolerance grows
            // with the region: an area of 1e12 may differ by 1000.1.
            EXPECT_NEAR(got[0], std::fabs(want[2]), 1e-9L * std::fabs(want[2]) + 0.1L);
            EXPECT_NEAR(got[1], want[1], 0.0005L + 1e-6L);  // 3 decimals printed
        }
        // The same corners, one a line from standard input.
        std::vector<std::string> args = {"area"};
        args.insert(args.end(), region.corners.begin(), region.corners.end());
        std::string lines = "\n";  // blank lines are skipped
        for (const std::string& corner : region.corners) {
            lines += corner + "\n";
        }
        // Neither run passes --geodesic, so both use the default edges and must print the same
        // text.
        EXPECT_EQ(RunTool({"area"}, lines).Out, RunTool(args).Out);
    }
}

TEST(AreaTool, MapRatioOfAMovedRegion) {
    // A small square moved from 47.5 N to 32.7 N looks cos^2(47.5)/cos^2(32.7) as large, times
    // WGS84's ratio of curvatures (1.0034 between these latitudes).
    const ProgramResult result = RunTool(
        {"area", "--moved-to", "32.7;10", "47.49;0", "47.49;0.02", "47.51;0.02", "47.51;0"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    const std::vector<long double> numbers = NumbersOf(result.Out);
    ASSERT_EQ(numbers.size(), 3u) << result.Out;
    EXPECT_NE(result.Out.find("\nmap-ratio "), std::string::npos);
    // The formula gives 0.4564 / 0.7081 * 1.0034 = 0.6467, and the tolerance covers the rounding
    // of these factors. The ratio is the third number, after the area and the perimeter.
    EXPECT_NEAR(numbers[2], 0.6468L, 5e-4L);
}

TEST(RhumbTool, EndPointsAsRhumbSolveAndTheDistanceToThePole) {
    const char* lines[] = {"38.7 -9.1 45 1000000", "-33.9 151.2 100 3000000", "10 170 90 2000000"};
    // Row i is the same problem as lines[i]. The second is written differently on purpose: 33 54 S
    // is -33.9, 151 12 E is 151.2 and 3e6 is 3000000. The third runs east from 170 across the
    // antimeridian.
    const std::vector<std::vector<std::string>> ours = {
        {"rhumb", "38.7;-9.1", "45", "1000000"},
        {"rhumb", "33 54 S;151 12 E", "100", "3e6"},
        {"rhumb", "10;170", "90", "2000000"},
    };
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const ProgramResult theirs =
            RunProgram({"RhumbSolve", "-p", "9"}, std::string(lines[i]) + "\n");
        const std::vector<long double> want = NumbersOf(theirs.Out);
        const ProgramResult result = RunTool(ours[i]);
        ASSERT_EQ(result.Status, 0) << result.Err;
        const std::vector<long double> got = NumbersOf(result.Out);
        ASSERT_EQ(got.size(), 2u) << result.Out;
        EXPECT_NEAR(got[0], want[0], 1e-9L) << lines[i];
        // Longitudes are compared as angles because one meridian has several spellings, such as
        // 188 and -172.
        EXPECT_LE(AngleApart(got[1], want[1]), 1e-9L) << lines[i];
    }
    // Along a rhumb line the distance to the pole is the meridian distance divided by the cosine
    // of the bearing: 10001965.729 / cos(45) = 14144915.585. Due east or west the latitude stays
    // the same, so the pole is never reached and the answer is inf.
    EXPECT_EQ(RunTool({"rhumb", "--to-pole", "0;0", "45"}).Out, "14144915.585\n");
    EXPECT_EQ(RunTool({"rhumb", "--to-pole", "0;0", "0"}).Out, "10001965.729\n");
    EXPECT_EQ(RunTool({"rhumb", "--to-pole", "40;0", "90"}).Out, "inf\n");
    EXPECT_EQ(RunTool({"rhumb", "--to-pole", "40;0", "270 0 0"}).Out, "inf\n");
}

TEST(AreaAndRhumbTools, BadInputAndUsageErrors) {
    struct Row {
        std::vector<std::string> args;
        int status;
        const char* errHas;
    };
    // In these rows status 1 goes with corners, bearings or distances that cannot be used, and
    // status 2 with wrong options, option values or argument counts. An empty errHas is found in
    // any text, so those rows check only the status and the empty output.
    const Row rows[] = {
        {{"area", "1;1", "2;2"}, 1, "no area"},
        {{"area", "1;1", "2;x", "3;1"}, 1, "corner 2's"},
        {{"area", "--moved-to", "95;0", "1;1", "2;2", "3;1"}, 2, "strictly between -90 and 90"},
        {{"area", "--nope", "1;1"}, 2, ""},
        {{"rhumb", "1;1", "45"}, 2, "distance"},
        {{"rhumb", "1;1", "45", "far"}, 1, "not a number"},
        {{"rhumb", "1;1", "east", "10"}, 1, "bearing"},
        {{"rhumb", "--to-pole", "1;1", "45", "10"}, 2, ""},
    };
    for (const Row& row : rows) {
        const ProgramResult result = RunTool(row.args);
        // The second argument labels a failure, so each row needs at least two.
        EXPECT_EQ(result.Status, row.status) << row.args[1] << ' ' << result.Err;
        EXPECT_EQ(result.Out, "") << row.args[1];
        EXPECT_NE(result.Err.find(row.errHas), std::string::npos) << result.Err;
    }
}

}  // namespace
