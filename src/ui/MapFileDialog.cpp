#include "ui/MapFileDialog.h"

#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "ui/CoreText.h"

void MapFileDialog::accept() {
    const QStringList files = selectedFiles();
    if (files.size() == 1 && files.first().contains(QChar::ReplacementCharacter) &&
        !QFileInfo::exists(files.first())) {
        std::error_code error;
        if (std::filesystem::is_regular_file(ToExistingPath(files.first()), error)) {
            QDialog::accept();  // the file exists under its own bytes
            return;
        }
    }
    QFileDialog::accept();
}
