#include "exchange/PlaceImport.h"

#include <cmath>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <utility>

#include "angles/UAngles.h"
#include "model/PlaceCheck.h"
#include "platform/Messages.h"
#include "platform/Utf8.h"
#include "platform/ValueText.h"

namespace {
// ---------------------------------------------------------------- one place

bool ReadName(const std::string& utf8, std::string& name, std::string& why) {
    if (!IsValidUtf8(utf8)) {
        why = "the name is not UTF-8 text";
        return false;
    }
    name = utf8;
    return true;
}

// The checks of a place whose three fields have read: a latitude that exists, and a name that
// its location line can hold.
bool CheckPlace(const TDefinedloc& place, std::string& why) {
    why = LatitudeProblem(place.Latitude);
    if (why.empty()) {
        why = PlaceNameProblem(place.LocName, place.Latitude, place.Longitude);
    }
    return why.empty();
}

// Fills `place` from the three texts, or says why not.
bool ReadPlace(const std::string& name, const std::string& latitude, const std::string& longitude,
               TDefinedloc& place, std::string& why) {
    return ReadName(name, place.LocName, why) &&
           ReadAngle(latitude, "latitude", place.Latitude, why) &&
           ReadAngle(longitude, "longitude", place.Longitude, why) && CheckPlace(place, why);
}

ImportedPlaces Failure(std::string error) {
    return ImportedPlaces{{}, std::move(error)};
}

// ---------------------------------------------------------------- CSV

struct CsvRecord {
    std::size_t Row = 0;  // the line on which the record starts, from 1
    std::vector<std::string> Fields;
};

// Splits RFC 4180 text into records. Grammar: record = field *("," field), ended by CRLF, LF or
// the end of the text; field = quoted / plain; quoted = DQUOTE *(any but DQUOTE / 2DQUOTE)
// DQUOTE, anything after its closing quote up to the next separator is kept as text; plain = any
// characters but "," and line ends. A quoted field that never closes is an error.
bool SplitCsv(std::string_view text, std::vector<CsvRecord>& records, std::string& error) {
    std::size_t pos = 0;
    std::size_t line = 1;
    const auto atLineEnd = [&text](std::size_t at) {
        return text[at] == '\n' ||
               (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n');
    };
    while (pos < text.size()) {
        CsvRecord record{line, {std::string()}};
        while (true) {
            std::string& field = record.Fields.back();
            if (pos < text.size() && text[pos] == '"') {
                ++pos;
                while (true) {
                    if (pos >= text.size()) {
                        error = "row " + std::to_string(record.Row) +
                                ": a quoted field has no closing quote";
                        return false;
                    }
                    if (text[pos] == '"') {
                        if (pos + 1 < text.size() && text[pos + 1] == '"') {
                            field += '"';
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        break;
                    }
                    line += text[pos] == '\n' ? 1 : 0;
                    field += text[pos++];
                }
            }
            while (pos < text.size() && text[pos] != ',' && !atLineEnd(pos)) {
                field += text[pos++];
            }
            if (pos < text.size() && text[pos] == ',') {
                ++pos;
                record.Fields.emplace_back();
                continue;
            }
            break;
        }
        if (pos < text.size()) {  // a line end
            pos += text[pos] == '\r' ? 2 : 1;
            ++line;
        }
        const bool blank = record.Fields.size() == 1 && record.Fields[0].empty();
        if (!blank) {
            records.push_back(std::move(record));
        }
    }
    return true;
}

std::string FoldedHeader(const std::string& name) {
    std::string folded(TrimBlanks(name));
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

// The index of column `name` in `header`, or npos.
std::size_t ColumnOf(const std::vector<std::string>& header, const std::string& name) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (FoldedHeader(header[i]) == name) {
            return i;
        }
    }
    return std::string::npos;
}

const std::string& FieldOr(const CsvRecord& record, std::size_t column, const std::string& none) {
    return column < record.Fields.size() ? record.Fields[column] : none;
}

// ---------------------------------------------------------------- GeoJSON

// The text of member `key` of `object`, or "" when it is missing or not a text (json's value()
// would throw for a member of another type).
std::string TextMember(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) {
        return {};
    }
    const auto member = object.find(key);
    return member != object.end() && member->is_string() ? member->get<std::string>() : "";
}

// One Point feature into `place`, or why not.
bool ReadFeature(const nlohmann::json& feature, TDefinedloc& place, std::string& why) {
    if (TextMember(feature, "type") != "Feature") {
        why = "it is not a Feature";
        return false;
    }
    const auto geometry = feature.find("geometry");
    if (geometry == feature.end() || !geometry->is_object()) {
        why = "it has no geometry";
        return false;
    }
    const std::string type = TextMember(*geometry, "type");
    if (type != "Point") {
        why = "its geometry is " +
              (type.empty() ? std::string("not a Point") : "a " + type + ", not a Point");
        return false;
    }
    const auto coordinates = geometry->find("coordinates");
    if (coordinates == geometry->end() || !coordinates->is_array() || coordinates->size() < 2 ||
        !(*coordinates)[0].is_number() || !(*coordinates)[1].is_number()) {
        why = "its coordinates are not [longitude, latitude]";
        return false;
    }
    std::string name;
    const auto properties = feature.find("properties");
    if (properties != feature.end() && properties->is_object()) {
        const auto value = properties->find("name");
        if (value != properties->end() && !value->is_null()) {
            if (!value->is_string()) {
                why = "its name is not a text";
                return false;
            }
            name = value->get<std::string>();
        }
    }
    if (!ReadName(name, place.LocName, why)) {
        return false;
    }
    place.Longitude = (*coordinates)[0].get<double>();
    place.Latitude = (*coordinates)[1].get<double>();
    return CheckPlace(place, why);
}

// The coordinate system a GeoJSON file names in its "crs" member (of the 2008 format; RFC 7946
// dropped it and means WGS84 longitude/latitude), or "" when it names none or that one. A file in
// projected metres (as ogr2ogr writes EPSG:3857) would otherwise read as latitudes in millions.
std::string ForeignCrs(const nlohmann::json& document) {
    if (!document.is_object()) {
        return {};
    }
    const auto crs = document.find("crs");
    if (crs == document.end() || crs->is_null()) {
        return {};
    }
    std::string name;
    if (crs->is_object()) {
        const auto properties = crs->find("properties");
        if (properties != crs->end() && properties->is_object()) {
            name = TextMember(*properties, "name");
            if (name.empty()) {
                name = TextMember(*properties, "href");
            }
        }
    }
    if (name.empty()) {
        return crs->dump();  // a member we cannot read names its system in its own words
    }
    static const char* const kLongitudeLatitude[] = {
        "urn:ogc:def:crs:OGC:1.3:CRS84", "urn:ogc:def:crs:OGC::CRS84",    "OGC:CRS84",
        "urn:ogc:def:crs:EPSG::4326",    "urn:ogc:def:crs:EPSG:6.6:4326", "EPSG:4326"};
    for (const char* known : kLongitudeLatitude) {
        if (FoldedHeader(name) == FoldedHeader(known)) {
            return {};
        }
    }
    return name;
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the user needs the rest.
std::string JsonReason(const std::exception& error) {
    const std::string what = error.what();
    const std::size_t end = what.find("] ");
    return end == std::string::npos ? what : what.substr(end + 2);
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    return FoldedHeader(text.substr(text.size() - suffix.size())) == suffix;
}
}  // namespace

bool ReadAngle(const std::string& utf8, const char* what, long double& value, std::string& why) {
    if (!IsValidUtf8(utf8)) {
        why = std::string("the ") + what + " is not UTF-8 text";
        return false;
    }
    const std::string& text = utf8;
    if (TrimBlanks(text).empty()) {
        why = std::string("the ") + what + " is empty";
        return false;
    }
    // StrToAngle shows why a text does not read; here that reason goes into the row's message.
    std::string shown;
    MessageHandler previous = SetMessageHandler([&shown](const std::string& m) { shown = m; });
    const bool read = StrToAngle(text, value);
    SetMessageHandler(std::move(previous));
    if (!read) {
        why = std::string("the ") + what + " does not read" + (shown.empty() ? "" : ": " + shown);
        return false;
    }
    // Beyond the double range no export could write the place back.
    if (!std::isfinite(static_cast<double>(value))) {
        why = std::string("the ") + what + " is beyond the range of decimal degrees";
        return false;
    }
    return true;
}

ImportedPlaces ReadPlacesCsv(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    std::vector<CsvRecord> records;
    std::string error;
    if (!SplitCsv(bytes, records, error)) {
        return Failure(error);
    }
    if (records.empty()) {
        return Failure("the file is empty: it needs a header row with name, latitude, longitude");
    }
    const std::vector<std::string>& header = records.front().Fields;
    std::size_t columns[3];
    const char* const names[3] = {"name", "latitude", "longitude"};
    for (int i = 0; i < 3; ++i) {
        columns[i] = ColumnOf(header, names[i]);
        if (columns[i] == std::string::npos) {
            return Failure("row " + std::to_string(records.front().Row) + ": the header has no \"" +
                           names[i] + "\" column");
        }
    }
    ImportedPlaces result;
    const std::string none;
    for (std::size_t k = 1; k < records.size(); ++k) {
        const CsvRecord& record = records[k];
        TDefinedloc place;
        std::string why;
        if (!ReadPlace(FieldOr(record, columns[0], none), FieldOr(record, columns[1], none),
                       FieldOr(record, columns[2], none), place, why)) {
            return Failure("row " + std::to_string(record.Row) + ": " + why);
        }
        result.Places.push_back(std::move(place));
    }
    if (result.Places.empty()) {
        return Failure("the file holds no place, only its header");
    }
    return result;
}

ImportedPlaces ReadPlacesGeoJson(std::string_view bytes) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(bytes);
    } catch (const nlohmann::json::exception& error) {
        return Failure("the file is not JSON: " + JsonReason(error));
    }
    const std::string crs = ForeignCrs(document);
    if (!crs.empty()) {
        return Failure("the file's coordinates are in " + crs +
                       ", not in WGS84 longitude and latitude (CRS84 or EPSG:4326)");
    }
    std::vector<const nlohmann::json*> features;
    const std::string type = TextMember(document, "type");
    if (type == "FeatureCollection" && document.contains("features") &&
        document["features"].is_array()) {
        for (const nlohmann::json& feature : document["features"]) {
            features.push_back(&feature);
        }
    } else if (type == "Feature") {
        features.push_back(&document);
    } else {
        return Failure("the file is not a GeoJSON FeatureCollection of Points");
    }
    ImportedPlaces result;
    for (std::size_t k = 0; k < features.size(); ++k) {
        TDefinedloc place;
        std::string why;
        if (!ReadFeature(*features[k], place, why)) {
            return Failure("feature " + std::to_string(k + 1) + ": " + why);
        }
        result.Places.push_back(std::move(place));
    }
    if (result.Places.empty()) {
        return Failure("the file holds no place");
    }
    return result;
}

