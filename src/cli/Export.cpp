// quillmap-tool export: a map's world file, GeoTIFF, control points (QGIS points file, GDAL VRT),
// or its places as GeoJSON or CSV, as the window's File > Export writes them.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/ReadableSettings.h"
#include "cli/Tool.h"
#include "exchange/PlaceExport.h"
#include "exchange/WorldFile.h"
#include "gis/ControlPointFiles.h"
#include "gis/GeoTiff.h"
#include "platform/AtomicFile.h"
#include "platform/InputFile.h"

namespace {
// Writes one kind of export of one map per run. RunExport insists on exactly one kind option,
// opens the map and hands its document to the function for that kind. World file, GeoTIFF and VRT
// need the bitmap to exist and go beside it by default, once RequireBitmapFolder has agreed;
// points and places go to standard output by default. Places are streamed piece by piece through
// nested callbacks, whereas the points text is built whole. Refused requests leave as exceptions,
// and the functions return ExitDone on success.
constexpr std::string_view kHelp =
    R"(usage: quillmap-tool export [--settings FILE]
           (--world-file | --geotiff | --points | --vrt | --geojson | --csv) MAP [-o OUT]

Exports what the calibration of MAP (a map's file name, or a path to its bitmap) says. Program
pixel (x, y) is the centre of raster pixel (x, y), GDAL's pixel/line (x + 0.5, y + 0.5).
  --world-file  NAME.bpw (world file; NAME.pgw for a PNG, NAME.jgw for a JPEG, NAME.tfw for a
                TIFF), NAME.prj (ESRI WKT) and NAME.EXT.aux.xml (for GDAL), in EPSG:3857
                metres, into the folder OUT, by default the bitmap's own folder (not for a
                bundled map of an installed program: its folder is the package's); the bitmap
                is copied when OUT is another folder. Prints the files written.
  --geotiff     the map as a GeoTIFF (its pixels, an indexed map's palette kept, Deflate) in
                EPSG:3857, into the file OUT, by default NAME.tif beside the bitmap (not for a
                bundled map of an installed program). Prints the file written. BMP maps only.
  --points      the scale points as a QGIS Georeferencer points file (map coordinates in
                EPSG:3857, sourceX = x + 0.5, sourceY = -(y + 0.5) for pixel (x, y)), into the
                file OUT, by default to standard output.
  --vrt         a GDAL VRT over the bitmap with the calibration's GeoTransform, into the file
                OUT, by default NAME.vrt beside the bitmap. Prints the file written.
  --geojson     the map's places as a GeoJSON FeatureCollection, into the file OUT, by default
                (or with -o -) to standard output.
  --csv         the map's places as CSV (name, latitude, longitude, latitude_dms,
                longitude_dms, pixel_x, pixel_y), into the file OUT or to standard output.
  --settings FILE  the settings file (default: the window's, see quillmap-tool(1))
Lines of the list that hold no place are left out, and the message on standard error counts
them. Files are replaced atomically. The settings file is not changed.
The world file places the centre of the bitmap's top-left pixel, program pixel (0, 0), at its
C and F; pixel (X, Y) is GDAL's pixel/line (X + 0.5, Y + 0.5).
Exit status: 0 done, 1 a file could not be written, 2 usage error, unknown or uncalibrated map,
or a settings file that does not exist or cannot be read.
)";

// Exports go beside the bitmap by default; a usage error when its folder is not the user's.
void RequireBitmapFolder(const MapDocument& core, const char* what) {
    // ExportsBesideBitmap alone decides whether to refuse; the second test merely words the
    // reason. An installed map whose folder cannot be written is reported as not writable, and one
    // whose folder can be written as belonging to the program.
    if (!ExportsBesideBitmap(core.MapPath, core.Places)) {
        throw UsageError("the folder of " + core.MapPath +
                         (core.Places.Installed && BitmapFolderWritable(core.MapPath)
                              ? " belongs to the installed program"
                              : " is not writable") +
                         ": choose " + what + " with -o");
    }
}

int ExportWorldFileTo(MapDocument& core, std::string folder) {
    std::error_code error;
    // The overload with an error code does not throw: a path that cannot be examined gives false
    // and is reported as not found.
    if (!std::filesystem::exists(core.MapPath, error)) {
        throw UnusableMap("cannot find the bitmap " + core.MapPath);
    }
    if (folder.empty()) {
        RequireBitmapFolder(core, "a folder");
        folder = std::filesystem::path(core.MapPath).parent_path().string();
        // A bitmap given as a bare name, "city.bmp", has an empty parent path, which "." replaces
        // with the current folder.
        folder = folder.empty() ? "." : folder;
    } else if (!std::filesystem::is_directory(folder, error)) {
        // The folder has to exist already; it is not created here. A missing path and a plain file
        // both end in this message.
        throw UsageError("-o " + folder + " is not a folder");
    }
    std::string written;
    // The names are gathered first and printed after the loop, so an export that throws lists no
    // files.
    for (const std::string& path : ExportWorldFile(core.Reference(), core.MapPath, folder)) {
        written += path + '\n';
    }
    std::fputs(written.c_str(), stdout);
    return ExitDone;
}

// The folder that NAME.EXTENSION goes into by default: the bitmap's own, unless it is not the
// user's (see ExportsBesideBitmap).
std::string BesideBitmap(const MapDocument& core, const std::string& extension) {
    // Comes first so that a default path in a folder that is not the user's is never handed out.
    RequireBitmapFolder(core, "a file");
    // Only the last extension is replaced: "maps/city.v2.bmp" with ".tif" gives
    // "maps/city.v2.tif".
    return std::filesystem::path(core.MapPath).replace_extension(extension).string();
}

int ExportRasterFile(const MapDocument& core, bool geotiff, std::string out) {
    std::error_code error;
    if (!std::filesystem::exists(core.MapPath, error)) {
        throw UnusableMap("cannot find the bitmap " + core.MapPath);
    }
    // A path given with -o skips the check of the bitmap's folder, which matters for the default
    // place alone.
    if (out.empty()) {
        out = BesideBitmap(core, geotiff ? ".tif" : ".vrt");
    }
    const MapGeoreference georeference = GeoreferenceOf(core);
    if (geotiff) {
        // The pixels are read through the BMP reader, which is why this kind is limited to BMP
        // maps. The VRT branch passes on the bitmap's path and reads no pixels here.
        WriteGeoTiff(out, ReadBmpFile(core.MapPath), georeference.Crs, georeference.Transform);
    } else {
        WriteVrt(out, georeference, core.MapPath);
    }
    // Printed after the writer has returned, so a failure that throws leaves no file name on
    // standard output.
    std::printf("%s\n", out.c_str());
    return ExitDone;
}

int ExportPointsTo(const MapDocument& core, const std::string& out) {
    // The text is complete before any output starts, so an error while building it leaves an
    // existing file alone.
    const std::string text = PointsFileText(GeoreferenceOf(core));
    if (out.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    } else {
        WriteFileAtomically(out, text);
    }
    return ExitDone;
}

// `write` hands the file's pieces to its argument and says what it wrote.
int ExportPlacesTo(
    const std::function<ExportedPlaces(const std::function<void(std::string_view)>&)>& write,
    std::string out) {
    // "-" and a missing -o mean the same here; turning both into an empty string lets the tests
    // below check one thing.
    out = IsStandardStream(out) ? std::string() : out;
    ExportedPlaces places;
    if (out.empty()) {
        // A full disk behind a redirection shows only here; the summary would claim a success.
        bool written = true;
        places = write([&written](std::string_view piece) {
            // Once a piece is cut short `written` stays false, and && skips the output of later
            // pieces. The writer still runs to its end, and the failure is raised after it.
            written = written && std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
        });
        // fwrite may have done no more than fill the buffer, so the flush has to succeed before
        // the output counts as written.
        if (!written || std::fflush(stdout) != 0) {
            throw std::runtime_error("Unable to write to standard output");
        }
    } else {
        // `places` is set inside the callback, through the reference capture, because the summary
        // below needs the counts after the file is finished.
        WriteFileAtomically(
            out, [&](const std::function<void(std::string_view)>& put) { places = write(put); });
    }
    // Sent as a message rather than to standard output, where it would end up inside the exported
    // data.
    ToolMessage(ExportSummary(places, out.empty() ? "standard output" : out));
    return ExitDone;
}

int RunExport(const std::vector<std::string>& arguments) {
    const Arguments args = ParseArguments(
        arguments, {"--world-file", "--geotiff", "--points", "--vrt", "--geojson", "--csv"},
        {"--settings", "-o"});
    int kinds = 0;
    for (const char* kind :
         {"--world-file", "--geotiff", "--points", "--vrt", "--geojson", "--csv"}) {
        // Adds one for a kind that is present: none gives 0 and "--csv --vrt" gives 2, and the
        // test below refuses both.
        kinds += args.Has(kind);
    }
    if (kinds != 1) {
        throw UsageError(
            "export needs one of --world-file, --geotiff, --points, --vrt, --geojson, --csv");
    }
    if (args.Positionals.size() != 1) {
        throw UsageError("export takes one map");
    }
    const ToolSettings settings = LocateSettings(args.Value("--settings"));
    RequireReadableSettings(settings.File);
    // The places are exported from the stored lines read one by one: the list is not loaded.
    const auto map = ToolMap::Open(settings, args.Positionals[0], true,
                                   !args.Has("--csv") && !args.Has("--geojson"));
    // Refers into `map`, which stays alive until the export has returned; the callbacks below
    // capture this reference.
    MapDocument& core = map->Document();
    // Left empty when -o is not given, which the functions below take as the request for their own
    // default.
    const std::string out = args.Value("-o");
    if (args.Has("--world-file")) {
        // Tested here because ExportWorldFileTo would take "-" for the name of a folder.
        if (IsStandardStream(out)) {
            throw UsageError("--world-file writes several files: -o names their folder, not -");
        }
        return ExportWorldFileTo(core, out);
    }
    if (args.Has("--geotiff") || args.Has("--vrt")) {
        return ExportRasterFile(core, args.Has("--geotiff"), out);
    }
    if (args.Has("--points")) {
        return ExportPointsTo(core, out);
    }
    if (args.Has("--geojson")) {
        // Two callbacks face each other: `take` receives the stored places one at a time from the
        // document, and `put` receives the text made of them. ExportPlacesTo supplies `put`, so
        // the writer does not know whether a file or standard output is behind it.
        return ExportPlacesTo(
            [&core](const std::function<void(std::string_view)>& put) {
                return WritePlacesGeoJson(
                    [&core](const PlaceLine& take) { core.ForEachStoredPlace(take); }, put);
            },
            out);
    }
    // Row by row from the settings file into the file: a long list is never held.
    return ExportPlacesTo(
        [&core](const std::function<void(std::string_view)>& put) {
            // CSV needs no test of its own: exactly one kind was given, and the other five have
            // returned by now.
            return WritePlacesCsv([&core](const PlaceLine& take) { core.ForEachStoredPlace(take); },
                                  put);
        },
        out);
}
}  // namespace

// The one name here with external linkage; the help text and RunExport stay in the unnamed
// namespace and are reached through this object.
extern const Subcommand ExportCommand{"export",
                                      "a world file, GeoTIFF, control points, or the places as "
                                      "GeoJSON or CSV",
                                      kHelp, RunExport};
