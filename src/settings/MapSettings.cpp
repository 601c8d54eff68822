#include "settings/MapSettings.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "angles/UAngles.h"
#include "platform/Digest.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "platform/ValueText.h"

namespace {

// "ListItem" and the line number with at least two digits ("ListItem01", "ListItem100"). The
// saved files also spell it "Listitem" when reading, testing and deleting; names match without
// regard to case, so one spelling serves every use.
constexpr IniDocument::NumberedKeys kListKeys{"ListItem", 2};
constexpr IniDocument::NumberedKeys kControlKeys{"Control", 2};

std::string ListKey(std::size_t k) {
    return kListKeys.Name(k);
}

// The keys a save writes, in order. They are gathered before the file is locked, because
// validating the scale points can show messages, and a message box must not hold up another
// program waiting for the file.
using PendingWrites = std::vector<std::pair<std::string, std::string>>;

// Validates scale point N's text "name; latitude; longitude" and queues its name and angles.
// Returns the empty text, or the first error found (nothing of the point is queued then).
std::string SaveScaleLoc(const std::string& n, const std::string& text, PendingWrites& writes,
                         char decimalSeparator) {
    const auto first = text.find(';');
    if (first == std::string::npos) {
        return "Sname" + n + ": Name and Lat must be separated by a semicolon";
    }
    const std::string rest = text.substr(first + 1);
    const auto second = rest.find(';');
    if (second == std::string::npos) {
        return "Sname" + n + ": Lat and Long must be separated by a semicolon";
    }
    long double latitude = 0;
    if (!StrToAngle(rest.substr(0, second), latitude)) {
        return "Latitude is not a valid angle";
    }
    long double longitude = 0;
    if (!StrToAngle(rest.substr(second + 1), longitude)) {
        return "Longitude is not a valid angle";
    }
    writes.emplace_back("Sname" + n, text.substr(0, first));
    writes.emplace_back("Latitude" + n,
                        FloatToText(static_cast<double>(latitude), decimalSeparator));
    writes.emplace_back("Longitude" + n,
                        FloatToText(static_cast<double>(longitude), decimalSeparator));
    return "";
}

// Queues Y N and X N from a pixel caption "Pixel location Y=<row>, X=<column>". A part that is
// missing or not a number gives 0; a caption with "Y=" and no "," after it gives its whole rest
// to Y and 0 to X.
void SaveScalePixel(const std::string& n, const std::string& text, PendingWrites& writes) {
    std::string remaining = text;
    std::int32_t y = 0;
    if (const auto yAt = text.find("Y="); yAt != std::string::npos) {
        const std::string afterY = text.substr(yAt + 2);
        const auto comma = afterY.find(',');
        y = IntegerFromText(afterY.substr(0, comma));
        remaining = comma == std::string::npos ? "" : afterY.substr(comma + 1);
    }
    writes.emplace_back("Y" + n, IntegerToText(y));
    std::int32_t x = 0;
    if (const auto xAt = remaining.find("X="); xAt != std::string::npos) {
        x = IntegerFromText(remaining.substr(xAt + 2));
    }
    writes.emplace_back("X" + n, IntegerToText(x));
}

// Deletes the list keys from line `first` on, as long as they are consecutive.
void DeleteSurplusListKeys(IniDocument& document, const std::string& section, std::size_t first) {
    std::string key;
    for (std::size_t k = first; document.DeleteKey(section, kListKeys.Name(k, key)); ++k) {
    }
}

void WriteList(IniDocument& document, const std::string& section, const LocationList& list,
               bool takenWhenWritten = false) {
    const auto text = [&list](std::size_t i) -> std::string_view { return list.Text(i); };
    if (takenWhenWritten) {
        document.WriteNumberedRun(section, kListKeys, 1, list.Count(), text);
    } else {
        document.WriteNumbered(section, kListKeys, 1, list.Count(), text);
    }
}

StoredScalePoint ReadScalePoint(const IniDocument& document, const std::string& section,
                                const std::string& n, char decimalSeparator) {
    StoredScalePoint point;
    point.LocName = document.ReadString(section, "Sname" + n, "Unknown");
    point.Latitude = document.ReadFloat(section, "Latitude" + n, 0, decimalSeparator);
    point.Longitude = document.ReadFloat(section, "Longitude" + n, 0, decimalSeparator);
    point.PixelX = document.ReadInteger(section, "X" + n, 0);
    point.PixelY = document.ReadInteger(section, "Y" + n, 0);
    return point;
}

}  // namespace

