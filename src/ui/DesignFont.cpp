#include "ui/DesignFont.h"

#include <QFontInfo>

QString ArialFamily() {
    // Resolved at the window's own size, so that the face loaded for it is the one in use.
    static const QString family = [] {
        QFont arial(QStringLiteral("Arial"));
        arial.setPixelSize(13);
        return QFontInfo(arial).family();
    }();
    return family;
}

QFont ArialFont(int pixelSize) {
    QFont font(ArialFamily());
    font.setPixelSize(pixelSize);
    return font;
}
