#pragma once
// What a fixed-size modal dialog asks of an X11 window manager for its frame: a title bar with
// a close box and nothing else. Qt's window flags alone do not get that everywhere: Qt's Motif
// hints still offer resizing for a fixed-size window, and some window managers (openbox among
// them) give every normal, dialog or utility window a minimise button whatever the Motif hints
// say; minimising a modal dialog then iconifies the window it blocks with it.

class QWidget;

// Writes the window type and the Motif hints of `dialog`'s window. The type is a toolbar window
// (a window that belongs to its main window and is neither minimised nor maximised on its own,
// the one type that such window managers give a title and a close box alone), with a dialog
// after it for window managers that know no toolbar windows. The Motif hints: it can be moved
// and closed, and shows a border, a title and a window menu. Call it after the window is created
// and before it is mapped (the dialog's showEvent, which comes before the map): window managers
// read both when they map it. Does nothing when the program does not run on X11 (offscreen,
// Wayland).
void AskForCloseBoxOnly(QWidget& dialog);
