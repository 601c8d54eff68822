#pragma once
// GeoJSON and CSV files are UTF-8; this is the one place where their text meets the core's.

#include <string>

#include "platform/Ansi.h"

inline std::string CoreTextToUtf8(const std::string& coreText) {
    return AnsiToUtf8(coreText);
}

// The core's form of `utf8`; false (and `why` says so) when the bytes are not UTF-8 or hold a
// character that the core's text cannot keep, so that an import never changes a name silently.
inline bool Utf8ToCoreText(const std::string& utf8, std::string& coreText, std::string& why) {
    coreText = Utf8ToAnsi(utf8);
    if (AnsiToUtf8(coreText) != utf8) {
        why = "is not UTF-8 text or holds a character that the settings file cannot keep";
        return false;
    }
    return true;
}
