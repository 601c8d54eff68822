#pragma once
// View > Zoom In, Zoom Out, 100 % and Fit, after the View menu's pages. Zooming acts on the map,
// so each brings the map page to the front first.

#include <QObject>

#include "ui/WindowParts.h"

class ZoomCommands : public QObject {
    Q_OBJECT

  public:
    explicit ZoomCommands(const WindowParts& parts);
};
