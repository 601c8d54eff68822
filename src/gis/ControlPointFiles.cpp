/*
 * Carries a map's control points to and from QGIS points files, and writes a GDAL VRT over the
 * map's bitmap. Points are held as program pixels with latitude and longitude, so both directions
 * go through the map's CRS for map coordinates and through RasterOfProgram or ProgramOfRaster for
 * pixels. ReadPointsFile reports bad content in ImportedPoints::Error, while WriteVrt reads the
 * bitmap's layout first, so that a refused BMP throws before output starts.
 */
#include "gis/ControlPointFiles.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <pugixml.hpp>

#include "platform/AtomicFile.h"
#include "platform/Format.h"

namespace fs = std::filesystem;

namespace {
constexpr int kMaxDecimals = 6;
constexpr std::string_view kCrsLine = "#CRS: ";
constexpr std::string_view kHeader = "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual";

// Up to six decimals, trailing zeros and a bare point dropped; never "-0".
std::string Decimal(long double value) {
    // The six decimals put a point in the text, so trimming zeros cannot eat into the whole part:
    // 100.000000 becomes "100." and then "100". A tiny negative value ends as "-0" and is returned
    // as "0".
    std::string text = FormatFixed(value, kMaxDecimals);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

// The fit's position of each point minus the point's own, in program pixels.
void Residual(const MapGeoreference& g, const MapPoint& p, long double& dx, long double& dy) {
    long double mapX = 0;
    long double mapY = 0;
    g.Crs.FromAngles(p.Latitude, p.Longitude, mapX, mapY);
    // x and y start at the point itself, so the residual is zero should Invert leave them
    // unchanged.
    long double x = p.X;
    long double y = p.Y;
    g.Transform.Invert(mapX, mapY, x, y);
    dx = x - p.X;
    dy = y - p.Y;
}

// A plain split that knows no quotes. An empty line gives one empty field, and a trailing comma an
// empty last one. The fields are views into the caller's text.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

bool ReadNumber(std::string_view text, long double& value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    const char* end = text.data() + text.size();
    // from_chars ignores the locale, so the decimal sign is a point. The whole text must be used
    // up, which turns away "1.5x", and isfinite turns away the inf and nan that from_chars
    // accepts.
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Whether a CRS text names `crs`: by its EPSG code in WKT 1 or 2, or by its name.
bool NamesCrs(std::string_view text, const MapCrs& crs) {
    const std::string code = std::to_string(crs.Epsg);
    // The quotes and brackets around the code keep 4326 from matching inside 43260; the short form
    // must be the whole text.
    return text.find("\"" + crs.Name + "\"") != std::string_view::npos ||
           text.find("AUTHORITY[\"EPSG\",\"" + code + "\"]]") != std::string_view::npos ||
           text.find("ID[\"EPSG\"," + code + "]]") != std::string_view::npos ||
           text == "EPSG:" + code;
}

// Starts from a new result, so points read before the failing line are not handed over.
ImportedPoints Refused(std::string why) {
    ImportedPoints result;
    result.Error = std::move(why);
    return result;
}
}  // namespace

// The loop joins the values in the column order of kHeader, so change both together. The residual
// column is the length of (dX, dY), which the turned sign does not affect.
std::string PointsFileText(const MapGeoreference& g) {
    std::string text = std::string(kCrsLine) + g.Crs.Wkt() + "\n" + std::string(kHeader) + "\n";
    for (const MapPoint& p : g.Points) {
        long double mapX = 0;
        long double mapY = 0;
        g.Crs.FromAngles(p.Latitude, p.Longitude, mapX, mapY);
        long double dx = 0;
        long double dy = 0;
        Residual(g, p, dx, dy);
        // sourceY runs up the raster, so dY is the row residual with its sign turned.
        text += Decimal(mapX) + "," + Decimal(mapY) + "," + Decimal(RasterOfProgram(p.X)) + "," +
                Decimal(-RasterOfProgram(p.Y)) + ",1," + Decimal(dx) + "," + Decimal(-dy) + "," +
                Decimal(std::hypot(dx, dy)) + "\n";
    }
    return text;
}

// One pass over the lines: the first that is neither blank nor a comment is the header, and later
// ones are points. A single bad line refuses the whole file.
ImportedPoints ReadPointsFile(std::string_view bytes, const MapCrs& crs, std::uint32_t width,
                              std::uint32_t height) {
    ImportedPoints result;
    std::vector<std::size_t> columns;  // of mapX, mapY, sourceX, sourceY, enable
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        end = end == std::string_view::npos ? bytes.size() : end;
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::string at = "line " + std::to_string(lineNumber) + ": ";
        if (line.substr(0, 5) == "#CRS:") {
            std::string_view named = line.substr(5);
            // For a rest of spaces only, the search gives npos, which min cuts to the length. The
            // name is then empty and is accepted like a file without a CRS line.
            named.remove_prefix(std::min(named.find_first_not_of(' '), named.size()));
            if (!named.empty() && !NamesCrs(named, crs)) {
                return Refused(at + "the points are in another coordinate system than the map's (" +
                               crs.Name + ")");
            }
            continue;
        }
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') {
            continue;
        }
        const std::vector<std::string_view> fields = SplitFields(line);
        // Columns are found by name, so their order is free and extra ones are ignored. A missing
        // enable is recorded as fields.size(), one past the header's last field.
        if (columns.empty()) {
            for (const std::string_view name : {"mapX", "mapY", "sourceX", "sourceY", "enable"}) {
                std::size_t k = 0;
                while (k < fields.size() && fields[k] != name) {
                    ++k;
                }
                if (k == fields.size() && name != std::string_view("enable")) {
                    return Refused(at + "no " + std::string(name) +
                                   " column: this is not a QGIS points file");
                }
                columns.push_back(k);
            }
            continue;
        }
        // enable starts at 1 and keeps it when the header has no such column and the row is as
        // long as the header.
        long double v[5] = {0, 0, 0, 0, 1};
        for (std::size_t k = 0; k < 5; ++k) {
            if (columns[k] == fields.size() && k == 4) {
                continue;  // no enable column: every point counts
            }
            if (columns[k] >= fields.size() || !ReadNumber(fields[columns[k]], v[k])) {
                return Refused(at + "the " + std::string(k < 2 ? "map" : "source") +
                               " coordinates do not read");
            }
        }
        const long double x = ProgramOfRaster(v[2]);
        const long double y = ProgramOfRaster(-v[3]);
        // Tested in raster units with the far edges included: on an 800 x 600 map sourceX 800 and
        // sourceY -600 pass, and sourceY 5 is refused. Disabled points are tested too, as they are
        // skipped only afterwards.
        if (v[2] < 0 || v[2] > width || v[3] > 0 || -v[3] > height) {
            return Refused(at + "the source position " + Decimal(v[2]) + ", " + Decimal(v[3]) +
                           " is no pixel of this " + std::to_string(width) + " x " +
                           std::to_string(height) +
                           " map: the file holds map units (made on a georeferenced raster), "
                           "and only pixel positions can become control points");
        }
        if (v[4] == 0) {
            ++result.Disabled;
            continue;
        }
        MapPoint point;
        crs.ToAngles(v[0], v[1], point.Latitude, point.Longitude);
        point.X = x;
        point.Y = y;
        result.Points.push_back(point);
    }
    // Reached with an empty file or one of comments only; a header without points is accepted and
    // gives no points.
    if (columns.empty()) {
        return Refused("no mapX,mapY,sourceX,sourceY header: this is not a QGIS points file");
    }
    return result;
}

