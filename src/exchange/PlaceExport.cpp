#include "exchange/PlaceExport.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "angles/UAngles.h"
#include "platform/ValueText.h"

namespace {
// Angles carry no range limit, but the files hold doubles: an angle beyond the double range
// (typed as "1e400") has no decimal degrees to write.
bool FitsADouble(long double degrees) {
    return std::isfinite(static_cast<double>(degrees));
}

bool IsPlace(std::string_view line, const TDefinedloc* record) {
    return record != nullptr && line.find(';') != std::string_view::npos &&
           FitsADouble(record->Latitude) && FitsADouble(record->Longitude);
}

// Full double precision: the shortest text that reads back to the same double.
std::string DecimalDegrees(long double degrees) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(degrees));
    return std::string(buffer, result.ptr);
}

// The lines of `list` with their records, handed on in list order.
std::function<void(const PlaceLine&)> LinesOf(const LocationList& list) {
    return [&list](const PlaceLine& take) {
        for (std::size_t k = 0; k < list.Count(); ++k) {
            take(list.Text(k), list.Record(k));
        }
    };
}

// Hands `write` each place of `lines` with the number of places before it; counts the places
// and the lines left out.
ExportedPlaces EachPlace(const std::function<void(const PlaceLine&)>& lines,
                         const std::function<void(std::string_view line, const TDefinedloc* record,
                                                  std::size_t before)>& write) {
    ExportedPlaces result;
    lines([&](std::string_view line, const TDefinedloc* record) {
        if (!IsPlace(line, record)) {
            ++result.Skipped;
            return;
        }
        write(line, record, result.Exported++);
    });
    return result;
}

// RFC 4180: a field that holds a comma, a quote or a line break is quoted, its quotes doubled.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}
}  // namespace

std::size_t CountPlaces(const LocationList& list) {
    std::size_t count = 0;
    for (std::size_t k = 0; k < list.Count(); ++k) {
        count += IsPlace(list.Text(k), list.Record(k)) ? 1 : 0;
    }
    return count;
}

std::string PlaceName(std::string_view line) {
    return std::string(TrimBlanks(line.substr(0, line.find(';'))));
}

long double GeoJsonLongitude(long double longitude) {
    // The remainder is exact and lies in [-180, 180]; 180 and -180 stay as they are.
    return std::remainder(longitude, 360.0L);
}

ExportedPlaces PlacesToGeoJson(const LocationList& list) {
    std::string bytes;
    ExportedPlaces result =
        WritePlacesGeoJson(LinesOf(list), [&bytes](std::string_view piece) { bytes += piece; });
    result.Bytes = std::move(bytes);
    return result;
}

ExportedPlaces WritePlacesGeoJson(const std::function<void(const PlaceLine&)>& lines,
                                  const std::function<void(std::string_view)>& put) {
    // Feature by feature, laid out as the whole collection dumped with an indent of 2 lays
    // them out: each feature's own dump, indented by the two levels it stands at.
    put("{\n  \"type\": \"FeatureCollection\",\n  \"features\": [");
    std::string text;
    const ExportedPlaces result =
        EachPlace(lines, [&](std::string_view line, const TDefinedloc* record, std::size_t before) {
            const nlohmann::ordered_json feature = {
                {"type", "Feature"},
                {"geometry",
                 {{"type", "Point"},
                  {"coordinates",
                   {static_cast<double>(GeoJsonLongitude(record->Longitude)),
                    static_cast<double>(record->Latitude)}}}},
                {"properties",
                 {{"name", PlaceName(line)},
                  {"location", line},
                  {"pixel_x", record->PixelX},
                  {"pixel_y", record->PixelY}}},
            };
            const std::string dumped =
                feature.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
            text = before == 0 ? "\n    " : ",\n    ";
            for (const char c : dumped) {
                text += c;
                if (c == '\n') {
                    text += "    ";
                }
            }
            put(text);
        });
    put(result.Exported == 0 ? "]\n}\n" : "\n  ]\n}\n");
    return result;
}

ExportedPlaces PlacesToCsv(const LocationList& list) {
    std::string bytes;
    ExportedPlaces result = WritePlacesCsv(list, [&bytes](std::string_view row) { bytes += row; });
    result.Bytes = std::move(bytes);
    return result;
}

ExportedPlaces WritePlacesCsv(const LocationList& list,
                              const std::function<void(std::string_view)>& put) {
    return WritePlacesCsv(LinesOf(list), put);
}

ExportedPlaces WritePlacesCsv(const std::function<void(const PlaceLine&)>& lines,
                              const std::function<void(std::string_view)>& put) {
    put("name,latitude,longitude,latitude_dms,longitude_dms,pixel_x,pixel_y\r\n");
    // Row by row: a gathered copy of a long list's places would be held beside it.
    std::string row;
    return EachPlace(lines, [&](std::string_view line, const TDefinedloc* record, std::size_t) {
        const TDefinedloc& r = *record;
        row = CsvField(PlaceName(line)) + ',' + DecimalDegrees(r.Latitude) + ',' +
              DecimalDegrees(r.Longitude) + ',' + AngleToPreciseStr(r.Latitude) + ',' +
              AngleToPreciseStr(r.Longitude) + ',' + IntegerToText(r.PixelX) + ',' +
              IntegerToText(r.PixelY) + "\r\n";
        put(row);
    });
}

std::string ExportSummary(const ExportedPlaces& places, const std::string& target) {
    std::string text = std::to_string(places.Exported) +
                       (places.Exported == 1 ? " place" : " places") + " written to " + target;
    if (places.Skipped > 0) {
        text +=
            "; " + std::to_string(places.Skipped) +
            (places.Skipped == 1 ? " line without a place was" : " lines without a place were") +
            " left out";
    }
    return text + ".";
}