namespace {
// The keys a save writes, validated; `error` is the first invalid scale-point text's message.
struct PreparedSave {
    PendingWrites Writes;
    std::string Error;
};

PreparedSave PrepareSave(const MapSettingsInputs& inputs, char decimalSeparator) {
    PreparedSave save;
    save.Error = SaveScaleLoc("1", inputs.ScaleLoc1Text, save.Writes, decimalSeparator);
    if (save.Error.empty() && inputs.ScaleClicks > 1) {
        save.Error = SaveScaleLoc("2", inputs.ScaleLoc2Text, save.Writes, decimalSeparator);
    }
    if (save.Error.empty()) {
        SaveScalePixel("1", inputs.Scale1PixelCaption, save.Writes);
        SaveScalePixel("2", inputs.Scale2PixelCaption, save.Writes);
    } else {
        ShowMessage(save.Error);
    }
    return save;
}

void ApplySave(IniDocument& document, const std::string& section, const PreparedSave& save,
               const MapSettingsInputs& inputs) {
    for (const auto& [key, value] : save.Writes) {
        document.WriteString(section, key, value);
    }
    if (save.Error.empty()) {
        WriteList(document, section, inputs.List, inputs.ListTakenWhenWritten);
    }
    DeleteSurplusListKeys(document, section, inputs.List.Count() + 1);
}
}  // namespace

void SaveMapSettings(const std::string& iniPath, const std::string& section,
                     const MapSettingsInputs& inputs, char decimalSeparator) {
    const PreparedSave save = PrepareSave(inputs, decimalSeparator);
    IniFile(iniPath).Update(
        [&](IniDocument& document) { ApplySave(document, section, save, inputs); });
}

void WriteMapSettings(IniDocument& document, const std::string& section,
                      const MapSettingsInputs& inputs, char decimalSeparator) {
    ApplySave(document, section, PrepareSave(inputs, decimalSeparator), inputs);
}

void WriteBitmapSize(IniDocument& document, const std::string& section, std::int32_t width,
                     std::int32_t height) {
    document.WriteInteger(section, "BitmapWidth", width);
    document.WriteInteger(section, "BitmapHeight", height);
}

void RewriteListAfterDelete(IniDocument& document, const std::string& section, int removedIndex,
                            const LocationList& list) {
    if (removedIndex >= 0 && static_cast<std::size_t>(removedIndex) >= list.Count()) {
        // The last line went: only its key changes.
        document.DeleteKey(section, ListKey(static_cast<std::size_t>(removedIndex) + 1));
        return;
    }
    WriteList(document, section, list);
    document.DeleteKey(section, ListKey(list.Count() + 1));
}

void RewriteListAfterDelete(const std::string& iniPath, const std::string& section,
                            int removedIndex, const LocationList& list) {
    IniFile(iniPath).Update([&](IniDocument& document) {
        RewriteListAfterDelete(document, section, removedIndex, list);
    });
}

std::optional<StoredMapSection> ReadMapSection(const std::string& iniPath,
                                               const std::string& section, char decimalSeparator) {
    return ReadMapSection(IniFile(iniPath).Read(), section, decimalSeparator);
}

namespace {

// The values of keys..1, keys..2, ... up to the first one missing or empty. A list of many lines
// is read without a string per line unless the lines themselves are wanted.
void ForEachNumberedValue(const IniDocument& document, const std::string& section,
                          const IniDocument::NumberedKeys& keys,
                          const std::function<void(std::string_view value)>& take) {
    document.ReadNumbered(section, keys, 1, [&take](std::string_view value) {
        if (value.empty()) {
            return false;
        }
        take(value);
        return true;
    });
}

}  // namespace

