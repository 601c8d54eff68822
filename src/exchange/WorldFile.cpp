/*
 * Computes the affine numbers and coordinate system of a calibrated map and writes them as
 * side-car files for GIS tools. ExportWorldFile drives the work: WorldFilePaths decides the names
 * and whether the bitmap must be copied, WorldFileFor derives the six numbers, and EsriWkt and
 * GdalAuxXml describe the system they are in. The numbers and both descriptions must come from the
 * same projection, which ProjectionOf takes from the calibration. Callers can ask
 * ExportsBesideBitmap beforehand whether the bitmap's own folder is a suitable target.
 */
#include "exchange/WorldFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include <pugixml.hpp>

#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {
// The radius of the sphere that EPSG:3857 projects from.
constexpr long double kSphereRadiusMetres = 6378137.0L;
constexpr int kSignificantDigits = 17;

// Reads in binary mode so that the copy of a bitmap gets the same bytes, and holds the whole file
// in memory because WriteFileAtomically is given the content in one call.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("Cannot read the map " + path);
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        throw std::runtime_error("Cannot read the map " + path);
    }
    return bytes;
}

// A bare name such as "map.bmp" has an empty parent path, which stat and fs::equivalent cannot
// look up; "." names the same folder for them.
fs::path FolderOfBitmap(const std::string& bitmapPath) {
    const fs::path folder = fs::path(bitmapPath).parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Compares the folders themselves and not their spelling, so a symbolic link or "./maps" matches
// "maps". An error, such as a folder that does not exist, counts as different folders.
bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code error;
    const bool same = fs::equivalent(a, b, error);
    return !error && same;
}
}  // namespace

// GIS tools read the numbers as doubles; 17 significant digits give each double back exactly.
std::string NumberText(long double value) {
    // The longest result (sign, 17 digits, point, exponent) is about 24 characters, so the buffer
    // cannot run out. to_chars ignores the locale and writes no terminating zero, hence the end
    // pointer below. 0.1 becomes "0.10000000000000001".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::general, kSignificantDigits);
    return std::string(buffer, result.ptr);
}

// About 111319.49 metres.
const long double MetresPerProjectedDegree =
    kSphereRadiusMetres * std::numbers::pi_v<long double> / 180.0L;

// The ellipsoidal Mercator shares the factor of the spherical one because the semi-major axis of
// WGS84 equals the sphere's radius.
long double CrsUnitsPerDegree(MapProjection projection) {
    return projection == MapProjection::Equirectangular ? 1.0L : MetresPerProjectedDegree;
}

MapProjection ProjectionOf(const ScaleReference& reference) {
    return reference.Fit ? reference.Fit->Projection : MapProjection::Spherical;
}

WorldFileParameters WorldFileFor(const ScaleReference& ref) {
    // A fit takes precedence: when there is one, the reference pixel and the scales of the click
    // mapping are not used.
    if (ref.Fit) {
        // The fit's inverse is affine in the plane: its value at program pixel (0, 0) and its
        // steps along a column and a row are the six numbers.
        const long double k = CrsUnitsPerDegree(ref.Fit->Projection);
        const PlanePoint origin = ref.Fit->ToPlane({0, 0});
        const PlanePoint column = ref.Fit->ToPlane({1, 0});
        const PlanePoint row = ref.Fit->ToPlane({0, 1});
        WorldFileParameters p;
        // A column step can change both coordinates. If pixel (0, 0) lies at (10, 50) and pixel
        // (1, 0) at (10.01, 50.002), A is 0.01 * k and D is 0.002 * k. B and E follow in the same
        // way from the row step.
        p.A = (column.X - origin.X) * k;
        p.D = (column.Y - origin.Y) * k;
        p.B = (row.X - origin.X) * k;
        p.E = (row.Y - origin.Y) * k;
        p.C = origin.X * k;
        p.F = origin.Y * k;
        return p;
    }
    // The click mapping, projX(x) = RefProjX - (RefPixelX - x) / XScale, at program pixel 0: the
    // centre of the top-left pixel, which is what the world file holds.
    WorldFileParameters p;
    // The scales are pixels per projected degree, so their inverse is the step of one pixel. With
    // XScale 20, RefPixelX 200 and RefProjX 10, A is 111319.49 / 20 = 5565.97 metres and C is (10
    // - 200 / 20) = 0. D and B keep their default 0, as this mapping has no rotation.
    p.A = MetresPerProjectedDegree / ref.XScale;
    p.E = MetresPerProjectedDegree / ref.YScale;
    p.C = (ref.RefProjX - static_cast<long double>(ref.RefPixelX) / ref.XScale) *
          MetresPerProjectedDegree;
    p.F = (ref.RefProjY - static_cast<long double>(ref.RefPixelY) / ref.YScale) *
          MetresPerProjectedDegree;
    return p;
}

