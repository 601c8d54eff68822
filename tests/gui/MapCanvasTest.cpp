// The map image: loading by extension, the dot's exact pixels, drawing unscaled from the
// top-left corner, repainting only a dot's rectangle, what counts as a click (a double-click is
// one), painting at the zoom steps from the bitmap and its reduced copies, scrolling and
// zooming with the mouse, and the overlays drawn over the map.

#include <QLabel>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>
#include <stdexcept>

#include "gui/MapDepths.h"
#include "support/BmpFiles.h"
#include "ui/MapCanvas.h"

namespace {

QImage Filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

bool Reddish(QRgb pixel) {
    return qRed(pixel) > 150 && qGreen(pixel) < 120 && qBlue(pixel) < 120;
}

// A canvas of `viewSize` showing a white bitmap of `bitmapSize` loaded from a file.
template <typename Canvas>
void ShowWhiteMap(Canvas& canvas, QSize bitmapSize, QSize viewSize, const QTemporaryDir& dir) {
    const QString path = dir.filePath("white.bmp");
    QVERIFY(Filled(bitmapSize, Qt::white).save(path, "BMP"));
    canvas.resize(viewSize);
    canvas.LoadBitmap(path.toStdString());
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
}

void SendWheel(QWidget* widget, QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers) {
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// Records the rectangles it is asked to repaint.
class RecordingCanvas : public MapCanvas {
  public:
    QRegion painted;

  protected:
    void paintEvent(QPaintEvent* event) override {
        painted += event->region();
        MapCanvas::paintEvent(event);
    }
};

}  // namespace

class MapCanvasTest : public QObject {
    Q_OBJECT

  private slots:
    void loadsAPictureAtItsSize() {
        QTemporaryDir dir;
        QImage picture = Filled(QSize(10, 8), Qt::white);
        picture.setPixel(3, 2, qRgb(10, 200, 30));
        const QString path = dir.filePath("map.bmp");
        QVERIFY(picture.save(path, "BMP"));
        MapCanvas canvas;
        canvas.LoadBitmap(path.toStdString());
        QCOMPARE(canvas.Bitmap().size(), QSize(10, 8));
        QCOMPARE(canvas.Bitmap().format(), QImage::Format_RGB32);
        QCOMPARE(canvas.Bitmap().pixel(3, 2), qRgb(10, 200, 30));
    }

    void refusesWhatItCannotLoadAndKeepsTheOldPicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");  // how the file is written; empty: text
        QTest::newRow("missing file") << "absent.bmp" << QByteArray("none");
        QTest::newRow("text named .bmp") << "notes.bmp" << QByteArray();
        QTest::newRow("PNG content named .bmp") << "wrong.bmp" << QByteArray("PNG");
    }

    void refusesWhatItCannotLoadAndKeepsTheOldPicture() {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (format.isEmpty()) {
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a picture\n");
        } else if (format != "none") {
            QVERIFY(Filled(QSize(4, 4), Qt::red).save(path, format.constData()));
        }
        const QString good = dir.filePath("good.bmp");
        QVERIFY(Filled(QSize(5, 6), Qt::blue).save(good, "BMP"));
        MapCanvas canvas;
        canvas.LoadBitmap(good.toStdString());
        try {
            canvas.LoadBitmap(path.toStdString());
            QFAIL("no error raised");
        } catch (const std::runtime_error& error) {
            QVERIFY2(QString::fromStdString(error.what()).contains(name), error.what());
        }
        QCOMPARE(canvas.Bitmap().size(), QSize(5, 6));
        QCOMPARE(canvas.Bitmap().pixel(0, 0), QColor(Qt::blue).rgb());
    }

