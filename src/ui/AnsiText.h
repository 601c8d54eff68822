#pragma once
// The one place where core text (CP1252 bytes) becomes Qt text and back.

#include <QString>
#include <string>

#include "platform/Ansi.h"

inline QString FromAnsi(const std::string& ansi) {
    return QString::fromStdString(AnsiToUtf8(ansi));
}
inline std::string ToAnsi(const QString& text) {
    return Utf8ToAnsi(text.toStdString());
}