std::string WorldFileText(const WorldFileParameters& p) {
    std::string text;
    // The lines carry no labels, so their order alone gives them meaning: D comes before B, and
    // the position comes last.
    for (const long double value : {p.A, p.D, p.B, p.E, p.C, p.F}) {
        text += NumberText(value);
        text += '\n';
    }
    return text;
}

namespace {
// A complete GEOGCS with all its brackets closed, usable alone or inside a PROJCS.
const char* const kEsriGeographic =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
    "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
// The GEOGCS bracket is left open on purpose: CrsWkt appends the authority code, and for the
// equirectangular case the axes before it, and then closes it. On its own this is not valid WKT.
const char* const kOgcGeographic =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,"
    "AUTHORITY[\"EPSG\",\"7030\"]],AUTHORITY[\"EPSG\",\"6326\"]],"
    "PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],"
    "UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]]";
}  // namespace

std::string CrsWkt(MapProjection projection) {
    switch (projection) {
        case MapProjection::Ellipsoidal:
            return std::string("PROJCS[\"WGS 84 / World Mercator\",") + kOgcGeographic +
                   ",AUTHORITY[\"EPSG\",\"4326\"]],PROJECTION[\"Mercator_1SP\"],"
                   "PARAMETER[\"central_meridian\",0],PARAMETER[\"scale_factor\",1],"
                   "PARAMETER[\"false_easting\",0],PARAMETER[\"false_northing\",0],"
                   "UNIT[\"metre\",1,AUTHORITY[\"EPSG\",\"9001\"]],AXIS[\"Easting\",EAST],"
                   "AXIS[\"Northing\",NORTH],AUTHORITY[\"EPSG\",\"3395\"]]";
        case MapProjection::Equirectangular:
            // The axes are named latitude first, which is the order that the axis mapping in
            // GdalAuxXml refers to. A change to one needs a change to the other.
            return std::string(kOgcGeographic) +
                   ",AXIS[\"Latitude\",NORTH],AXIS[\"Longitude\",EAST],"
                   "AUTHORITY[\"EPSG\",\"4326\"]]";
        // Leaves the switch for the shared return below, so the spherical text exists in one place
        // only.
        case MapProjection::Spherical:
            break;
    }
    return Epsg3857Wkt();
}

std::string EsriWkt(MapProjection projection) {
    if (projection == MapProjection::Ellipsoidal) {
        return std::string("PROJCS[\"WGS_1984_World_Mercator\",") + kEsriGeographic +
               ",PROJECTION[\"Mercator\"],PARAMETER[\"False_Easting\",0.0],"
               "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",0.0],"
               "PARAMETER[\"Standard_Parallel_1\",0.0],UNIT[\"Meter\",1.0]]";
    }
    if (projection == MapProjection::Equirectangular) {
        return kEsriGeographic;
    }
    return "PROJCS[\"WGS_1984_Web_Mercator_Auxiliary_Sphere\",GEOGCS[\"GCS_WGS_1984\","
           "DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
           "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
           "PROJECTION[\"Mercator_Auxiliary_Sphere\"],PARAMETER[\"False_Easting\",0.0],"
           "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",0.0],"
           "PARAMETER[\"Standard_Parallel_1\",0.0],PARAMETER[\"Auxiliary_Sphere_Type\",0.0],"
           "UNIT[\"Meter\",1.0]]";
}

// The datum is the WGS84 ellipsoid, but this projection treats its coordinates as lying on a
// sphere. The PROJ4 extension states that with equal a and b; without it, Mercator_1SP on this
// datum could be read as the ellipsoidal Mercator, which puts places at other northings.
std::string Epsg3857Wkt() {
    return "PROJCS[\"WGS 84 / Pseudo-Mercator\","
           "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,"
           "AUTHORITY[\"EPSG\",\"7030\"]],AUTHORITY[\"EPSG\",\"6326\"]],"
           "PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],"
           "UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],"
           "AUTHORITY[\"EPSG\",\"4326\"]],PROJECTION[\"Mercator_1SP\"],"
           "PARAMETER[\"central_meridian\",0],PARAMETER[\"scale_factor\",1],"
           "PARAMETER[\"false_easting\",0],PARAMETER[\"false_northing\",0],"
           "UNIT[\"metre\",1,AUTHORITY[\"EPSG\",\"9001\"]],AXIS[\"Easting\",EAST],"
           "AXIS[\"Northing\",NORTH],EXTENSION[\"PROJ4\",\"+proj=merc +a=6378137 +b=6378137 "
           "+lat_ts=0 +lon_0=0 +x_0=0 +y_0=0 +k=1 +units=m +nadgrids=@null +wktext "
           "+no_defs\"],AUTHORITY[\"EPSG\",\"3857\"]]";
}

