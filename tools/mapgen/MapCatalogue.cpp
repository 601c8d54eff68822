#include "MapCatalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "angles/UAngles.h"
#include "model/LocationLine.h"
#include "model/TDefinedloc.h"

namespace {

// Whole degrees, minutes and seconds, so that each place is exactly what the program holds after
// reading it typed as "d m s".
LatLong At(int latD, int latM, int latS, char ns, int lonD, int lonM, int lonS, char ew) {
    return {WholeSecondAngle(latD, latM, latS, ns == 'S'),
            WholeSecondAngle(lonD, lonM, lonS, ew == 'W')};
}

const NamedPlace SanDiego{"San Diego, California", At(32, 42, 57, 'N', 117, 9, 40, 'W')};
const NamedPlace Estcourt{"Estcourt Station, Maine", At(47, 27, 39, 'N', 69, 13, 31, 'W')};
const NamedPlace CapeAlava{"Cape Alava, WA", At(48, 10, 0, 'N', 124, 44, 0, 'W')};
const NamedPlace BallastKey{"Ballast Key, FL", At(24, 31, 15, 'N', 81, 57, 49, 'W')};
const NamedPlace FourCorners{"Four Corners", At(36, 59, 56, 'N', 109, 2, 42, 'W')};
const NamedPlace Lisbon{"Lisbon", At(38, 43, 20, 'N', 9, 8, 21, 'W')};
// By Slussen. With the earlier city-centre point (59 19 45 N, 18 4 7 E) no frame within a pixel
// of the fitted one puts both Europe scale points on whole pixels and keeps the earlier settings
// within a pixel; 1.4 km to the south it does.
const NamedPlace Stockholm{"Stockholm", At(59, 19, 0, 'N', 18, 4, 16, 'E')};
const LatLong EarlierStockholm = At(59, 19, 45, 'N', 18, 4, 7, 'E');
// Corners of borders, for calibrating the maps that ship without scale points.
const NamedPlace Bootheel{"Bootheel corner, NM", At(31, 47, 0, 'N', 108, 12, 31, 'W')};
const NamedPlace Peten{"Peten corner, Guatemala", At(17, 49, 0, 'N', 90, 59, 0, 'W')};
const NamedPlace ArcticBorder{"Yukon-Alaska border at the Arctic coast",
                              At(69, 38, 44, 'N', 141, 0, 0, 'W')};
// The two ends of Eurasia, far apart so that the world map's calibration is as sharp as its
// pixels allow, and both within 0.02 px of whole pixels in one frame.
const NamedPlace CaboDaRoca{"Cabo da Roca", At(38, 46, 51, 'N', 9, 30, 2, 'W')};
const NamedPlace CapeDezhnev{"Cape Dezhnev", At(66, 4, 45, 'N', 169, 39, 7, 'W')};

// Scale point 1 blue and scale point 2 green on every map; the USA's list places in colours of
// their own.
constexpr RingColour Blue{0, 0, 255}, Green{0, 150, 0}, Magenta{200, 0, 200}, Orange{255, 140, 0},
    Teal{0, 150, 150};

}  // namespace

const std::vector<MapLayout>& Maps() {
    static const std::vector<MapLayout> maps = {
        {"USA.bmp",
         -126,
         -66,
         23,
         50.5,
         5,
         true,
         {&SanDiego, &Estcourt},
         true,
         {&CapeAlava, &BallastKey, &FourCorners},
         {{SanDiego, Blue},
          {Estcourt, Green},
          {CapeAlava, Magenta},
          {BallastKey, Orange},
          {FourCorners, Teal}},
         {SanDiego.Where, Estcourt.Where}},
        {"Europe.bmp",
         -25,
         45,
         34,
         72,
         5,
         false,
         {&Lisbon, &Stockholm},
         true,
         {},
         {{Lisbon, Blue}, {Stockholm, Green}},
         {Lisbon.Where, EarlierStockholm}},
        {"Mexico.bmp",
         -118.5,
         -86,
         14,
         33,
         5,
         true,
         {&Bootheel, &Peten},
         false,
         {},
         {{Bootheel, Blue}, {Peten, Green}},
         {}},
        {"Canada.bmp",
         -145,
         -52,
         41,
         80,
         10,
         true,
         {&ArcticBorder, &Estcourt},
         false,
         {},
         {{ArcticBorder, Blue}, {Estcourt, Green}},
         {}},
        // The whole world but the polar caps, which the projection cannot reach; 85 degrees
        // keeps Greenland whole, the lesson of moving it to the equator.
        {"World.bmp",
         -180,
         180,
         -85,
         85,
         20,
         false,
         {&CaboDaRoca, &CapeDezhnev},
         true,
         {},
         {{CaboDaRoca, Blue}, {CapeDezhnev, Green}},
         {},
         WorldMapWidth,
         WorldMapHeight},
    };
    return maps;
}

