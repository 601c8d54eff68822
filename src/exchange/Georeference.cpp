/*
 * Turns the small files beside a map into scale points. A world file is located by name and parsed
 * into six numbers, while the text of a .prj or .aux.xml is searched for known signs to tell its
 * coordinate system. That system selects a projection, and CornersOf combines projection, numbers
 * and bitmap size into pixels with latitude and longitude. No state is kept between calls, and
 * input that cannot be used comes back as an empty optional or as kind None or Other.
 */
#include "exchange/Georeference.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>

#include "angles/UAngles.h"

namespace fs = std::filesystem;

namespace {

// Changes ASCII letters only, whatever the locale; other bytes of a file name pass through
// unchanged.
std::string Upper(std::string text) {
    for (char& c : text) {
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return text;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return text;
}

// A file that opens but is empty gives an empty string, which is different from nothing:
// ReadGeoreferenceCrs then looks no further.
std::optional<std::string> ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The quoted name after `keyword["`, or empty.
std::string QuotedAfter(const std::string& wkt, const std::string& keyword) {
    const auto at = wkt.find(keyword + "[\"");
    if (at == std::string::npos) {
        return "";
    }
    // Skips the keyword and the two characters after it: with PROJCS at 0 the name starts at 8. If
    // the closing quote is missing, the count becomes huge and substr takes the rest of the text.
    const auto start = at + keyword.size() + 2;
    return wkt.substr(start, wkt.find('"', start) - start);
}

}  // namespace

std::optional<std::string> FindWorldFile(const std::string& mapPath) {
    const fs::path map(mapPath);
    std::string extension = map.extension().string();
    extension = extension.empty() ? "" : extension.substr(1);
    // For "tif" the names become "tfw", "tifw" and "wld". Without an extension the first stays
    // empty and is skipped below, leaving "w" and "wld".
    std::array<std::string, 3> names = {"", extension + "w", "wld"};
    if (!extension.empty()) {
        names[0] = std::string{extension.front(), extension.back(), 'w'};
    }
    for (const std::string& name : names) {
        if (name.empty()) {
            continue;
        }
        for (const std::string& spelled : {name, Lower(name), Upper(name)}) {
            fs::path candidate = map;
            candidate.replace_extension(spelled);
            // With an error code, a candidate that cannot be examined counts as not found instead
            // of throwing.
            std::error_code error;
            if (fs::is_regular_file(candidate, error)) {
                return candidate.string();
            }
        }
    }
    return std::nullopt;
}

std::optional<WorldFileParameters> ParseWorldFile(const std::string& text) {
    std::istringstream lines(text);
    std::array<long double, 6> values{};
    std::size_t count = 0;
    std::string line;
    // Stops once six numbers are in, so later lines are neither read nor checked.
    while (count < values.size() && std::getline(lines, line)) {
        // The carriage return is trimmed too, because getline leaves it on lines that end in CRLF.
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) {
            continue;
        }
        const auto last = line.find_last_not_of(" \t\r");
        const std::string number = line.substr(first, last - first + 1);
        double value = 0;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), value);
        // The number has to fill the whole trimmed line: "0,5" stops at the comma and "0.5 m" at
        // the space, and both reject the file. from_chars ignores the locale, so the point is the
        // same everywhere.
        if (error != std::errc() || end != number.data() + number.size()) {
            return std::nullopt;
        }
        values[count++] = value;
    }
    if (count < values.size()) {
        return std::nullopt;
    }
    // World-file order: A, D, B, E, C, F.
    return WorldFileParameters{values[0], values[1], values[2], values[3], values[4], values[5]};
}

