#pragma once
// The window on screens smaller than its design.
//
// ClientScroller holds the designed client area. The area's designed size is its minimum, so
// in a window smaller than the design the controls keep their designed places and sizes and
// the scroll bars reach the rest; in a larger window the area takes all of the viewport.
// Visible() is what the viewport shows, which the map follows so that it fits the window
// whole even while the controls beside it need scrolling.
//
// FitWindowToScreen gives the window its smallest size and its place at the start: its
// designed size, centred, when that fits the screen's available area with a frame around it;
// otherwise the available area, maximised. The window is never larger than the screen.

#include <QScrollArea>
#include <QSize>

class ClientScroller : public QScrollArea {
    Q_OBJECT

  public:
    // Takes `clientArea` (whose minimum size is its design) as its widget.
    explicit ClientScroller(QWidget* clientArea, QWidget* parent = nullptr);

    QSize Visible() const;
    // Lays the viewport out for the area's present size. A hidden window's layout sizes the
    // area without telling it until the window shows; what is laid out before then needs this.
    void LayOutViewport();

  signals:
    // The viewport's size changed: the window's, or a scroll bar came or went.
    void visibleChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The smallest window a user can make: room for the map beside the designed left column.
inline constexpr QSize SmallestWindow(800, 560);

// `window` has its designed size; `frame` is what a window manager's frame is taken to add
// around it until the real frame is known.
void FitWindowToScreen(QWidget& window, QSize frame);
