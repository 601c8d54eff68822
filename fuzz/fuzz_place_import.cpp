// The place import on any bytes, read as CSV and as GeoJSON: it never crashes, it is all or
// nothing (an error and no place, or places and no error), no name it returns holds ";" or a
// line break, and places that read come back the same from their own CSV and GeoJSON export.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "exchange/PlaceExport.h"
#include "exchange/PlaceImport.h"
#include "model/LocationLine.h"
#include "platform/Messages.h"

namespace {

void CheckAllOrNothing(const ImportedPlaces& result) {
    if (result.Error.empty() == result.Places.empty()) {
        std::abort();
    }
    for (const TDefinedloc& place : result.Places) {
        if (place.LocName.find_first_of(";\r\n") != std::string::npos) {
            std::abort();
        }
    }
}

// The list that importing `places` gives, each line with its record, as the window holds it.
LocationList ListOf(const ImportedPlaces& places) {
    LocationList list;
    for (const TDefinedloc& place : places.Places) {
        list.Append(LocationLineText(place.LocName, place.Latitude, place.Longitude),
                    std::make_unique<TDefinedloc>(place));
    }
    return list;
}

// Exported and read again, each place keeps its name and its angles as doubles; GeoJSON writes a
// longitude as the same meridian within [-180, 180], so `longitude` says what it reads back as.
void CheckRoundTrip(const ImportedPlaces& first, const ImportedPlaces& again,
                    long double (*longitude)(long double)) {
    if (!again.Error.empty() || again.Places.size() != first.Places.size()) {
        std::abort();
    }
    for (std::size_t k = 0; k < first.Places.size(); ++k) {
        const TDefinedloc& a = first.Places[k];
        const TDefinedloc& b = again.Places[k];
        // The export trims the name as the user typed it before its first ";".
        if (PlaceName(a.LocName + ";") != b.LocName ||
            static_cast<double>(a.Latitude) != static_cast<double>(b.Latitude) ||
            static_cast<double>(longitude(a.Longitude)) != static_cast<double>(b.Longitude)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MessageHandler quiet = SetMessageHandler([](const std::string&) {});
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool csv : {true, false}) {
        const ImportedPlaces result = csv ? ReadPlacesCsv(bytes) : ReadPlacesGeoJson(bytes);
        CheckAllOrNothing(result);
        if (result.Places.empty()) {
            continue;
        }
        const LocationList list = ListOf(result);
        CheckRoundTrip(result, ReadPlacesCsv(PlacesToCsv(list).Bytes),
                       [](long double lon) { return lon; });
        CheckRoundTrip(result, ReadPlacesGeoJson(PlacesToGeoJson(list).Bytes), GeoJsonLongitude);
    }
    return 0;
}
