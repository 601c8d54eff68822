/*
 * Turns a map's calibration into a coordinate system, a linear pixel mapping and a list of points.
 * GeoreferenceOf reads the document's scale reference once and derives both system and mapping
 * from it, so that the two agree. MapCrs converts between angles and map units, and
 * PixelToCrs::Invert leads from map units back to pixels.
 */
#include "gis/Georeference.h"

#include <cmath>

#include "angles/UAngles.h"
#include "document/MapDocument.h"
#include "exchange/WorldFile.h"

bool PixelToCrs::Invert(long double mapX, long double mapY, long double& x, long double& y) const {
    // Solves the two linear equations by Cramer's rule. With steps of 2 per column and -2 per row
    // and no rotation, the determinant is -4, and an offset of (10, -6) from the origin gives
    // pixel (5, 3).
    const long double determinant = XPerColumn * YPerRow - XPerRow * YPerColumn;
    // A mapping that flattens the map to a line or point has no inverse; `x` and `y` are then left
    // as they were.
    if (determinant == 0 || !std::isfinite(determinant)) {
        return false;
    }
    const long double dx = mapX - X0;
    const long double dy = mapY - Y0;
    x = (YPerRow * dx - XPerRow * dy) / determinant;
    y = (XPerColumn * dy - YPerColumn * dx) / determinant;
    return true;
}

PixelToCrs TransformOf(const ScaleReference& ref) {
    // The world file's six numbers are this mapping: they too map program pixels, (0, 0) being
    // the centre of the top-left pixel.
    const WorldFileParameters p = WorldFileFor(ref);
    PixelToCrs t;
    t.X0 = p.C;
    t.XPerColumn = p.A;
    // B and D are easily swapped: B is the X step per row, D the Y step per column.
    t.XPerRow = p.B;
    t.Y0 = p.F;
    t.YPerColumn = p.D;
    t.YPerRow = p.E;
    return t;
}

MapCrs CrsOf(MapProjection projection) {
    MapCrs crs;
    crs.Projection = projection;
    // Other projections keep the defaults of MapCrs.
    if (projection == MapProjection::Ellipsoidal) {
        crs.Epsg = 3395;
        crs.Name = "WGS 84 / World Mercator";
    } else if (projection == MapProjection::Equirectangular) {
        crs.Epsg = 4326;
        crs.Name = "WGS 84";
    }
    return crs;
}

void MapCrs::FromAngles(long double latitude, long double longitude, long double& mapX,
                        long double& mapY) const {
    const long double k = CrsUnitsPerDegree(Projection);
    mapX = MercatorX(longitude) * k;
    mapY = ProjectLatitude(Projection, latitude) * k;
}

void MapCrs::ToAngles(long double mapX, long double mapY, long double& latitude,
                      long double& longitude) const {
    // Undoes FromAngles in reverse order: first the unit factor, then the projection.
    const long double k = CrsUnitsPerDegree(Projection);
    longitude = InvMercatorX(mapX / k);
    latitude = UnprojectLatitude(Projection, mapY / k);
}

MapGeoreference GeoreferenceOf(const MapDocument& core) {
    MapGeoreference georeference;
    const ScaleReference reference = core.Reference();
    georeference.Crs = CrsOf(ProjectionOf(reference));
    georeference.Transform = TransformOf(reference);
    // Scale points come first, then control points; a place present in both lists appears twice.
    for (const TDefinedloc& point : core.ScaleLocs) {
        georeference.Points.push_back(MapPoint{point.LocName, point.Latitude, point.Longitude,
                                               static_cast<long double>(point.PixelX),
                                               static_cast<long double>(point.PixelY)});
    }
    for (const FitPoint& point : core.ControlPoints) {
        georeference.Points.push_back(
            MapPoint{point.Name, point.Latitude, point.Longitude, point.X, point.Y});
    }
    return georeference;
}
