#pragma once
// What the desktop shows for a requested font family.

#include <QFont>
#include <QFontInfo>
#include <QString>

// The family of the face the desktop shows for `family` at 13 pixels: "Arial" where Arial is
// installed, otherwise the stand-in its font configuration picks.
inline QString ShownFamily(const char* family) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(13);
    return QFontInfo(font).family();
}