ImportedPlaces ReadPlacesFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.is_open() || in.bad()) {
        return Failure("cannot read " + path);
    }
    if (EndsWith(path, ".json") || EndsWith(path, ".geojson")) {
        return ReadPlacesGeoJson(bytes);
    }
    if (EndsWith(path, ".csv")) {
        return ReadPlacesCsv(bytes);
    }
    const std::string_view start = TrimBlanks(bytes);
    return !start.empty() && start.front() == '{' ? ReadPlacesGeoJson(bytes) : ReadPlacesCsv(bytes);
}

std::string ImportSummary(const ImportedPlaces& result, const std::string& path,
                          std::size_t outsideBitmap) {
    if (!result.Error.empty()) {
        return "Nothing was imported from " + path + ": " + result.Error + ".";
    }
    const std::size_t count = result.Places.size();
    std::string summary = std::to_string(count) + (count == 1 ? " place" : " places") +
                          " imported from " + path + ".";
    if (outsideBitmap > 0) {
        summary += " " + std::to_string(outsideBitmap) +
                   (outsideBitmap == 1 ? " of them lies" : " of them lie") +
                   " outside the map's bitmap.";
    }
    return summary;
}

std::size_t CountOutsideBitmap(const std::vector<PixelPosition>& pixels, std::int64_t width,
                               std::int64_t height) {
    std::size_t outside = 0;
    for (const PixelPosition& pixel : pixels) {
        outside += pixel.X < 0 || pixel.Y < 0 || pixel.X >= width || pixel.Y >= height ? 1 : 0;
    }
    return outside;
}
