// quillmap-tool rhumb: where the rhumb line from a place at a constant bearing ends, on the WGS84
// ellipsoid (GeographicLib's Rhumb), and how far it runs to the pole.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/Tool.h"
#include "exchange/PlaceImport.h"
#include "geodesy/AuthalicSphere.h"
#include "geodesy/RhumbReach.h"
#include "platform/Format.h"

namespace {
constexpr std::string_view kHelp =
    R"(usage: quillmap-tool rhumb "LAT;LON" BEARING DISTANCE
       quillmap-tool rhumb --to-pole "LAT;LON" BEARING

Prints the end of the rhumb line (the line of constant compass bearing) that starts at the
place and runs DISTANCE metres at BEARING (an angle text, degrees clockwise from north) on the
WGS84 ellipsoid, as "LAT LON" in degrees with 9 decimals, the longitude in [-180, 180].
With --to-pole it prints instead the distance in metres (3 decimals) along the line to the pole
it spirals into, or "inf" for due east and due west, which never reach it.
A place is "LAT;LON", two angle texts in any form the program reads.
Exit status: 0 done, 1 the place, the bearing or the distance did not read, 2 usage error.
)";

constexpr int DegreeDecimals = 9;
constexpr int DistanceDecimals = 3;

// The whole text has to be one finite number: "100m" fails because parsing stops before the "m",
// and "inf" and "nan" parse but fail isfinite. from_chars ignores the locale, so the decimal mark
// is "." whatever main has set, and it takes neither a leading blank nor a "+". A negative
// distance passes.
bool ReadDistance(const std::string& text, long double& metres, std::string& why) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, metres);
    if (result.ec == std::errc() && result.ptr == end && std::isfinite(metres)) {
        return true;
    }
    why = "the distance \"" + text + "\" is not a number of metres";
    return false;
}

int RunRhumb(const std::vector<std::string>& arguments) {
    const Arguments args = ParseArguments(arguments, {"--to-pole"}, {});
    const bool toPole = args.Has("--to-pole");
    // A negative bearing such as "-45" is counted here too, since ParseArguments takes "-"
    // followed by a digit or "." as a number.
    if (args.Positionals.size() != (toPole ? 2u : 3u)) {
        throw UsageError(toPole ? "rhumb --to-pole takes a place and a bearing"
                                : "rhumb takes a place, a bearing and a distance");
    }
    GeoPoint from;
    long double bearing = 0;
    long double distance = 0;
    std::string why;
    // Reading stops at the first text that fails, so `why` speaks of that one. Positionals[2]
    // exists only without --to-pole, which is why `toPole` is tested before it is touched.
    if (!ReadPlace(args.Positionals[0], "start", from, why) ||
        !ReadAngle(args.Positionals[1], "bearing", bearing, why) ||
        (!toPole && !ReadDistance(args.Positionals[2], distance, why))) {
        ToolMessage(why);
        return ExitBadInput;
    }
    std::string out;
    if (toPole) {
        // An empty result means that the line never comes to a pole; it is printed as "inf" and
        // still counts as success.
        const auto metres = RhumbDistanceToPole(from, bearing);
        out = metres ? FormatFixed(*metres, DistanceDecimals) : "inf";
    } else {
        const GeoPoint end = RhumbEnd(from, bearing, distance);
        // The range the help promises for the longitude rests on this unwrapping towards 0.
        out = FormatFixed(end.Latitude, DegreeDecimals) + ' ' +
              FormatFixed(UnwrapTowards(end.Longitude, 0), DegreeDecimals);
    }
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    return ExitDone;
}
}  // namespace

// A const at namespace scope is private to its source file by default; without `extern` the table
// in Subcommands.cpp would not link to this row.
extern const Subcommand RhumbCommand{
    "rhumb", "where a rhumb line at a bearing ends, and how far it runs to the pole", kHelp,
    RunRhumb};
