/*
 * Builds four View menu actions that share one path: triggering one brings the map page forward,
 * then calls the MapCanvas method bound to it. The constructor does all the work; afterwards the
 * connections alone carry it.
 */
#include "ui/ZoomCommands.h"

#include <QAction>
#include <QMenu>

#include "ui/MapCanvas.h"
#include "ui/U_Quillmap.h"

ZoomCommands::ZoomCommands(const WindowParts& parts) : QObject(&parts.Window) {
    setObjectName(QStringLiteral("ZoomCommands"));
    QMenu* view = parts.Menus.View;
    // The actions are appended, so their place in the menu depends on what was added before this
    // constructor ran.
    view->addSeparator();
    TForm1* window = &parts.Window;
    MapCanvas* map = &parts.Map;
    const auto add = [this, view, window, map](const char* name, const QString& text,
                                               const QList<QKeySequence>& keys,
                                               void (MapCanvas::*zoom)()) {
        QAction* action = view->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        // The pointers are captured by value, because this lambda runs after parts and add have
        // gone out of scope.
        connect(action, &QAction::triggered, this, [window, map, zoom] {
            window->ShowMapPage();
            (map->*zoom)();
        });
    };
    // Ctrl+= too: on most keyboards "+" needs Shift, which Ctrl++ would then also want.
    add("ZoomInAction", QStringLiteral("Zoom &In"),
        {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, &MapCanvas::ZoomIn);
    add("ZoomOutAction", QStringLiteral("Zoom &Out"), {QKeySequence::ZoomOut}, &MapCanvas::ZoomOut);
    add("ActualSizeAction", QStringLiteral("&100 %"), {QKeySequence(Qt::CTRL | Qt::Key_0)},
        &MapCanvas::ZoomToActualSize);
    add("FitAction", QStringLiteral("&Fit"), {QKeySequence(Qt::CTRL | Qt::Key_F)},
        &MapCanvas::ZoomToFit);
}
