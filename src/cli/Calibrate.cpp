// quillmap-tool calibrate and residuals: a map calibrated from a table of points, and the error
// of each point of a map's calibration.

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "angles/UAngles.h"
#include "cli/Tool.h"
#include "document/ControlReport.h"
#include "exchange/CsvReader.h"
#include "exchange/PlaceImport.h"
#include "model/LocationLine.h"
#include "platform/Format.h"
#include "platform/InputFile.h"
#include "platform/Messages.h"
#include "platform/ValueText.h"

namespace {
// The column names, option names and the rule for the first two rows are enforced separately in
// ReadPointsCsv, RunCalibrate and Whole; keep this text in step with them.
constexpr std::string_view kCalibrateHelp =
    R"(usage: quillmap-tool calibrate [--settings FILE] [--transform axis|conformal|affine]
                               [--projection spherical|ellipsoidal|equirectangular] MAP POINTS

Calibrates MAP (a map's file name, or a path to its bitmap) from the points of POINTS, a CSV file
("-" for standard input) with the columns name, latitude, longitude, pixel_x and pixel_y in any
order: a place and where it lies in program coordinates (pixel (x, y) is the centre of raster
pixel (x, y); decimals allowed, "." as the mark). The first two rows become the scale points and
must lie on whole pixels above 0; the others replace the map's control points. With three or
more points the map is calibrated by the least-squares fit of the transform (axis: a scale and
an offset per axis; conformal: one scale, a rotation and an offset; affine: six parameters) in
the projection; both default to the map's own choice (axis and spherical for a new one).
Saves the map's section and prints the Control points table and the projection comparison, as
quillmap-tool residuals does. All or nothing: a row that does not read is named and nothing is
stored.
  --settings FILE  the settings file (default: the window's, see quillmap-tool(1))
Exit status: 0 done, 1 a row did not read or the settings file could not be written, 2 usage
error or unknown map.
)";

constexpr std::string_view kResidualsHelp =
    R"(usage: quillmap-tool residuals [--settings FILE] MAP

Prints the Control points table of a calibrated MAP: for each scale and control point its name,
latitude, longitude, position (x, y), dX and dY (where the fit puts the place minus where the
point lies, pixels), the residual in pixels and in metres on the ground, and its leave-one-out
error (the point's error when the fit is made without it; "-" when too few points remain); the
worst leave-one-out point is marked "*". Then the RMS residual (sqrt(sum / n)), the RMS corrected
for the p fitted parameters (sqrt(sum / (2n - p))) and the comparison of the three projections.
Each projection maps degrees with one scale across and along, so under the axis-aligned fit they
are compared with the conformal fit, and a line under the comparison says so.
  --settings FILE  the settings file (default: the window's, see quillmap-tool(1))
Exit status: 0 done, 2 usage error, unknown or uncalibrated map.
)";

// The text is taken by value and the trimmed view is copied before that parameter goes away, so
// the result owns its characters.
std::string Trimmed(std::string text) {
    const std::string_view trimmed = TrimBlanks(text);
    return std::string(trimmed);
}

// The whole trimmed text must be one number: "12.5" passes, while "12.5px" and "12,5" are refused
// because from_chars stops before their end. It ignores the locale and takes no leading "+". It
// does accept "inf" and "nan", hence the isfinite test. After a refusal value may already hold the
// part that was read, so callers must not use it.
bool ReadCoordinate(const std::string& text, long double& value) {
    const std::string t = Trimmed(text);
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    return !t.empty() && error == std::errc() && end == t.data() + t.size() && std::isfinite(value);
}

// The points of the CSV text, or the error "row N: why".
struct ReadPoints {
    // An empty Error means that every row was read. When Error is set, Points may still hold the
    // rows before the bad one, so Error has to be checked first.
    std::vector<FitPoint> Points;
    std::string Error;
};

// The header row is turned into a table from the five known names to field positions, and each
// later row is read through that table. This is what lets the columns stand in any order and lets
// unknown columns be ignored. The first bad row ends the reading.
ReadPoints ReadPointsCsv(std::string_view bytes) {
    ReadPoints result;
    CsvReader reader(bytes);
    CsvRecord record;
    std::string error;
    if (!reader.Next(record, error)) {
        // Next returns false both at the end of the text and on a malformed record; a non-empty
        // error tells the two apart.
        result.Error = error.empty() ? "the file holds no header" : error;
        return result;
    }
    const char* const names[] = {"name", "latitude", "longitude", "pixel_x", "pixel_y"};
    // column[k] is the position in a row of the field called names[k]. With the header
    // "pixel_x,name,..." column[3] is 0 and column[0] is 1.
    std::optional<std::size_t> column[5];
    for (std::size_t i = 0; i < record.Fields.size(); ++i) {
        std::string field = Trimmed(record.Fields[i]);
        // Header names match in either case; just A to Z are folded, independent of the locale.
        for (char& c : field) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        for (std::size_t k = 0; k < 5; ++k) {
            if (field == names[k]) {
                // If a name appears twice in the header, the later column wins.
                column[k] = i;
            }
        }
    }
    for (std::size_t k = 0; k < 5; ++k) {
        if (!column[k]) {
            result.Error = "row 1: no column " + std::string(names[k]);
            return result;
        }
    }
    while (reader.Next(record, error)) {
        const std::string row = "row " + std::to_string(record.Row) + ": ";
        auto field = [&](std::size_t k) -> std::string {
            // A row may be shorter than the header, so a missing field reads as empty instead of
            // indexing past the end. An empty name is accepted, but an empty pixel coordinate is
            // refused by ReadCoordinate.
            return *column[k] < record.Fields.size() ? record.Fields[*column[k]] : std::string();
        };
        FitPoint point;
        point.Name = Trimmed(field(0));
        std::string why;
        if (!ReadAngle(field(1), "latitude", point.Latitude, why) ||
            !ReadAngle(field(2), "longitude", point.Longitude, why)) {
            result.Error = row + why;
            return result;
        }
        // Written as a negated comparison so that NaN is refused as well. The poles themselves
        // fail: 89.9 passes, 90 does not.
        if (!(std::fabs(point.Latitude) < 90)) {
            result.Error = row + "the latitude is not strictly between -90 and 90 degrees";
            return result;
        }
        if (!ReadCoordinate(field(3), point.X) || !ReadCoordinate(field(4), point.Y)) {
            result.Error = row + "pixel_x and pixel_y must be numbers (\".\" as the mark)";
            return result;
        }
        result.Points.push_back(std::move(point));
    }
    // The loop also ends when the reader meets a malformed record; without this check the rows
    // before it would pass for the complete table.
    if (!error.empty()) {
        result.Error = error;
    }
    return result;
}

// The table and the comparison, one line each, tab-separated columns.
void PrintReport(const MapDocument& core) {
    const ControlReport table = ReportOf(core);
    std::string out =
        "name\tlatitude\tlongitude\tx\ty\tdX\tdY\tresidual_px\tresidual_m\t"
        "leave_one_out_px\n";
    // Without a fit report the header, the transform line and any stored comparison are still
    // printed, but no point rows and no RMS lines.
    const FitReport* report = table.Report ? &*table.Report : nullptr;
    for (std::size_t i = 0; report != nullptr && i < table.Points.size(); ++i) {
        // The points and their report entries are parallel lists: index i means the same point in
        // both, and in WorstLeaveOneOut below.
        const std::vector<std::string> row = ReportRow(table.Points[i], report->Points[i]);
        for (std::size_t column = 0; column < row.size(); ++column) {
            out += (column == 0 ? "" : "\t") + row[column];
        }
        // The mark is joined to the last column with a space, not a tab, so a marked row has as
        // many columns as the others.
        out += (report->WorstLeaveOneOut == i ? " *" : "") + std::string("\n");
    }
    if (report != nullptr) {
        out += PlainRmsText(*report) + "\n" + CorrectedRmsText(*report) + "\n";
    }
    out += "transform: " + TransformKey(core.Transform) +
           ", projection: " + ProjectionKey(core.Projection) + "\n";
    if (core.Comparison) {
        out += ComparisonLines(*core.Comparison, core.Transform) + "\n";
    }
    std::fputs(out.c_str(), stdout);
}

// Turns an option's key into its value through fromKey. An absent or empty option keeps current,
// which is how the map's own choice becomes the default; an unknown key is a usage error.
template <typename T>
T Choice(const Arguments& args, const char* option, std::optional<T> (*fromKey)(const std::string&),
         T current) {
    const std::string value = args.Value(option);
    if (value.empty()) {
        return current;
    }
    const std::optional<T> chosen = fromKey(value);
    if (!chosen) {
        throw UsageError("unknown " + std::string(option) + " value \"" + value + "\"");
    }
    return *chosen;
}

// Runs `change` with the program's messages sent to standard error; true when none came.
template <typename Change>
bool WithoutMessages(Change change) {
    bool quiet = true;
    // The handler refers to the local quiet, so it must be taken out again on both ways out of
    // this function, including when change throws.
    MessageHandler previous = SetMessageHandler([&quiet](const std::string& text) {
        quiet = false;
        ToolMessage(text);
    });
    try {
        change();
    } catch (...) {
        SetMessageHandler(std::move(previous));
        throw;
    }
    SetMessageHandler(std::move(previous));
    return quiet;
}

// Limits a coordinate to what RunCalibrate can cast to a 32-bit integer without loss: 120 passes,
// while 120.5, 0 and 2147483647 are refused.
bool Whole(long double v) {
    return v == std::floor(v) && v > 0 && v < 2147483647.0L;
}

// Options, file and rows are all checked before the first change to the document, which is what
// makes a bad row leave the map as it was. The document is then changed in one block under
// WithoutMessages, and the result is printed from a newly opened map.
int RunCalibrate(const std::vector<std::string>& arguments) {
    const Arguments args =
        ParseArguments(arguments, {}, {"--settings", "--transform", "--projection"});
    if (args.Positionals.size() != 2) {
        throw UsageError("calibrate takes a map and a file of points");
    }
    const ToolSettings settings = LocateSettings(args.Value("--settings"));
    const auto map = ToolMap::Open(settings, args.Positionals[0], false);
    MapDocument& core = map->Document();
    // Both keys are resolved before the points are read, so a misspelt one ends the command
    // without consuming standard input.
    const FitTransform transform = Choice(args, "--transform", &TransformFromKey, core.Transform);
    const MapProjection projection =
        Choice(args, "--projection", &ProjectionFromKey, core.Projection);
    const std::string& path = args.Positionals[1];
    std::string bytes;
    if (!ReadInput(path, bytes)) {
        ToolMessage("cannot read " + path);
        return ExitBadInput;
    }
    const ReadPoints read = ReadPointsCsv(bytes);
    if (!read.Error.empty()) {
        ToolMessage(read.Error + "; nothing was stored");
        return ExitBadInput;
    }
    const std::vector<FitPoint>& points = read.Points;
    // The size test comes first so that points[0] and points[1] are not touched when fewer than
    // two rows were read.
    if (points.size() < 2 || !Whole(points[0].X) || !Whole(points[0].Y) || !Whole(points[1].X) ||
        !Whole(points[1].Y)) {
        ToolMessage(
            "the first two rows become the scale points: their pixel_x and pixel_y must "
            "be whole numbers above 0; nothing was stored");
        return ExitBadInput;
    }
    // The steps run in this order: both location texts, the rescale, the two clicks in row order,
    // then the control points, whose fit builds on the scale points. The casts are exact because
    // Whole has accepted all four coordinates.
    const bool quiet = WithoutMessages([&] {
        core.ScaleLoc1Text = LocationLineText(points[0].Name, points[0].Latitude,
                                              points[0].Longitude, AngleForm::Precise);
        core.ScaleLoc2Text = LocationLineText(points[1].Name, points[1].Latitude,
                                              points[1].Longitude, AngleForm::Precise);
        core.ScaleTextEdited = {false, false};
        core.Rescale();
        core.ClickAt(static_cast<std::int32_t>(points[0].X),
                     static_cast<std::int32_t>(points[0].Y));
        core.ClickAt(static_cast<std::int32_t>(points[1].X),
                     static_cast<std::int32_t>(points[1].Y));
        // With exactly two rows this range is empty, so the control points are replaced by an
        // empty list.
        core.ReplaceControls(std::vector<FitPoint>(points.begin() + 2, points.end()), transform,
                             projection);
    });
    if (!core.Calibrated()) {
        return ExitBadInput;  // the scale points were refused, and the message said why
    }
    // Printed as the map now stands in the file, as quillmap-tool residuals would print it.
    PrintReport(ToolMap::Open(settings, args.Positionals[0])->Document());
    // A message alone means failure, but one that comes with a FitProblem still counts as done:
    // the scale points calibrated the map even though the fit was not made.
    return quiet || !core.FitProblem.empty() ? ExitDone : ExitBadInput;
}

// Opens the map with the same arguments as the final step of RunCalibrate and prints through the
// same PrintReport, so the two commands give the same text for the same stored map.
int RunResiduals(const std::vector<std::string>& arguments) {
    const Arguments args = ParseArguments(arguments, {}, {"--settings"});
    if (args.Positionals.size() != 1) {
        throw UsageError("residuals takes a map");
    }
    // The map is kept in a variable because PrintReport works on a reference to its document.
    const auto map = ToolMap::Open(LocateSettings(args.Value("--settings")), args.Positionals[0]);
    PrintReport(map->Document());
    return ExitDone;
}
}  // namespace

// As const objects these two would have internal linkage by default; extern makes them visible to
// other source files.
extern const Subcommand CalibrateCommand{"calibrate", "calibrate a map from a table of points",
                                         kCalibrateHelp, RunCalibrate};
extern const Subcommand ResidualsCommand{"residuals", "the error of each point of a calibration",
                                         kResidualsHelp, RunResiduals};
