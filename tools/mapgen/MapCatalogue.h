#pragma once
// What the bundled maps show: each map's window, graticule and sources, the named places its
// rings mark, the two places its frame is fitted to, and the shipped settings. The generator
// renders from this, and the tests check the bitmaps and the shipped calibration against it.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "MapFrame.h"
#include "ShippedSettings.h"
#include "model/Calibration.h"

// The image area of the program's map view: no regional map is larger.
inline constexpr int MaxMapWidth = 638;
inline constexpr int MaxMapHeight = 649;
// The world map is larger, to be scrolled and zoomed: small countries stay visible on it.
inline constexpr int WorldMapWidth = 1600;
inline constexpr int WorldMapHeight = 1600;

// How far from a whole pixel the exact position of a calibration place may lie.
inline constexpr long double CalibrationTolerance = 0.02L;

struct NamedPlace {
    std::string Name;  // CP1252, as the settings file holds it
    LatLong Where;
};

struct RingColour {
    int Red, Green, Blue;
};

struct Ring {
    const NamedPlace& Place;
    RingColour Colour;
};

struct MapLayout {
    std::string FileName;
    long double West, East, South, North;  // the window the frame is fitted to, in degrees
    int GraticuleStep;                     // degrees between graticule lines
    bool WithStates;                       // the US states drawn, from the state data
    // The two places whose exact positions the frame puts on whole pixels: the shipped scale
    // points, or on a map without them the places its Introduction suggests for calibrating.
    std::array<const NamedPlace*, 2> Calibration;
    bool ShipsCalibration;  // Calibration and List go into the shipped Mercator.ini
    std::vector<const NamedPlace*> List;
    std::vector<Ring> Rings;
    // The scale points that settings saved with the earlier maps hold (none on a map that
    // shipped none). Those maps drew the fitted frame and stored the pixels that held the places.
    std::vector<LatLong> EarlierScalePoints;
    // The largest bitmap the window is fitted to.
    int MaxWidth = MaxMapWidth;
    int MaxHeight = MaxMapHeight;
};

// Every bundled map, in the order they are generated.
const std::vector<MapLayout>& Maps();

// The map called `fileName`; throws std::logic_error when there is none.
const MapLayout& LayoutNamed(const std::string& fileName);

// The layout's window fitted to the largest bitmap it may take.
MapFrame FittedFrameOf(const MapLayout& layout);

// The fitted frame moved by less than a pixel so that both calibration places fall on whole
// pixels within CalibrationTolerance, and so that settings saved with the earlier maps still
// place everything within a pixel of where this map draws it.
MapFrame FrameOf(const MapLayout& layout);

// The calibration that settings saved with the earlier map hold, as the program completes it
// from their two scale points; nullopt when the earlier map shipped none.
std::optional<ScaleReference> EarlierCalibration(const MapLayout& layout);

// The places a calibration of the map must reproduce: its rings, its list and every point of a
// half-degree grid on the bitmap.
std::vector<LatLong> PlacesToCheck(const MapLayout& layout, const MapFrame& frame);

// The farthest, in whole pixels along either axis, that `reference` puts one of `places` by the
// program's re-projection from the pixel that stands for it in `frame`.
int FarthestMappedPixel(const ScaleReference& reference, const MapFrame& frame,
                        const std::vector<LatLong>& places);

// The sections of the shipped Mercator.ini, one per map that ships its calibration.
std::vector<ShippedSection> ShippedSections();
