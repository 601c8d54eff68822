#pragma once
// Colours of window parts that Qt's palette has no role for.

#include <QColor>

// The active window border, the background of the map panel and of the entry dialog: its usual
// value on the desktops the windows were laid out for.
inline QColor ActiveBorderColour() {
    return QColor(180, 180, 180);
}
