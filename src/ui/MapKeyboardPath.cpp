/*
 * Joins the keyboard, the mouse and two menus to one notion of a map pixel, so that adding a place
 * and copying coordinates work from any of them. Places go through the window's ClickPixel,
 * whether the pixel comes from a click or from the context menu. Copies go through
 * CopyCoordinates, which takes its text from the core's readout. The constructor makes all the
 * connections, and the remembered mouse pixel is the only state that changes afterwards.
 */
#include "ui/MapKeyboardPath.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "platform/ValueText.h"
#include "ui/CoreText.h"
#include "ui/MapCanvas.h"
#include "ui/U_Quillmap.h"

namespace {
QString Degrees(long double value) {
    QString text = QString::number(static_cast<double>(value), 'f', 6);
    return text.replace(QLatin1Char('.'), QLatin1Char(UserDecimalSeparator()));
}
}  // namespace

// The window owns this object and the Edit action, and the context menu owns its two actions, so
// nothing is deleted here.
MapKeyboardPath::MapKeyboardPath(const WindowParts& parts)
    : QObject(&parts.Window), form_(parts.Window), core_(parts.Core), map_(parts.Map) {
    setObjectName(QStringLiteral("MapKeyboardPath"));
    CopyCoordinatesAction = new QAction(QStringLiteral("&Copy coordinates"), &parts.Window);
    CopyCoordinatesAction->setObjectName(QStringLiteral("CopyCoordinatesAction"));
    CopyCoordinatesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    parts.Menus.Edit->addSeparator();
    parts.Menus.Edit->addAction(CopyCoordinatesAction);
    connect(CopyCoordinatesAction, &QAction::triggered, this, [this] {
        if (const auto pixel = ReadoutPixel()) {
            CopyCoordinates(pixel->X, pixel->Y);
        }
    });

    QMenu* menu = map_.ContextMenu();
    AddPlaceHereAction = new QAction(QStringLiteral("&Add a place here"), menu);
    AddPlaceHereAction->setObjectName(QStringLiteral("AddPlaceHereAction"));
    // First in the menu, before what other features put there.
    menu->insertAction(menu->actions().isEmpty() ? nullptr : menu->actions().first(),
                       AddPlaceHereAction);
    CopyHereAction = menu->addAction(QStringLiteral("&Copy coordinates"));
    CopyHereAction->setObjectName(QStringLiteral("CopyHereAction"));
    connect(menu, &QMenu::aboutToShow, this, [this] {
        // Both need the calibration: while scale points are being recorded a click is a scale
        // point, which is no place to add.
        const PixelPosition at = map_.ContextPixel();
        const bool calibrated = core_.ClickReadout(at.X, at.Y).has_value();
        AddPlaceHereAction->setEnabled(calibrated);
        CopyHereAction->setEnabled(calibrated);
    });
    connect(AddPlaceHereAction, &QAction::triggered, this,
            [this] { form_.ClickPixel(map_.ContextPixel()); });
    connect(CopyHereAction, &QAction::triggered, this, [this] {
        const PixelPosition at = map_.ContextPixel();
        CopyCoordinates(at.X, at.Y);
    });

    connect(&map_, &MapCanvas::pixelClicked, this, [this](int x, int y) {
        form_.ClickPixel(PixelPosition{x, y});
    });
    connect(&map_, &MapCanvas::cursorMoved, this, [this](QPoint point) {
        // Off the bitmap the last pixel is kept, so the pointer can travel to the Edit menu
        // without losing it.
        if (map_.OverBitmap(point)) {
            mouse_ = map_.PixelAt(point);
        }
    });
}

// Empty until the mouse has first been over the bitmap, unless the map has the keyboard's focus.
std::optional<PixelPosition> MapKeyboardPath::ReadoutPixel() const {
    if (map_.KeyboardFocused()) {
        return map_.Crosshair();
    }
    return mouse_;
}

QString MapKeyboardPath::CoordinatesText(std::int32_t x, std::int32_t y) const {
    const std::optional<ClickedPointReadout> readout = core_.ClickReadout(x, y);
    if (!readout) {
        return {};
    }
    return FromCore(readout->AnglesText).trimmed() + QLatin1Char('\n') +
           Degrees(readout->Latitude) + QStringLiteral("; ") + Degrees(readout->Longitude);
}

bool MapKeyboardPath::CopyCoordinates(std::int32_t x, std::int32_t y) {
    const QString text = CoordinatesText(x, y);
    // Empty can only mean no readout, since a real text holds at least the line break and "; ".
    if (text.isEmpty()) {
        return false;
    }
    QGuiApplication::clipboard()->setText(text);
    return true;
}