    // The content picks the decoder: a name that names no picture format, or none at all,
    // does not keep a picture from opening.
    void picksTheDecoderByContent_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("PNG named .png") << "map.png" << QByteArray("PNG");
        QTest::newRow("BMP named with an unknown extension") << "map.xyz" << QByteArray("BMP");
        QTest::newRow("BMP without extension") << "map" << QByteArray("BMP");
        QTest::newRow("PNG without extension") << "scan" << QByteArray("PNG");
        QTest::newRow("JPEG named in capitals") << "SCAN.JPG" << QByteArray("JPEG");
    }

    void picksTheDecoderByContent() {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(Filled(QSize(3, 3), Qt::green).save(path, format.constData()));
        MapCanvas canvas;
        canvas.LoadBitmap(path.toStdString());
        QCOMPARE(canvas.Bitmap().size(), QSize(3, 3));
    }

    void drawsTheDotMask_data() {
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<int>("colour");
        QTest::newRow("red inside") << QPoint(10, 10) << int(DotColour::Red);
        QTest::newRow("black inside") << QPoint(5, 14) << int(DotColour::Black);
        QTest::newRow("clipped at the top-left corner") << QPoint(1, 0) << int(DotColour::Red);
        QTest::newRow("clipped at the bottom-right corner")
            << QPoint(19, 20) << int(DotColour::Black);
        QTest::newRow("wholly off the bitmap") << QPoint(-10, 40) << int(DotColour::Red);
    }

    void drawsTheDotMask() {
        QFETCH(QPoint, centre);
        QFETCH(int, colour);
        QTemporaryDir dir;
        const QString path = dir.filePath("white.bmp");
        QVERIFY(Filled(QSize(20, 20), Qt::white).save(path, "BMP"));
        MapCanvas canvas;
        canvas.resize(20, 20);
        canvas.LoadBitmap(path.toStdString());
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        const QImage clean = canvas.Bitmap().copy();
        canvas.DrawDot(centre.x(), centre.y(), DotColour(colour));
        // The dot is a layer over the bitmap, which stays as it was loaded.
        QCOMPARE(canvas.Bitmap(), clean);
        const QImage marked = canvas.MarkedBitmap();
        const QImage shown = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb ink = DotColour(colour) == DotColour::Red ? qRgb(255, 0, 0) : qRgb(0, 0, 0);
        // The ellipse in the box (x-3, y-3)..(x+3, y+3), right and bottom edges excluded: a
        // 6 x 6 square without its four corner pixels.
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const int dx = x - (centre.x() - 3);
                const int dy = y - (centre.y() - 3);
                const bool inBox = dx >= 0 && dx < 6 && dy >= 0 && dy < 6;
                const bool corner = (dx == 0 || dx == 5) && (dy == 0 || dy == 5);
                const QRgb expected = inBox && !corner ? ink : qRgb(255, 255, 255);
                QVERIFY2(marked.pixel(x, y) == expected && shown.pixel(x, y) == expected,
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
    }

    void drawsUnscaledFromTheTopLeftAndRepaintsOnlyADot() {
        QTemporaryDir dir;
        const QString path = dir.filePath("red.bmp");
        QVERIFY(Filled(QSize(10, 10), Qt::red).save(path, "BMP"));
        RecordingCanvas canvas;
        canvas.resize(40, 40);
        canvas.LoadBitmap(path.toStdString());
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        const QImage shown = canvas.grab().toImage();
        QCOMPARE(shown.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(shown.pixel(9, 9), qRgb(255, 0, 0));
        QVERIFY(shown.pixel(10, 10) != qRgb(255, 0, 0));
        QVERIFY(shown.pixel(39, 0) != qRgb(255, 0, 0));

        QTRY_VERIFY(!canvas.painted.isEmpty());
        canvas.painted = QRegion();
        canvas.DrawDot(5, 5, DotColour::Black);
        QTRY_VERIFY(!canvas.painted.isEmpty());
        QCOMPARE(canvas.painted.boundingRect(), QRect(2, 2, 6, 6));
    }

    void clickIsALeftPressAndReleaseInside() {
        MapCanvas canvas;
        canvas.resize(50, 50);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QCOMPARE(canvas.focusPolicy(), Qt::StrongFocus);
        QSignalSpy clicks(&canvas, &MapCanvas::clicked);
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(clicks.count(), 1);
        QTest::mouseClick(&canvas, Qt::RightButton, {}, QPoint(10, 10));
        QCOMPARE(clicks.count(), 1);
        QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(80, 10));  // dragged off
        QCOMPARE(clicks.count(), 1);
    }

    void doubleClickIsOneClick() {
        MapCanvas canvas;
        canvas.resize(50, 50);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QSignalSpy clicks(&canvas, &MapCanvas::clicked);
        // The events a window system delivers: press, release, double-click, release.
        const QPointF at(20, 20);
        const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, canvas.mapToGlobal(at), Qt::LeftButton, buttons, {});
            QApplication::sendEvent(&canvas, &event);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        QCOMPARE(clicks.count(), 1);
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(clicks.count(), 2);
    }

    // At 8 each bitmap pixel is an 8 x 8 square with sharp edges; at 1/2 and 1/8 each view
    // pixel is the mean of the 2 x 2 or 8 x 8 block it stands for.
    void paintsCrispSquaresAboveAndMeansBelow() {
        QTemporaryDir dir;
        QImage picture = Filled(QSize(64, 64), Qt::white);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                if ((x + y) % 2 == 0) {
                    picture.setPixel(x, y, qRgb(0, 0, 0));  // a one-pixel checkerboard
                }
            }
        }
        picture.setPixel(1, 0, qRgb(255, 0, 0));
        const QString path = dir.filePath("checks.bmp");
        QVERIFY(picture.save(path, "BMP"));
        MapCanvas canvas;
        canvas.resize(200, 200);
        canvas.LoadBitmap(path.toStdString());
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));

        canvas.ZoomAbout(8, QPoint(0, 0));
        QImage shown = canvas.grab().toImage();
        for (const QPoint& at : {QPoint(8, 0), QPoint(15, 7), QPoint(12, 3)}) {
            QCOMPARE(shown.pixel(at), qRgb(255, 0, 0));
        }
        QCOMPARE(shown.pixel(7, 0), qRgb(0, 0, 0));
        QCOMPARE(shown.pixel(16, 0), qRgb(0, 0, 0));
        QCOMPARE(shown.pixel(8, 8), qRgb(0, 0, 0));
        QCOMPARE(shown.pixel(16, 8), qRgb(255, 255, 255));

        canvas.ZoomAbout(0.5L, QPoint(0, 0));
        shown = canvas.grab().toImage();
        // (0,0) black, (1,0) red, (0,1) white, (1,1) black: the mean, halves rounded up.
        QCOMPARE(shown.pixel(0, 0), qRgb(128, 64, 64));
        QCOMPARE(shown.pixel(5, 5), qRgb(128, 128, 128));
        QCOMPARE(shown.pixel(32, 0), canvas.palette().color(QPalette::Window).rgb());
        canvas.ZoomAbout(0.125L, QPoint(0, 0));
        QCOMPARE(canvas.grab().toImage().pixel(3, 3), qRgb(128, 128, 128));
    }

    // A greyscale, indexed or 1-bit map is kept at its depth, with its reduced copies within
    // 1.5 times its pixels' bytes, and it shows at every zoom, with the marks and an overlay
    // over it, as the same picture in colour does.
    void keepsEachDepthAndShowsItAsInColour_data() {
        AddDepthColumns();
        AddDepthRows();
    }

    void keepsEachDepthAndShowsItAsInColour() {
        QTemporaryDir dir;
        const DepthRow row = WriteDepthRow(QDir(dir.path()));
        QVERIFY(!row.path.isEmpty());
        const QImage& picture = row.picture;
        const QString colour = dir.filePath("colour.bmp");
        QVERIFY(picture.convertToFormat(QImage::Format_RGB32).save(colour, "BMP"));
        MapCanvas map;
        MapCanvas reference;
        map.LoadBitmap(row.path.toStdString());
        reference.LoadBitmap(colour.toStdString());
        QCOMPARE(int(map.Bitmap().format()), row.kept);
        QCOMPARE(map.Bitmap().convertToFormat(QImage::Format_RGB32), reference.Bitmap());
        // The map and its copies within 1.5 times its pixels at their depth, a 1-bit map's
        // counted at a byte as an indexed one's.
        qsizetype held = map.Bitmap().sizeInBytes();
        for (int level = 1; level <= ReducedCopies::Levels; ++level) {
            held += map.Reduced().Level(level).sizeInBytes();
        }
        const qsizetype bytes = std::max(1, map.Bitmap().depth() / 8);
        const qsizetype bound = 3 * picture.width() * picture.height() * bytes / 2;
        QVERIFY2(held <= bound,
                 qPrintable(QStringLiteral("%1 bytes held, %2 allowed").arg(held).arg(bound)));

        for (MapCanvas* canvas : {&map, &reference}) {
            canvas->resize(320, 280);
            canvas->DrawDot(40, 40, DotColour::Red);
            canvas->DrawDot(101, 77, DotColour::Black);
            canvas->SetOverlays({MapOverlay{{{10, 100}, {140, 20}}, false, {0, 160, 0, 255}, 2}});
            canvas->show();
            QVERIFY(QTest::qWaitForWindowExposed(canvas));
        }
        QCOMPARE(map.MarkedBitmap(), reference.MarkedBitmap());
        for (const long double zoom : {8.0L, 2.0L, 1.0L, 0.75L, 0.5L, 0.25L, 0.125L, 0.0625L}) {
            map.ZoomAbout(zoom, QPoint(0, 0));
            reference.ZoomAbout(zoom, QPoint(0, 0));
            const QImage shown = map.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage expected =
                reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown.size(), expected.size());
            // Crisp squares from the same pixels at and above 100 %; below, a block's colour
            // within the rounding of a mean. A map that ends inside a view pixel may show the
            // background in part of that last row or column where it is drawn from a larger
            // level than the zoom's own, as every map does between zoom steps.
            const int tolerance = zoom >= 1 ? 0 : 1;
            const auto partial = [zoom](int view, int length) {
                const long double end = length * zoom;
                return end != std::floor(end) && view == static_cast<int>(end);
            };
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    if (partial(x, picture.width()) || partial(y, picture.height())) {
                        continue;
                    }
                    const QRgb a = shown.pixel(x, y);
                    const QRgb b = expected.pixel(x, y);
                    const bool near = std::abs(qRed(a) - qRed(b)) <= tolerance &&
                                      std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
                                      std::abs(qBlue(a) - qBlue(b)) <= tolerance;
                    QVERIFY2(near, qPrintable(QStringLiteral("zoom %1 at %2,%3: %4 for %5")
                                                  .arg(double(zoom))
                                                  .arg(x)
                                                  .arg(y)
                                                  .arg(a, 8, 16)
                                                  .arg(b, 8, 16)));
                }
            }
        }
    }

    // Between 1/4 and 1/2 an indexed or 1-bit map, which has no half-size copy, is enlarged
    // from its quarter-size one: each block still shows its colour in its middle.
    void showsEachDepthBetweenTheQuarterAndTheHalf_data() {
        AddDepthColumns();
        AddDepthRows();
    }

    void showsEachDepthBetweenTheQuarterAndTheHalf() {
        QTemporaryDir dir;
        const DepthRow row = WriteDepthRow(QDir(dir.path()));
        QVERIFY(!row.path.isEmpty());
        const QImage& picture = row.picture;
        MapCanvas map;
        map.resize(320, 280);
        map.LoadBitmap(row.path.toStdString());
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        map.ZoomAbout(0.375L, QPoint(0, 0));
        const long double zoom = map.Transform().Zoom();
        QVERIFY(zoom > 0.25L && zoom < 0.5L);
        const QImage shown = map.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 8; y < picture.height() - 8; y += 16) {
            for (int x = 8; x < picture.width() - 8; x += 16) {
                const QRgb a = shown.pixel(int(x * zoom), int(y * zoom));
                const QRgb b = picture.pixel(x, y);
                QVERIFY2(std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
                             std::abs(qBlue(a) - qBlue(b)) <= 1,
                         qPrintable(QStringLiteral("block at %1,%2").arg(x).arg(y)));
            }
        }
    }

    // The reduced copies are each the mean of the level above.
    void reducedCopiesFollowTheBitmap() {
        QTemporaryDir dir;
        QImage picture(QSize(37, 21), QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                picture.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x * y) % 256));
            }
        }
        const QString path = dir.filePath("ramp.bmp");
        QVERIFY(picture.save(path, "BMP"));
        MapCanvas canvas;
        canvas.LoadBitmap(path.toStdString());
        const auto mean = [](const QImage& above, int x, int y) {
            int sums[3] = {0, 0, 0};
            int count = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    // An odd edge repeats its last column or row.
                    const QRgb p = above.pixel(std::min(2 * x + dx, above.width() - 1),
                                               std::min(2 * y + dy, above.height() - 1));
                    sums[0] += qRed(p);
                    sums[1] += qGreen(p);
                    sums[2] += qBlue(p);
                    ++count;
                }
            }
            return qRgb((sums[0] + 2) / 4, (sums[1] + 2) / 4, (sums[2] + 2) / 4);
        };
        const QImage* above = &canvas.Bitmap();
        const QSize sizes[] = {{19, 11}, {10, 6}, {5, 3}};
        for (int level = 1; level <= ReducedCopies::Levels; ++level) {
            const QImage& copy = canvas.Reduced().Level(level);
            QCOMPARE(copy.size(), sizes[level - 1]);
            for (int y = 0; y < copy.height(); ++y) {
                for (int x = 0; x < copy.width(); ++x) {
                    QVERIFY2(copy.pixel(x, y) == mean(*above, x, y),
                             qPrintable(
                                 QStringLiteral("level %1 pixel %2,%3").arg(level).arg(x).arg(y)));
                }
            }
            above = &copy;
        }
    }

    void scrollBarsWheelAndPanning() {
        QTemporaryDir dir;
        MapCanvas canvas;
        ShowWhiteMap(canvas, QSize(1000, 800), QSize(200, 150), dir);
        QVERIFY(!canvas.HorizontalScrollBar()->isHidden());
        QVERIFY(!canvas.VerticalScrollBar()->isHidden());
        const QRect area = canvas.MapArea();
        QCOMPARE(area.width(), 200 - canvas.VerticalScrollBar()->width());
        QCOMPARE(canvas.HorizontalScrollBar()->maximum(), 1000 - area.width());
        QSignalSpy changes(&canvas, &MapCanvas::viewChanged);

        SendWheel(&canvas, QPoint(50, 50), QPoint(0, -120), Qt::NoModifier);  // one notch down
        QCOMPARE(canvas.Transform(), ViewTransform(1, 0, 60));
        SendWheel(&canvas, QPoint(50, 50), QPoint(0, -240), Qt::ShiftModifier);
        QCOMPARE(canvas.Transform(), ViewTransform(1, 120, 60));
        QCOMPARE(canvas.VerticalScrollBar()->value(), 60);
        QCOMPARE(canvas.HorizontalScrollBar()->value(), 120);
        SendWheel(&canvas, QPoint(50, 50), QPoint(0, 120), Qt::NoModifier);
        SendWheel(&canvas, QPoint(50, 50), QPoint(0, 120), Qt::NoModifier);  // stops at the top
        QCOMPARE(canvas.Transform(), ViewTransform(1, 120, 0));
        QCOMPARE(changes.count(), 3);

        // Ctrl+wheel zooms about the cursor, about the cube root of 2 per notch; from 100 % up
        // a notch goes on to the next whole number of pixels per map pixel.
        const PixelPosition under = canvas.PixelAt(QPoint(50, 40));
        SendWheel(&canvas, QPoint(50, 40), QPoint(0, 120), Qt::ControlModifier);
        QCOMPARE(canvas.Transform().Zoom(), 2.0L);
        QCOMPARE(canvas.PixelAt(QPoint(50, 40)).X, under.X);
        QCOMPARE(canvas.PixelAt(QPoint(50, 40)).Y, under.Y);
        SendWheel(&canvas, QPoint(50, 40), QPoint(0, -360), Qt::ControlModifier);
        const long double factor = ViewTransform::WheelFactor;
        QCOMPARE(canvas.Transform().Zoom(), 1 / factor / factor);  // 2, 1, then two notches

        // A middle-button drag pans; a left click on the scrolled map records floor(...).
        canvas.ZoomToActualSize();
        canvas.ScrollTo(300, 200);
        QTest::mousePress(&canvas, Qt::MiddleButton, {}, QPoint(100, 100));
        QTest::mouseMove(&canvas, QPoint(70, 80));
        QTest::mouseRelease(&canvas, Qt::MiddleButton, {}, QPoint(70, 80));
        QCOMPARE(canvas.Transform(), ViewTransform(1, 330, 220));
        QCOMPARE(canvas.PixelAt(QPoint(10, 5)).X, 340);
        QCOMPARE(canvas.PixelAt(QPoint(10, 5)).Y, 225);
        // A press on a scroll bar is no click on the map.
        QSignalSpy clicks(&canvas, &MapCanvas::clicked);
        QTest::mouseClick(canvas.VerticalScrollBar(), Qt::LeftButton);
        QCOMPARE(clicks.count(), 0);
    }

    void fitShowsTheWholeMapWithoutScrollBars() {
        QTemporaryDir dir;
        MapCanvas canvas;
        ShowWhiteMap(canvas, QSize(1000, 800), QSize(200, 150), dir);
        canvas.ZoomToFit();
        QVERIFY(canvas.HorizontalScrollBar()->isHidden());
        QVERIFY(canvas.VerticalScrollBar()->isHidden());
        QCOMPARE(canvas.Transform().ScrollX(), 0);
        QVERIFY(ViewTransform::ZoomedLength(800, canvas.Transform().Zoom()) <= 150);
        QCOMPARE(ViewTransform::ZoomedLength(800, canvas.Transform().Zoom()), 150);
        const QImage shown = canvas.grab().toImage();
        QCOMPARE(shown.pixel(186, 149), qRgb(255, 255, 255));  // the map's bottom-right
        // Reloading the same file keeps the view; another file starts at 100 %.
        const long double fit = canvas.Transform().Zoom();
        canvas.LoadBitmap(dir.filePath("white.bmp").toStdString());
        QCOMPARE(canvas.Transform().Zoom(), fit);
        const QString other = dir.filePath("other.bmp");
        QVERIFY(Filled(QSize(10, 10), Qt::white).save(other, "BMP"));
        canvas.LoadBitmap(other.toStdString());
        QCOMPARE(canvas.Transform(), ViewTransform());
    }

    void overlaysAreDrawnOverTheBitmapNeverIntoIt() {
        QTemporaryDir dir;
        RecordingCanvas canvas;
        ShowWhiteMap(canvas, QSize(100, 100), QSize(200, 200), dir);
        MapOverlay route;
        route.Points = {{10.5L, 10.5L}, {40.5L, 10.5L}};
        route.Colour = {255, 0, 0};
        route.PenWidth = 3;
        MapOverlay broken;  // two pieces: (5, 60)-(20, 60) and (80, 60)-(95, 60)
        const long double nan = std::numeric_limits<long double>::quiet_NaN();
        broken.Points = {{5, 60}, {20, 60}, {nan, nan}, {80, 60}, {95, 60}};
        broken.Colour = {255, 0, 0};
        MapOverlay square;  // closed: its last side runs from (70, 90) back to (70, 70)
        square.Points = {{70, 70}, {90, 70}, {90, 90}, {70, 90}};
        square.Closed = true;
        square.Colour = {255, 0, 0};
        const QImage before = canvas.Bitmap();
        QTRY_VERIFY(!canvas.painted.isEmpty());
        canvas.painted = QRegion();
        canvas.SetOverlays({route, broken, square});
        QTRY_VERIFY(!canvas.painted.isEmpty());
        // Only the overlays' own rectangles are repainted.
        QVERIFY(!canvas.painted.intersects(QRect(100, 100, 100, 100)));
        QVERIFY(!canvas.painted.contains(QPoint(50, 40)));
        QImage shown = canvas.grab().toImage();
        QVERIFY(Reddish(shown.pixel(25, 10)));
        QVERIFY(Reddish(shown.pixel(12, 60)));
        QVERIFY(!Reddish(shown.pixel(50, 60)));  // the break
        QVERIFY(Reddish(shown.pixel(70, 80)));   // the closing side
        QCOMPARE(canvas.Bitmap(), before);

        // At 2, scrolled, the same figure follows the map; pen widths stay in screen pixels.
        canvas.ZoomAbout(2, QPoint(0, 0));
        shown = canvas.grab().toImage();
        QVERIFY(Reddish(shown.pixel(50, 21)));
        QVERIFY(!Reddish(shown.pixel(50, 25)));
        canvas.ScrollTo(20, 0);
        QVERIFY(Reddish(canvas.grab().toImage().pixel(30, 21)));

        canvas.SetOverlays({});
        QVERIFY(canvas.Overlays().empty());
        QVERIFY(!Reddish(canvas.grab().toImage().pixel(30, 21)));
        QCOMPARE(canvas.Bitmap(), before);
    }

    void overlayTextBoxSitsInACornerAndLetsClicksThrough_data() {
        QTest::addColumn<int>("corner");
        QTest::newRow("top left") << int(OverlayCorner::TopLeft);
        QTest::newRow("top right") << int(OverlayCorner::TopRight);
        QTest::newRow("bottom left") << int(OverlayCorner::BottomLeft);
        QTest::newRow("bottom right") << int(OverlayCorner::BottomRight);
    }

    void overlayTextBoxSitsInACornerAndLetsClicksThrough() {
        QFETCH(int, corner);
        QTemporaryDir dir;
        MapCanvas canvas;
        ShowWhiteMap(canvas, QSize(1000, 1000), QSize(300, 200), dir);  // with scroll bars
        canvas.SetOverlayText(QStringLiteral("<b>Route</b><br>1 234 km"), OverlayCorner(corner));
        QLabel* box = canvas.OverlayTextBox();
        QVERIFY(box->isVisible());
        QVERIFY(box->text().contains("1 234 km"));
        const QRect area = canvas.MapArea();
        const QRect at = box->geometry();
        QVERIFY(area.contains(at));
        const bool left = OverlayCorner(corner) == OverlayCorner::TopLeft ||
                          OverlayCorner(corner) == OverlayCorner::BottomLeft;
        const bool top = OverlayCorner(corner) == OverlayCorner::TopLeft ||
                         OverlayCorner(corner) == OverlayCorner::TopRight;
        QCOMPARE(left ? at.left() - area.left() : area.right() - at.right(), 6);
        QCOMPARE(top ? at.top() - area.top() : area.bottom() - at.bottom(), 6);
        // It stays in its corner through a zoom and a scroll, and takes no clicks.
        canvas.ZoomAbout(2);
        canvas.ScrollTo(500, 500);
        QCOMPARE(box->geometry(), at);
        QCOMPARE(canvas.childAt(at.center()), nullptr);
        // A click on it is a click on the map; a drag moves it, and it stays where it was left
        // (inside the map area) until it is removed.
        QSignalSpy clicks(&canvas, &MapCanvas::clicked);
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, at.center());
        QCOMPARE(clicks.count(), 1);
        QTest::mousePress(&canvas, Qt::LeftButton, {}, at.center());
        const QPoint to = at.center() + (left ? QPoint(40, 0) : QPoint(-40, 0)) +
                          (top ? QPoint(0, 30) : QPoint(0, -30));
        QMouseEvent drag(QEvent::MouseMove, QPointF(to), canvas.mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &drag);
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
        QCOMPARE(clicks.count(), 1);  // the drag clicked nothing
        QCOMPARE(box->geometry().center(), to);
        canvas.SetOverlayText(QStringLiteral("<b>Route</b><br>2 km"), OverlayCorner(corner));
        QCOMPARE(box->geometry().topLeft(), at.topLeft() + (to - at.center()));
        canvas.SetOverlayText({});
        QVERIFY(box->isHidden());
        canvas.SetOverlayText(QStringLiteral("again"), OverlayCorner(corner));
        QCOMPARE(left ? box->x() - area.left() : area.right() - box->geometry().right(), 6);
    }

    void refusesADamagedBmpBeforeDecodingIt_data() {
        QTest::addColumn<QString>("name");
        const QDir findings(QStringLiteral(QUILLMAP_TEST_DATA "/bmp"));
        const QStringList names = findings.entryList({"*.bmp"}, QDir::Files);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) {
            QTest::newRow(qPrintable(name)) << findings.filePath(name);
        }
    }

    void refusesADamagedBmpBeforeDecodingIt() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString good = dir.filePath("good.bmp");
        QVERIFY(Filled(QSize(5, 6), Qt::blue).save(good, "BMP"));
        MapCanvas canvas;
        canvas.LoadBitmap(good.toStdString());
        try {
            canvas.LoadBitmap(name.toStdString());
            QFAIL("no error raised");
        } catch (const std::runtime_error& error) {
            const QString message = QString::fromStdString(error.what());
            QVERIFY2(message.endsWith(QStringLiteral(": the file is damaged or truncated.")),
                     error.what());
            QVERIFY2(message.contains(QFileInfo(name).fileName()), error.what());
        }
        QCOMPARE(canvas.Bitmap().size(), QSize(5, 6));
    }

    // Real maps of 100 megapixels load at every depth, RLE included, with their colours.
    void loadsHundredMegapixelMapsOfEveryDepth_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("compression");
        QTest::newRow("1 bit") << 1 << int(bmp::Compression::None);
        QTest::newRow("4 bits") << 4 << int(bmp::Compression::None);
        QTest::newRow("8 bits") << 8 << int(bmp::Compression::None);
        QTest::newRow("RLE8") << 8 << int(bmp::Compression::Rle8);
        QTest::newRow("RLE4") << 4 << int(bmp::Compression::Rle4);
    }

    void loadsHundredMegapixelMapsOfEveryDepth() {
        QFETCH(int, bits);
        QFETCH(int, compression);
        QTemporaryDir dir;
        const QString path = dir.filePath("large.bmp");
        const auto depth = static_cast<std::uint16_t>(bits);
        bmp::Write(path.toStdString(),
                   bmp::MapPicture(10000, 10000, depth, bmp::Compression(compression)));
        MapCanvas canvas;
        canvas.LoadBitmap(path.toStdString());
        QCOMPARE(canvas.Bitmap().size(), QSize(10000, 10000));
        // Grey-ramp palette: index 0 black (the lines), the largest white.
        QCOMPARE(canvas.Bitmap().pixel(250, 9999), qRgb(0, 0, 0));
        QCOMPARE(canvas.Bitmap().pixel(9999, 700), qRgb(255, 255, 255));  // the largest index
        // The middle index of the ramp at the map's top-left and bottom-right corners.
        const int colours = 1 << bits;
        const int grey = colours / 2 * 255 / (colours - 1);
        QCOMPARE(canvas.Bitmap().pixel(1, 1), qRgb(grey, grey, grey));
        QCOMPARE(canvas.Bitmap().pixel(9999, 9999), qRgb(grey, grey, grey));
        QCOMPARE(canvas.Reduced().Level(3).size(), QSize(1250, 1250));
    }
};

QTEST_MAIN(MapCanvasTest)
#include "MapCanvasTest.moc"
