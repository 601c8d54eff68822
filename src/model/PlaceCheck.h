#pragma once
// The checks a place passes where it enters the program (the entry dialog, the scale-point boxes,
// an import, quillmap-tool): a latitude that exists and a name whose location line reads back.
// Values already stored are not checked again: a settings file loads as it is.
//
// Each check gives the empty text when the value passes, otherwise the reason, starting in lower
// case and without a closing full stop, so that it can follow "row 3: " in an import's message;
// AsSentence makes a message box's text of it.

#include <cstddef>
#include <string>

// The longest location line, in UTF-8 bytes, that a name may make: with its key, such a line
// stays well inside what every reader of the settings file takes whole.
inline constexpr std::size_t MaxLocationLineBytes = 4096;

// A latitude strictly between -90 and 90 degrees. Mercator's y of a pole is infinite, and beyond
// the poles there is no place, so both are refused. NaN is refused; the reason names the value.
std::string LatitudeProblem(long double latitude);

// A name that its location line can hold: no ";" (it would end the name), no line break (it would
// end the line), and with the two angle texts a line of at most MaxLocationLineBytes bytes.
std::string PlaceNameProblem(const std::string& name, long double latitude, long double longitude);

// `reason` with its first letter capitalised and a closing full stop.
std::string AsSentence(const std::string& reason);
