// The plain BMP reader against Qt's own decoder: for every file it reads, the same picture to
// the pixel (format, size, rows in order, row padding, resolution); every other file it leaves
// to Qt's decoder untouched, with the device back at the start.

#include <QBuffer>
#include <QImageReader>
#include <QtTest>
#include <cstdint>

#include "ui/PlainBmp.h"

namespace {

// An aggregate that the test tables fill by position, as in {3, 3, 24, 40, 0, 3937}, so the order
// of the fields matters: one inserted in the middle shifts the values of the longer rows. The
// defaults describe an uncompressed 24-bit file.
struct BmpShape {
    int width = 0;
    int height = 0;  // negative: top-down rows
    int bits = 24;
    std::uint32_t infoBytes = 40;
    std::uint32_t compression = 0;
    int perMetre = 0;
    int gap = 0;      // bytes between the headers and the pixels
    int missing = 0;  // bytes the file lacks at its end
};

// Appends the lowest `width` bytes of the value, least significant first, as BMP headers store
// numbers. A negative height cast to unsigned keeps its two's complement bits.
void Put(QByteArray& bytes, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

// A BMP of the given shape whose every byte differs from its neighbours', the unused fourth
// byte of a 32-bit pixel included, so that a swapped channel or a row out of place shows.
QByteArray MakeBmp(const BmpShape& shape) {
    const int rows = shape.height < 0 ? -shape.height : shape.height;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16,
    // which is 15 bytes of pixels and 1 of padding.
    const int rowBytes = (shape.width * shape.bits + 31) / 32 * 4;
    // Four bytes for each of the 2^bits colours, so 4 << 8 = 1024 bytes at 8 bits.
    const int palette = shape.bits <= 8 ? 4 << shape.bits : 0;
    const std::uint32_t offset = 14 + shape.infoBytes + palette + shape.gap;
    QByteArray bytes("BM");
    Put(bytes, offset + rowBytes * rows, 4);
    Put(bytes, 0, 4);
    Put(bytes, offset, 4);
    Put(bytes, shape.infoBytes, 4);
    Put(bytes, shape.width, 4);
    Put(bytes, static_cast<std::uint32_t>(shape.height), 4);
    Put(bytes, 1, 2);
    Put(bytes, shape.bits, 2);
    Put(bytes, shape.compression, 4);
    Put(bytes, rowBytes * rows, 4);
    Put(bytes, shape.perMetre, 4);
    Put(bytes, shape.perMetre, 4);
    Put(bytes, 0, 4);
    Put(bytes, 0, 4);
    // The subtraction is unsigned, so infoBytes must be at least 40; 108 adds 68 zero bytes.
    bytes.append(QByteArray(shape.infoBytes - 40, '\0'));
    for (int i = 0; i < palette; ++i) {
        bytes.append(static_cast<char>(i * 7));
    }
    bytes.append(QByteArray(shape.gap, '\x5a'));
    // The row number enters the value as well as the byte index. With a width of 0 rowBytes is 0,
    // but the loop then does not run and nothing is divided by it.
    for (int i = 0; i < rowBytes * rows; ++i) {
        bytes.append(static_cast<char>((i * 37 + i / rowBytes * 11) & 0xff));
    }
    // Cut last, so the sizes in the headers still describe the complete file.
    bytes.chop(shape.missing);
    return bytes;
}

QImage QtDecode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    return reader.read();
}

}  // namespace

// QtTest needs the type registered to carry it in a data column, and the macro has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(BmpShape)

class PlainBmpTest : public QObject {
    Q_OBJECT

