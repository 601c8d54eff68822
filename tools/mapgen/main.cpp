// Renders the bundled outline maps and writes the shipped Mercator.ini beside them.
//   mapgen <data folder of the npm packages> <output folder>
// The first argument is the node_modules folder holding world-atlas and us-atlas.

#include <QColor>
#include <cstdio>
#include <exception>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "MapFrame.h"
#include "MapRenderer.h"
#include "ShippedSettings.h"
#include "TopoJson.h"
#include "model/LocationLine.h"

namespace {

// The image area of the program's map view.
constexpr int MaxWidth = 638;
constexpr int MaxHeight = 649;
// Natural Earth's id of the United States, drawn from the state outlines instead on maps that
// show the states.
const std::string UnitedStatesId = "840";

struct NamedPlace {
    std::string Name;
    long double Latitude;
    long double Longitude;
};

const NamedPlace SanDiego{"San Diego, California", WholeSecondAngle(32, 42, 57, false),
                          WholeSecondAngle(117, 9, 40, true)};
const NamedPlace Estcourt{"Estcourt Station, Maine", WholeSecondAngle(47, 27, 39, false),
                          WholeSecondAngle(69, 13, 31, true)};
const NamedPlace CapeAlava{"Cape Alava, WA", WholeSecondAngle(48, 10, 0, false),
                           WholeSecondAngle(124, 44, 0, true)};
const NamedPlace BallastKey{"Ballast Key, FL", WholeSecondAngle(24, 31, 15, false),
                            WholeSecondAngle(81, 57, 49, true)};
const NamedPlace FourCorners{"Four Corners", WholeSecondAngle(36, 59, 56, false),
                             WholeSecondAngle(109, 2, 42, true)};
const NamedPlace Lisbon{"Lisbon", WholeSecondAngle(38, 43, 20, false),
                        WholeSecondAngle(9, 8, 21, true)};
const NamedPlace Stockholm{"Stockholm", WholeSecondAngle(59, 19, 45, false),
                           WholeSecondAngle(18, 4, 7, false)};

struct Dot {
    const NamedPlace& Place;
    QColor Colour;
};

struct MapLayout {
    std::string FileName;
    long double West, East, South, North;
    int GraticuleStep;
    bool WithStates;
    std::vector<Dot> Dots;
};

const std::vector<MapLayout>& Maps() {
    static const std::vector<MapLayout> maps = {
        {"USA.bmp",
         -126,
         -66,
         23,
         50.5,
         5,
         true,
         {{SanDiego, QColor(0, 0, 255)},
          {Estcourt, QColor(0, 150, 0)},
          {CapeAlava, QColor(200, 0, 200)},
          {BallastKey, QColor(255, 140, 0)}}},
        {"Europe.bmp", -25, 45, 34, 72, 5, false, {}},
        {"Mexico.bmp", -118.5, -86, 14, 33, 5, true, {}},
        {"Canada.bmp", -145, -52, 41, 80, 10, true, {}},
    };
    return maps;
}

struct Sources {
    std::vector<GeoPath> Countries;
    // Every country but the United States, without the borders it shares with the states.
    std::vector<GeoPath> CountriesAroundStates;
    std::vector<GeoPath> States;
};

// Maps that show the states take the United States' outline from the state data alone: drawing
// the shared borders from both sources would give a doubled line where they differ by a pixel.
Sources LoadSources(const std::string& packages) {
    const Topology world = Topology::Load(packages + "/world-atlas/countries-10m.json");
    const Topology us = Topology::Load(packages + "/us-atlas/states-10m.json");
    const std::vector<GeoFeature>& countries = world.Features("countries");
    std::vector<GeoFeature> others;
    std::set<std::size_t> usArcs;
    for (const GeoFeature& country : countries) {
        if (country.Id == UnitedStatesId) {
            usArcs = Topology::ArcsOf(country);
        } else {
            others.push_back(country);
        }
    }
    if (usArcs.empty()) {
        throw std::runtime_error("the country data holds no United States");
    }
    return {world.Outlines(countries), world.Outlines(others, usArcs),
            us.Outlines(us.Features("states"))};
}

MapFrame FrameOf(const MapLayout& layout) {
    return MapFrame(layout.West, layout.East, layout.South, layout.North, MaxWidth, MaxHeight);
}

void RenderMap(const MapLayout& layout, const Sources& sources, const std::string& outDir) {
    const MapFrame frame = FrameOf(layout);
    MapRenderer renderer(frame);
    renderer.DrawGraticule(layout.GraticuleStep);
    renderer.DrawOutlines(layout.WithStates ? sources.CountriesAroundStates : sources.Countries);
    if (layout.WithStates) {
        renderer.DrawOutlines(sources.States);
    }
    for (const Dot& dot : layout.Dots) {
        renderer.DrawDot({dot.Place.Longitude, dot.Place.Latitude}, dot.Colour);
    }
    renderer.Save(outDir + "/" + layout.FileName);
    std::printf("%s: %d x %d, %.6Lf px per degree\n", layout.FileName.c_str(), frame.Width(),
                frame.Height(), frame.Scale());
}

ShippedScalePoint ScalePointOn(const MapFrame& frame, const NamedPlace& place) {
    return {place.Name, place.Latitude, place.Longitude, frame.Column(place.Longitude),
            frame.Row(place.Latitude)};
}

const MapLayout& LayoutNamed(const std::string& fileName) {
    for (const MapLayout& layout : Maps()) {
        if (layout.FileName == fileName) {
            return layout;
        }
    }
    throw std::logic_error("no map " + fileName);
}

std::vector<ShippedSection> ShippedSections() {
    const MapFrame usa = FrameOf(LayoutNamed("USA.bmp"));
    const MapFrame europe = FrameOf(LayoutNamed("Europe.bmp"));
    std::vector<std::string> usaList;
    for (const NamedPlace* p : {&CapeAlava, &BallastKey, &FourCorners}) {
        usaList.push_back(LocationLineText(p->Name, p->Latitude, p->Longitude));
    }
    return {
        {"USA.bmp", ScalePointOn(usa, SanDiego), ScalePointOn(usa, Estcourt), usaList},
        {"Europe.bmp", ScalePointOn(europe, Lisbon), ScalePointOn(europe, Stockholm), {}},
    };
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <node_modules folder> <output folder>\n", argv[0]);
        return 2;
    }
    try {
        const Sources sources = LoadSources(argv[1]);
        for (const MapLayout& layout : Maps()) {
            RenderMap(layout, sources, argv[2]);
        }
        WriteFile(std::string(argv[2]) + "/Mercator.ini", ShippedSettingsText(ShippedSections()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mapgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
