#include "exchange/GeoJsonReader.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>

namespace {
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

bool Blank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Whether `bytes` (the whole input when `whole`, else its start) is a sequence, or nothing when
// more of it is needed to tell. A sequence's first line, blanks and separators before it
// skipped, is a whole JSON object on its own with more after it (a FeatureCollection written
// over several lines starts with a line that is not).
std::optional<bool> SequenceIn(std::string_view bytes, bool whole) {
    const std::size_t start = std::find_if_not(bytes.begin(), bytes.end(), Blank) - bytes.begin();
    const std::size_t firstEnd = bytes.find('\n', start);
    const bool more = firstEnd != std::string_view::npos &&
                      std::find_if_not(bytes.begin() + static_cast<std::ptrdiff_t>(firstEnd),
                                       bytes.end(), Blank) != bytes.end();
    if (!more) {
        return whole ? std::optional<bool>(false) : std::nullopt;
    }
    const std::string_view first = bytes.substr(start, firstEnd - start);
    return first.front() == '{' && nlohmann::json::accept(first);
}

void SkipBlanks(InputReader& input) {
    while (!input.AtEnd() && Blank(input.Peek())) {
        input.Advance();
    }
}

// The same over an input that can go back to its start, whose first line is too long to look at
// whole: read through to tell, then back to the start. Whether more follows the first line is
// found first, as a one-line FeatureCollection would take a second parse to tell otherwise.
bool StreamedSequence(InputReader& input) {
    SkipBlanks(input);
    while (!input.AtEnd() && input.Peek() != '\n') {
        input.Advance();
    }
    SkipBlanks(input);
    const bool more = !input.AtEnd();
    input.Rewind();
    if (!more) {
        return false;
    }
    SkipBlanks(input);
    const bool sequence = !input.AtEnd() && input.Peek() == '{' &&
                          nlohmann::json::accept(InputIterator(input, true), InputIterator());
    input.Rewind();
    return sequence;
}

// Whether `input` is a sequence, from its start, which it stays at.
bool IsSequence(InputReader& input) {
    constexpr std::size_t kLook = 1 << 20;
    std::string_view start = input.Ahead(kLook);
    if (const auto sequence = SequenceIn(start, start.size() < kLook)) {
        return *sequence;
    }
    if (input.CanRewind()) {
        return StreamedSequence(input);
    }
    start = input.Ahead(std::string_view::npos);  // standard input from a pipe is kept to tell
    return *SequenceIn(start, true);
}

// The next non-empty line of `input`, without the blanks and separators at its ends.
bool NextText(InputReader& input, std::string& line) {
    while (!input.AtEnd()) {
        line.clear();
        while (!input.AtEnd() && input.Peek() != '\n') {
            line += input.Peek();
            input.Advance();
        }
        if (!input.AtEnd()) {
            input.Advance();
        }
        const std::string_view text = TrimSpace(line);
        if (!text.empty()) {
            line = std::string(text);
            return true;
        }
    }
    return false;
}

// The "crs" member of `object` alone, as the check sees it.
nlohmann::json CrsMember(const nlohmann::json& object) {
    nlohmann::json members = nlohmann::json::object();
    if (object.is_object() && object.contains("crs")) {
        members["crs"] = object["crs"];
    }
    return members;
}

// A sequence's texts are read a line at a time.
std::string ReadSequence(InputReader& input, const GeoJsonObjectReader& read,
                         const GeoJsonTopCheck& check) {
    std::string why;
    std::string text;
    std::size_t k = 0;
    for (; NextText(input, text); ++k) {
        nlohmann::json object;
        try {
            object = nlohmann::json::parse(text);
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
    return k == 0 ? "the file holds no place" : "";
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
    InputReader input(bytes);
    return ReadGeoJsonObjects(input, read, check);
}

std::string ReadGeoJsonObjects(InputReader& input, const GeoJsonObjectReader& read,
                               const GeoJsonTopCheck& check) {
    if (IsSequence(input)) {
        return ReadSequence(input, read, check);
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
        document = nlohmann::json::parse(InputIterator(input), InputIterator(), callback);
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
