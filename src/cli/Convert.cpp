// quillmap-tool convert: program coordinates to latitude and longitude and back, by the
// calibration's mappings (a click's at whole pixels; Add a location's for --typed), one result
// per input line.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "angles/UAngles.h"
#include "cli/LineStream.h"
#include "cli/ReadableSettings.h"
#include "cli/Tool.h"
#include "exchange/PlaceImport.h"
#include "model/PlaceCheck.h"
#include "platform/InputFile.h"

namespace {
// Converts points between pixel coordinates and angles for one calibrated map. RunConvert settles
// the options, opens the map and builds one Converter, then feeds it either the two coordinates of
// the command line, joined into one line, or the lines that ConvertLines reads. Converter::Convert
// goes to Forward or Inverse, which split the line, read its two values, do the conversion and
// append a finished line to `out`. Reading and checking come before the first append, so a refused
// line leaves `out` as it was and puts the reason in `why`. The Converter refers to the opened
// map's document, which must outlive it.
constexpr std::string_view kHelp =
    R"(usage: quillmap-tool convert [--settings FILE] [--inverse [--pixel | --typed]] [--dms] MAP
                             [X Y | LAT LON | -]

Converts with the calibration of MAP (a map's file name, or a path to its bitmap).
Pixels are program coordinates: pixel (X, Y) is the centre of the bitmap's pixel in column X and
row Y, counted from 0 at the top left (GDAL's pixel/line X + 0.5, Y + 0.5), and a fraction moves
within the pixel: 300.5 is the right edge of pixel 300.
Forward: X and Y (decimal numbers, "." or "," as the decimal point) to the latitude and
longitude there, which for whole numbers is what a click on that pixel gives, in decimal degrees
with 10 decimals, or with --dms as the two angle texts joined by ";". Inverse (--inverse):
latitude and longitude to the program coordinates "X Y" of the place, with 9 decimals, so that a
forward conversion of them gives the place back; --pixel gives instead the pixel that holds the
place (the nearest whole numbers), and --typed the pixel at which Add a location puts it. A point
is two decimal degree numbers separated by blanks ("." or "," as the decimal point), or
"LAT;LON", two angle texts in any form the program reads ("47 36 35 N;122 19 59 W"). A latitude
must lie strictly between -90 and 90 degrees.
With no coordinates (or "-"), reads one point per line from standard input and writes one result
per line; empty lines, lines of blanks and "#" comment lines are written through unchanged. A
line that does not read gives "*" on standard output and "line N: why" on standard error, and
the exit status is then 1.

  --settings FILE  the settings file (default: the window's, see quillmap-tool(1))
  --inverse        latitude and longitude to program coordinates
  --pixel          with --inverse: the pixel that holds the place
  --typed          with --inverse: the pixel at which Add a location puts the place
  --dms            forward results as angle texts
Exit status: 0 done, 1 some line did not read, 2 usage error, unknown or uncalibrated map, or a
settings file that does not exist or cannot be read.
)";

// "\r" counts as a blank so that a line with a CR LF end does not carry the carriage return into
// its last field.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits `line` at runs of blanks into at most `max` + 1 fields; returns how many it found.
std::size_t SplitFields(std::string_view line, std::string_view* fields, std::size_t max) {
    std::size_t count = 0;
    std::size_t pos = 0;
    // The bound is `max` + 1 so that one field too many is noticed: with `max` 2, "1 2 3" and "1 2
    // 3 4" both return 3, and a caller that tests for exactly 2 refuses them.
    while (count <= max) {
        while (pos < line.size() && IsBlank(line[pos])) {
            ++pos;
        }
        // Blanks at the end of the line stop here, before they could count as an empty field.
        if (pos >= line.size()) {
            break;
        }
        const std::size_t start = pos;
        while (pos < line.size() && !IsBlank(line[pos])) {
            ++pos;
        }
        // The surplus field is counted but not stored, as `fields` has room for `max` entries. The
        // stored views point into `line` and last no longer than its text.
        if (count < max) {
            fields[count] = line.substr(start, pos - start);
        }
        ++count;
    }
    return count;
}

void AppendDegrees(std::string& out, long double degrees) {
    char buffer[128];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, degrees, std::chars_format::fixed, 10);
    out.append(buffer, result.ptr);
}

void AppendCoordinate(std::string& out, long double value) {
    char buffer[128];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 9);
    out.append(buffer, result.ptr);
}

// The longest 32-bit value, "-2147483648", has 11 characters, so 16 are enough.
void AppendInteger(std::string& out, std::int32_t value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// A field of the "LAT LON" form as the decimal degree number it must be: an optional sign, then
// digits with at most one decimal point, "." or "," (either, as the settings file reads numbers
// from any locale), given back with "."; or nothing. Read as an angle text, a "," would part
// degrees from minutes, and "35,4458" from a decimal-comma desktop would be 35 degrees and 4458
// minutes. Angle texts in their other forms belong in "LAT;LON".
std::optional<std::string> DecimalDegreesText(std::string_view field) {
    std::string text(field);
    std::size_t digits = 0;
    std::size_t points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' || c == ',') {
            ++points;
            // The copy is changed, not the caller's field, which the error messages still quote as
            // it was typed.
            text[i] = '.';
        } else if (!(i == 0 && (c == '+' || c == '-'))) {
            // A sign passes at the first position alone, so "-122.3" reads while "1-2", "1e5" and
            // "47N" do not.
            return std::nullopt;
        }
    }
    // A sign or a point by itself has no digit, and "1,234.5" has two points, so a number with
    // thousands separators is refused rather than misread. An empty field ends here too.
    if (digits == 0 || points > 1) {
        return std::nullopt;
    }
    return text;
}

