#include "model/PlaceCheck.h"

#include <cmath>

#include "model/LocationLine.h"
#include "platform/ValueText.h"

std::string LatitudeProblem(long double latitude) {
    if (std::fabs(latitude) < 90.0L) {  // false for NaN
        return {};
    }
    // The settings file's own number text: 15 significant digits show 90.0000001 as such, and
    // 1e308 stays short.
    const std::string shown = std::isnan(latitude) ? std::string("NaN")
                              : std::isinf(latitude)
                                  ? std::string(latitude > 0 ? "infinite" : "-infinite")
                                  : FloatToText(static_cast<double>(latitude), '.');
    return "the latitude " + shown +
           " is not strictly between -90 and 90 degrees: no place on the map lies there";
}

std::string PlaceNameProblem(const std::string& name, long double latitude, long double longitude) {
    if (name.find(';') != std::string::npos) {
        return "the name holds a \";\", which would end the name in its location line";
    }
    if (name.find_first_of("\r\n") != std::string::npos) {
        return "the name holds a line break";
    }
    // An angle text takes at most some 25 bytes (its degrees are clamped to 32 bits, minutes and
    // seconds stay below 61): a name well short of the limit needs no line written to tell,
    // which would cost more than the rest of an import's check.
    constexpr std::size_t kAngleTextBound = 64;
    if (name.size() + 2 * (kAngleTextBound + 2) <= MaxLocationLineBytes) {
        return {};
    }
    const std::size_t bytes = LocationLineText(name, latitude, longitude).size();
    if (bytes > MaxLocationLineBytes) {
        return "the name is too long: its location line would take " + std::to_string(bytes) +
               " bytes, and a line holds at most " + std::to_string(MaxLocationLineBytes);
    }
    return {};
}

std::string AsSentence(const std::string& reason) {
    std::string sentence = reason;
    if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') {
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    }
    return sentence + ".";
}
