#include "gis/GeoTiffTags.h"

#include <tiffio.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include <geotiff.h>
#include <geovalues.h>
#include <xtiffio.h>

namespace {

// libtiff would print its complaints about a damaged or unusual file on standard error.
int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

bool LooksLikeTiff(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char head[4] = {};
    file.read(head, sizeof head);
    if (file.gcount() != sizeof head) {
        return false;
    }
    const std::string magic(head, sizeof head);
    // Classic TIFF (42) and BigTIFF (43), in either byte order.
    return magic == std::string("II*\0", 4) || magic == std::string("MM\0*", 4) ||
           magic == std::string("II+\0", 4) || magic == std::string("MM\0+", 4);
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

// The mapping from the tags, program pixel (x, y) being raster (x + offset, y + offset).
void ReadTransform(const std::vector<double>& matrix, const std::vector<double>& tiepoints,
                   const std::vector<double>& scale, long double offset,
                   GeoTiffGeoreference& result) {
    if (matrix.size() >= 16) {
        // X = m0 P + m1 L + m3, Y = m4 P + m5 L + m7 for raster (P, L).
        const long double m0 = matrix[0], m1 = matrix[1], m3 = matrix[3];
        const long double m4 = matrix[4], m5 = matrix[5], m7 = matrix[7];
        result.Transform =
            WorldFileParameters{m0, m4, m1, m5, m3 + (m0 + m1) * offset, m7 + (m4 + m5) * offset};
    } else if (tiepoints.size() >= 6 && scale.size() >= 2) {
        // One tiepoint: raster (I, J) at model (X, Y); rows go south, so Y falls with L.
        const long double i = tiepoints[0], j = tiepoints[1];
        const long double x = tiepoints[3], y = tiepoints[4];
        const long double sx = scale[0], sy = scale[1];
        result.Transform =
            WorldFileParameters{sx, 0, 0, -sy, x + (offset - i) * sx, y - (offset - j) * sy};
    } else if (tiepoints.size() >= 12) {
        result.Problem = "control points without a transform";
    } else {
        result.Problem = "tiepoints without a pixel scale";
    }
}

}  // namespace

GeoreferenceCrs CrsOfGeoTiffKeys(int epsg, const std::string& citation) {
    // 3785 and 900913 are the older names of 3857, 102100 and 102113 ESRI's.
    for (const int webMercator : {3857, 3785, 900913, 102100, 102113}) {
        if (epsg == webMercator) {
            return {GeoreferenceCrs::Kind::WebMercator, ""};
        }
    }
    if (epsg == 3395) {
        return {GeoreferenceCrs::Kind::WorldMercator, ""};
    }
    if (epsg == 4326) {
        return {GeoreferenceCrs::Kind::Geographic, ""};
    }
    if (epsg == 0 || epsg == KvUserDefined) {
        if (citation.empty()) {
            return {};
        }
        GeoreferenceCrs crs = CrsOfWkt(citation);
        if (crs.What == GeoreferenceCrs::Kind::Other) {
            crs.Name = citation;
        }
        return crs;
    }
    const std::string code = "EPSG:" + std::to_string(epsg);
    return {GeoreferenceCrs::Kind::Other, citation.empty() ? code : citation + " (" + code + ")"};
}

std::optional<GeoTiffGeoreference> ReadGeoTiffGeoreference(const std::string& path) {
    if (!LooksLikeTiff(path)) {
        return std::nullopt;
    }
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
    const std::vector<double> matrix = DoublesOf(tiff.get(), TIFFTAG_GEOTRANSMATRIX);
    const std::vector<double> tiepoints = DoublesOf(tiff.get(), TIFFTAG_GEOTIEPOINTS);
    const std::vector<double> scale = DoublesOf(tiff.get(), TIFFTAG_GEOPIXELSCALE);
    if (matrix.empty() && tiepoints.empty()) {
        return std::nullopt;  // an ordinary TIFF
    }
    const std::unique_ptr<GTIF, decltype(&GTIFFree)> keys(GTIFNew(tiff.get()), GTIFFree);
    GeoTiffGeoreference result;
    long double offset = 0.5L;
    if (keys) {
        offset = ShortKey(keys.get(), GTRasterTypeGeoKey) == RasterPixelIsPoint ? 0.0L : 0.5L;
        const bool geographic = ShortKey(keys.get(), GTModelTypeGeoKey) == ModelTypeGeographic;
        const int epsg =
            ShortKey(keys.get(), geographic ? GeographicTypeGeoKey : ProjectedCSTypeGeoKey);
        std::string citation =
            TextKey(keys.get(), geographic ? GeogCitationGeoKey : PCSCitationGeoKey);
        citation = citation.empty() ? TextKey(keys.get(), GTCitationGeoKey) : citation;
        result.Crs = CrsOfGeoTiffKeys(epsg, citation);
    }
    ReadTransform(matrix, tiepoints, scale, offset, result);
    return result;
}
