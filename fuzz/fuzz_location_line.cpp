// The location-line reader on any bytes, with and without scaling: it never crashes, a line
// without ";" changes nothing, and the line written for what a full read gave reads back to the
// same name and, within half a second of arc, the same angles.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "RoundTrip.h"
#include "model/LocationLine.h"
#include "model/TDefinedloc.h"
#include "platform/Messages.h"

namespace {

TDefinedloc Marked() {
    TDefinedloc record;
    record.LocName = "marked";
    record.Latitude = 1.25L;
    record.Longitude = -2.5L;
    record.PixelX = 7;
    record.PixelY = 9;
    return record;
}

bool Same(const TDefinedloc& a, const TDefinedloc& b) {
    return a.LocName == b.LocName && a.Latitude == b.Latitude && a.Longitude == b.Longitude &&
           a.PixelX == b.PixelX && a.PixelY == b.PixelY;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MessageHandler quiet = SetMessageHandler([](const std::string&) {});
    if (size == 0) {
        return 0;
    }
    const bool scaling = (data[0] & 1) != 0;
    const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
    TDefinedloc record = Marked();
    const bool read = ParseLocation(line, record, scaling);
    if (line.find(';') == std::string::npos) {
        if (!read || !Same(record, Marked())) {
            std::abort();  // a line without ";" is valid and changes nothing
        }
        return 0;
    }
    if (!read || !std::isfinite(record.Latitude) || !std::isfinite(record.Longitude) ||
        std::fabs(record.Latitude) >= DegreeRange || std::fabs(record.Longitude) >= DegreeRange) {
        return 0;
    }
    TDefinedloc again = Marked();
    const std::string written = LocationLineText(record.LocName, record.Latitude, record.Longitude);
    if (!ParseLocation(written, again, scaling) || again.LocName != record.LocName ||
        !ReadsBackNear(again.Latitude, record.Latitude) ||
        !ReadsBackNear(again.Longitude, record.Longitude)) {
        std::abort();
    }
    return 0;
}
