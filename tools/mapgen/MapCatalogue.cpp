#include "MapCatalogue.h"

#include <stdexcept>

#include "model/LocationLine.h"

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
// A point in Södermalm: with the city centre (59 19 45 N, 18 4 7 E) no frame within a pixel of
// the fitted one puts both Europe scale points on whole pixels; 1.8 km south it does.
const NamedPlace Stockholm{"Stockholm", At(59, 18, 46, 'N', 18, 3, 57, 'E')};
// Corners of borders, for calibrating the maps that ship without scale points.
const NamedPlace Bootheel{"Bootheel corner, NM", At(31, 47, 0, 'N', 108, 12, 31, 'W')};
const NamedPlace Peten{"Peten corner, Guatemala", At(17, 49, 0, 'N', 90, 59, 0, 'W')};
const NamedPlace ArcticBorder{"Yukon-Alaska border at the Arctic coast",
                              At(69, 38, 44, 'N', 141, 0, 0, 'W')};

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
          {FourCorners, Teal}}},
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
         {{Lisbon, Blue}, {Stockholm, Green}}},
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
         {{Bootheel, Blue}, {Peten, Green}}},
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
         {{ArcticBorder, Blue}, {Estcourt, Green}}},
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

MapFrame FrameOf(const MapLayout& layout) {
    const MapFrame fitted = MapFrame::Fitted(layout.West, layout.East, layout.South, layout.North,
                                             MaxMapWidth, MaxMapHeight);
    return MapFrame::Snapped(fitted, layout.Calibration[0]->Where, layout.Calibration[1]->Where,
                             CalibrationTolerance);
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
