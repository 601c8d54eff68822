#include "ui/ClientScroller.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

ClientScroller::ClientScroller(QWidget* clientArea, QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("ClientScroller"));
    // At the designed size and above nothing shows that the controls sit in a scroll area.
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The scroll area itself is no stop of the Tab key: Tab goes from control to control, and
    // the area scrolls to show the one that takes the focus.
    setFocusPolicy(Qt::NoFocus);
    setWidget(clientArea);
    viewport()->installEventFilter(this);
}

QSize ClientScroller::Visible() const {
    // Worked out from the area's own size rather than read from the viewport, which a hidden
    // window lays out only when it is first shown: the window's layout is known before that.
    const QSize needed = widget() ? widget()->minimumSize() : QSize();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QSize shown = size();
    bool across = false;
    bool down = false;
    // A bar that one side needs takes room from the other side, which may then need its own.
    for (int round = 0; round < 2; ++round) {
        down = shown.height() < needed.height();
        across = shown.width() < needed.width();
        shown = size() - QSize(down ? extent : 0, across ? extent : 0);
    }
    return shown.expandedTo(QSize(0, 0));
}

void ClientScroller::LayOutViewport() {
    // Setting the margins lays the viewport and the bars out at once; they stay as they are.
    setViewportMargins(viewportMargins());
}

bool ClientScroller::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport() && event->type() == QEvent::Resize) {
        emit visibleChanged();
    }
    return QScrollArea::eventFilter(watched, event);
}

void FitWindowToScreen(QWidget& window, QSize frame) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize room = (area.size() - frame).expandedTo(QSize(1, 1));
    // On a screen smaller than the smallest window the screen wins: no part of the window may
    // lie beyond it, its title bar least of all.
    window.setMinimumSize(SmallestWindow.boundedTo(room));
    const QSize designed = window.size();
    if (designed.width() <= room.width() && designed.height() <= room.height()) {
        const QSize outer = designed + frame;
        window.move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
        return;
    }
    // Restored from maximised, the window still fits the screen.
    window.resize(room);
    window.move(area.topLeft());
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
}
