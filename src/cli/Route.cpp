// quillmap-tool route: the great circle and the rhumb line between two places on the WGS84
// ellipsoid, by the same GeographicLib solvers the window's Measure uses.

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/Tool.h"
#include "geodesy/RouteFigures.h"
#include "model/PlaceCheck.h"
#include "platform/Format.h"

namespace {
constexpr std::string_view kHelp =
    R"(usage: quillmap-tool route "LAT;LON" "LAT;LON"

Prints the routes from the first place to the second, each the short way round, on the WGS84
ellipsoid, as exactly two lines:
  great-circle DISTANCE INITIAL FINAL
  rhumb DISTANCE BEARING
Distances are in metres with 3 decimals; bearings in degrees clockwise from north, in
(-180, 180], with 9 decimals (INITIAL at the first place, FINAL at the second, BEARING the
rhumb line's constant bearing). A place is "LAT;LON", two angle texts in any form the program
reads ("47 36 35 N;122 19 59 W", "-33.8688;151.2093"); a latitude must lie strictly between -90
and 90 degrees.
Exit status: 0 done, 1 a place did not read, 2 usage error.
)";

constexpr int DistanceDecimals = 3;
constexpr int BearingDecimals = 9;

// A bearing with BearingDecimals decimals in (-180, 180]: rounding may carry -179.9999999996
// to -180, which is written as 180.
std::string BearingText(long double bearing) {
    constexpr long double scale = 1e9L;
    static_assert(BearingDecimals == 9);
    long double rounded = std::round(bearing * scale) / scale;
    if (rounded <= -180.0L) {
        rounded += 360.0L;
    } else if (rounded > 180.0L) {
        rounded -= 360.0L;
    }
    return FormatFixed(rounded == 0 ? 0.0L : rounded, BearingDecimals);  // no "-0.000000000"
}

int RunRoute(const std::vector<std::string>& arguments) {
    const Arguments args = ParseArguments(arguments, {}, {});
    if (args.Positionals.size() != 2) {
        throw UsageError("route takes two places, \"LAT;LON\" \"LAT;LON\"");
    }
    GeoPoint from;
    GeoPoint to;
    std::string why;
    if (!ReadPlace(args.Positionals[0], "first", from, why) ||
        !ReadPlace(args.Positionals[1], "second", to, why)) {
        ToolMessage(why);
        return ExitBadInput;
    }
    const RouteFigures figures = *MeasureRoute(from, to);
    const std::string out =
        "great-circle " + FormatFixed(figures.GreatCircleDistance, DistanceDecimals) + ' ' +
        BearingText(figures.InitialBearing) + ' ' + BearingText(figures.FinalBearing) + "\nrhumb " +
        FormatFixed(figures.RhumbDistance, DistanceDecimals) + ' ' +
        BearingText(figures.RhumbBearing) + '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    return ExitDone;
}
}  // namespace

extern const Subcommand RouteCommand{
    "route", "the great circle and the rhumb line between two places", kHelp, RunRoute};
