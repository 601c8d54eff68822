// quillmap-tool area: the area and perimeter of a region on the WGS84 ellipsoid, with rhumb
// edges (the straight lines of a Mercator map) or geodesic ones, by GeographicLib's
// PolygonArea, and what a Mercator map makes of its size when it is moved.

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/Tool.h"
#include "geodesy/RegionArea.h"
#include "geodesy/RegionMove.h"
#include "platform/Format.h"

namespace {
// RunArea's ParseArguments call repeats these option names, and the two constants below set the
// decimals promised here, so they must change together.
constexpr std::string_view kHelp =
    R"(usage: quillmap-tool area [--geodesic] [--moved-to "LAT;LON"] "LAT;LON" "LAT;LON" "LAT;LON" ...

Prints the area and the perimeter of the region whose corners are the places given (or, with
none given, one place a line from standard input; blank lines are skipped), the last corner
joined to the first, on the WGS84 ellipsoid:
  area AREA PERIMETER
in square metres and metres with 3 decimals, the area absolute whichever way round the corners
run. The edges are rhumb lines, the straight lines of a Mercator map; with --geodesic they are
geodesics, the shortest paths.
With --moved-to "LAT;LON" a second line
  map-ratio RATIO
gives the region's area on a Mercator map once its centre is moved to that place on the globe
(keeping its area on the ground) over its area on the map where it is, with 9 decimals.
A place is "LAT;LON", two angle texts in any form the program reads.
Exit status: 0 done, 1 a place did not read or the corners enclose no area, 2 usage error.
)";

constexpr int Decimals = 3;
constexpr int RatioDecimals = 9;

// Standard input is read when no places are given as arguments. Reading stops at the first place
// that fails, and corners then still holds the ones before it.
bool ReadCorners(const std::vector<std::string>& given, GroundOutline& corners) {
    std::vector<std::string> texts = given;
    if (texts.empty()) {
        for (std::string line; std::getline(std::cin, line);) {
            // The carriage return counts as blank, so an empty line of a CRLF file is skipped too.
            if (line.find_first_not_of(" \t\r") != std::string::npos) {
                texts.push_back(line);
            }
        }
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        GeoPoint place;
        std::string why;
        const std::string which = "corner " + std::to_string(i + 1) + "'s";
        if (!ReadPlace(texts[i], which.c_str(), place, why)) {
            ToolMessage(why);
            return false;
        }
        corners.push_back(place);
    }
    return true;
}

int RunArea(const std::vector<std::string>& arguments) {
    const Arguments args = ParseArguments(arguments, {"--geodesic"}, {"--moved-to"});
    GeoPoint target;
    std::string why;
    const std::string movedTo = args.Value("--moved-to");
    // An empty value counts as the option being absent. A bad target is raised as a usage error
    // before the corners are read, so standard input is not consumed first.
    if (!movedTo.empty() && !ReadPlace(movedTo, "--moved-to", target, why)) {
        throw UsageError(why);
    }
    GroundOutline corners;
    if (!ReadCorners(args.Positionals, corners)) {
        return ExitBadInput;
    }
    const auto measure =
        MeasureOutline(corners, args.Has("--geodesic") ? EdgeKind::Geodesic : EdgeKind::Rhumb);
    // The region is built from the corners alone, so --geodesic changes the area line but not
    // map-ratio.
    auto region = MovableRegion::FromCorners(corners);
    if (!measure || !region) {
        ToolMessage("the corners enclose no area: give at least three places that are not in line");
        return ExitBadInput;
    }
    std::string out = "area " + FormatFixed(measure->Area, Decimals) + ' ' +
                      FormatFixed(measure->Perimeter, Decimals) + '\n';
    if (!movedTo.empty()) {
        // The ratio depends on where the region now lies, so the move has to come before Figures.
        region->MoveTo(target);
        out += "map-ratio " + FormatFixed(region->Figures().Ratio, RatioDecimals) + '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return ExitDone;
}
}  // namespace

// A namespace-scope const has internal linkage by default; extern lets other source files name
// this object.
extern const Subcommand AreaCommand{
    "area", "the area of a region with rhumb or geodesic edges, and its size moved on the map",
    kHelp, RunArea};