// Checks the form and normalises the decimal point, but computes no value: Inverse hands `text` to
// ReadAngle for that. On failure `text` keeps its old content.
bool ReadDecimalDegrees(std::string_view field, const char* what, std::string& text,
                        std::string& why) {
    const std::optional<std::string> decimal = DecimalDegreesText(field);
    if (!decimal) {
        why = std::string("the ") + what + " \"" + std::string(field) +
              "\" is not a decimal number (angle texts go in the form \"LAT;LON\")";
        return false;
    }
    text = *decimal;
    return true;
}

// A program coordinate: a decimal number as DecimalDegreesText reads it, within the 32-bit range
// of the pixels it stands between.
bool ReadCoordinate(std::string_view field, const char* what, long double& value,
                    std::string& why) {
    // The bound is the same on both sides of zero, so -2147483648 is refused although 32 bits
    // could hold it.
    constexpr long double kLimit = 2147483647.0L;
    const std::optional<std::string> decimal = DecimalDegreesText(field);
    const std::string named = std::string("the ") + what + " \"" + std::string(field) + "\" is ";
    if (decimal) {
        // std::from_chars accepts a leading "-" but not a "+", which is therefore stepped over.
        // front() has a character to look at because DecimalDegreesText gives back no text without
        // a digit.
        const char* begin = decimal->data() + (decimal->front() == '+' ? 1 : 0);
        const char* end = decimal->data() + decimal->size();
        const auto result = std::from_chars(begin, end, value, std::chars_format::fixed);
        // The end pointer must match too, since std::from_chars stops without an error at the
        // first character it cannot use.
        if (result.ec == std::errc() && result.ptr == end) {
            // A fraction past the limit counts: 2147483647 passes and 2147483647.5 is out of
            // range.
            if (std::fabs(value) <= kLimit) {
                return true;
            }
            why = named + "out of range";
            return false;
        }
    }
    why = named + "not a decimal number";
    return false;
}

// How the inverse gives a place.
enum class InverseForm { Coordinates, HoldingPixel, TypedPixel };

// Holds one map, one direction and one output form for a whole run. Convert is const and carries
// nothing from one line to the next, so a refused line has no effect on those after it.
class Converter {
  public:
    Converter(const MapDocument& core, bool inverse, InverseForm form, bool dms)
        : core_(core), reference_(core.Reference()), inverse_(inverse), form_(form), dms_(dms) {}

    // Appends the result of `line` and a line end to `out`, or says why the line does not read.
    bool Convert(std::string_view line, std::string& out, std::string& why) const {
        return inverse_ ? Inverse(line, out, why) : Forward(line, out, why);
    }

  private:
    bool Forward(std::string_view line, std::string& out, std::string& why) const {
        std::string_view fields[2];
        long double x = 0;
        long double y = 0;
        // Exactly two fields are wanted, so a blank inside a number ("1 000 20") is refused
        // instead of dropping the rest.
        if (SplitFields(line, fields, 2) != 2) {
            why = "expected a pixel column and row, \"X Y\"";
            return false;
        }
        // The column is read first and || stops at the first failure, so when both are bad `why`
        // names the column.
        if (!ReadCoordinate(fields[0], "column", x, why) ||
            !ReadCoordinate(fields[1], "row", y, why)) {
            return false;
        }
        long double latitude = 0;
        long double longitude = 0;
        PointToAngles(x, y, reference_, latitude, longitude);
        // The separators match what Inverse splits at: angle texts may hold blanks and need the
        // ";", while two decimal numbers can do with a blank.
        if (dms_) {
            out += AngleToStr(latitude);
            out += ';';
            out += AngleToStr(longitude);
        } else {
            AppendDegrees(out, latitude);
            out += ' ';
            AppendDegrees(out, longitude);
        }
        out += '\n';
        return true;
    }

