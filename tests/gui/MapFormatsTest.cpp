// One map in every format a map may come in opens at the same size, and a click on the same
// pixel adds the same line; a damaged or mislabelled file gets its message in the error box
// and leaves the map shown as it was.

#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>

#include "gui/WindowTestSupport.h"
#include "ui/CoreText.h"
#include "ui/LocationListView.h"
#include "ui/MapCanvas.h"

namespace {

// A picture with something at every pixel: a click's line depends only on the pixel, but a
// decoder that shifted or scaled the rows would show here as a wrong colour.
QImage MapPicture() {
    QImage image(640, 600, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 64 + y / 60) % 2 ? 255 : 0));
        }
    }
    return image;
}

// The section of CalibratedSettings under another map's name.
QByteArray CalibratedSection(const QString& name) {
    QByteArray section = CalibratedSettings;
    section.replace("[USA.bmp]", "[" + name.toUtf8() + "]");
    return section;
}

bool Write(const QImage& image, const QString& path, const QByteArray& format, int quality = -1,
           int compression = -1) {
    QImageWriter writer(path, format);
    if (quality >= 0) {
        writer.setQuality(quality);
    }
    if (compression >= 0) {
        writer.setCompression(compression);
    }
    return writer.write(image);
}

bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// GDAL writes the TIFF layouts Qt's writer does not (Deflate, tiles), ImageMagick the GIF.
bool Translate(const QString& from, const QString& to, const QString& how) {
    if (how == "GIF") {
        return Run(QStringLiteral("convert"), {from, to});
    }
    return Run(QStringLiteral("gdal_translate"), {"-q", "-of", "GTiff", "-co", how, from, to});
}

// A TIFF whose one directory claims 100000 x 100000 grey pixels, in a strip of 100 bytes.
QByteArray TiffClaimingTooMuch() {
    QByteArray tiff("II*\0", 4);
    const auto le = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i) {
            out += static_cast<char>((value >> (8 * i)) & 0xff);
        }
        return out;
    };
    tiff += le(108, 4) + QByteArray(100, '\0') + le(6, 2);
    const quint32 entries[][3] = {{256, 4, 100000}, {257, 4, 100000}, {258, 3, 8},
                                  {259, 3, 1},      {273, 4, 8},      {279, 4, 100}};
    for (const auto& entry : entries) {
        tiff += le(entry[0], 2) + le(entry[1], 2) + le(1, 4) + le(entry[2], 4);
    }
    return tiff + le(0, 4);
}

}  // namespace

class MapFormatsTest : public WindowTest {
    Q_OBJECT

  private:
    // Loads `name` from the program folder through the window's handler, as Load Map does.
    void Load(const QString& name) {
        form_->RunHandler([this, name] { CoreOf(*form_).LoadMap(ToPath(folder_->Path(name))); });
    }

    // The line a click on pixel (x, y) adds to the map shown.
    QString ClickLine(int x, int y) {
        form_->RunHandler([this, x, y] { CoreOf(*form_).Image1Click(x, y); });
        return FromCore(form_->Core().List.Text(form_->Core().List.Count() - 1));
    }

  private slots:
    void init() {
        window_.Begin();
        StartCalibratedWindow(*folder_, form_, dialog_);
    }
    void cleanup() { window_.End(); }