std::string XmlDocumentText(const pugi::xml_document& document) {
    std::ostringstream text;
    document.save(text, "  ", pugi::format_indent | pugi::format_no_declaration,
                  pugi::encoding_utf8);
    return text.str();
}

std::string GdalAuxXml(MapProjection projection) {
    pugi::xml_document document;
    pugi::xml_node srs = document.append_child("PAMDataset").append_child("SRS");
    // EPSG:4326 names latitude first; the raster's first axis is the longitude.
    srs.append_attribute("dataAxisToSRSAxisMapping") =
        projection == MapProjection::Equirectangular ? "2,1" : "1,2";
    // pugixml copies the string, so the temporary WKT need only last for this statement; quotes
    // and other special characters are escaped as needed on saving.
    srs.text() = CrsWkt(projection).c_str();
    return XmlDocumentText(document);
}

std::string WorldFileExtension(const std::string& extension) {
    if (extension.empty()) {
        return "wld";
    }
    // Capitals need at least one capital letter and no small one: "BMP" gives "BPW", "Bmp" gives
    // "Bpw", and "123", which has no letters, gives "13w".
    const bool capitals = std::all_of(extension.begin(), extension.end(),
                                      [](char c) { return !(c >= 'a' && c <= 'z'); }) &&
                          std::any_of(extension.begin(), extension.end(),
                                      [](char c) { return c >= 'A' && c <= 'Z'; });
    // A one-letter extension is both first and last, so "x" gives "xxw".
    return std::string{extension.front(), extension.back(), capitals ? 'W' : 'w'};
}

WorldFileSet WorldFilePaths(const std::string& bitmapPath, const std::string& targetFolder) {
    const fs::path bitmap(bitmapPath);
    const fs::path folder(targetFolder);
    const std::string stem = bitmap.stem().string();
    WorldFileSet set;
    std::string extension = bitmap.extension().string();
    // fs::path keeps the dot in the extension, and WorldFileExtension expects it without. Only the
    // last extension counts: "map.v2.bmp" gives "map.v2.bpw", "map.v2.prj" and
    // "map.v2.bmp.aux.xml".
    extension = extension.empty() ? extension : extension.substr(1);
    set.WorldFile = (folder / (stem + "." + WorldFileExtension(extension))).string();
    set.Projection = (folder / (stem + ".prj")).string();
    set.AuxXml = (folder / (bitmap.filename().string() + ".aux.xml")).string();
    // BitmapCopy stays empty for the bitmap's own folder, which keeps ExportWorldFile from writing
    // the bitmap over itself.
    if (!SameFolder(FolderOfBitmap(bitmapPath), folder)) {
        set.BitmapCopy = (folder / bitmap.filename()).string();
    }
    return set;
}

bool BitmapFolderWritable(const std::string& bitmapPath) {
    const std::string folder = FolderOfBitmap(bitmapPath).string();
    struct stat status {};
    // The mode bits count even for root, who passes every permission check: a folder that is
    // write-protected is one the user means to keep as it is (an installed map's).
    const mode_t writeBits = S_IWUSR | S_IWGRP | S_IWOTH;
    // Creating a file in a folder needs search permission as well as write permission, hence X_OK.
    // access also refuses a folder on a read-only file system, which the mode bits do not show.
    return stat(folder.c_str(), &status) == 0 && (status.st_mode & writeBits) != 0 &&
           access(folder.c_str(), W_OK | X_OK) == 0;
}

// The maps folder is ruled out only for an installed program; otherwise a writable maps folder
// takes exports like any other.
bool ExportsBesideBitmap(const std::string& bitmapPath, const ProgramPlaces& places) {
    return BitmapFolderWritable(bitmapPath) &&
           !(places.Installed && SameFolder(FolderOfBitmap(bitmapPath), places.MapsFolder));
}

// Each file is replaced atomically, but the set is not: when a later write throws, the files
// already written stay and no list is returned.
std::vector<std::string> ExportWorldFile(const ScaleReference& reference,
                                         const std::string& bitmapPath,
                                         const std::string& targetFolder) {
    const WorldFileSet set = WorldFilePaths(bitmapPath, targetFolder);
    std::vector<std::string> written;
    if (!set.BitmapCopy.empty()) {
        // The bitmap first: side-cars without their raster would be of no use.
        WriteFileAtomically(set.BitmapCopy, ReadWholeFile(bitmapPath));
        written.push_back(set.BitmapCopy);
    }
    // The units of these numbers depend on the projection, so the two descriptions below must be
    // made from the same `reference`.
    WriteFileAtomically(set.WorldFile, WorldFileText(WorldFileFor(reference)));
    written.push_back(set.WorldFile);
    WriteFileAtomically(set.Projection, EsriWkt(ProjectionOf(reference)));
    written.push_back(set.Projection);
    WriteFileAtomically(set.AuxXml, GdalAuxXml(ProjectionOf(reference)));
    written.push_back(set.AuxXml);
    return written;
}
