#pragma once
// CP1252 (the ANSI code page the settings file and every core string use) to and from UTF-8.
// Used only where text crosses into the toolkit.

#include <string>

// Every CP1252 byte maps to one character; the five bytes CP1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same number, so nothing is lost.
std::string AnsiToUtf8(const std::string& ansi);

// Characters with no CP1252 form become '?'; each malformed UTF-8 byte becomes '?' too.
std::string Utf8ToAnsi(const std::string& utf8);
