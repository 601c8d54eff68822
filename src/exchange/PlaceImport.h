#pragma once
// Reading places from a CSV (RFC 4180, UTF-8) or GeoJSON (RFC 7946) file, all or nothing: either
// every place reads, or the result names the first row that does not and why, and holds none.
//
// CSV: the first record is the header; the columns "name", "latitude" and "longitude" are found
// by name (any letter case, blanks around ignored, other columns ignored); the angle columns take
// any text that StrToAngle reads (decimal degrees, degrees minutes seconds, hemisphere letters).
// Records end with CRLF or LF; a quoted field may hold commas, doubled quotes and line breaks;
// empty lines are skipped; a UTF-8 byte order mark at the start is skipped. Rows are numbered as
// a spreadsheet shows them: the header is row 1.
// GeoJSON: a FeatureCollection of Point features (or one Point Feature); coordinates are
// [longitude, latitude] in decimal degrees; the name is the "name" property (missing or null:
// empty). Features are numbered from 1.
// A name may not hold ";" or a line break, nor make a location line longer than
// MaxLocationLineBytes: its location line would not read back. A latitude must lie strictly
// between -90 and 90 degrees (model/PlaceCheck.h). An angle beyond the double range (such as
// "1e400") is refused: no export could write it. A GeoJSON file whose "crs" member names another
// system than WGS84 longitude/latitude is refused, naming that system.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Calibration.h"
#include "model/TDefinedloc.h"

struct ImportedPlaces {
    std::vector<TDefinedloc> Places;  // LocName, Latitude, Longitude filled; in file order
    std::string Error;                // empty when every place read; else "row N: why"
};

ImportedPlaces ReadPlacesCsv(std::string_view bytes);
ImportedPlaces ReadPlacesGeoJson(std::string_view bytes);

// The same readings handing each place on as soon as it has read, in file order, so that a
// long file's places need not be held as records: `take` may move the place away. On an error
// the places handed on so far are to be dropped (all or nothing all the same).
using PlaceSink = std::function<void(TDefinedloc& place)>;
struct PlaceReading {
    std::size_t Count = 0;  // places handed on
    std::string Error;      // as ImportedPlaces::Error
};
PlaceReading ReadPlacesCsv(std::string_view bytes, const PlaceSink& take);
PlaceReading ReadPlacesGeoJson(std::string_view bytes, const PlaceSink& take);
PlaceReading ReadPlacesFile(const std::string& path, const PlaceSink& take);

// Reads one angle text (UTF-8) with StrToAngle, for the place field `what` ("latitude"). On
// failure `why` says why, with StrToAngle's own message, which is not shown.
bool ReadAngle(const std::string& utf8, const char* what, long double& value, std::string& why);

// By the file's extension (.csv; .json or .geojson), otherwise by its first character ("{" is
// GeoJSON). A file that cannot be read gives an error naming it.
ImportedPlaces ReadPlacesFile(const std::string& path);

// The user's message after an import of `result`'s places from `path`, or after its error; when
// `outsideBitmap` of the places fell outside the map's bitmap (they are added all the same), it
// says how many.
std::string ImportSummary(const ImportedPlaces& result, const std::string& path,
                          std::size_t outsideBitmap = 0);
std::string ImportSummary(const PlaceReading& result, const std::string& path,
                          std::size_t outsideBitmap = 0);

// How many of `pixels` lie outside a bitmap of `width` x `height` pixels.
bool OutsideBitmap(const PixelPosition& pixel, std::int64_t width, std::int64_t height);
std::size_t CountOutsideBitmap(const std::vector<PixelPosition>& pixels, std::int64_t width,
                               std::int64_t height);
