#pragma once
// What a GIS file needs of a calibrated map: its coordinate system, the affine mapping from the
// program's pixels to that system's coordinates, and the points the calibration rests on.
//
// Program pixel (x, y) is the centre of raster pixel (x, y): GDAL's pixel/line (x + 0.5, y + 0.5),
// and the raster's outer top-left corner is program coordinates (-0.5, -0.5). Every exporter
// below converts with these two functions, so that the convention lives in one place.
//
// The points are a list so that the two scale points of today and any further control points
// take the same road: the exporters choose from how many points there are, not from where they
// came from.

#include <string>
#include <vector>

#include "exchange/WorldFile.h"
#include "model/Calibration.h"

class MapDocument;

// Raster pixel/line (GDAL's, the corner of the raster at (0, 0)) of program coordinate `v`.
inline long double RasterOfProgram(long double v) {
    return v + 0.5L;
}
inline long double ProgramOfRaster(long double v) {
    return v - 0.5L;
}

// Map coordinates = the affine mapping of program pixel coordinates (x, y):
//   X = X0 + XPerColumn * x + XPerRow * y
//   Y = Y0 + YPerColumn * x + YPerRow * y
// in the map's CRS (metres). XPerRow and YPerColumn are 0 for an axis-aligned calibration.
struct PixelToCrs {
    long double X0 = 0;
    long double XPerColumn = 0;
    long double XPerRow = 0;
    long double Y0 = 0;
    long double YPerColumn = 0;
    long double YPerRow = 0;

    bool AxisAligned() const { return XPerRow == 0 && YPerColumn == 0; }
    void Apply(long double x, long double y, long double& mapX, long double& mapY) const {
        mapX = X0 + XPerColumn * x + XPerRow * y;
        mapY = Y0 + YPerColumn * x + YPerRow * y;
    }
    // The program coordinates of map coordinates; false when the mapping cannot be inverted.
    bool Invert(long double mapX, long double mapY, long double& x, long double& y) const;
};

// GDAL's six GeoTransform numbers for raster pixel/line: X = G[0] + P G[1] + L G[2],
// Y = G[3] + P G[4] + L G[5], where P, L are raster pixel/line.
struct GeoTransform {
    long double G[6] = {0, 0, 0, 0, 0, 0};
};
// Inline, as the GeoTIFF module (GeoTiffCodec.h), which holds no document, writes with it too.
inline GeoTransform GeoTransformOf(const PixelToCrs& t) {
    // Program x = P - 0.5, y = L - 0.5: the offsets move by half a pixel along both axes.
    const long double x0 = ProgramOfRaster(0);
    const long double y0 = ProgramOfRaster(0);
    GeoTransform g;
    g.G[0] = t.X0 + t.XPerColumn * x0 + t.XPerRow * y0;
    g.G[1] = t.XPerColumn;
    g.G[2] = t.XPerRow;
    g.G[3] = t.Y0 + t.YPerColumn * x0 + t.YPerRow * y0;
    g.G[4] = t.YPerColumn;
    g.G[5] = t.YPerRow;
    return g;
}

// The mapping that a two-point calibration makes (the click mapping of model/Calibration.h, in
// EPSG:3857 metres).
PixelToCrs TransformOf(const ScaleReference& reference);

// A point the calibration rests on: a place with its latitude and longitude (degrees) and where
// it lies on the map in program pixel coordinates (fractions allowed).
struct MapPoint {
    std::string Name;  // UTF-8; may be empty
    long double Latitude = 0;
    long double Longitude = 0;
    long double X = 0;
    long double Y = 0;
};

// The map's coordinate system: spherical Mercator (EPSG:3857, the default), ellipsoidal Mercator
// (EPSG:3395) or, for an equirectangular map, EPSG:4326 degrees (longitude as X).
struct MapCrs {
    MapProjection Projection = MapProjection::Spherical;
    int Epsg = 3857;
    std::string Name = "WGS 84 / Pseudo-Mercator";
    std::string Wkt() const { return CrsWkt(Projection); }
    // Map coordinates of a place and back (degrees to metres and back).
    void FromAngles(long double latitude, long double longitude, long double& mapX,
                    long double& mapY) const;
    void ToAngles(long double mapX, long double mapY, long double& latitude,
                  long double& longitude) const;
};

MapCrs CrsOf(MapProjection projection);

// Everything an exporter takes: the CRS, the mapping and the points.
struct MapGeoreference {
    MapCrs Crs;
    PixelToCrs Transform;
    std::vector<MapPoint> Points;
};

// The georeference of the document's calibrated map: its scale and control points and their
// mapping (the fit's, rotation terms included, when there is one).
MapGeoreference GeoreferenceOf(const MapDocument& core);
