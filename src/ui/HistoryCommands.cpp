/*
 * Adds Undo and Redo to the Edit menu, runs each on the core through the window's RunHandler, and
 * reads CanUndo and CanRedo again whenever the window signals a core change.
 */
#include "ui/HistoryCommands.h"

#include <QAction>
#include <QMenu>

#include "ui/U_Quillmap.h"

HistoryCommands::HistoryCommands(const WindowParts& parts)
    : QObject(&parts.Window), core_(parts.Core) {
    setObjectName(QStringLiteral("HistoryCommands"));
    QMenu* edit = parts.Menus.Edit;
    // Null for an empty menu: Qt then appends instead of inserting, so the order Undo, Redo,
    // separator holds either way.
    QAction* first = edit->actions().isEmpty() ? nullptr : edit->actions().first();
    undo_ = new QAction(QStringLiteral("&Undo"), edit);
    undo_->setObjectName(QStringLiteral("UndoAction"));
    undo_->setShortcut(QKeySequence::Undo);
    redo_ = new QAction(QStringLiteral("&Redo"), edit);
    redo_->setObjectName(QStringLiteral("RedoAction"));
    // Both keys users know for redo; a text box with the focus keeps them for its own undo.
    redo_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->insertActions(first, {undo_, redo_});
    edit->insertSeparator(first);
    TForm1& window = parts.Window;
    MainWindowCore& core = parts.Core;
    connect(undo_, &QAction::triggered, this,
            [&window, &core] { window.RunHandler([&core] { core.Undo(); }); });
    connect(redo_, &QAction::triggered, this,
            [&window, &core] { window.RunHandler([&core] { core.Redo(); }); });
    connect(&window, &TForm1::coreChanged, this, &HistoryCommands::UpdateEnabled);
    // The signal covers later changes; this sets the state before the first one.
    UpdateEnabled();
}

void HistoryCommands::UpdateEnabled() {
    undo_->setEnabled(core_.CanUndo());
    redo_->setEnabled(core_.CanRedo());
}
