#pragma once
// Maps kept at their own depth (greyscale, indexed, 1 bit), as their files hold them, beside the
// same picture in 32-bit colour, for tests that what the program shows and writes of a map does
// not depend on the depth it keeps the map at.

#include <QDir>
#include <QImage>
#include <QList>
#include <QString>
#include <QtTest>

// The picture: blocks of 16 x 16 pixels of one colour each, at a size that is no multiple of 8,
// so that the last blocks are cut at the right and bottom edges. Below 100 % every way of
// reducing it (the mean of a block, a bilinear sample inside one) gives a block's own colour.
inline QImage BlockPicture(QImage::Format format, QSize size = QSize(150, 125)) {
    QImage picture(size, format);
    const auto block = [](int x, int y) { return (x / 16) * 7 + (y / 16) * 13; };
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i) {
            table.push_back(qRgb(i * 37 % 256, 255 - i, i * 11 % 256));
        }
        picture.setColorTable(table);
    } else if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB) {
        picture.setColorTable({qRgb(20, 30, 120), qRgb(250, 240, 200)});  // navy on cream
    }
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int b = block(x, y);
            switch (format) {
                case QImage::Format_Grayscale8:
                    picture.scanLine(y)[x] = static_cast<uchar>(b * 19 % 256);
                    break;
                case QImage::Format_Indexed8:
                    picture.setPixel(x, y, static_cast<uint>(b % 256));
                    break;
                case QImage::Format_Mono:
                case QImage::Format_MonoLSB:
                    picture.setPixel(x, y, static_cast<uint>((x / 16 + y / 16) % 2));
                    break;
                default:
                    picture.setPixel(x, y, qRgb(b * 5 % 256, b * 3 % 256, 200));
            }
        }
    }
    return picture;
}

// The rows of a table over the depths: the file's format, the depth the picture is made at and
// the one the program keeps it at.
inline void AddDepthColumns() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("made");
    QTest::addColumn<int>("kept");
}

inline void AddDepthRows() {
    const auto row = [](const char* name, const char* file, const char* format, QImage::Format made,
                        QImage::Format kept) {
        QTest::newRow(name) << QString::fromLatin1(file) << QByteArray(format) << int(made)
                            << int(kept);
    };
    row("greyscale PNG", "grey.png", "PNG", QImage::Format_Grayscale8, QImage::Format_Grayscale8);
    row("indexed PNG", "indexed.png", "PNG", QImage::Format_Indexed8, QImage::Format_Indexed8);
    row("indexed BMP", "indexed.bmp", "BMP", QImage::Format_Indexed8, QImage::Format_Indexed8);
    row("1-bit PNG", "mono.png", "PNG", QImage::Format_Mono, QImage::Format_Mono);
    row("1-bit BMP", "mono.bmp", "BMP", QImage::Format_Mono, QImage::Format_Mono);
    row("colour PNG", "colour.png", "PNG", QImage::Format_RGB32, QImage::Format_RGB32);
}

// The current row of such a table: its picture written as its file in `folder`.
struct DepthRow {
    QString name;  // the file's name
    QString path;  // empty when the file could not be written
    QImage picture;
    int kept = 0;  // the QImage::Format the program keeps the map at
};

inline DepthRow WriteDepthRow(const QDir& folder, QSize size = QSize(150, 125)) {
    QFETCH(QString, file);
    QFETCH(QByteArray, format);
    QFETCH(int, made);
    QFETCH(int, kept);
    DepthRow row{file, folder.filePath(file), BlockPicture(QImage::Format(made), size), kept};
    if (!row.picture.save(row.path, format.constData())) {
        row.path.clear();
    }
    return row;
}
