#include "ui/CoreText.h"

#include <QFileInfo>
#include <filesystem>
#include <system_error>

std::string ToExistingPath(const QString& path) {
    const std::string bytes = ToPath(path);
    std::error_code error;
    if (std::filesystem::exists(bytes, error) || !path.contains(QChar::ReplacementCharacter)) {
        return bytes;
    }
    const QFileInfo info(path);
    // The folder may have been decoded lossily too.
    const std::filesystem::path folder = ToExistingPath(info.path());
    std::string found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (FromPath(entry.path().filename().native()) == info.fileName()) {
            if (!found.empty()) {
                return bytes;  // two names look the same: neither can be told from the other
            }
            found = entry.path().native();
        }
    }
    return found.empty() ? bytes : found;
}