const MapLayout& LayoutNamed(const std::string& fileName) {
    for (const MapLayout& layout : Maps()) {
        if (layout.FileName == fileName) {
            return layout;
        }
    }
    throw std::logic_error("no map " + fileName);
}

MapFrame FittedFrameOf(const MapLayout& layout) {
    return MapFrame::Fitted(layout.West, layout.East, layout.South, layout.North, layout.MaxWidth,
                            layout.MaxHeight);
}

MapFrame FrameOf(const MapLayout& layout) {
    const MapFrame fitted = FittedFrameOf(layout);
    const std::optional<ScaleReference> earlier = EarlierCalibration(layout);
    const auto keepsEarlierSettings = [&](const MapFrame& frame) {
        return !earlier || FarthestMappedPixel(*earlier, frame, PlacesToCheck(layout, frame)) <= 1;
    };
    return MapFrame::Snapped(fitted, layout.Calibration[0]->Where, layout.Calibration[1]->Where,
                             CalibrationTolerance, keepsEarlierSettings);
}

std::optional<ScaleReference> EarlierCalibration(const MapLayout& layout) {
    if (layout.EarlierScalePoints.size() != 2) {
        return std::nullopt;
    }
    const MapFrame fitted = FittedFrameOf(layout);
    std::array<TDefinedloc, 2> points;
    for (std::size_t k = 0; k < 2; ++k) {
        const LatLong where = layout.EarlierScalePoints[k];
        const ExactPixel held = fitted.ToPixel(where);
        points[k].ProjX = MercatorX(where.Longitude);
        points[k].ProjY = MercatorY(where.Latitude);
        points[k].PixelX = TruncateToPixel(held.X);
        points[k].PixelY = TruncateToPixel(held.Y);
    }
    ScaleReference reference{
        0, 0, points[1].ProjX, points[1].ProjY, points[1].PixelX, points[1].PixelY};
    if (!ComputeScale(points[0], reference).empty()) {
        throw std::logic_error("the earlier scale points of " + layout.FileName + " do not scale");
    }
    return reference;
}

std::vector<LatLong> PlacesToCheck(const MapLayout& layout, const MapFrame& frame) {
    std::vector<LatLong> places;
    for (const Ring& ring : layout.Rings) {
        places.push_back(ring.Place.Where);
    }
    for (const NamedPlace* place : layout.List) {
        places.push_back(place->Where);
    }
    const long double step = 0.5L;
    for (long double lat = std::ceil(frame.South() / step) * step; lat < frame.North();
         lat += step) {
        for (long double lon = std::ceil(frame.West() / step) * step; lon < frame.East();
             lon += step) {
            places.push_back({lat, lon});
        }
    }
    return places;
}

int FarthestMappedPixel(const ScaleReference& reference, const MapFrame& frame,
                        const std::vector<LatLong>& places) {
    int farthest = 0;
    for (const LatLong& place : places) {
        const PixelPosition mapped =
            ReprojectPixel(MercatorX(place.Longitude), MercatorY(place.Latitude), reference);
        farthest = std::max({farthest, std::abs(mapped.X - frame.Column(place.Longitude)),
                             std::abs(mapped.Y - frame.Row(place.Latitude))});
    }
    return farthest;
}

namespace {

ShippedScalePoint ScalePointOn(const MapFrame& frame, const NamedPlace& place) {
    return {place.Name, place.Where.Latitude, place.Where.Longitude,
            frame.Column(place.Where.Longitude), frame.Row(place.Where.Latitude)};
}

}  // namespace

std::vector<ShippedSection> ShippedSections() {
    std::vector<ShippedSection> sections;
    for (const MapLayout& layout : Maps()) {
        if (!layout.ShipsCalibration) {
            continue;
        }
        const MapFrame frame = FrameOf(layout);
        std::vector<std::string> lines;
        for (const NamedPlace* p : layout.List) {
            lines.push_back(LocationLineText(p->Name, p->Where.Latitude, p->Where.Longitude));
        }
        sections.push_back({layout.FileName, ScalePointOn(frame, *layout.Calibration[0]),
                            ScalePointOn(frame, *layout.Calibration[1]), lines});
    }
    return sections;
}
