// quillmap-tool import: places from a CSV or GeoJSON file into a map's list, as the window's
// File > Import adds them.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/Tool.h"
#include "exchange/PlaceImport.h"
#include "platform/BmpCheck.h"
#include "platform/InputFile.h"
#include "platform/Messages.h"

namespace {
// The places of a file as the lines the list will hold, read one by one: a million places are
// never held as records. Counts the places that the map marks outside its bitmap, when the
// bitmap's size can be read without decoding it (a BMP).
struct StagedPlaces {
    explicit StagedPlaces(const MapDocument& core)
        : core_(core), size_(BmpFileSize(core.MapPath)) {}
    void Take(const TDefinedloc& place) {
        Lines.Append(
            LocationLineText(place.LocName, place.Latitude, place.Longitude, AngleForm::Precise));
        if (size_) {
            const PixelPosition pixel = core_.TypedLocationPixel(place.Latitude, place.Longitude);
            Outside += OutsideBitmap(pixel, size_->Width, size_->Height) ? 1 : 0;
        }
    }
    LocationList Lines;
    std::size_t Outside = 0;

  private:
    const MapDocument& core_;
    std::optional<BmpSize> size_;
};

constexpr std::string_view kHelp =
    R"(usage: quillmap-tool import [--settings FILE] MAP FILE

Adds the places of FILE to the list of MAP (a map's file name, or a path to its bitmap), each as
Add a location adds a typed place, and saves the map's section once.
FILE ("-" for standard input) is CSV or GeoJSON; a .csv or .tsv extension, or .json, .geojson,
.geojsonl, .geojsons, .jsonl or .ndjson, decides, otherwise the first character ("{" GeoJSON).
CSV: separated by ",", ";" or tabs (the header decides); the header names the columns: the name
(name, label or title), the latitude (latitude, lat or y) and the longitude (longitude, lon,
lng, long or x), or a WKT column (WKT or geometry) of points, POINT (lon lat), in any letter
case, as GIS tools write them. A value is a decimal number ("," as its decimal mark too in a
file not separated by ",") or an angle text in any form the program reads.
GeoJSON: a FeatureCollection, a Feature, a bare Point or MultiPoint (one place per point, "NAME
1", "NAME 2"), or a GeoJSON text sequence; the name is the "name" property.
Places keep the precision of their angles in their lines, up to 4 decimals of a second.
All or nothing: when a row does not read, the message names it and nothing is added. A latitude
must lie strictly between -90 and 90 degrees; a GeoJSON file whose "crs" names another system
than WGS84 longitude/latitude is refused. A place outside the map's bitmap is added, and the
message counts such places.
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
    MapDocument& core = map->Document();
    const std::string& path = args.Positionals[1];
    const std::string file = IsStandardStream(path) ? "standard input" : path;
    StagedPlaces staged(core);
    const PlaceReading imported =
        ReadPlacesFile(path, [&staged](const TDefinedloc& place) { staged.Take(place); });
    if (!imported.Error.empty()) {
        ToolMessage(ImportSummary(imported, file));
        return ExitBadInput;
    }
    // A save that refuses the scale points says so through a message and writes no place.
    bool refused = false;
    MessageHandler previous = SetMessageHandler([&refused](const std::string& text) {
        refused = true;
        ToolMessage(text);
    });
    const std::string summary = ImportSummary(imported, file, staged.Outside);
    try {
        core.AddLocationLines(std::move(staged.Lines));  // a failed write throws: no success line
    } catch (...) {
        SetMessageHandler(std::move(previous));
        throw;
    }
    SetMessageHandler(std::move(previous));
    if (refused) {
        return ExitBadInput;
    }
    ToolMessage(summary);
    return ExitDone;
}
}  // namespace

extern const Subcommand ImportCommand{"import", "places from a CSV or GeoJSON file", kHelp,
                                      RunImport};
