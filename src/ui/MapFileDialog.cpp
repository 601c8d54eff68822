/*
 * Accepting a single selected name that holds U+FFFD and doesn't exist as spelled looks the file
 * up through ToExistingPath; every other selection takes Qt's normal path.
 */
#include "ui/MapFileDialog.h"

#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "ui/CoreText.h"

QStringList MapFileDialog::MapNameFilters() {
    return {QStringLiteral("Maps (*.bmp *.png *.jpg *.jpeg *.tif *.tiff *.gif *.webp)"),
            QStringLiteral("BMP Image (*.bmp)"),
            QStringLiteral("PNG Image (*.png)"),
            QStringLiteral("JPEG Image (*.jpg *.jpeg)"),
            QStringLiteral("TIFF Image (*.tif *.tiff)"),
            QStringLiteral("GIF Image (*.gif)"),
            QStringLiteral("WebP Image (*.webp)"),
            QStringLiteral("All files (*)")};
}

void MapFileDialog::accept() {
    const QStringList files = selectedFiles();
    // A file whose real name contains U+FFFD exists as spelled, so it needs no lookup.
    if (files.size() == 1 && files.first().contains(QChar::ReplacementCharacter) &&
        !QFileInfo::exists(files.first())) {
        // With an error code, a failed lookup gives false instead of throwing, and Qt's own
        // handling follows.
        std::error_code error;
        if (std::filesystem::is_regular_file(ToExistingPath(files.first()), error)) {
            QDialog::accept();  // the file exists under its own bytes
            return;
        }
    }
    QFileDialog::accept();
}
