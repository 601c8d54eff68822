// quillmap-tool route: the great circle and the rhumb line between two places on the WGS84
// ellipsoid, by the same GeographicLib solvers the window's Measure uses.

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/LineStream.h"
#include "cli/Tool.h"
#include "geodesy/RouteFigures.h"
#include "model/PlaceCheck.h"
#include "platform/Format.h"
#include "platform/InputFile.h"

namespace {
constexpr std::string_view kHelp =
    R"(usage: quillmap-tool route "LAT;LON" "LAT;LON"
       quillmap-tool route [-] <PAIRS

Prints the routes from the first place to the second, each the short way round, on the WGS84
ellipsoid, as exactly two lines:
  great-circle DISTANCE INITIAL FINAL
  rhumb DISTANCE BEARING
Distances are in metres with 3 decimals; bearings in degrees clockwise from north, in
(-180, 180], with 9 decimals (INITIAL at the first place, FINAL at the second, BEARING the
rhumb line's constant bearing). A place is "LAT;LON", two angle texts in any form the program
reads ("47 36 35 N;122 19 59 W", "-33.8688;151.2093") or decimal degrees, whose decimal mark
may be "." or ","; a latitude must lie strictly between -90 and 90 degrees.
With no places (or "-"), reads one pair a line from standard input, "LAT;LON;LAT;LON", and
writes the two lines of each pair in turn; empty lines, lines of blanks and "#" comment lines are
written through unchanged. A line that does not read gives one line "*" on standard output and
"line N: why" on standard error, and the exit status is then 1.
Exit status: 0 done, 1 a place did not read, 2 usage error.
)";

constexpr int DistanceDecimals = 3;
constexpr int BearingDecimals = 9;

// A bearing with BearingDecimals decimals in (-180, 180]: rounding may carry -179.9999999996
// to -180, which is written as 180.
std::string BearingText(long double bearing) {
    // Must stay ten to the power of BearingDecimals, so that the rounding below falls on the last
    // decimal printed; the assertion stops a build in which only the number of decimals was
    // changed.
    constexpr long double scale = 1e9L;
    static_assert(BearingDecimals == 9);
    // Rounding has to come before the range test. -179.9999999996 is still above -180 and would
    // pass the test, and FormatFixed would then round it to the -180 that the range excludes.
    long double rounded = std::round(bearing * scale) / scale;
    if (rounded <= -180.0L) {
        rounded += 360.0L;
    } else if (rounded > 180.0L) {
        // One turn is taken off at most, so 190 becomes -170; a bearing several turns out would
        // not be brought into range.
        rounded -= 360.0L;
    }
    // A tiny negative bearing rounds to -0.0, which compares equal to 0 and is replaced by a
    // positive zero.
    return FormatFixed(rounded == 0 ? 0.0L : rounded, BearingDecimals);  // no "-0.000000000"
}

// Appends the two lines of the routes from `from` to `to` to `out`.
void AppendRoutes(GeoPoint from, GeoPoint to, std::string& out) {
    // The result is dereferenced without a test, so both places must be ones MeasureRoute can
    // measure. The two callers take them from ReadPlace, which turns down a latitude that
    // LatitudeProblem objects to.
    const RouteFigures figures = *MeasureRoute(from, to);
    out += "great-circle ";
    out += FormatFixed(figures.GreatCircleDistance, DistanceDecimals);
    out += ' ';
    out += BearingText(figures.InitialBearing);
    out += ' ';
    out += BearingText(figures.FinalBearing);
    out += "\nrhumb ";
    out += FormatFixed(figures.RhumbDistance, DistanceDecimals);
    out += ' ';
    out += BearingText(figures.RhumbBearing);
    out += '\n';
}

// One line of standard input, "LAT;LON;LAT;LON": the first place is the text up to its second
// ";", the second place the rest.
bool RoutesOfLine(std::string_view line, std::string& out, std::string& why) {
    // ConvertLines cuts at the line feed only, so a CRLF line arrives with its "\r", which would
    // otherwise end up in the last longitude text.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    const std::size_t first = line.find(';');
    // With no ";" at all, `second` takes over npos, so the one test below covers both a missing
    // first and a missing second separator. In "1;2;3;4" they stand at 1 and 3, which gives the
    // places "1;2" and "3;4".
    const std::size_t second = first == std::string_view::npos ? first : line.find(';', first + 1);
    if (second == std::string_view::npos) {
        why = "expected two places, \"LAT;LON;LAT;LON\"";
        return false;
    }
    GeoPoint from;
    GeoPoint to;
    // Both places are read before anything is appended, so a failing line leaves `out` untouched,
    // as ConvertLines needs for its "*". A line with only three numbers, "1;2;3", fails here, as
    // its second place "3" has no ";".
    if (!ReadPlace(std::string(line.substr(0, second)), "first", from, why) ||
        !ReadPlace(std::string(line.substr(second + 1)), "second", to, why)) {
        return false;
    }
    AppendRoutes(from, to, out);
    return true;
}

int RunRoute(const std::vector<std::string>& arguments) {
    const Arguments args = ParseArguments(arguments, {}, {});
    const std::size_t count = args.Positionals.size();
    // ParseArguments passes a lone "-" on as a positional, so it can be recognised here. A single
    // place is not taken for a stream and ends in the usage error below.
    if (count == 0 || (count == 1 && IsStandardStream(args.Positionals[0]))) {
        return ConvertLines(RoutesOfLine);
    }
    if (count != 2) {
        throw UsageError("route takes two places, \"LAT;LON\" \"LAT;LON\", or none");
    }
    GeoPoint from;
    GeoPoint to;
    std::string why;
    if (!ReadPlace(args.Positionals[0], "first", from, why) ||
        !ReadPlace(args.Positionals[1], "second", to, why)) {
        ToolMessage(why);
        return ExitBadInput;
    }
    std::string out;
    // The same function serves the lines of standard input, so a pair gives the same two lines
    // either way.
    AppendRoutes(from, to, out);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return ExitDone;
}
}  // namespace

extern const Subcommand RouteCommand{
    "route", "the great circle and the rhumb line between two places", kHelp, RunRoute};
