// Renders the bundled outline maps and writes the shipped Mercator.ini beside them.
//   mapgen <data folder of the npm packages> <output folder>
// The first argument is the node_modules folder holding world-atlas and us-atlas.

#include <QColor>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "MapCatalogue.h"
#include "MapRenderer.h"
#include "ShippedSettings.h"
#include "TopoJson.h"

namespace {

// Natural Earth's ids of the United States, drawn from the state outlines instead on maps that
// show the states, and of Canada.
const std::string UnitedStatesId = "840";
const std::string CanadaId = "124";

// Where the country data's border with Canada runs this far from every state outline, the state
// data leaves it out (it follows the lake shores): the border through the Great Lakes.
constexpr long double LakeBorderDistance = 1.0L;

struct Sources {
    std::vector<GeoPath> Countries;
    // Every country but the United States, without the borders it shares with the states.
    std::vector<GeoPath> CountriesAroundStates;
    std::vector<GeoPath> States;
    // The border between Canada and the United States as the country data draws it.
    std::vector<GeoPath> CanadaBorder;
};

std::set<std::size_t> ArcsOfCountry(const std::vector<GeoFeature>& countries,
                                    const std::string& id) {
    for (const GeoFeature& country : countries) {
        if (country.Id == id) {
            return Topology::ArcsOf(country);
        }
    }
    throw std::runtime_error("the country data holds no country " + id);
}

// Maps that show the states take the United States' outline from the state data alone: drawing
// the shared borders from both sources would give a doubled line where they differ by a pixel.
Sources LoadSources(const std::string& packages) {
    const Topology world = Topology::Load(packages + "/world-atlas/countries-10m.json");
    const Topology us = Topology::Load(packages + "/us-atlas/states-10m.json");
    const std::vector<GeoFeature>& countries = world.Features("countries");
    const std::set<std::size_t> usArcs = ArcsOfCountry(countries, UnitedStatesId);
    const std::set<std::size_t> canadaArcs = ArcsOfCountry(countries, CanadaId);
    std::vector<GeoFeature> others;
    std::copy_if(countries.begin(), countries.end(), std::back_inserter(others),
                 [](const GeoFeature& country) { return country.Id != UnitedStatesId; });
    std::set<std::size_t> shared;
    std::set_intersection(usArcs.begin(), usArcs.end(), canadaArcs.begin(), canadaArcs.end(),
                          std::inserter(shared, shared.end()));
    return {world.Outlines(countries), world.Outlines(others, usArcs),
            us.Outlines(us.Features("states")), world.Arcs(shared)};
}

QColor ColourOf(RingColour c) {
    return QColor(c.Red, c.Green, c.Blue);
}

void RenderMap(const MapLayout& layout, const Sources& sources, const std::string& outDir) {
    const MapFrame frame = FrameOf(layout);
    MapRenderer renderer(frame);
    renderer.DrawGraticule(layout.GraticuleStep);
    renderer.DrawOutlines(layout.WithStates ? sources.CountriesAroundStates : sources.Countries);
    if (layout.WithStates) {
        renderer.DrawOutlines(sources.States);
        renderer.DrawAwayFrom(sources.CanadaBorder, sources.States, LakeBorderDistance);
    }
    for (const Ring& ring : layout.Rings) {
        renderer.DrawRing(ring.Place.Where, ColourOf(ring.Colour));
    }
    std::string unlabelled;
    for (const std::string& label : renderer.DrawGraticuleLabels(layout.GraticuleStep)) {
        unlabelled += " " + label;
    }
    renderer.Save(outDir + "/" + layout.FileName);
    std::printf("%s: %d x %d, %.6Lf px per degree; no room for the labels:%s\n",
                layout.FileName.c_str(), frame.Width(), frame.Height(), frame.Scale(),
                unlabelled.empty() ? " none" : unlabelled.c_str());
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
