#pragma once
// The coordinate values of imported files: decimal numbers, angle texts and WKT points.

#include <string>
#include <string_view>

// Reads one coordinate value (UTF-8) of the place field `what` ("latitude"). A decimal number
// ([+-] digits [mark digits] [(e|E) [+-] digits], blanks around ignored) reads as decimal
// degrees; its mark is "." and, when `commaIsDecimal` (a file not separated by ","), also ",":
// "40,5" is then 40.5 degrees. Any other text is an angle text, which StrToAngle reads ("40,5" in
// a ","-separated file: 40 degrees 5 minutes); `why` then carries StrToAngle's own message.
bool ReadCoordinate(const std::string& utf8, const char* what, bool commaIsDecimal,
                    long double& value, std::string& why);

// Reads a WKT point, "POINT (lon lat)" in any letter case, "POINT Z (lon lat z)" and
// "POINT M"/"POINT ZM" too (the further numbers are ignored). Another geometry, "POINT EMPTY" or
// a text that is not WKT gives false and `why`.
bool ReadWktPoint(std::string_view wkt, long double& longitude, long double& latitude,
                  std::string& why);
