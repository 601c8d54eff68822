// quillmap-tool convert: pixels to latitude and longitude and back, by the window's own mappings
// (a click's for pixels, Add a location's for typed places), one result per input line.

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "angles/UAngles.h"
#include "cli/LineStream.h"
#include "cli/Tool.h"
#include "exchange/PlaceImport.h"
#include "platform/InputFile.h"

namespace {
constexpr std::string_view kHelp =
    R"(usage: quillmap-tool convert [--settings FILE] [--inverse] [--dms] MAP [X Y | LAT LON | -]

Converts with the calibration of MAP (a map's file name, or a path to its bitmap).
Forward: pixel column X and row Y (whole numbers) to the latitude and longitude that a click on
that pixel gives, in decimal degrees with 10 decimals, or with --dms as the two angle texts
joined by ";". Inverse (--inverse): latitude and longitude to the pixel "X Y" at which Add a
location places them; a point is two decimal degree numbers separated by blanks ("." or ","
as the decimal point), or "LAT;LON", two angle texts in any form the program reads
("47 36 35 N;122 19 59 W").
With no coordinates (or "-"), reads one point per line from standard input and writes one result
per line; empty lines, lines of blanks and "#" comment lines are written through unchanged. A
line that does not read gives "*" on standard output and "line N: why" on standard error, and
the exit status is then 1.

  --settings FILE  the settings file (default: the window's, see quillmap-tool(1))
  --inverse        latitude and longitude to pixel
  --dms            forward results as angle texts
Exit status: 0 done, 1 some line did not read, 2 usage error, unknown or uncalibrated map.
)";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits `line` at runs of blanks into at most `max` + 1 fields; returns how many it found.
std::size_t SplitFields(std::string_view line, std::string_view* fields, std::size_t max) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (count <= max) {
        while (pos < line.size() && IsBlank(line[pos])) {
            ++pos;
        }
        if (pos >= line.size()) {
            break;
        }
        const std::size_t start = pos;
        while (pos < line.size() && !IsBlank(line[pos])) {
            ++pos;
        }
        if (count < max) {
            fields[count] = line.substr(start, pos - start);
        }
        ++count;
    }
    return count;
}

bool ReadPixel(std::string_view text, const char* what, std::int32_t& value, std::string& why) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    const auto result = std::from_chars(begin, end, value);
    if (result.ec == std::errc() && result.ptr == end && begin != end) {
        return true;
    }
    why = std::string("the ") + what + " \"" + std::string(text) + "\" is " +
          (result.ec == std::errc::result_out_of_range ? "out of range" : "not a whole number");
    return false;
}

void AppendDegrees(std::string& out, long double degrees) {
    char buffer[128];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, degrees, std::chars_format::fixed, 10);
    out.append(buffer, result.ptr);
}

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
            text[i] = '.';
        } else if (!(i == 0 && (c == '+' || c == '-'))) {
            return std::nullopt;
        }
    }
    if (digits == 0 || points > 1) {
        return std::nullopt;
    }
    return text;
}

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

class Converter {
  public:
    Converter(const MapDocument& core, bool inverse, bool dms)
        : core_(core), reference_(core.Reference()), inverse_(inverse), dms_(dms) {}

    // Appends the result of `line` and a line end to `out`, or says why the line does not read.
    bool Convert(std::string_view line, std::string& out, std::string& why) const {
        return inverse_ ? Inverse(line, out, why) : Forward(line, out, why);
    }

  private:
    bool Forward(std::string_view line, std::string& out, std::string& why) const {
        std::string_view fields[2];
        std::int32_t x = 0;
        std::int32_t y = 0;
        if (SplitFields(line, fields, 2) != 2) {
            why = "expected a pixel column and row, \"X Y\"";
            return false;
        }
        if (!ReadPixel(fields[0], "column", x, why) || !ReadPixel(fields[1], "row", y, why)) {
            return false;
        }
        long double latitude = 0;
        long double longitude = 0;
        PixelToAngles(x, y, reference_, latitude, longitude);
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
        if (!ReadAngle(latitudeText, "latitude", latitude, why) ||
            !ReadAngle(longitudeText, "longitude", longitude, why)) {
            return false;
        }
        const PixelPosition pixel = core_.TypedLocationPixel(latitude, longitude);
        AppendInteger(out, pixel.X);
        out += ' ';
        AppendInteger(out, pixel.Y);
        out += '\n';
        return true;
    }

    const MapDocument& core_;
    const ScaleReference reference_;
    bool inverse_;
    bool dms_;
};

int RunConvert(const std::vector<std::string>& arguments) {
    const Arguments args = ParseArguments(arguments, {"--inverse", "--dms"}, {"--settings"});
    const std::size_t count = args.Positionals.size();
    // "-" in place of the coordinates names standard input, which they stand for anyway.
    const bool fromInput = count == 1 || (count == 2 && IsStandardStream(args.Positionals[1]));
    if (!fromInput && count != 3) {
        throw UsageError(count == 0 ? "convert needs a map"
                                    : "convert takes a map and two coordinates");
    }
    if (args.Has("--inverse") && args.Has("--dms")) {
        throw UsageError("--dms applies to forward results only");
    }
    const auto map = ToolMap::Open(LocateSettings(args.Value("--settings")), args.Positionals[0]);
    const Converter converter(map->Document(), args.Has("--inverse"), args.Has("--dms"));
    if (fromInput) {
        return ConvertLines([&converter](std::string_view line, std::string& out,
                                         std::string& why) {
            return converter.Convert(line, out, why);
        });
    }
    std::string out;
    std::string why;
    const std::string line =
        args.Positionals[1] + (args.Has("--inverse") ? ";" : " ") + args.Positionals[2];
    if (!converter.Convert(line, out, why)) {
        std::fputs("*\n", stdout);
        ToolMessage(why);
        return ExitBadInput;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return ExitDone;
}
}  // namespace

extern const Subcommand ConvertCommand{"convert", "pixels to latitude and longitude, and back",
                                       kHelp, RunConvert};
