#include "gis/GeoTiffTags.h"

#include <fstream>
#include <vector>

// Constants only: the reading itself is the quillmap-geotiff module's.
#include <geovalues.h>

#include "gis/GeoTiffCodec.h"
#include "gis/GeoTiffModule.h"

namespace {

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
    // Looked at here, so that opening a map that is no TIFF never loads the module.
    if (!LooksLikeTiff(path)) {
        return std::nullopt;
    }
    const std::optional<GeoTiffTagValues> tags = LoadGeoTiffCodec().ReadTags(path);
    if (!tags) {
        return std::nullopt;
    }
    GeoTiffGeoreference result;
    if (tags->HasKeys) {
        result.Crs = CrsOfGeoTiffKeys(tags->Epsg, tags->Citation);
    }
    const long double offset = tags->PixelIsPoint ? 0.0L : 0.5L;
    ReadTransform(tags->Matrix, tags->Tiepoints, tags->Scale, offset, result);
    return result;
}