GeoreferenceCrs CrsOfWkt(const std::string& wkt) {
    if (wkt.find_first_not_of(" \t\r\n") == std::string::npos) {
        return {};
    }
    // The signs below are written in lower case and are compared with this copy; names are later
    // taken from the original to keep their capitals.
    const std::string lower = Lower(wkt);
    const auto has = [&lower](std::initializer_list<const char*> signs) {
        for (const char* sign : signs) {
            if (lower.find(sign) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    // The first match wins. The double bracket accepts the code only where the authority is the
    // last entry of its element.
    if (has({"authority[\"epsg\",\"3857\"]]", "pseudo-mercator", "pseudo_mercator", "web_mercator",
             "mercator_auxiliary_sphere", "epsg:3857"})) {
        return {GeoreferenceCrs::Kind::WebMercator, ""};
    }
    if (has({"authority[\"epsg\",\"3395\"]]", "world_mercator", "world mercator", "epsg:3395"})) {
        return {GeoreferenceCrs::Kind::WorldMercator, ""};
    }
    // A geographic system alone (no projection around it) on the WGS 84 datum: degrees.
    if (!has({"projcs[", "projcrs["}) && has({"geogcs[", "geogcrs[", "epsg:4326"}) &&
        has({"wgs_1984", "wgs 84", "wgs84", "\"epsg\",\"4326\"", "epsg:4326"})) {
        // A projected system usually contains a geographic one, so a UTM zone on WGS 84 has both
        // geographic signs and is kept out only by its "projcs[". Another datum fails the last
        // test and ends as Other.
        return {GeoreferenceCrs::Kind::Geographic, ""};
    }
    // Projected names are tried first, as the geographic name inside such a text would describe
    // only its base.
    std::string name = QuotedAfter(wkt, "PROJCS");
    name = name.empty() ? QuotedAfter(wkt, "PROJCRS") : name;
    name = name.empty() ? QuotedAfter(wkt, "GEOGCS") : name;
    name = name.empty() ? QuotedAfter(wkt, "GEOGCRS") : name;
    return {GeoreferenceCrs::Kind::Other, name.empty() ? "an unnamed coordinate system" : name};
}

// The kinds that give a projection here are the same three for which EpsgName gives a code.
std::optional<MapProjection> ProjectionOf(const GeoreferenceCrs& crs) {
    switch (crs.What) {
        case GeoreferenceCrs::Kind::WebMercator:
            return MapProjection::Spherical;
        case GeoreferenceCrs::Kind::WorldMercator:
            return MapProjection::Ellipsoidal;
        case GeoreferenceCrs::Kind::Geographic:
            return MapProjection::Equirectangular;
        case GeoreferenceCrs::Kind::None:
        case GeoreferenceCrs::Kind::Other:
            break;
    }
    return std::nullopt;
}

std::string EpsgName(const GeoreferenceCrs& crs) {
    switch (crs.What) {
        case GeoreferenceCrs::Kind::WebMercator:
            return "EPSG:3857";
        case GeoreferenceCrs::Kind::WorldMercator:
            return "EPSG:3395";
        case GeoreferenceCrs::Kind::Geographic:
            return "EPSG:4326";
        case GeoreferenceCrs::Kind::None:
        case GeoreferenceCrs::Kind::Other:
            break;
    }
    return "";
}

GeoreferenceCrs ReadGeoreferenceCrs(const std::string& mapPath) {
    fs::path prj(mapPath);
    // Replaces the extension, while the .aux.xml name below is added after it: map.tif leads to
    // map.prj and map.tif.aux.xml.
    prj.replace_extension(".prj");
    if (const std::optional<std::string> wkt = ReadText(prj)) {
        return CrsOfWkt(*wkt);
    }
    if (const std::optional<std::string> aux = ReadText(mapPath + ".aux.xml")) {
        // Searched without the closing bracket because the tag may carry attributes; the text
        // starts after the next ">".
        const auto start = aux->find("<SRS");
        const auto open = start == std::string::npos ? start : aux->find('>', start);
        const auto close = aux->find("</SRS>");
        if (open != std::string::npos && close != std::string::npos && close > open) {
            return CrsOfWkt(aux->substr(open + 1, close - open - 1));
        }
    }
    return {};
}

std::optional<GeoreferencedCorners> CornersOf(const WorldFileParameters& p,
                                              MapProjection projection, int width, int height) {
    // Zero means that the mapping flattens the map onto a line or a point, so different pixels
    // share a position. The finite test also turns away infinite or NaN input in these four
    // numbers.
    const long double determinant = p.A * p.E - p.B * p.D;
    // At a width of 4 the corners lie at x = 1 and x = 2; at 3 both would be at 1, with no
    // distance between them to calibrate by.
    if (!std::isfinite(determinant) || determinant == 0 || width < 4 || height < 4) {
        return std::nullopt;
    }
    // Metres for the two Mercators (the plane's degrees times MetresPerProjectedDegree), degrees
    // for EPSG:4326.
    const long double perDegree =
        projection == MapProjection::Equirectangular ? 1.0L : MetresPerProjectedDegree;
    // Longitude is linear in all three projections, so planeX is used as it is, while planeY still
    // has to be unprojected. In degrees, with A = 0.5, B = 0 and C = 10, pixel x = 1 gives
    // longitude 10.5.
    const auto corner = [&](const char* name, int x, int y) {
        // Program pixel (x, y) is x pixels right of and y below the centre that C, F locate.
        const long double planeX = (p.C + p.A * x + p.B * y) / perDegree;
        const long double planeY = (p.F + p.D * x + p.E * y) / perDegree;
        return GeoreferencedCorner{name, UnprojectLatitude(projection, planeY), planeX, x, y};
    };
    // The points lie one pixel inside the edges: a width of 100 has pixels 0 to 99 and uses 1 and
    // 98. The two opposite corners come first because callers take them as the scale points.
    GeoreferencedCorners result;
    result.Corners = {
        corner("North-west corner", 1, 1), corner("South-east corner", width - 2, height - 2),
        corner("North-east corner", width - 2, 1), corner("South-west corner", 1, height - 2)};
    result.Rotated = p.B != 0 || p.D != 0;
    // The tolerance follows the larger of the two scales. A = 2 and E = -2 pass, while E = -2.1
    // leaves a difference of 0.1 and fails. With A and E both 0 the tolerance is 0 as well, so B
    // and D must be exactly equal.
    const long double scale = std::max(std::fabs(p.A), std::fabs(p.E));
    constexpr long double Tolerance = 1e-12L;  // relative: the rounding of a double's digits
    result.Conformal =
        std::fabs(p.A + p.E) <= Tolerance * scale && std::fabs(p.B - p.D) <= Tolerance * scale;
    return result;
}
