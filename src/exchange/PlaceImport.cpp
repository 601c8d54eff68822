/*
 * Turns CSV or GeoJSON input into places, each handed to a sink as soon as it has read and passed
 * its checks. ReadPlacesFile picks the format, the CSV path finds its columns once from the header
 * and then reads row by row, and the GeoJSON path lets ReadGeoJsonObjects call ReadFeature for
 * each object. Both paths report through PlaceReading, where a non-empty Error means failure and
 * the count is zero. Because a sink may already have received places when a later one fails, its
 * caller has to drop them; Gathered does so for the forms that return records.
 */
#include "exchange/PlaceImport.h"

#include <cmath>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <utility>

#include "angles/UAngles.h"
#include "exchange/CsvReader.h"
#include "exchange/GeoJsonReader.h"
#include "exchange/PlaceValues.h"
#include "model/PlaceCheck.h"
#include "platform/InputFile.h"
#include "platform/Messages.h"
#include "platform/Utf8.h"
#include "platform/ValueText.h"

namespace {
// ---------------------------------------------------------------- one place

bool ReadName(const std::string& utf8, std::string& name, std::string& why) {
    // Only the encoding is tested here, and a refused text leaves `name` as it was. Whether the
    // name fits a location line is decided later in CheckPlace, which needs the angles too.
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
    // An empty text stands for "no problem". The latitude is checked first, so when both it and
    // the name are bad, the message is about the latitude.
    why = LatitudeProblem(place.Latitude);
    if (why.empty()) {
        // The angles go along because the check concerns the whole location line, not the name
        // alone; both must therefore be read before this runs.
        why = PlaceNameProblem(place.LocName, place.Latitude, place.Longitude);
    }
    return why.empty();
}

// Each failure is built with a count of 0, so the number of places handed on before the error does
// not reach the caller.
PlaceReading Failure(std::string error) {
    return PlaceReading{0, std::move(error)};
}

// A reading into records, for callers that keep them.
ImportedPlaces Gathered(const std::function<PlaceReading(const PlaceSink&)>& read) {
    ImportedPlaces result;
    // The sink moves each record into the vector, which is why the readers must not rely on a
    // place's content after handing it on.
    PlaceReading reading =
        read([&result](TDefinedloc& place) { result.Places.push_back(std::move(place)); });
    if (!reading.Error.empty()) {
        // A fresh result is returned instead of `result`, which may already hold the places that
        // read before the error.
        return ImportedPlaces{{}, std::move(reading.Error)};
    }
    return result;
}

// ---------------------------------------------------------------- CSV

std::string FoldedHeader(const std::string& name) {
    std::string folded(TrimBlanks(name));
    for (char& c : folded) {
        // Only ASCII letters are folded, so the outcome does not depend on the locale and the
        // bytes of other UTF-8 characters stay unchanged.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

// A column and the header names that stand for it, the first the preferred: when a header holds
// several ("latitude" and "y", as a GIS tool's AS_XY copy of our own file does), it wins.
struct ColumnNames {
    // The word that error messages use for this column; the matching itself goes by Names, which
    // must be in lower case because only the header side is folded.
    const char* Field;
    std::vector<const char*> Names;
};
const ColumnNames kNameColumn{"name", {"name", "label", "title"}};
const ColumnNames kLatitudeColumn{"latitude", {"latitude", "lat", "y"}};
const ColumnNames kLongitudeColumn{"longitude", {"longitude", "lon", "lng", "long", "x"}};
const ColumnNames kWktColumn{"WKT", {"wkt", "geometry"}};

// The index of the column `names` stands for in `header`, or npos.
std::size_t ColumnOf(const std::vector<std::string>& header, const ColumnNames& names) {
    // The names form the outer loop, so preference beats position: for the header
    // "y,name,latitude" the latitude column is index 2, although "y" stands at index 0. When the
    // same name occurs twice, the leftmost column is taken.
    for (const char* name : names.Names) {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (FoldedHeader(header[i]) == name) {
                return i;
            }
        }
    }
    return std::string::npos;
}

// "row 1: the header has no latitude column ("latitude", "lat" or "y")" and `otherwise`.
std::string MissingColumn(const CsvRecord& header, const ColumnNames& names,
                          const std::string& otherwise = {}) {
    std::string text =
        "row " + std::to_string(header.Row) + ": the header has no " + names.Field + " column (";
    for (std::size_t k = 0; k < names.Names.size(); ++k) {
        // The first name gets no separator, the last " or " and those between ", ", so the three
        // names of the name column come out as "name", "label" or "title", each in quotes.
        text += std::string(k == 0                        ? ""
                            : k + 1 == names.Names.size() ? " or "
                                                          : ", ") +
                "\"" + names.Names[k] + "\"";
    }
    return text + ")" + otherwise;
}

// A row may be shorter than the header, and an absent column has the index npos; both give `none`.
// The result is a reference, so `none` must outlive its use.
const std::string& FieldOr(const CsvRecord& record, std::size_t column, const std::string& none) {
    return column < record.Fields.size() ? record.Fields[column] : none;
}

// Where a CSV file keeps its places' coordinates: two angle columns, or one WKT column.
struct CsvColumns {
    // npos marks a column the header lacks. Once FindColumns has succeeded, Name is set, and
    // either Wkt is set or both angle columns are.
    std::size_t Name = std::string::npos;
    std::size_t Latitude = std::string::npos;
    std::size_t Longitude = std::string::npos;
    std::size_t Wkt = std::string::npos;
};

bool FindColumns(const CsvRecord& header, CsvColumns& columns, std::string& error) {
    columns.Name = ColumnOf(header.Fields, kNameColumn);
    columns.Latitude = ColumnOf(header.Fields, kLatitudeColumn);
    columns.Longitude = ColumnOf(header.Fields, kLongitudeColumn);
    columns.Wkt = ColumnOf(header.Fields, kWktColumn);
    if (columns.Name == std::string::npos) {
        error = MissingColumn(header, kNameColumn);
        return false;
    }
    // Half a pair does not count: with "name,lat,wkt" the coordinates come from the WKT column,
    // and with "name,lat" alone the file is refused.
    const bool pair =
        columns.Latitude != std::string::npos && columns.Longitude != std::string::npos;
    if (pair || columns.Wkt != std::string::npos) {
        // Clearing Wkt is what makes ReadCsvPlace take the angle columns, as it looks at Wkt
        // first.
        columns.Wkt = pair ? std::string::npos : columns.Wkt;  // the angle columns win
        return true;
    }
    // When both angle columns are missing, the message names only the latitude; the longitude is
    // named when the latitude was found.
    error = MissingColumn(
        header, columns.Latitude == std::string::npos ? kLatitudeColumn : kLongitudeColumn,
        " and no WKT column (\"WKT\" or \"geometry\")");
    return false;
}

// One record into `place`, or why not.
bool ReadCsvPlace(const CsvRecord& record, const CsvColumns& columns, bool commaIsDecimal,
                  TDefinedloc& place, std::string& why) {
    // Static because FieldOr returns a reference to it for fields a short row does not have; such
    // a field then reads as an empty text.
    static const std::string none;
    if (!ReadName(FieldOr(record, columns.Name, none), place.LocName, why)) {
        return false;
    }
    // Wkt is tested before the angle columns, since a lone latitude or longitude index may still
    // be set when the WKT column is in use.
    if (columns.Wkt != std::string::npos) {
        const std::string& wkt = FieldOr(record, columns.Wkt, none);
        if (TrimBlanks(wkt).empty()) {
            why = "the WKT is empty";
            return false;
        }
        // The longitude is passed first, in the x y order of a WKT point. CheckPlace runs only if
        // the point has read, so it never judges angles left from an earlier row.
        return ReadWktPoint(wkt, place.Longitude, place.Latitude, why) && CheckPlace(place, why);
    }
    // The && chain stops at the first failure, so `why` keeps the reason for the leftmost field
    // that does not read.
    return ReadCoordinate(FieldOr(record, columns.Latitude, none), "latitude", commaIsDecimal,
                          place.Latitude, why) &&
           ReadCoordinate(FieldOr(record, columns.Longitude, none), "longitude", commaIsDecimal,
                          place.Longitude, why) &&
           CheckPlace(place, why);
}

// ---------------------------------------------------------------- GeoJSON

// The name of a feature, from its "name" property (missing or null: empty), or why not.
bool ReadFeatureName(const nlohmann::json& feature, std::string& name, std::string& why) {
    const auto properties = feature.find("properties");
    if (properties == feature.end() || !properties->is_object()) {
        // `name` is left untouched here and for a null name, so the caller has to pass it in
        // empty.
        return true;
    }
    const auto value = properties->find("name");
    if (value == properties->end() || value->is_null()) {
        return true;
    }
    // A number or other value is refused, not converted: a "name" of 12 without quotes fails the
    // whole import.
    if (!value->is_string()) {
        why = "its name is not a text";
        return false;
    }
    name = value->get<std::string>();
    return true;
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
    // For {"type": "name", "properties": {"name": "EPSG:3857"}} this becomes "EPSG:3857", which
    // matches no known name below and is returned as foreign. "href" is looked at only when "name"
    // gives nothing.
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
        // Returning a non-empty text refuses the file: a crs that is present but gives no name is
        // not taken for WGS84.
        return crs->dump();  // a member we cannot read names its system in its own words
    }
    static const char* const kLongitudeLatitude[] = {
        "urn:ogc:def:crs:OGC:1.3:CRS84", "urn:ogc:def:crs:OGC::CRS84",    "OGC:CRS84",
        "urn:ogc:def:crs:EPSG::4326",    "urn:ogc:def:crs:EPSG:6.6:4326", "EPSG:4326"};
    for (const char* known : kLongitudeLatitude) {
        // Both sides are folded, so "epsg:4326" is accepted as well.
        if (FoldedHeader(name) == FoldedHeader(known)) {
            return {};
        }
    }
    return name;
}

// A GeoJSON position [longitude, latitude, ...]: numbers, or texts that read as coordinates.
bool ReadPosition(const nlohmann::json& position, TDefinedloc& place, std::string& why) {
    // More than two elements are allowed, and those after the second are ignored: [13.4, 52.5, 34]
    // gives longitude 13.4 and latitude 52.5.
    if (!position.is_array() || position.size() < 2) {
        why = "its coordinates are not [longitude, latitude]";
        return false;
    }
    // The order of the targets and of the names in `what` follows the position's own order,
    // longitude first; the two arrays must stay in step.
    long double* const targets[2] = {&place.Longitude, &place.Latitude};
    const char* const what[2] = {"longitude", "latitude"};
    for (std::size_t k = 0; k < 2; ++k) {
        const nlohmann::json& value = position[k];
        if (value.is_number()) {
            *targets[k] = value.get<double>();
        } else if (!value.is_string() ||
                   !ReadCoordinate(value.get<std::string>(), what[k], true, *targets[k], why)) {
            // For a text, ReadCoordinate has already given the reason; for any other kind of value
            // it was not called, so the general message is set.
            why = value.is_string() ? why : "its coordinates are not [longitude, latitude]";
            return false;
        }
    }
    return true;
}

// The places of one Feature or bare geometry: one for a Point, one per point of a MultiPoint
// ("NAME 1", "NAME 2"); appended to `places`, or why not.
bool ReadFeature(const nlohmann::json& object, const PlaceSink& take, std::size_t& count,
                 std::string& why) {
    const std::string type = TextMember(object, "type");
    // A bare geometry is its own geometry and has no name; for a Feature the pointer is moved to
    // the member inside `object`.
    const nlohmann::json* geometry = &object;
    std::string name;
    if (type == "Feature") {
        const auto member = object.find("geometry");
        if (member == object.end() || !member->is_object()) {
            why = "it has no geometry";
            return false;
        }
        geometry = &*member;
        if (!ReadFeatureName(object, name, why)) {
            return false;
        }
    } else if (type.empty()) {
        why = "it is not a Feature";
        return false;
    }
    const std::string kind = TextMember(*geometry, "type");
    if (kind != "Point" && kind != "MultiPoint") {
        // A Polygon gives "its geometry is a Polygon, not a Point or a MultiPoint"; without a type
        // the text is "its geometry is not a Point or a MultiPoint".
        why = "its geometry is " +
              (kind.empty() ? std::string("not a Point") : "a " + kind + ", not a Point") +
              " or a MultiPoint";
        return false;
    }
    const auto coordinates = geometry->find("coordinates");
    if (coordinates == geometry->end()) {
        why = "its coordinates are not [longitude, latitude]";
        return false;
    }
    TDefinedloc place;
    if (kind == "Point") {
        // CheckPlace comes last because it needs the name and both angles; nothing is handed on or
        // counted until all three steps succeed.
        if (!ReadName(name, place.LocName, why) || !ReadPosition(*coordinates, place, why) ||
            !CheckPlace(place, why)) {
            return false;
        }
        take(place);
        ++count;
        return true;
    }
    if (!coordinates->is_array() || coordinates->empty()) {
        why = "its MultiPoint holds no point";
        return false;
    }
    for (std::size_t k = 0; k < coordinates->size(); ++k) {
        const std::string number = std::to_string(k + 1);
        // Numbering starts at 1 and applies even to a single point: "Pier" with two points gives
        // "Pier 1" and "Pier 2", and without a name they are called "1" and "2".
        if (!ReadName(name.empty() ? number : name + " " + number, place.LocName, why) ||
            !ReadPosition((*coordinates)[k], place, why) || !CheckPlace(place, why)) {
            // Points before this one have already been handed on, so a failure at point 3 leaves
            // two places with the sink for its caller to drop.
            why = "point " + number + " of its MultiPoint: " + why;
            return false;
        }
        // The sink gets a copy, so whatever it changes or moves away does not touch the record
        // that the next point is read into.
        TDefinedloc taken = place;
        take(taken);
        ++count;
    }
    return true;
}

// `suffix` must be given in lower case, since only the end of `text` is folded; "PLACES.CSV" then
// matches ".csv".
bool EndsWith(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    return FoldedHeader(text.substr(text.size() - suffix.size())) == suffix;
}

// A file opening with "[" does not count. The character 1E is the record separator that stands
// before each text in a JSON text sequence.
bool LooksLikeGeoJson(std::string_view bytes) {
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && (bytes[first] == '{' || bytes[first] == '\x1E');
}

// The start of `input` up to its first byte that is not a blank (or all of it), which it stays at.
std::string_view Leading(InputReader& input) {
    std::size_t count = 4096;
    std::string_view start = input.Ahead(count);
    // A start shorter than asked for means the input has ended. Otherwise the window doubles while
    // it holds only blanks: with 5000 spaces before a "{", 4096 bytes show nothing and 8192 reach
    // it.
    while (start.size() == count && start.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        count *= 2;
        start = input.Ahead(count);
    }
    return start;
}

PlaceReading ReadPlacesGeoJson(InputReader& input, const PlaceSink& take) {
    // Looked at before parsing, because the parser consumes the input and the answer is needed
    // only afterwards, for the error text.
    const bool looksLikeGeoJson = LooksLikeGeoJson(Leading(input));
    PlaceReading result;
    std::string error = ReadGeoJsonObjects(
        input,
        [&](const nlohmann::json& object, std::size_t, std::string& why) {
            return ReadFeature(object, take, result.Count, why);
        },
        [](const nlohmann::json& members) {
            const std::string crs = ForeignCrs(members);
            // An empty text lets the file pass; any other text is the reason it is refused.
            return crs.empty() ? crs
                               : "the file's coordinates are in " + crs +
                                     ", not in WGS84 longitude and latitude (CRS84 or EPSG:4326)";
        });
    // Input that parses but yields no place is an error too, so a successful reading has a count
    // of at least 1.
    if (error.empty() && result.Count == 0) {
        error = "the file holds no place";
    }
    if (!error.empty()) {
        // This compares with the opening words of a message made by ReadGeoJsonObjects; if that
        // wording changes, the hint about CSV disappears.
        if (error.rfind("the file is not JSON", 0) == 0 && !looksLikeGeoJson) {
            error += " (it looks like CSV)";
        }
        return Failure(std::move(error));
    }
    return result;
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
    // The handler writes into the local `shown`, so the previous one must be put back before this
    // function returns; that is done right after the call, ahead of any return.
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
    // Gathered calls the lambda before it returns, so holding only a view of the caller's bytes is
    // enough.
    return Gathered([bytes](const PlaceSink& take) { return ReadPlacesCsv(bytes, take); });
}

ImportedPlaces ReadPlacesGeoJson(std::string_view bytes) {
    return Gathered([bytes](const PlaceSink& take) { return ReadPlacesGeoJson(bytes, take); });
}

ImportedPlaces ReadPlacesFile(const std::string& path) {
    return Gathered([&path](const PlaceSink& take) { return ReadPlacesFile(path, take); });
}

PlaceReading ReadPlacesCsv(std::string_view bytes, const PlaceSink& take) {
    // A byte order mark is stepped over first, as it would hide the "{" from the test.
    if (LooksLikeGeoJson(bytes.substr(bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0))) {
        return Failure("row 1: the file holds GeoJSON, not CSV");
    }
    CsvReader reader(bytes);
    CsvRecord header;
    std::string error;
    // Next returns false both at the end of the input and on an error; only a non-empty `error`
    // tells them apart, here and after the loop below.
    if (!reader.Next(header, error)) {
        return Failure(!error.empty()
                           ? error
                           : "the file is empty: it needs a header row with name, latitude, "
                             "longitude");
    }
    CsvColumns columns;
    if (!FindColumns(header, columns, error)) {
        return Failure(error);
    }
    // With another delimiter, such as ";", a field can hold "52,5" unquoted, so the comma may be a
    // decimal point. In a comma-separated file it is not read that way.
    const bool commaIsDecimal = reader.Delimiter() != ',';
    PlaceReading result;
    CsvRecord record;
    // One record serves all rows: each successful read assigns the name and both angles anew, so
    // the sink may move it away.
    TDefinedloc place;
    std::string why;
    while (reader.Next(record, error)) {
        if (!ReadCsvPlace(record, columns, commaIsDecimal, place, why)) {
            return Failure("row " + std::to_string(record.Row) + ": " + why);
        }
        take(place);
        ++result.Count;
    }
    if (!error.empty()) {
        return Failure(error);
    }
    if (result.Count == 0) {
        return Failure("the file holds no place, only its header");
    }
    return result;
}

PlaceReading ReadPlacesGeoJson(std::string_view bytes, const PlaceSink& take) {
    InputReader input(bytes);
    return ReadPlacesGeoJson(input, take);
}

// A GeoJSON file is read a piece at a time as it is parsed; a CSV file is read whole.
PlaceReading ReadPlacesFile(const std::string& path, const PlaceSink& take) {
    const auto input = InputReader::Open(path);
    if (input == nullptr) {
        return Failure("cannot read " + path);
    }
    // A read that breaks off can look like malformed or shortened content, so a failure of the
    // input replaces whatever the parser concluded.
    const auto reading = [&path, &input](const PlaceReading& result) {
        return input->Failed() ? Failure("cannot read " + path) : result;
    };
    bool geoJson = false;
    // The extension outranks the content: a ".csv" file that starts with "{" still goes to the CSV
    // reader, which refuses it at row 1. The first character decides only when no extension is
    // known.
    const bool csv = EndsWith(path, ".csv") || EndsWith(path, ".tsv");
    for (const char* extension :
         {".json", ".geojson", ".geojsonl", ".geojsons", ".jsonl", ".ndjson"}) {
        geoJson = geoJson || EndsWith(path, extension);
    }
    // This only looks ahead, so the reader chosen below still gets the input from its beginning.
    const std::string_view start = Leading(*input);
    if (input->Failed()) {
        return reading({});
    }
    if (geoJson || (!csv && LooksLikeGeoJson(start))) {
        return reading(ReadPlacesGeoJson(*input, take));
    }
    std::string bytes;
    if (!input->ReadRest(bytes)) {
        return reading({});
    }
    return ReadPlacesCsv(bytes, take);
}

std::string ImportSummary(const ImportedPlaces& result, const std::string& path,
                          std::size_t outsideBitmap) {
    // Only the count and the error matter for the message, so both overloads share one wording.
    return ImportSummary(PlaceReading{result.Places.size(), result.Error}, path, outsideBitmap);
}

std::string ImportSummary(const PlaceReading& result, const std::string& path,
                          std::size_t outsideBitmap) {
    if (!result.Error.empty()) {
        // The full stop is added here, which is why the error texts in this code end without one.
        return "Nothing was imported from " + path + ": " + result.Error + ".";
    }
    const std::size_t count = result.Count;
    std::string summary = std::to_string(count) + (count == 1 ? " place" : " places") +
                          " imported from " + path + ".";
    // With 3 places of which 1 is outside, " 1 of them lies outside the map's bitmap." follows the
    // first sentence; the count of 3 includes that place.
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
        outside += OutsideBitmap(pixel, width, height) ? 1 : 0;
    }
    return outside;
}

bool OutsideBitmap(const PixelPosition& pixel, std::int64_t width, std::int64_t height) {
    // Columns run from 0 to width - 1: at a width of 800, X = 799 is inside and X = 800 is
    // outside. A bitmap of zero width or height has every pixel outside.
    return pixel.X < 0 || pixel.Y < 0 || pixel.X >= width || pixel.Y >= height;
}
