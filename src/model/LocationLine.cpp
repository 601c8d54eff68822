/*
 * Writes a place as one line of name, latitude and longitude, and reads such a line back into a
 * record. Reading first turns the angle delimiters into spaces and then cuts the text at its first
 * two semicolons, filling the record piece by piece. A failure therefore leaves the pieces already
 * read in place.
 */
#include "model/LocationLine.h"

#include "angles/UAngles.h"
#include "platform/ValueText.h"

namespace {
// `line` with each angle delimiter character, however many bytes it takes, made one space.
std::string SpacedDelimiters(std::string_view line) {
    std::string spaced;
    spaced.reserve(line.size());
    while (!line.empty()) {
        const std::size_t delimiter = AngleDelimiterLength(line);
        spaced += delimiter != 0 ? ' ' : line.front();
        // A delimiter may take several bytes and must go as a whole; any other byte goes singly,
        // so the loop always moves on.
        line.remove_prefix(delimiter != 0 ? delimiter : 1);
    }
    return spaced;
}
}  // namespace

std::string LineAngleText(long double angle, AngleForm form) {
    return form == AngleForm::Precise ? AngleToPreciseStr(angle) : AngleToStr(angle);
}

std::string LocationLineText(const std::string& name, long double latitude, long double longitude,
                             AngleForm form) {
    return name + "; " + LocationAnglesText(latitude, longitude, form);
}

std::string LocationAnglesText(long double latitude, long double longitude, AngleForm form) {
    return LineAngleText(latitude, form) + "; " + LineAngleText(longitude, form);
}

bool HasSubSecondPrecision(long double latitude, long double longitude) {
    // Compares the written texts rather than the numbers, so the answer is exactly whether the two
    // forms of the line would differ.
    return AngleToPreciseStr(latitude) != AngleToStr(latitude) ||
           AngleToPreciseStr(longitude) != AngleToStr(longitude);
}

bool ParseLocation(std::string_view line, TDefinedloc& record, bool scaling) {
    std::string rest = SpacedDelimiters(line);
    std::string::size_type semicolon = rest.find(';');
    if (semicolon == std::string::npos) {
        return true;
    }
    // Stored before the angles are checked, so a line with a bad latitude still changes the name.
    // "A; 1; 2; 3" splits into "A", " 1" and " 2; 3".
    record.LocName = rest.substr(0, semicolon);
    rest.erase(0, semicolon + 1);

    semicolon = rest.find(';');
    if (semicolon == std::string::npos) {
        return false;
    }
    if (!StrToAngle(rest.substr(0, semicolon), record.Latitude)) {
        return false;
    }
    rest.erase(0, semicolon + 1);
    const bool valid = StrToAngle(rest, record.Longitude);
    // A record being recalibrated loses its old pixel once its name and latitude are read, even
    // when the longitude then fails.
    if (scaling) {
        record.PixelX = 0;
        record.PixelY = 0;
    }
    return valid;
}

std::string LocationLineName(std::string_view line) {
    // Without a semicolon, find gives npos and substr takes the whole line. The result is a copy,
    // so it does not depend on the memory behind `line`.
    return std::string(TrimBlanks(line.substr(0, line.find(';'))));
}