std::optional<StoredMapSection> ReadMapSection(const IniDocument& document,
                                               const std::string& section, char decimalSeparator,
                                               bool withLines) {
    if (!document.SectionExists(section)) {
        return std::nullopt;
    }
    StoredMapSection stored;
    if (withLines) {
        // Room for every line at once: growing the vector step by step would move the lines
        // read so far again and again, and fill fresh memory each time.
        stored.ListLines.reserve(document.KeyCount(section));
    }
    Digest digest;
    ForEachListLine(document, section, [&](std::string_view line) {
        digest.Add(line);
        ++stored.ListCount;
        if (withLines) {
            stored.ListLines.emplace_back(line);
        }
    });
    stored.ListDigest = digest.Value();
    stored.BitmapWidth = document.ReadInteger(section, "BitmapWidth", 0);
    stored.BitmapHeight = document.ReadInteger(section, "BitmapHeight", 0);
    ForEachNumberedValue(document, section, kControlKeys,
                         [&](std::string_view line) { stored.ControlLines.emplace_back(line); });
    stored.Fit = document.ReadString(section, "Fit", "");
    stored.Projection = document.ReadString(section, "Projection", "");
    stored.Points[0] = ReadScalePoint(document, section, "1", decimalSeparator);
    stored.Points[1] = ReadScalePoint(document, section, "2", decimalSeparator);
    return stored;
}

void ForEachListLine(const IniDocument& document, const std::string& section,
                     const std::function<void(std::string_view line)>& take) {
    ForEachNumberedValue(document, section, kListKeys, take);
}

bool SameSection(const std::optional<StoredMapSection>& a,
                 const std::optional<StoredMapSection>& b) {
    if (!a || !b) {
        return !a && !b;
    }
    return a->ListCount == b->ListCount && a->ListDigest == b->ListDigest &&
           a->Points == b->Points && a->BitmapWidth == b->BitmapWidth &&
           a->BitmapHeight == b->BitmapHeight && a->ControlLines == b->ControlLines &&
           a->Fit == b->Fit && a->Projection == b->Projection;
}

std::optional<StoredMapSection> WithoutLines(const std::optional<StoredMapSection>& stored) {
    if (!stored) {
        return std::nullopt;
    }
    StoredMapSection kept;
    kept.Points = stored->Points;
    kept.BitmapWidth = stored->BitmapWidth;
    kept.BitmapHeight = stored->BitmapHeight;
    kept.ControlLines = stored->ControlLines;
    kept.Fit = stored->Fit;
    kept.Projection = stored->Projection;
    kept.ListCount = stored->ListCount;
    kept.ListDigest = stored->ListDigest;
    return kept;
}

namespace {
// Up to 3 decimals, trailing zeros and a bare point dropped: "251.5", "300", "-0.125".
std::string CoordinateText(long double value) {
    std::string text = FormatFixed(value, 3);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text == "-0" ? "0" : text;
}

bool CoordinateFromText(std::string_view text, long double& value) {
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    long double read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(read)) {
        return false;
    }
    value = read;
    return true;
}
}  // namespace

std::string ControlPointText(const FitPoint& point) {
    return point.Name + "; " + AngleToPreciseStr(point.Latitude) + "; " +
           AngleToPreciseStr(point.Longitude) + "; " + CoordinateText(point.X) + "; " +
           CoordinateText(point.Y);
}

bool ParseControlPoint(const std::string& text, FitPoint& point) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (std::string::size_type at; (at = text.find(';', start)) != std::string::npos;
         start = at + 1) {
        fields.push_back(text.substr(start, at - start));
    }
    fields.push_back(text.substr(start));
    if (fields.size() < 5) {
        return false;
    }
    const std::size_t n = fields.size();
    FitPoint read;
    if (!StrToAngle(fields[n - 4], read.Latitude) || !StrToAngle(fields[n - 3], read.Longitude) ||
        !CoordinateFromText(fields[n - 2], read.X) || !CoordinateFromText(fields[n - 1], read.Y)) {
        return false;
    }
    // The name keeps its own semicolons: it is all that stands before the last four fields.
    read.Name = text.substr(0, text.size() - (fields[n - 4].size() + fields[n - 3].size() +
                                              fields[n - 2].size() + fields[n - 1].size() + 4));
    point = std::move(read);
    return true;
}

void WriteControlPoints(IniDocument& document, const std::string& section,
                        const std::vector<std::string>& lines, FitTransform transform,
                        MapProjection projection) {
    document.WriteNumbered(section, kControlKeys, 1, lines.size(),
                           [&](std::size_t i) -> std::string_view { return lines[i]; });
    for (std::size_t k = lines.size() + 1; document.DeleteKey(section, kControlKeys.Name(k)); ++k) {
    }
    if (transform != FitTransform::Axis || document.ValueExists(section, "Fit")) {
        document.WriteString(section, "Fit", TransformKey(transform));
    }
    if (projection != MapProjection::Spherical || document.ValueExists(section, "Projection")) {
        document.WriteString(section, "Projection", ProjectionKey(projection));
    }
}
