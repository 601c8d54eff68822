// The map image: loading by extension, the dot's exact pixels, drawing unscaled from the
// top-left corner, repainting only a dot's rectangle, and what counts as a click.

#include <QPaintEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

#include "ui/MapCanvas.h"

namespace {

QImage Filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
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
        QTest::newRow("BMP named with an unknown extension") << "map.xyz" << QByteArray("BMP");
        QTest::newRow("BMP without extension") << "map" << QByteArray("BMP");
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

    void picksTheDecoderByExtension() {
        QTemporaryDir dir;
        const QString path = dir.filePath("map.png");
        QVERIFY(Filled(QSize(3, 3), Qt::green).save(path, "PNG"));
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
        canvas.LoadBitmap(path.toStdString());
        canvas.DrawDot(centre.x(), centre.y(), DotColour(colour));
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
                QVERIFY2(canvas.Bitmap().pixel(x, y) == expected,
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
        QCOMPARE(canvas.focusPolicy(), Qt::NoFocus);
        QSignalSpy clicks(&canvas, &MapCanvas::clicked);
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(clicks.count(), 1);
        QTest::mouseClick(&canvas, Qt::RightButton, {}, QPoint(10, 10));
        QCOMPARE(clicks.count(), 1);
        QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(80, 10));  // dragged off
        QCOMPARE(clicks.count(), 1);
    }
};

QTEST_MAIN(MapCanvasTest)
#include "MapCanvasTest.moc"