    bool Inverse(std::string_view line, std::string& out, std::string& why) const {
        std::string latitudeText;
        std::string longitudeText;
        // The ";" is looked for before any split at blanks, because "47 36 35 N;122 19 59 W" has
        // more than two blank-separated fields.
        const std::size_t semicolon = line.find(';');
        if (semicolon != std::string_view::npos) {
            // A further ";" stays in the longitude text, which then does not read.
            latitudeText = line.substr(0, semicolon);
            longitudeText = line.substr(semicolon + 1);
        } else {
            std::string_view fields[2];
            if (SplitFields(line, fields, 2) != 2) {
                why = "expected a latitude and a longitude, \"LAT LON\" or \"LAT;LON\"";
                return false;
            }
            if (!ReadDecimalDegrees(fields[0], "latitude", latitudeText, why) ||
                !ReadDecimalDegrees(fields[1], "longitude", longitudeText, why)) {
                return false;
            }
        }
        long double latitude = 0;
        long double longitude = 0;
        // Both forms of the line meet here. Texts from the blank-separated form have already
        // passed DecimalDegreesText and carry "." as their point; those around a ";" arrive as
        // typed.
        if (!ReadAngle(latitudeText, "latitude", latitude, why) ||
            !ReadAngle(longitudeText, "longitude", longitude, why)) {
            return false;
        }
        // An empty text means that the latitude can be used. The check stands before the
        // conversion, so a latitude outside the open range -90 to 90 never reaches the projection.
        why = LatitudeProblem(latitude);
        if (!why.empty()) {
            return false;
        }
        if (form_ == InverseForm::Coordinates) {
            const BitmapPoint point = AnglesToPoint(latitude, longitude, reference_);
            AppendCoordinate(out, point.X);
            out += ' ';
            AppendCoordinate(out, point.Y);
            out += '\n';
            return true;
        }
        // The typed pixel is asked of the document, by the call the import also uses to place a
        // location, while the holding pixel is the Coordinates result rounded to whole numbers.
        // The two can therefore differ for one place.
        const PixelPosition pixel =
            form_ == InverseForm::TypedPixel
                ? core_.TypedLocationPixel(latitude, longitude)
                : NearestPixel(AnglesToPoint(latitude, longitude, reference_));
        AppendInteger(out, pixel.X);
        out += ' ';
        AppendInteger(out, pixel.Y);
        out += '\n';
        return true;
    }

    const MapDocument& core_;
    // Taken from the document once, at construction, and used for each line after that.
    const ScaleReference reference_;
    bool inverse_;
    InverseForm form_;
    bool dms_;
};

int RunConvert(const std::vector<std::string>& arguments) {
    const Arguments args =
        ParseArguments(arguments, {"--inverse", "--pixel", "--typed", "--dms"}, {"--settings"});
    const std::size_t count = args.Positionals.size();
    // "-" in place of the coordinates names standard input, which they stand for anyway.
    const bool fromInput = count == 1 || (count == 2 && IsStandardStream(args.Positionals[1]));
    // Two positionals arrive here when the second is not "-": a lone coordinate is an error, not a
    // request to read standard input.
    if (!fromInput && count != 3) {
        throw UsageError(count == 0 ? "convert needs a map"
                                    : "convert takes a map and two coordinates");
    }
    if (args.Has("--inverse") && args.Has("--dms")) {
        throw UsageError("--dms applies to forward results only");
    }
    // With both options and no --inverse the message names --pixel, as this test comes before the
    // one that excludes the pair.
    if ((args.Has("--pixel") || args.Has("--typed")) && !args.Has("--inverse")) {
        throw UsageError(std::string(args.Has("--pixel") ? "--pixel" : "--typed") +
                         " applies to --inverse only");
    }
    if (args.Has("--pixel") && args.Has("--typed")) {
        throw UsageError("--pixel and --typed exclude each other");
    }
    // At most one of the two options is left after the checks above, so the order of these tests
    // decides nothing.
    const InverseForm form = args.Has("--typed")   ? InverseForm::TypedPixel
                             : args.Has("--pixel") ? InverseForm::HoldingPixel
                                                   : InverseForm::Coordinates;
    const ToolSettings settings = LocateSettings(args.Value("--settings"));
    RequireReadableSettings(settings.File);
    // Must be declared before `converter`, which keeps a reference to this map's document: locals
    // are destroyed in reverse order.
    const auto map = ToolMap::Open(settings, args.Positionals[0]);
    const Converter converter(map->Document(), args.Has("--inverse"), form, args.Has("--dms"));
    if (fromInput) {
        return ConvertLines(
            [&converter](std::string_view line, std::string& out, std::string& why) {
                return converter.Convert(line, out, why);
            });
    }
    std::string out;
    std::string why;
    const std::string line =
        args.Positionals[1] + (args.Has("--inverse") ? ";" : " ") + args.Positionals[2];
    if (!converter.Convert(line, out, why)) {
        // The "*" stands where the result would have been, as it does for a bad line of standard
        // input, so a script finds one output line either way.
        std::fputs("*\n", stdout);
        ToolMessage(why);
        return ExitBadInput;
    }
    // `out` already ends with the line end that Convert appended.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return ExitDone;
}
}  // namespace

// Without `extern` a const object at namespace scope would have internal linkage, and other source
// files could not refer to it.
extern const Subcommand ConvertCommand{"convert", "pixels to latitude and longitude, and back",
                                       kHelp, RunConvert};
