#pragma once
// The accessible name and description of every control of the main window, for screen readers
// and other assistive technology: what each control is and what it does. Controls are found by
// their object names, so the table needs nothing of the window but its children.

class QWidget;

// Gives every control of `window` that the table knows its name and description. A control the
// table does not name keeps what Qt derives from its text.
void DescribeControls(QWidget& window);
