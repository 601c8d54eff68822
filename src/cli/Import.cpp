// quillmap-tool import: places from a CSV or GeoJSON file into a map's list, as the window's
// File > Import adds them.

#include <string>
#include <string_view>
#include <utility>

#include "cli/Tool.h"
#include "exchange/PlaceImport.h"
#include "platform/InputFile.h"
#include "platform/Messages.h"

namespace {
constexpr std::string_view kHelp =
    R"(usage: quillmap-tool import [--settings FILE] MAP FILE

Adds the places of FILE to the list of MAP (a map's file name, or a path to its bitmap), each as
Add a location adds a typed place, and saves the map's section once.
FILE ("-" for standard input) is CSV or GeoJSON; a .csv or .tsv extension, or .json, .geojson,
.geojsonl, .geojsons, .jsonl or .ndjson, decides, otherwise the first character ("{" GeoJSON).
CSV: separated by ",", ";" or tabs (the header decides); the header names the columns: the name
(name, label or title), the latitude (latitude, lat or y) and the longitude (longitude, lon,
lng, long or x), or a WKT column (WKT or geometry) of points, POINT (lon lat), in any letter case, as
GIS tools write them. A value is a decimal number ("," as its decimal mark too in a file not
separated by ",") or an angle text in any form the program reads.
GeoJSON: a FeatureCollection, a Feature, a bare Point or MultiPoint (one place per point, "NAME
1", "NAME 2"), or a GeoJSON text sequence; the name is the "name" property.
Places keep the precision of their angles in their lines, up to 4 decimals of a second.
All or nothing: when a row does not read, the message names it and nothing is added.
  --settings FILE  the settings file (default: the window's, see quillmap-tool(1))
Exit status: 0 done, 1 a row did not read or the settings file could not be written, 2 usage
error, unknown or uncalibrated map.
)";

int RunImport(const std::vector<std::string>& arguments) {
    const Arguments args = ParseArguments(arguments, {}, {"--settings"});
    if (args.Positionals.size() != 2) {
        throw UsageError("import takes a map and a file");
    }
    const auto map = ToolMap::Open(LocateSettings(args.Value("--settings")), args.Positionals[0]);
    const std::string& file = args.Positionals[1];
    const ImportedPlaces imported = ReadPlacesFile(file);
    ToolMessage(ImportSummary(imported, IsStandardStream(file) ? "standard input" : file));
    if (!imported.Error.empty()) {
        return ExitBadInput;
    }
    // A save that refuses the scale points says so through a message and writes no place.
    bool refused = false;
    MessageHandler previous = SetMessageHandler([&refused](const std::string& text) {
        refused = true;
        ToolMessage(text);
    });
    map->Document().AddLocations(imported.Places);
    SetMessageHandler(std::move(previous));
    return refused ? ExitBadInput : ExitDone;
}
}  // namespace

extern const Subcommand ImportCommand{"import", "places from a CSV or GeoJSON file", kHelp,
                                      RunImport};