std::string VrtText(const MapGeoreference& g, const BmpLayout& bitmap,
                    const std::string& sourceFilename, bool relativeToVrt) {
    pugi::xml_document document;
    pugi::xml_node dataset = document.append_child("VRTDataset");
    dataset.append_attribute("rasterXSize") = bitmap.Width;
    dataset.append_attribute("rasterYSize") = bitmap.Height;
    // From three points on, the points themselves are written and g.Transform is not used. With
    // fewer, the transform is written and the points are left out.
    if (g.Points.size() >= 3) {
        pugi::xml_node list = dataset.append_child("GCPList");
        list.append_attribute("Projection") = g.Crs.Wkt().c_str();
        // Pairs X with the first axis of the CRS and Y with the second.
        list.append_attribute("dataAxisToSRSAxisMapping") = "1,2";
        int id = 0;
        for (const MapPoint& p : g.Points) {
            long double mapX = 0;
            long double mapY = 0;
            g.Crs.FromAngles(p.Latitude, p.Longitude, mapX, mapY);
            pugi::xml_node gcp = list.append_child("GCP");
            gcp.append_attribute("Id") = std::to_string(++id).c_str();
            gcp.append_attribute("Info") = p.Name.c_str();
            gcp.append_attribute("Pixel") = Decimal(RasterOfProgram(p.X)).c_str();
            // Line grows downward, so the sign is not turned as it is for sourceY in the points
            // file.
            gcp.append_attribute("Line") = Decimal(RasterOfProgram(p.Y)).c_str();
            gcp.append_attribute("X") = Decimal(mapX).c_str();
            gcp.append_attribute("Y") = Decimal(mapY).c_str();
        }
    } else {
        pugi::xml_node srs = dataset.append_child("SRS");
        srs.append_attribute("dataAxisToSRSAxisMapping") = "1,2";
        srs.text() = g.Crs.Wkt().c_str();
        const GeoTransform transform = GeoTransformOf(g.Transform);
        std::string numbers;
        for (const long double value : transform.G) {
            numbers += (numbers.empty() ? "" : ", ") + NumberText(value);
        }
        dataset.append_child("GeoTransform").text() = numbers.c_str();
    }
    // GDAL reads an indexed BMP as one palette band and any other as red, green and blue.
    const char* colours[] = {"Red", "Green", "Blue"};
    const int bands = bitmap.Indexed ? 1 : 3;
    for (int band = 1; band <= bands; ++band) {
        pugi::xml_node node = dataset.append_child("VRTRasterBand");
        node.append_attribute("dataType") = "Byte";
        node.append_attribute("band") = band;
        node.append_child("ColorInterp").text() = bitmap.Indexed ? "Palette" : colours[band - 1];
        if (bitmap.Indexed) {
            pugi::xml_node table = node.append_child("ColorTable");
            for (const auto& entry : bitmap.Palette) {
                pugi::xml_node e = table.append_child("Entry");
                e.append_attribute("c1") = entry[0];
                e.append_attribute("c2") = entry[1];
                e.append_attribute("c3") = entry[2];
                e.append_attribute("c4") = 255;
            }
        }
        pugi::xml_node source = node.append_child("SimpleSource");
        pugi::xml_node file = source.append_child("SourceFilename");
        file.append_attribute("relativeToVRT") = relativeToVrt ? 1 : 0;
        file.text() = sourceFilename.c_str();
        source.append_child("SourceBand").text() = band;
        // Equal rectangles at the origin map the bitmap one to one, without shift or scaling.
        for (const char* rect : {"SrcRect", "DstRect"}) {
            pugi::xml_node r = source.append_child(rect);
            r.append_attribute("xOff") = 0;
            r.append_attribute("yOff") = 0;
            r.append_attribute("xSize") = bitmap.Width;
            r.append_attribute("ySize") = bitmap.Height;
        }
    }
    return XmlDocumentText(document);
}

void WriteVrt(const std::string& vrtPath, const MapGeoreference& georeference,
              const std::string& bitmapPath) {
    const BmpLayout layout = ReadBmpFileLayout(bitmapPath);
    std::error_code error;
    // Made absolute first, because the parent of a bare file name is an empty path, which names no
    // folder to compare.
    const fs::path bitmap = fs::absolute(bitmapPath, error);
    const fs::path vrtFolder = fs::absolute(vrtPath, error).parent_path();
    // Compares the folders on disk, so two spellings of one folder match. If the comparison fails,
    // the absolute path is written. For files side by side only the bitmap's name is written, so
    // the pair can be moved together.
    const bool beside = fs::equivalent(bitmap.parent_path(), vrtFolder, error) && !error;
    WriteFileAtomically(vrtPath,
                        VrtText(georeference, layout,
                                beside ? bitmap.filename().string() : bitmap.string(), beside));
}
