#include "ui/MapKeyboardPath.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <string>

#include "platform/ValueText.h"
#include "ui/CoreText.h"
#include "ui/MapCanvas.h"
#include "ui/MapTools.h"
#include "ui/U_Quillmap.h"

namespace {
QString Degrees(long double value) {
    QString text = QString::number(static_cast<double>(value), 'f', 6);
    return text.replace(QLatin1Char('.'), QLatin1Char(UserDecimalSeparator()));
}
}  // namespace

MapKeyboardPath::MapKeyboardPath(TForm1& form) : QObject(&form), form_(form) {
    CopyCoordinatesAction = new QAction(QStringLiteral("&Copy coordinates"), &form);
    CopyCoordinatesAction->setObjectName(QStringLiteral("CopyCoordinatesAction"));
    CopyCoordinatesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    form.EditMenu->addSeparator();
    form.EditMenu->addAction(CopyCoordinatesAction);
    connect(CopyCoordinatesAction, &QAction::triggered, this, [this] {
        if (const auto pixel = ReadoutPixel()) {
            CopyCoordinates(pixel->X, pixel->Y);
        }
    });

    ContextMenu = new QMenu(&form);
    ContextMenu->setObjectName(QStringLiteral("MapContextMenu"));
    AddPlaceHereAction = ContextMenu->addAction(QStringLiteral("&Add a place here"));
    MeasureFromHereAction = ContextMenu->addAction(QStringLiteral("&Measure from here"));
    CopyHereAction = ContextMenu->addAction(QStringLiteral("&Copy coordinates"));
    connect(AddPlaceHereAction, &QAction::triggered, this,
            [this] { form_.ClickPixel(menuPixel_); });
    connect(MeasureFromHereAction, &QAction::triggered, this, [this] {
        const QString text = CoordinatesText(menuPixel_.X, menuPixel_.Y);
        form_.RunHandler([&] {
            form_.Tools->MeasureFromPixel(menuPixel_.X, menuPixel_.Y,
                                          "the point at " + ToCore(text.section('\n', 0, 0)));
        });
    });
    connect(CopyHereAction, &QAction::triggered, this,
            [this] { CopyCoordinates(menuPixel_.X, menuPixel_.Y); });

    MapCanvas* map = form.Image1;
    connect(map, &MapCanvas::pixelClicked, this, [this](int x, int y) {
        form_.ClickPixel(PixelPosition{x, y});
    });
    connect(map, &MapCanvas::contextMenuAt, this, &MapKeyboardPath::ShowContextMenu);
    connect(map, &MapCanvas::cursorMoved, this, [this, map](QPoint point) {
        if (map->OverBitmap(point)) {
            mouse_ = map->PixelAt(point);
        }
    });
}

std::optional<PixelPosition> MapKeyboardPath::ReadoutPixel() const {
    const MapCanvas* map = form_.Image1;
    if (map->hasFocus() && map->Crosshair()) {
        return map->Crosshair();
    }
    return mouse_;
}

QString MapKeyboardPath::CoordinatesText(std::int32_t x, std::int32_t y) const {
    const std::optional<ClickedPointReadout> readout = form_.Core.ClickReadout(x, y);
    if (!readout) {
        return {};
    }
    return FromCore(readout->AnglesText).trimmed() + QLatin1Char('\n') +
           Degrees(readout->Latitude) + QStringLiteral("; ") + Degrees(readout->Longitude);
}

bool MapKeyboardPath::CopyCoordinates(std::int32_t x, std::int32_t y) {
    const QString text = CoordinatesText(x, y);
    if (text.isEmpty()) {
        return false;
    }
    QGuiApplication::clipboard()->setText(text);
    return true;
}

void MapKeyboardPath::ShowContextMenu(int x, int y, QPoint global) {
    menuPixel_ = PixelPosition{x, y};
    // Each item needs the calibration: while scale points are being recorded a click is a
    // scale point, which is no place to add.
    const bool calibrated = form_.Core.ClickReadout(x, y).has_value();
    AddPlaceHereAction->setEnabled(calibrated);
    MeasureFromHereAction->setEnabled(calibrated);
    CopyHereAction->setEnabled(calibrated);
    ContextMenu->popup(global);
}
