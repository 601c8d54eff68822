// The GeoTIFF tag reader of the quillmap-geotiff module (see GeoTiffCodec.h): the tags as they
// stand; GeoTiffTags.cpp turns them into the program's georeference.
#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <geotiff.h>
#include <geovalues.h>
#include <xtiffio.h>

#include "gis/GeoTiffCodec.h"

namespace {

// libtiff would print its complaints about a damaged or unusual file on standard error.
int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// A tag of doubles whose count libtiff passes as 16 or 32 bits, as the tag is registered.
std::vector<double> DoublesOf(TIFF* tiff, ttag_t tag) {
    const TIFFField* field = TIFFFieldWithTag(tiff, tag);
    double* values = nullptr;
    std::uint32_t count = 0;
    if (field != nullptr && TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
        if (TIFFGetField(tiff, tag, &count, &values) != 1) {
            return {};
        }
    } else {
        std::uint16_t shortCount = 0;
        if (TIFFGetField(tiff, tag, &shortCount, &values) != 1) {
            return {};
        }
        count = shortCount;
    }
    return values == nullptr ? std::vector<double>{} : std::vector<double>(values, values + count);
}

int ShortKey(GTIF* keys, geokey_t key) {
    unsigned short value = 0;
    return GTIFKeyGetSHORT(keys, key, &value, 0, 1) == 1 ? value : 0;
}

std::string TextKey(GTIF* keys, geokey_t key) {
    char text[512] = {};
    return GTIFKeyGetASCII(keys, key, text, sizeof text) > 0 ? std::string(text) : std::string();
}

}  // namespace

std::optional<GeoTiffTagValues> ReadGeoTiffTagValues(const std::string& path) {
    // Registers the GeoTIFF tags with libtiff; once is enough.
    [[maybe_unused]] static const bool registered = [] {
        XTIFFInitialize();
        return true;
    }();
    const std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(
        TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
    // "m": no memory mapping, so that a file cut short by another program is a read error
    // here, not a fault; the first directory only, the pixels are the image reader's.
    const std::unique_ptr<TIFF, decltype(&TIFFClose)> tiff(
        TIFFOpenExt(path.c_str(), "rm", options.get()), TIFFClose);
    if (!tiff) {
        return std::nullopt;
    }
    GeoTiffTagValues values;
    values.Matrix = DoublesOf(tiff.get(), TIFFTAG_GEOTRANSMATRIX);
    values.Tiepoints = DoublesOf(tiff.get(), TIFFTAG_GEOTIEPOINTS);
    values.Scale = DoublesOf(tiff.get(), TIFFTAG_GEOPIXELSCALE);
    if (values.Matrix.empty() && values.Tiepoints.empty()) {
        return std::nullopt;  // an ordinary TIFF
    }
    const std::unique_ptr<GTIF, decltype(&GTIFFree)> keys(GTIFNew(tiff.get()), GTIFFree);
    if (keys) {
        values.HasKeys = true;
        values.PixelIsPoint = ShortKey(keys.get(), GTRasterTypeGeoKey) == RasterPixelIsPoint;
        const bool geographic = ShortKey(keys.get(), GTModelTypeGeoKey) == ModelTypeGeographic;
        values.Epsg =
            ShortKey(keys.get(), geographic ? GeographicTypeGeoKey : ProjectedCSTypeGeoKey);
        values.Citation = TextKey(keys.get(), geographic ? GeogCitationGeoKey : PCSCitationGeoKey);
        if (values.Citation.empty()) {
            values.Citation = TextKey(keys.get(), GTCitationGeoKey);
        }
    }
    return values;
}

extern "C" __attribute__((visibility("default"))) const GeoTiffCodec* quillmap_geotiff_codec() {
    static const GeoTiffCodec codec{QUILLMAP_VERSION, EncodeGeoTiff, ReadGeoTiffTagValues};
    return &codec;
}