  private slots:
    // The 24-bit widths cover each possible padding: none for 4 pixels, 1 byte for 1 and 5, 2 for
    // 6, 3 for 3 and 7.
    void readsAsQtDoes_data() {
        QTest::addColumn<BmpShape>("shape");
        QTest::newRow("24 bits, no row padding") << BmpShape{4, 3};
        QTest::newRow("24 bits, 1 pixel a row") << BmpShape{1, 5};
        QTest::newRow("24 bits, odd width") << BmpShape{5, 4};
        QTest::newRow("24 bits, 2 bytes of padding") << BmpShape{6, 2};
        QTest::newRow("24 bits, top-down") << BmpShape{7, -3};
        QTest::newRow("24 bits, resolution") << BmpShape{3, 3, 24, 40, 0, 3937};
        // Pixels start at 14 + 40 + 10 = 64, so a reader that assumes 54 instead of using the
        // offset field fails here.
        QTest::newRow("24 bits, pixels after a gap") << BmpShape{3, 2, 24, 40, 0, 0, 10};
        QTest::newRow("32 bits") << BmpShape{3, 4, 32};
        QTest::newRow("32 bits, top-down") << BmpShape{5, -2, 32};
    }

    void readsAsQtDoes() {
        QFETCH(BmpShape, shape);
        const QByteArray bytes = MakeBmp(shape);
        QBuffer buffer;
        buffer.setData(bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const QImage plain = ReadPlainBmp(buffer);
        const QImage qt = QtDecode(bytes);
        // Checked first, so that a file Qt itself cannot decode is not blamed on the plain reader.
        QVERIFY(!qt.isNull());
        QVERIFY(!plain.isNull());
        QCOMPARE(plain.format(), qt.format());
        QCOMPARE(plain.size(), qt.size());
        QCOMPARE(plain.dotsPerMeterX(), qt.dotsPerMeterX());
        QCOMPARE(plain.dotsPerMeterY(), qt.dotsPerMeterY());
        for (int y = 0; y < qt.height(); ++y) {
            for (int x = 0; x < qt.width(); ++x) {
                QCOMPARE(plain.pixel(x, y), qt.pixel(x, y));
            }
        }
    }

    // Qt's decoder is not run on these rows, so the bit-field and RLE8 files need only claim their
    // compression; their pixel bytes are not encoded to match.
    void leavesOtherFilesToQt_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("8 bits with a palette") << MakeBmp(BmpShape{3, 3, 8});
        QTest::newRow("16 bits") << MakeBmp(BmpShape{3, 3, 16});
        QTest::newRow("bit fields") << MakeBmp(BmpShape{3, 3, 32, 40, 3});
        QTest::newRow("RLE8") << MakeBmp(BmpShape{3, 3, 8, 40, 1});
        QTest::newRow("108-byte info header") << MakeBmp(BmpShape{3, 3, 24, 108});
        QTest::newRow("last row's padding missing") << MakeBmp(BmpShape{3, 3, 24, 40, 0, 0, 0, 1});
        // A row here is 9 bytes of pixels and 3 of padding, so 8 missing bytes take the padding
        // and 5 bytes of pixels.
        QTest::newRow("last row cut short") << MakeBmp(BmpShape{3, 3, 24, 40, 0, 0, 0, 8});
        QTest::newRow("no width") << MakeBmp(BmpShape{0, 3});
        QTest::newRow("no height") << MakeBmp(BmpShape{3, 0});
        QTest::newRow("headers only") << MakeBmp(BmpShape{3, 3}).left(54);
        QTest::newRow("no BMP") << QByteArray("GIF89a and some more bytes than a header holds");
    }

    void leavesOtherFilesToQt() {
        QFETCH(QByteArray, bytes);
        QBuffer buffer;
        buffer.setData(bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QVERIFY(ReadPlainBmp(buffer).isNull());
        QCOMPARE(buffer.pos(), 0);
    }

    void readsTheBundledMapsAsQtDoes() {
        for (const char* name :
             {"USA.bmp", "Europe.bmp", "Mexico.bmp", "Canada.bmp", "World.bmp"}) {
            QFile file(QStringLiteral(QUILLMAP_BUNDLED_DATA "/") + QLatin1String(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), name);
            const QByteArray bytes = file.readAll();
            QBuffer buffer;
            buffer.setData(bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            const QImage plain = ReadPlainBmp(buffer);
            const QImage qt = QtDecode(bytes);
            QVERIFY2(!plain.isNull(), name);
            // Also fails if Qt could not decode the map, since a null image has an invalid format.
            QCOMPARE(plain.format(), qt.format());
            QVERIFY2(plain == qt, name);
        }
    }
};

QTEST_MAIN(PlainBmpTest)
#include "PlainBmpTest.moc"
