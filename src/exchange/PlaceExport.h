#pragma once
// The places of a map's list as GeoJSON (RFC 7946) or CSV (RFC 4180, UTF-8).
//
// A place is a list line that carries a record and holds a ";" (a line without one names no
// place, as its record of zeros shows), whose angles fit a double; other lines are left out and
// counted. Each place gives:
// the name, the line's text before its first ";" trimmed (as the user typed it, delimiters
// kept); the record's latitude and longitude in decimal degrees at full double precision
// (shortest text that reads back to the same double, "." as the point whatever the locale); the
// line as the list shows it; the record's pixel column and row.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "model/LocationList.h"

struct ExportedPlaces {
    std::string Bytes;         // the file's content
    std::size_t Exported = 0;  // places written
    std::size_t Skipped = 0;   // lines left out
};

// A longitude as GeoJSON writes it: the same meridian within [-180, 180].
long double GeoJsonLongitude(long double longitude);

// A FeatureCollection of Point features, coordinates [longitude, latitude] with the longitude
// brought into [-180, 180] as RFC 7946 asks (the line keeps the longitude as typed); properties
// "name", "location" (the line), "pixel_x", "pixel_y" (where the program marks the place).
ExportedPlaces PlacesToGeoJson(const LocationList& list);

// The same GeoJSON handed to `put` feature by feature (Bytes stays empty), from lines handed on
// one by one with their records (nullptr for none): `lines` hands each to its argument in list
// order. A long list's file is never held whole, nor the list itself.
using PlaceLine = std::function<void(std::string_view line, const TDefinedloc* record)>;
ExportedPlaces WritePlacesGeoJson(const std::function<void(const PlaceLine&)>& lines,
                                  const std::function<void(std::string_view)>& put);

// Header name,latitude,longitude,latitude_dms,longitude_dms,pixel_x,pixel_y; the dms columns are
// AngleToStr's texts. CRLF line ends; a field is quoted only when it holds a comma, a quote or a
// line break.
ExportedPlaces PlacesToCsv(const LocationList& list);
// The same CSV handed to `put` row by row (Bytes stays empty), so that a long list's file is
// never held whole.
ExportedPlaces WritePlacesCsv(const LocationList& list,
                              const std::function<void(std::string_view)>& put);
// The same from lines handed on one by one with their records, as WritePlacesGeoJson takes them.
ExportedPlaces WritePlacesCsv(const std::function<void(const PlaceLine&)>& lines,
                              const std::function<void(std::string_view)>& put);

// The number of places in `list`, as an export counts them.
std::size_t CountPlaces(const LocationList& list);

// The name of a place as exported: the text before the first ";" of `line`, without the
// characters of code 0 to 32 at its ends.
std::string PlaceName(std::string_view line);

// The message that tells the user what an export wrote, naming the lines left out.
std::string ExportSummary(const ExportedPlaces& places, const std::string& target);
