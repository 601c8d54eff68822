// quillmap-tool import: places from a CSV or GeoJSON file into a map's list, as the window's
// File > Import adds them.

#include <string>
#include <string_view>
#include <utility>

#include "cli/Tool.h"
#include "exchange/PlaceImport.h"
#include "platform/Messages.h"

namespace {
constexpr std::string_view kHelp =
    R"(usage: quillmap-tool import [--settings FILE] MAP FILE

Adds the places of FILE to the list of MAP (a map's file name, or a path to its bitmap), each as
Add a location adds a typed place, and saves the map's section once.
FILE is CSV (a header row naming the columns name, latitude and longitude; angles in any form
the program reads) or GeoJSON (Point features, the name in the "name" property); a .csv, .json
or .geojson extension decides, otherwise the first character.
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
    ToolMessage(ImportSummary(imported, file));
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
