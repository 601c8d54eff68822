#pragma once
// A reader for the TopoJSON topologies the maps are drawn from: quantized, delta-encoded arcs
// with a transform, and Polygon / MultiPolygon geometries (nested GeometryCollections too) that
// refer to those arcs by index, a negative index ~i meaning arc i reversed. Neighbouring shapes
// share their border arcs, which lets a map leave out a border that another source draws.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

struct GeoPoint {
    long double Longitude = 0;  // degrees, east positive
    long double Latitude = 0;   // degrees, north positive
};

// A line of points; a whole ring of a polygon ends where it starts.
using GeoPath = std::vector<GeoPoint>;

// One geometry of a collection: its "id", its "name" property (empty when absent) and the arc
// references of every ring of every polygon it holds (outer rings and holes alike).
struct GeoFeature {
    std::string Id;
    std::string Name;
    std::vector<std::vector<long long>> Rings;
};

class Topology {
  public:
    // Reads and decodes the file. Throws std::runtime_error naming the file when it cannot be
    // read, is not a topology of the form above, or refers to an arc that it does not hold.
    static Topology Load(const std::string& path);

    // Decodes a topology held in `text`; `origin` names it in error messages.
    static Topology Parse(const std::string& text, const std::string& origin);

    // The geometries of the top-level object `objectName`, flattened from nested collections.
    // Throws std::runtime_error when there is no such object.
    const std::vector<GeoFeature>& Features(const std::string& objectName) const;

    // The indices of the arcs that `feature` uses.
    static std::set<std::size_t> ArcsOf(const GeoFeature& feature);

    // The outlines of `features` in degrees, one path per ring, each arc after the first joined
    // without repeating the point it shares with the one before. Arcs in `skip` are left out,
    // splitting their ring into open paths.
    std::vector<GeoPath> Outlines(const std::vector<GeoFeature>& features,
                                  const std::set<std::size_t>& skip = {}) const;

    // The arcs with these indices, each as one path in the direction the file gives.
    std::vector<GeoPath> Arcs(const std::set<std::size_t>& indices) const;

  private:
    std::vector<GeoPath> arcs_;  // decoded into degrees, in file order
    std::map<std::string, std::vector<GeoFeature>> objects_;
    std::string origin_;
};
