/*
 * Parses a TopoJSON document and hands out its shapes as paths in degrees. Parse decodes the arcs
 * first, because the geometry decoder needs their number to check the references it collects into
 * the named objects. Features keep only signed arc references, and points are looked up when
 * Outlines or Arcs is called. Arc indices therefore tie features, skip sets and arcs together, and
 * they mean something only within the topology they came from.
 */
#include "TopoJson.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

using nlohmann::json;

namespace {

// The defaults form the identity; Quantized, not the scale, decides whether DecodeArc sums
// differences.
struct Transform {
    long double ScaleX = 1, ScaleY = 1, TranslateX = 0, TranslateY = 0;
    bool Quantized = false;
};

// A topology without "transform" is valid and keeps the defaults. Once the member is present, a
// missing scale or translate throws, which Parse reports under the origin's name.
Transform ReadTransform(const json& topology) {
    Transform t;
    const auto found = topology.find("transform");
    if (found == topology.end()) {
        return t;
    }
    const json& scale = found->at("scale");
    const json& translate = found->at("translate");
    t.ScaleX = scale.at(0).get<double>();
    t.ScaleY = scale.at(1).get<double>();
    t.TranslateX = translate.at(0).get<double>();
    t.TranslateY = translate.at(1).get<double>();
    t.Quantized = true;
    return t;
}

// A quantized arc stores its first position absolutely and every later one as the difference to
// the one before; without a transform the positions are plain degrees.
GeoPath DecodeArc(const json& arc, const Transform& t) {
    GeoPath points;
    points.reserve(arc.size());
    // The sums start at zero for each arc and stay integers, so no rounding builds up along a long
    // arc. With scale 0.5 and translation -180, stored x values 10, 3, -1 add up to 10, 13, 12 and
    // give -175, -173.5, -174 degrees.
    long long x = 0, y = 0;
    for (const json& position : arc) {
        if (t.Quantized) {
            x += position.at(0).get<long long>();
            y += position.at(1).get<long long>();
            points.push_back({x * t.ScaleX + t.TranslateX, y * t.ScaleY + t.TranslateY});
        } else {
            points.push_back({position.at(0).get<double>(), position.at(1).get<double>()});
        }
    }
    return points;
}

// Drops the direction of a reference: 2 and -3 both give arc 2. Complement rather than negation
// lets arc 0 be reversed too, as -1.
std::size_t ArcIndex(long long reference) {
    return static_cast<std::size_t>(reference < 0 ? ~reference : reference);
}

class GeometryDecoder {
  public:
    explicit GeometryDecoder(std::size_t arcCount) : arcCount_(arcCount) {}

    // Appends the features of `geometry` (one, or all of a collection) to `features`.
    void Collect(const json& geometry, std::vector<GeoFeature>& features) const {
        const std::string type = geometry.at("type").get<std::string>();
        if (type == "GeometryCollection") {
            for (const json& member : geometry.at("geometries")) {
                Collect(member, features);
            }
            return;
        }
        GeoFeature feature;
        if (const auto id = geometry.find("id"); id != geometry.end()) {
            // A numeric id becomes its digits, so 840 and "840" compare equal as text; dump() on a
            // string would keep the quotes.
            feature.Id = id->is_string() ? id->get<std::string>() : id->dump();
        }
        if (const auto props = geometry.find("properties"); props != geometry.end()) {
            feature.Name = props->value("name", "");
        }
        if (type == "Polygon") {
            AddRings(geometry.at("arcs"), feature);
        } else if (type == "MultiPolygon") {
            for (const json& polygon : geometry.at("arcs")) {
                AddRings(polygon, feature);
            }
        }  // a geometry without area (null, points, lines) contributes no ring
        // Added even when it has no rings, so its id and name can still be found.
        features.push_back(std::move(feature));
    }

