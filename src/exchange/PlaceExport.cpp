#include "exchange/PlaceExport.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "angles/UAngles.h"
#include "platform/ValueText.h"

namespace {
struct Place {
    std::string Name;
    std::string_view Location;  // the line, in the list (a copy would double a long list)
    const TDefinedloc* Record;
};

// Angles carry no range limit, but the files hold doubles: an angle beyond the double range
// (typed as "1e400") has no decimal degrees to write.
bool FitsADouble(long double degrees) {
    return std::isfinite(static_cast<double>(degrees));
}

bool IsPlace(std::string_view line, const TDefinedloc* record) {
    return record != nullptr && line.find(';') != std::string_view::npos &&
           FitsADouble(record->Latitude) && FitsADouble(record->Longitude);
}

// The places of `list` in list order; `skipped` counts the other lines.
std::vector<Place> CollectPlaces(const LocationList& list, std::size_t& skipped) {
    std::vector<Place> places;
    skipped = 0;
    for (std::size_t k = 0; k < list.Count(); ++k) {
        const std::string_view line = list.Text(k);
        const TDefinedloc* record = list.Record(k);
        if (!IsPlace(line, record)) {
            ++skipped;
            continue;
        }
        places.push_back({PlaceName(line), line, record});
    }
    return places;
}

// Full double precision: the shortest text that reads back to the same double.
std::string DecimalDegrees(long double degrees) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(degrees));
    return std::string(buffer, result.ptr);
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
    ExportedPlaces result;
    const std::vector<Place> places = CollectPlaces(list, result.Skipped);
    nlohmann::ordered_json features = nlohmann::ordered_json::array();
    for (const Place& place : places) {
        features.push_back({
            {"type", "Feature"},
            {"geometry",
             {{"type", "Point"},
              {"coordinates",
               {static_cast<double>(GeoJsonLongitude(place.Record->Longitude)),
                static_cast<double>(place.Record->Latitude)}}}},
            {"properties",
             {{"name", place.Name},
              {"location", place.Location},
              {"pixel_x", place.Record->PixelX},
              {"pixel_y", place.Record->PixelY}}},
        });
    }
    const nlohmann::ordered_json collection = {{"type", "FeatureCollection"},
                                               {"features", std::move(features)}};
    result.Bytes = collection.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    result.Exported = places.size();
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
    return WritePlacesCsv(
        [&list](const PlaceLine& take) {
            for (std::size_t k = 0; k < list.Count(); ++k) {
                take(list.Text(k), list.Record(k));
            }
        },
        put);
}

ExportedPlaces WritePlacesCsv(const std::function<void(const PlaceLine&)>& lines,
                              const std::function<void(std::string_view)>& put) {
    ExportedPlaces result;
    put("name,latitude,longitude,latitude_dms,longitude_dms,pixel_x,pixel_y\r\n");
    // Row by row: a gathered copy of a long list's places would be held beside it.
    std::string row;
    lines([&](std::string_view line, const TDefinedloc* record) {
        if (!IsPlace(line, record)) {
            ++result.Skipped;
            return;
        }
        const TDefinedloc& r = *record;
        row = CsvField(PlaceName(line)) + ',' + DecimalDegrees(r.Latitude) + ',' +
              DecimalDegrees(r.Longitude) + ',' + AngleToPreciseStr(r.Latitude) + ',' +
              AngleToPreciseStr(r.Longitude) + ',' + IntegerToText(r.PixelX) + ',' +
              IntegerToText(r.PixelY) + "\r\n";
        put(row);
        ++result.Exported;
    });
    return result;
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
