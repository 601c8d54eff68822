#include "exchange/GeoJsonReader.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>

namespace {
constexpr char kRecordSeparator = '\x1E';
constexpr const char* kNotGeoJson = "the file is not a GeoJSON FeatureCollection, Feature or Point";

// nlohmann's messages start with "[json.exception.parse_error.101] "; the user needs the rest.
std::string JsonReason(const std::exception& error) {
    const std::string what = error.what();
    const std::size_t end = what.find("] ");
    return end == std::string::npos ? what : what.substr(end + 2);
}

// `text` without the characters of code 0 to 32 at its ends: blanks, line ends and the record
// separators of a sequence.
std::string_view TrimSpace(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// Thrown out of the parser's callback to stop at the first object that does not read.
struct Stop {
    std::string Error;
};

std::string FeatureError(std::size_t number, const std::string& why) {
    return "feature " + std::to_string(number) + ": " + why;
}

// The texts of a sequence, or nothing when `bytes` is one JSON text. A sequence starts with a
// record separator, or its first line is a whole JSON object on its own with more after it (a
// FeatureCollection written over several lines starts with a line that is not).
std::optional<std::vector<std::string_view>> SequenceTexts(std::string_view bytes) {
    const std::string_view start = TrimSpace(bytes);
    std::vector<std::string_view> texts;
    const auto split = [&texts, bytes](char separator) {
        std::size_t pos = 0;
        while (pos <= bytes.size()) {
            std::size_t end = bytes.find(separator, pos);
            end = end == std::string_view::npos ? bytes.size() : end;
            const std::string_view text = TrimSpace(bytes.substr(pos, end - pos));
            if (!text.empty()) {
                texts.push_back(text);
            }
            pos = end + 1;
        }
    };
    if (!start.empty() && start.front() == kRecordSeparator) {
        split(kRecordSeparator);
        return texts;
    }
    const std::size_t firstEnd = start.find('\n');
    if (firstEnd == std::string_view::npos || TrimSpace(start.substr(firstEnd)).empty()) {
        return std::nullopt;
    }
    const nlohmann::json first = nlohmann::json::parse(start.substr(0, firstEnd), nullptr, false);
    if (first.is_discarded() || !first.is_object()) {
        return std::nullopt;
    }
    split('\n');
    return texts;
}

// The "crs" member of `object` alone, as the check sees it.
nlohmann::json CrsMember(const nlohmann::json& object) {
    nlohmann::json members = nlohmann::json::object();
    if (object.is_object() && object.contains("crs")) {
        members["crs"] = object["crs"];
    }
    return members;
}

std::string ReadSequence(const std::vector<std::string_view>& texts,
                         const GeoJsonObjectReader& read, const GeoJsonTopCheck& check) {
    std::string why;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        nlohmann::json object;
        try {
            object = nlohmann::json::parse(texts[k]);
        } catch (const nlohmann::json::exception& error) {
            return FeatureError(k + 1, "it is not JSON: " + JsonReason(error));
        }
        if (const std::string wrong = check(CrsMember(object)); !wrong.empty()) {
            return wrong;
        }
        if (!read(object, k + 1, why)) {
            return FeatureError(k + 1, why);
        }
    }
    return texts.empty() ? "the file holds no place" : "";
}
}  // namespace

std::string TextMember(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) {
        return {};
    }
    const auto member = object.find(key);
    return member != object.end() && member->is_string() ? member->get<std::string>() : "";
}

std::string ReadGeoJsonObjects(std::string_view bytes, const GeoJsonObjectReader& read,
                               const GeoJsonTopCheck& check) {
    if (const auto texts = SequenceTexts(bytes)) {
        return ReadSequence(*texts, read, check);
    }
    // The features of a collection are read as each one ends and then dropped from the parse,
    // so only one feature at a time is held.
    std::string topKey;
    bool inFeatures = false;  // within the "features" array of the top object
    std::size_t streamed = 0;
    std::string why;
    const nlohmann::json::parser_callback_t callback = [&](int depth,
                                                           nlohmann::json::parse_event_t event,
                                                           nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (depth == 1 && topKey == "crs" &&
            (event == Event::value || event == Event::object_end || event == Event::array_end)) {
            // The system the coordinates are in is known before the features after it.
            if (const std::string wrong = check({{"crs", parsed}}); !wrong.empty()) {
                throw Stop{wrong};
            }
            topKey.clear();
        }
        if (depth == 1 && event == Event::key) {
            topKey = parsed.is_string() ? parsed.get<std::string>() : "";
            inFeatures = false;
        } else if (depth == 1 && event == Event::array_start) {
            inFeatures = topKey == "features";
        } else if (depth == 1 && event == Event::array_end) {
            inFeatures = false;
        } else if (depth == 2 && inFeatures && event == Event::value) {
            ++streamed;  // a feature that is not even an object
            throw Stop{FeatureError(streamed, "it is not a Feature")};
        } else if (depth == 2 && inFeatures && event == Event::object_end) {
            ++streamed;
            if (!read(parsed, streamed, why)) {
                throw Stop{FeatureError(streamed, why)};
            }
            return false;
        }
        return true;
    };
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(bytes, callback);
    } catch (const Stop& stop) {
        return stop.Error;
    } catch (const nlohmann::json::exception& error) {
        return "the file is not JSON: " + JsonReason(error);
    }
    if (const std::string wrong = check(CrsMember(document)); !wrong.empty()) {
        return wrong;  // a top object that holds no member but its "crs" is checked here too
    }
    const std::string type = TextMember(document, "type");
    if (type == "FeatureCollection") {
        const auto features = document.find("features");
        if (features == document.end() || !features->is_array()) {
            return kNotGeoJson;
        }
        return streamed == 0 ? "the file holds no place" : "";
    }
    static const char* const kObjects[] = {
        "Feature", "Point",           "MultiPoint",   "LineString",
        "Polygon", "MultiLineString", "MultiPolygon", "GeometryCollection"};
    if (std::find(std::begin(kObjects), std::end(kObjects), type) == std::end(kObjects)) {
        return kNotGeoJson;
    }
    return read(document, 1, why) ? "" : FeatureError(1, why);
}
