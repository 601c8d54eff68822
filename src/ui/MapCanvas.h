#pragma once
// The map image: shows a bitmap at its natural size from the top-left corner, clipped to the
// widget and never scaled, so a point of the widget is the bitmap pixel with the same
// coordinates. Dots are drawn into the bitmap itself; only loading a file erases them.

#include <QImage>
#include <QWidget>
#include <string>

#include "window/ScreenPort.h"

class MapCanvas : public QWidget {
    Q_OBJECT

  public:
    explicit MapCanvas(QWidget* parent = nullptr);

    // Loads the picture file at `path` (the file system's bytes), the decoder chosen by the file's
    // extension. Throws std::runtime_error naming the file when it cannot be read; the old picture
    // stays.
    void LoadBitmap(const std::string& path);

    // Draws a filled dot centred on pixel (x, y): the 6 x 6 box (x-3, y-3)..(x+2, y+2) with its
    // corners cut, outline and fill in one colour, clipped to the bitmap.
    void DrawDot(int x, int y, DotColour colour);

    const QImage& Bitmap() const { return bitmap_; }

  signals:
    // A left click (press and release inside the widget) has ended.
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QImage bitmap_;
    bool pressed_ = false;
};