    void everyFormatOpensAtTheSameSizeAndClicksAlike_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("tolerance");  // per channel: JPEG and lossy WebP are near only
        QTest::newRow("BMP") << "Map.bmp"
                             << "BMP" << 0;
        QTest::newRow("PNG") << "Map.png"
                             << "PNG" << 0;
        QTest::newRow("JPEG, quality 95") << "Map.jpg"
                                          << "JPEG" << 24;
        QTest::newRow("TIFF, uncompressed") << "Map.tif"
                                            << "TIFF" << 0;
        QTest::newRow("TIFF, LZW") << "Map.tiff"
                                   << "TIFF LZW" << 0;
        QTest::newRow("TIFF, Deflate") << "Deflate.tif"
                                       << "GDAL COMPRESS=DEFLATE" << 0;
        QTest::newRow("TIFF, tiled") << "Tiled.tif"
                                     << "GDAL TILED=YES" << 0;
        QTest::newRow("WebP") << "Map.webp"
                              << "WEBP" << 24;
        QTest::newRow("GIF") << "Map.gif"
                             << "GIF" << 255;  // a palette of 256 colours
    }

    void everyFormatOpensAtTheSameSizeAndClicksAlike() {
        QFETCH(QString, name);
        QFETCH(QString, how);
        QFETCH(int, tolerance);
        const QImage picture = MapPicture();
        QVERIFY(Write(picture, folder_->Path("Original.png"), "PNG"));
        const QString path = folder_->Path(name);
        if (how.startsWith("GDAL ") || how == "GIF") {
            QVERIFY(Translate(folder_->Path("Original.png"), path, how.mid(how.indexOf(' ') + 1)));
        } else if (how == "JPEG" || how == "WEBP") {
            QVERIFY(Write(picture, path, how.toLatin1(), 95));
        } else if (how == "TIFF LZW") {
            QVERIFY(Write(picture, path, "TIFF", -1, 1));
        } else {
            QVERIFY(Write(picture, path, how.toLatin1(), -1, 0));
        }
        WriteFile(folder_->Path("Mercator.ini"),
                  CalibratedSettings + CalibratedSection(QFileInfo(path).fileName()));
        // The reference: the same calibration on USA.bmp, which the window started with.
        const QString expected = ClickLine(321, 123);

        Load(name);
        QVERIFY(messages_->messages.empty());
        QCOMPARE(form_->Core().MapName, ToCore(QFileInfo(path).fileName()));
        QCOMPARE(Ui(*form_).Image1->Bitmap().size(), picture.size());
        QVERIFY(!form_->Core().Scaling);
        QCOMPARE(ClickLine(321, 123), expected);
        const QColor shown = Ui(*form_).Image1->Bitmap().pixelColor(500, 20);
        const QColor drawn = picture.pixelColor(500, 20);
        QVERIFY2(std::abs(shown.red() - drawn.red()) <= tolerance &&
                     std::abs(shown.green() - drawn.green()) <= tolerance &&
                     std::abs(shown.blue() - drawn.blue()) <= tolerance,
                 qPrintable(shown.name() + " for " + drawn.name()));
    }

    void damagedAndMislabelledFilesGetTheirMessage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("PNG named .bmp")
            << "Scan.bmp"
            << "this is a PNG image, but its name ends in \".bmp\"; rename it to end in \".png\"";
        QTest::newRow("truncated JPEG") << "Scan.jpg"
                                        << "the file is damaged or truncated";
        QTest::newRow("TIFF claiming 100000 x 100000") << "Scan.tif"
                                                       << "the file is damaged or truncated";
        QTest::newRow("text file named .png") << "Scan.png"
                                              << "this is a text file, not an image";
        QTest::newRow("PDF named .png") << "Atlas.png"
                                        << "this is a PDF document, not an image";
    }

    void damagedAndMislabelledFilesGetTheirMessage() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString path = folder_->Path(name);
        const QImage picture = MapPicture();
        if (name == "Scan.bmp") {
            QVERIFY(Write(picture, path, "PNG"));
        } else if (name == "Scan.jpg") {
            QVERIFY(Write(picture, folder_->Path("Whole.jpg"), "JPEG", 95));
            const QByteArray whole = ReadFile(folder_->Path("Whole.jpg"));
            WriteFile(path, whole.left(whole.size() / 2));
        } else if (name == "Scan.tif") {
            WriteFile(path, TiffClaimingTooMuch());
        } else if (name == "Scan.png") {
            WriteFile(path, "Four Corners; 36 59 56 N; 109 2 42 W\n");
        } else {
            WriteFile(path, "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n");
        }
        const QImage before = Ui(*form_).Image1->MarkedBitmap();
        const int lines = Ui(*form_).LocationList->model()->rowCount();
        ShownMessageBox shown;
        HandleNextModal([&](QWidget* modal) { shown.Record(modal); });
        Load(name);
        QTRY_VERIFY(!shown.text.isEmpty());
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QCOMPARE(shown.text, QStringLiteral("Cannot load the picture \"%1\": %2.")
                                 .arg(QDir::toNativeSeparators(path), reason));
        QCOMPARE(form_->Core().MapName, std::string("USA.bmp"));
        QCOMPARE(Ui(*form_).Image1->MarkedBitmap(), before);
        QCOMPARE(Ui(*form_).LocationList->model()->rowCount(), lines);
        QVERIFY(!form_->Core().Scaling);
    }
};

QTEST_MAIN(MapFormatsTest)
#include "MapFormatsTest.moc"
