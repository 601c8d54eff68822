// quillmap-tool list: the maps of the settings file, whether each is calibrated, and how many
// places it holds.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "angles/UAngles.h"
#include "cli/ReadableSettings.h"
#include "cli/Tool.h"
#include "exchange/PlaceExport.h"
#include "model/Calibration.h"
#include "model/LocationLine.h"
#include "platform/IniFile.h"
#include "platform/ValueText.h"
#include "settings/MapSettings.h"

namespace {
constexpr std::string_view kHelp =
    R"(usage: quillmap-tool list [--settings FILE]

Prints one line per map section of the settings file, three fields separated by tabs: the map's
file name, "calibrated" or "not calibrated", and the number of places in its list.
  --settings FILE  the settings file (default: the window's, see quillmap-tool(1))
Exit status: 0 done, 2 usage error, or a settings file that does not exist or cannot be read.
)";

// Whether loading the section completes a calibration: the window replays stored scale point 1
// and then 2 when each has a position right and below of the corner (a pixel of 0 is "not
// clicked"), and the pair must give a usable scale.
bool CalibratesOnLoad(const StoredMapSection& stored) {
    const StoredScalePoint& first = stored.Points[0];
    const StoredScalePoint& second = stored.Points[1];
    if (first.PixelX <= 0 || first.PixelY <= 0 || second.PixelX <= 0 || second.PixelY <= 0) {
        return false;
    }
    TDefinedloc point1;
    point1.ProjX = MercatorX(first.Longitude);
    point1.ProjY = MercatorY(first.Latitude);
    point1.PixelX = first.PixelX;
    point1.PixelY = first.PixelY;
    ScaleReference reference{0,
                             0,
                             MercatorX(second.Longitude),
                             MercatorY(second.Latitude),
                             second.PixelX,
                             second.PixelY};
    return ComputeScale(point1, reference).empty();
}

// The places of the list as the window loads it: the lines whose location reads.
std::size_t PlacesOf(StoredMapSection& stored) {
    LocationList list;
    list.Assign(std::move(stored.ListLines));
    for (std::size_t k = 0; k < list.Count(); ++k) {
        auto record = std::make_unique<TDefinedloc>();
        if (ParseLocation(list.Text(k), *record, false)) {
            list.Attach(k, std::move(record));
        }
    }
    return CountPlaces(list);
}

int RunList(const std::vector<std::string>& arguments) {
    const Arguments args = ParseArguments(arguments, {}, {"--settings"});
    if (!args.Positionals.empty()) {
        throw UsageError("list takes no map");
    }
    const ToolSettings settings = LocateSettings(args.Value("--settings"));
    RequireReadableSettings(settings.File);
    // One read for all sections: opening each map through the window's core would read the
    // whole file again per section, quadratic in their number.
    const IniDocument document = IniFile(settings.File).Read();
    const char separator = UserDecimalSeparator();
    std::string out;
    for (const std::string& section : document.SectionNames()) {
        std::optional<StoredMapSection> stored = ReadMapSection(document, section, separator);
        if (!stored) {
            continue;  // a bare header holds no map
        }
        const bool calibrated = CalibratesOnLoad(*stored);
        out += section + '\t' + (calibrated ? "calibrated" : "not calibrated") + '\t' +
               std::to_string(PlacesOf(*stored)) + '\n';
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        throw std::runtime_error("cannot write to standard output");
    }
    return ExitDone;
}
}  // namespace

extern const Subcommand ListCommand{"list", "the maps, whether calibrated, how many places", kHelp,
                                    RunList};