  private:
    void AddRings(const json& polygon, GeoFeature& feature) const {
        for (const json& ring : polygon) {
            std::vector<long long> references = ring.get<std::vector<long long>>();
            for (const long long reference : references) {
                // Checked while loading, since Outlines indexes the arcs without a check of its
                // own.
                if (ArcIndex(reference) >= arcCount_) {
                    throw std::runtime_error("arc index " + std::to_string(reference) +
                                             " out of range");
                }
            }
            feature.Rings.push_back(std::move(references));
        }
    }

    std::size_t arcCount_;
};

}  // namespace

Topology Topology::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

Topology Topology::Parse(const std::string& text, const std::string& origin) {
    Topology topology;
    topology.origin_ = origin;
    try {
        const json document = json::parse(text);
        if (!document.is_object() || document.value("type", "") != "Topology") {
            throw std::runtime_error("not a TopoJSON topology");
        }
        const Transform transform = ReadTransform(document);
        for (const json& arc : document.at("arcs")) {
            topology.arcs_.push_back(DecodeArc(arc, transform));
        }
        const GeometryDecoder decoder(topology.arcs_.size());
        // Indexing by name creates the entry even for an empty collection, so Features returns an
        // empty list for it instead of throwing.
        for (const auto& [name, object] : document.at("objects").items()) {
            decoder.Collect(object, topology.objects_[name]);
        }
    } catch (const std::exception& e) {  // json errors and our own, both named by the file
        throw std::runtime_error(origin + ": " + e.what());
    }
    return topology;
}

// The reference points into this topology and must not outlive it.
const std::vector<GeoFeature>& Topology::Features(const std::string& objectName) const {
    const auto found = objects_.find(objectName);
    if (found == objects_.end()) {
        throw std::runtime_error(origin_ + ": no object \"" + objectName + "\"");
    }
    return found->second;
}

// Neighbours that run along a border in opposite directions yield the same index here, so their
// sets can be intersected to find shared arcs.
std::set<std::size_t> Topology::ArcsOf(const GeoFeature& feature) {
    std::set<std::size_t> arcs;
    for (const auto& ring : feature.Rings) {
        for (const long long reference : ring) {
            arcs.insert(ArcIndex(reference));
        }
    }
    return arcs;
}

// A ring of arcs 0, 1, 2 with 1 skipped gives two paths, arc 0 and arc 2; they are not rejoined
// where the ring closes. A ring whose arcs are all skipped gives none.
std::vector<GeoPath> Topology::Outlines(const std::vector<GeoFeature>& features,
                                        const std::set<std::size_t>& skip) const {
    std::vector<GeoPath> paths;
    for (const GeoFeature& feature : features) {
        for (const auto& ring : feature.Rings) {
            GeoPath path;
            for (const long long reference : ring) {
                if (skip.count(ArcIndex(reference))) {
                    if (!path.empty()) {
                        paths.push_back(std::move(path));
                        // A moved-from vector has no guaranteed content, and the next arc relies
                        // on an empty path to keep its first point.
                        path.clear();
                    }
                    continue;
                }
                // A copy, because the reversal must not disturb the stored arc that a neighbour
                // may use forwards.
                GeoPath points = arcs_[ArcIndex(reference)];
                if (reference < 0) {
                    std::reverse(points.begin(), points.end());
                }
                // Each arc starts where the one before it ended.
                path.insert(path.end(), points.begin() + (path.empty() ? 0 : 1), points.end());
            }
            if (!path.empty()) {
                paths.push_back(std::move(path));
            }
        }
    }
    return paths;
}

// Paths come in ascending index order and are not joined, even where arcs touch. The indices come
// from the caller, hence the range check.
std::vector<GeoPath> Topology::Arcs(const std::set<std::size_t>& indices) const {
    std::vector<GeoPath> paths;
    for (const std::size_t index : indices) {
        if (index >= arcs_.size()) {
            throw std::out_of_range(origin_ + ": no arc " + std::to_string(index));
        }
        paths.push_back(arcs_[index]);
    }
    return paths;
}
