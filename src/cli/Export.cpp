// quillmap-tool export: a map's world file, or its places as GeoJSON or CSV, as the window's
// File > Export writes them.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/Tool.h"
#include "exchange/PlaceExport.h"
#include "exchange/WorldFile.h"
#include "platform/AtomicFile.h"
#include "platform/InputFile.h"

namespace {
constexpr std::string_view kHelp =
    R"(usage: quillmap-tool export [--settings FILE] (--world-file | --geojson | --csv) MAP [-o OUT]

Exports what the calibration of MAP (a map's file name, or a path to its bitmap) says.
  --world-file  NAME.bpw (world file), NAME.prj (ESRI WKT) and NAME.bmp.aux.xml (for GDAL), in
                EPSG:3857 metres, into the folder OUT, by default the bitmap's own folder (not
                for a bundled map of an installed program: its folder is the package's); the
                bitmap is copied when OUT is another folder. Prints the files written.
  --geojson     the map's places as a GeoJSON FeatureCollection, into the file OUT, by default
                (or with -o -) to standard output.
  --csv         the map's places as CSV (name, latitude, longitude, latitude_dms,
                longitude_dms, pixel_x, pixel_y), into the file OUT or to standard output.
  --settings FILE  the settings file (default: the window's, see quillmap-tool(1))
Lines of the list that hold no place are left out, and the message on standard error counts
them. Files are replaced atomically. The settings file is not changed.
Exit status: 0 done, 1 a file could not be written, 2 usage error, unknown or uncalibrated map.
)";

int ExportWorldFileTo(MapDocument& core, std::string folder) {
    std::error_code error;
    if (!std::filesystem::exists(core.MapPath, error)) {
        throw UnusableMap("cannot find the bitmap " + core.MapPath);
    }
    if (folder.empty()) {
        if (!ExportsBesideBitmap(core.MapPath, core.Places)) {
            throw UsageError("the folder of " + core.MapPath +
                             (core.Places.Installed && BitmapFolderWritable(core.MapPath)
                                  ? " belongs to the installed program"
                                  : " is not writable") +
                             ": choose a folder with -o");
        }
        folder = std::filesystem::path(core.MapPath).parent_path().string();
        folder = folder.empty() ? "." : folder;
    } else if (!std::filesystem::is_directory(folder, error)) {
        throw UsageError("-o " + folder + " is not a folder");
    }
    for (const std::string& path : ExportWorldFile(core.Reference(), core.MapPath, folder)) {
        std::printf("%s\n", path.c_str());
    }
    return ExitDone;
}

int ExportPlacesTo(const ExportedPlaces& places, std::string out) {
    out = IsStandardStream(out) ? std::string() : out;
    if (out.empty()) {
        std::fwrite(places.Bytes.data(), 1, places.Bytes.size(), stdout);
        std::fflush(stdout);
    } else {
        WriteFileAtomically(out, places.Bytes);
    }
    ToolMessage(ExportSummary(places, out.empty() ? "standard output" : out));
    return ExitDone;
}

int RunExport(const std::vector<std::string>& arguments) {
    const Arguments args =
        ParseArguments(arguments, {"--world-file", "--geojson", "--csv"}, {"--settings", "-o"});
    const int kinds = args.Has("--world-file") + args.Has("--geojson") + args.Has("--csv");
    if (kinds != 1) {
        throw UsageError("export needs one of --world-file, --geojson, --csv");
    }
    if (args.Positionals.size() != 1) {
        throw UsageError("export takes one map");
    }
    const auto map = ToolMap::Open(LocateSettings(args.Value("--settings")), args.Positionals[0]);
    MapDocument& core = map->Document();
    const std::string out = args.Value("-o");
    if (args.Has("--world-file")) {
        if (IsStandardStream(out)) {
            throw UsageError("--world-file writes several files: -o names their folder, not -");
        }
        return ExportWorldFileTo(core, out);
    }
    return ExportPlacesTo(
        args.Has("--geojson") ? PlacesToGeoJson(core.List) : PlacesToCsv(core.List), out);
}
}  // namespace

extern const Subcommand ExportCommand{"export", "a world file, or the places as GeoJSON or CSV",
                                      kHelp, RunExport};
