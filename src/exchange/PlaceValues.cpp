/*
 * Turns the text of one coordinate, or of a WKT point, into long double degrees. Numbers take two
 * steps in both readers: DecimalNumber checks the syntax and rewrites the text into a form that
 * from_chars takes, then ConvertDecimal converts it and checks the range. ReadCoordinate hands
 * text that is not a decimal number on to ReadAngle, while ReadWktPoint rejects it. Failure is
 * reported as false with a message in `why`.
 */
#include "exchange/PlaceValues.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>
#include <vector>

#include "exchange/PlaceImport.h"
#include "platform/ValueText.h"

namespace {

// `text` as a decimal number for from_chars (its mark made "."), or nothing when it is not one.
std::optional<std::string> DecimalNumber(std::string_view text, bool commaIsDecimal) {
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        ++pos;
    }
    const std::size_t wholeEnd = SkipDigits(text, pos);
    // Digits on both sides of the mark are counted together, so "5." and ".5" pass, while "." and
    // a lone sign are rejected.
    std::size_t digits = wholeEnd - pos;
    pos = wholeEnd;
    std::size_t mark = std::string_view::npos;
    if (pos < text.size() && (text[pos] == '.' || (commaIsDecimal && text[pos] == ','))) {
        mark = pos;
        const std::size_t end = SkipDigits(text, pos + 1);
        digits += end - pos - 1;
        pos = end;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t at = pos + 1;
        at += at < text.size() && (text[at] == '+' || text[at] == '-') ? 1 : 0;
        const std::size_t end = SkipDigits(text, at);
        if (end == at) {
            return std::nullopt;
        }
        pos = end;
    }
    // The whole text must be used up: "1.234,5" stops at its second mark and is no decimal number.
    if (pos != text.size()) {
        return std::nullopt;
    }
    // from_chars takes a leading "-" but no "+", so the "+" is dropped and the mark moves one
    // place: in "+40,5" it is at index 3, which becomes index 2 and gives "40.5". text[0] exists
    // because a digit was found.
    std::string number(text.substr(text[0] == '+' ? 1 : 0));
    if (mark != std::string_view::npos) {
        number[mark - (text[0] == '+' ? 1 : 0)] = '.';
    }
    return number;
}

// Relies on DecimalNumber for the syntax, since it does not look at where from_chars stopped. The
// limit is that of a double: "1e400" can fit a long double and is still refused.
bool ConvertDecimal(const std::string& number, long double& value) {
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    return result.ec == std::errc() && std::isfinite(static_cast<double>(value));
}

// Changes ASCII letters only, whatever the locale, so the bytes of other UTF-8 characters stay as
// they are.
std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return upper;
}

bool IsWktBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

bool ReadCoordinate(const std::string& utf8, const char* what, bool commaIsDecimal,
                    long double& value, std::string& why) {
    const std::string_view trimmed = TrimBlanks(utf8);
    if (const auto number = DecimalNumber(trimmed, commaIsDecimal)) {
        // A well-formed number that is too large fails here and is not tried again as an angle
        // text.
        if (!ConvertDecimal(*number, value)) {
            why = std::string("the ") + what + " is beyond the range of decimal degrees";
            return false;
        }
        return true;
    }
    return ReadAngle(utf8, what, value, why);
}

bool ReadWktPoint(std::string_view wkt, long double& longitude, long double& latitude,
                  std::string& why) {
    // `rest` and `numbers` below are views into this string, so it must outlive them. The messages
    // quote `wkt` instead, to show the user's own letter case.
    const std::string text = UpperAscii(TrimBlanks(wkt));
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] >= 'A' && text[pos] <= 'Z') {
        ++pos;
    }
    const std::string type = text.substr(0, pos);
    if (type.empty()) {
        why = "the WKT \"" + std::string(TrimBlanks(wkt)) + "\" is not a WKT geometry";
        return false;
    }
    if (type != "POINT") {
        why = "the WKT is a " + type + ", not a POINT";
        return false;
    }
    std::string_view rest = std::string_view(text).substr(pos);
    rest = TrimBlanks(rest);
    for (const std::string_view dimension : {"ZM", "Z", "M"}) {
        // A dimension tag counts only when no further letter follows it; "Z(1 2 3)" leaves "(1 2
        // 3)".
        if (rest.substr(0, dimension.size()) == dimension &&
            (rest.size() == dimension.size() ||
             !(rest[dimension.size()] >= 'A' && rest[dimension.size()] <= 'Z'))) {
            rest = TrimBlanks(rest.substr(dimension.size()));
            break;
        }
    }
    if (rest == "EMPTY") {
        why = "the WKT is an empty POINT";
        return false;
    }
    if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') {
        why = "the WKT \"" + std::string(TrimBlanks(wkt)) + "\" is not \"POINT (lon lat)\"";
        return false;
    }
    rest = rest.substr(1, rest.size() - 2);
    std::vector<std::string_view> numbers;
    while (!rest.empty()) {
        while (!rest.empty() && IsWktBlank(rest.front())) {
            rest.remove_prefix(1);
        }
        std::size_t end = 0;
        while (end < rest.size() && !IsWktBlank(rest[end])) {
            ++end;
        }
        // Blanks before the closing bracket leave an empty piece, which must not count as a
        // number.
        if (end > 0) {
            numbers.push_back(rest.substr(0, end));
        }
        rest.remove_prefix(end);
    }
    long double values[2] = {0, 0};
    // Two to four numbers are accepted, and the first two are converted. The comma is no mark
    // here, so "10,5 20" fails.
    bool read = numbers.size() >= 2 && numbers.size() <= 4;
    for (std::size_t k = 0; read && k < 2; ++k) {
        const auto number = DecimalNumber(numbers[k], false);
        read = number && ConvertDecimal(*number, values[k]);
    }
    if (!read) {
        why = "the WKT \"" + std::string(TrimBlanks(wkt)) + "\" is not \"POINT (lon lat)\"";
        return false;
    }
    // The outputs are set only once both numbers have been read, so a failed call leaves them
    // untouched.
    longitude = values[0];
    latitude = values[1];
    return true;
}
