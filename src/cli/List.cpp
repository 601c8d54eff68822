// quillmap-tool list: the maps of the settings file, whether each is calibrated, and how many
// places it holds.

#include <cstdio>
#include <string>
#include <string_view>

#include "cli/Tool.h"
#include "exchange/PlaceExport.h"

namespace {
constexpr std::string_view kHelp =
    R"(usage: quillmap-tool list [--settings FILE]

Prints one line per map section of the settings file, three fields separated by tabs: the map's
file name, "calibrated" or "not calibrated", and the number of places in its list.
  --settings FILE  the settings file (default: the window's, see quillmap-tool(1))
Exit status: 0 done, 2 usage error.
)";

int RunList(const std::vector<std::string>& arguments) {
    const Arguments args = ParseArguments(arguments, {}, {"--settings"});
    if (!args.Positionals.empty()) {
        throw UsageError("list takes no map");
    }
    const ToolSettings settings = LocateSettings(args.Value("--settings"));
    for (const std::string& section : MapSections(settings.File)) {
        const auto map = ToolMap::Open(settings, section, false);
        MapDocument& core = map->Document();
        std::printf("%s\t%s\t%zu\n", section.c_str(),
                    core.Calibrated() ? "calibrated" : "not calibrated", CountPlaces(core.List));
    }
    return ExitDone;
}
}  // namespace

extern const Subcommand ListCommand{"list", "the maps, whether calibrated, how many places", kHelp,
                                    RunList};
