#pragma once
// The one place where core text becomes Qt text and back. Core strings hold UTF-8, so any
// character the user types survives into the core, the settings file and back. Paths are the
// file system's own bytes: they go through Qt's file-name encoding, never through a text codec.

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

inline QString FromCore(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string ToCore(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

inline QString FromPath(const std::string& bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}
inline std::string ToPath(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The bytes of the existing file that Qt shows as `path`. Qt decodes a file name that is not
// valid UTF-8 with U+FFFD in place of its bad bytes, so encoding what a file dialog returns
// would name no file; the folder is then searched for the one entry that Qt shows that way.
// Falls back to ToPath(path) when no single entry matches.
std::string ToExistingPath(const QString& path);
