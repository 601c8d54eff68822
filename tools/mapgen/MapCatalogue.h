#pragma once
// What the bundled maps show: each map's window, graticule and sources, the named places its
// rings mark, the two places its frame is fitted to, and the shipped settings. The generator
// renders from this, and the tests check the bitmaps and the shipped calibration against it.

#include <array>
#include <string>
#include <vector>

#include "MapFrame.h"
#include "ShippedSettings.h"

// The image area of the program's map view: no map is larger.
inline constexpr int MaxMapWidth = 638;
inline constexpr int MaxMapHeight = 649;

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
};

// Every bundled map, in the order they are generated.
const std::vector<MapLayout>& Maps();

// The map called `fileName`; throws std::logic_error when there is none.
const MapLayout& LayoutNamed(const std::string& fileName);

// The layout's window fitted to the largest bitmap within the map view, then moved by less than
// a pixel so that both calibration places fall on whole pixels within CalibrationTolerance.
MapFrame FrameOf(const MapLayout& layout);

// The sections of the shipped Mercator.ini, one per map that ships its calibration.
std::vector<ShippedSection> ShippedSections();
