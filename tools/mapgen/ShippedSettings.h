#pragma once
// The text of the Mercator.ini that ships with the maps: one section per calibrated map with its
// two scale points in the keys, value forms and order that the program itself writes, CR LF
// line ends.

#include <cstdint>
#include <string>
#include <vector>

// An angle of whole degrees, minutes and seconds, so that the shipped values are exactly what
// the program would save after reading the same place typed as "d m s".
long double WholeSecondAngle(int degrees, int minutes, int seconds, bool negative);

struct ShippedScalePoint {
    std::string Name;  // CP1252
    long double Latitude = 0;
    long double Longitude = 0;
    std::int32_t PixelX = 0;
    std::int32_t PixelY = 0;
};

struct ShippedSection {
    std::string MapName;  // the section name, the map's file name
    ShippedScalePoint Point1;
    ShippedScalePoint Point2;
    std::vector<std::string> ListLines;  // written as ListItem01, ListItem02, ...
};

// All sections, in order, separated by an empty line.
std::string ShippedSettingsText(const std::vector<ShippedSection>& sections);
