#pragma once
// The window's typeface, Arial, at a pixel size. Where Arial itself is not installed, the
// desktop's font configuration shows a stand-in (on Debian the metric-compatible Liberation
// Sans), and Qt searches for that stand-in again for every style a window asks for, a
// noticeable part of start-up. So the family Arial resolves to is found once, and every font of
// the program asks for that family by name: the faces shown are the same.

#include <QFont>
#include <QString>

// The family the desktop shows for Arial ("Arial" where it is installed).
QString ArialFamily();

// Arial at `pixelSize` pixels, by the family above.
QFont ArialFont(int pixelSize);
