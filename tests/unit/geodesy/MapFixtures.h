#pragma once
// Calibrations of test maps, made as the program makes them: two scale points with their
// angles and clicked pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "angles/UAngles.h"
#include "geodesy/CurveTrace.h"
#include "model/Calibration.h"

struct MapFixture {
    const char* name;
    ScaleReference ref;
    std::int32_t width;
    std::int32_t height;
};

inline ScaleReference Calibrate(long double lat1, long double lon1, std::int32_t x1,
                                std::int32_t y1, long double lat2, long double lon2,
                                std::int32_t x2, std::int32_t y2) {
    TDefinedloc point1;
    point1.ProjX = MercatorX(lon1);
    point1.ProjY = MercatorY(lat1);
    point1.PixelX = x1;
    point1.PixelY = y1;
    ScaleReference ref{0, 0, MercatorX(lon2), MercatorY(lat2), x2, y2};
    EXPECT_EQ(ComputeScale(point1, ref), "");
    return ref;
}

// The bundled maps with the calibrations of the shipped settings file (USA, Europe), and Canada
// and Mexico calibrated on the places their rings mark, clicked at the rings' centres.
inline MapFixture UsaMap() {
    return {"USA.bmp",
            Calibrate(32.7158333333333L, -117.161111111111L, 94, 255, 47.4608333333333L,
                      -69.2252777777778L, 603, 49),
            638, 373};
}
inline MapFixture EuropeMap() {
    return {"Europe.bmp",
            Calibrate(38.7222222222222L, -9.13916666666667L, 145, 579, 59.3127777777778L,
                      18.0658333333333L, 393, 287),
            638, 633};
}
inline long double Dms(int d, int m, int s) {
    return d + m / 60.0L + s / 3600.0L;
}
inline MapFixture CanadaMap() {
    return {"Canada.bmp",
            Calibrate(Dms(69, 38, 44), -141, 28, 283, Dms(47, 27, 39), -Dms(69, 13, 31), 520, 587),
            638, 649};
}
inline MapFixture MexicoMap() {
    return {"Mexico.bmp",
            Calibrate(Dms(31, 47, 0), -Dms(108, 12, 31), 202, 28, Dms(17, 49, 0), -Dms(90, 59, 0),
                      540, 331),
            638, 410};
}
// A Mercator window west..east by south..north on a bitmap of at most maxWidth x maxHeight at
// one scale, calibrated on two crossings, as the bundled maps are made.
inline MapFixture WindowMap(const char* name, long double west, long double east, long double south,
                            long double north, std::int32_t maxWidth, std::int32_t maxHeight,
                            GeoPoint a, GeoPoint b) {
    const long double spanX = MercatorX(east) - MercatorX(west);
    const long double spanY = MercatorY(north) - MercatorY(south);
    const long double scale = std::min(maxWidth / spanX, maxHeight / spanY);
    auto column = [&](long double lon) {
        return static_cast<std::int32_t>((MercatorX(lon) - MercatorX(west)) * scale);
    };
    auto row = [&](long double lat) {
        return static_cast<std::int32_t>((MercatorY(north) - MercatorY(lat)) * scale);
    };
    return {name,
            Calibrate(a.Latitude, a.Longitude, column(a.Longitude), row(a.Latitude), b.Latitude,
                      b.Longitude, column(b.Longitude), row(b.Latitude)),
            static_cast<std::int32_t>(std::ceil(spanX * scale - 1e-9L)),
            static_cast<std::int32_t>(std::ceil(spanY * scale - 1e-9L))};
}
// The whole world from 80 S to 80 N on 2000 pixels across.
inline MapFixture WorldMap() {
    return WindowMap("world", -180, 180, -80, 80, 2000, 2000, {60, -150}, {-60, 150});
}

// Distance from `p` to the nearest segment of `polyline`.
inline long double DistanceToPolyline(BitmapPoint p, const OverlayPolyline& polyline) {
    long double best = std::hypot(p.X - polyline.front().X, p.Y - polyline.front().Y);
    for (std::size_t i = 1; i < polyline.size(); ++i) {
        best = std::min(best, DistanceToSegment(p, polyline[i - 1], polyline[i]));
    }
    return best;
}

// The projected curve sampled densely: `count` + 1 points at equal steps of the parameter.
inline OverlayPolyline DenseImage(const GroundCurve& curve, const ScaleReference& ref, int count) {
    OverlayPolyline points;
    for (int i = 0; i <= count; ++i) {
        points.push_back(GroundToBitmap(curve(static_cast<long double>(i) / count), ref));
    }
    return points;
}
