// The bundled maps against their shipped calibration: each map is loaded through the window's
// core with a copy of the shipped Mercator.ini, places of known latitude and longitude are placed
// through the program's own mapping, and the bitmap must show the right thing under them (an
// outline on a coast or at a border junction, none in open country, a coloured dot at the places
// the USA map marks).

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "angles/UAngles.h"
#include "support/MessageRecorder.h"
#include "window/MainWindowCore.h"
#include "window/ScreenPort.h"

namespace {

// The generated data/ folder of the source tree.
QString DataDir() {
    return QStringLiteral(QUILLMAP_BUNDLED_DATA);
}

constexpr int ImageAreaWidth = 638;
constexpr int ImageAreaHeight = 649;
// How far a place may land from what the bitmap shows for it.
constexpr int Tolerance = 2;

// Loads the real bitmap so the test can read it; dots the core asks for are not painted, so the
// pixels read are the shipped ones. The entry dialog "returns OK" with whatever Entry holds.
class BitmapScreen : public ScreenPort {
  public:
    void LoadBitmap(const std::string& path) override {
        QImage image(QString::fromStdString(path));
        if (image.isNull()) {
            throw std::runtime_error("cannot load " + path);
        }
        Bitmap = image;
    }
    void DrawDot(int, int, DotColour) override {}
    LocationEntry DialogFields() const override { return Entry; }
    void SetDialogFields(const LocationEntry& fields) override { Entry = fields; }
    bool ExecuteDialog(const std::string&) override { return true; }
    void TextsChanged() override {}

    QImage Bitmap;
    LocationEntry Entry;
};

bool IsOutline(const QImage& image, int x, int y) {
    return image.valid(x, y) && image.pixel(x, y) == qRgb(0, 0, 0);
}

// The smallest square ring (Chebyshev distance) around (x, y) holding an outline pixel, up to
// `limit`; -1 when there is none that close.
int OutlineDistance(const QImage& image, int x, int y, int limit) {
    for (int r = 0; r <= limit; ++r) {
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                if ((std::abs(dx) == r || std::abs(dy) == r) && IsOutline(image, x + dx, y + dy)) {
                    return r;
                }
            }
        }
    }
    return -1;
}

// Outlines leave (x, y) to the north, south, east and west: at every distance 3 to 6 along each
// ray there is an outline pixel within 2 pixels of the ray. A single border line through the
// place runs along only two of those rays.
QString MissingArms(const QImage& image, int x, int y) {
    struct Ray {
        const char* Name;
        int Dx, Dy;
    };
    const Ray rays[] = {{"north", 0, -1}, {"south", 0, 1}, {"east", 1, 0}, {"west", -1, 0}};
    QString missing;
    for (const Ray& ray : rays) {
        bool everyStep = true;
        for (int k = 3; k <= 6 && everyStep; ++k) {
            bool found = false;
            for (int side = -2; side <= 2 && !found; ++side) {
                found = IsOutline(image, x + k * ray.Dx + side * ray.Dy,
                                  y + k * ray.Dy + side * ray.Dx);
            }
            everyStep = found;
        }
        if (!everyStep) {
            missing += QString::fromLatin1(ray.Name) + QLatin1Char(' ');
        }
    }
    return missing;
}

// The first message shown, for a failure text; empty when there was none.
const char* FirstMessage(const MessageRecorder& recorder) {
    return recorder.messages.empty() ? "" : recorder.messages.front().c_str();
}

bool IsDotColour(QRgb pixel) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return !(r == g && g == b);  // neither white, black nor the grey graticule
}

// One map loaded as the program loads it at start-up or through Load Map, with the settings
// file at a temporary copy of the shipped one.
class LoadedMap {
  public:
    explicit LoadedMap(const QString& fileName) {
        const QString ini = folder_.path() + QStringLiteral("/Mercator.ini");
        if (!QFile::copy(DataDir() + QStringLiteral("/Mercator.ini"), ini)) {
            throw std::runtime_error("cannot copy the shipped Mercator.ini");
        }
        QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
        core_ = std::make_unique<MainWindowCore>(screen_, folder_.path().toStdString() + "/");
        core_->DecimalSeparator = [] { return '.'; };
        core_->LoadMap((DataDir() + QLatin1Char('/') + fileName).toStdString());
    }

    MainWindowCore& Core() { return *core_; }
    const QImage& Bitmap() const { return screen_.Bitmap; }

    // Places a named place by the Add a location command; nullopt when the angle texts do not
    // read or the command added no line.
    std::optional<TDefinedloc> Place(const std::string& name, const std::string& latitude,
                                     const std::string& longitude) {
        LocationEntry entry{name, 0, 0};
        if (!StrToAngle(latitude, entry.Latitude) || !StrToAngle(longitude, entry.Longitude)) {
            return std::nullopt;
        }
        screen_.Entry = entry;
        const std::size_t before = core_->List.Count();
        core_->AddlocBtnClick();
        if (core_->List.Count() != before + 1 || !core_->List.Record(before)) {
            return std::nullopt;
        }
        return *core_->List.Record(before);
    }

  private:
    QTemporaryDir folder_;
    BitmapScreen screen_;
    std::unique_ptr<MainWindowCore> core_;
};

enum class Expect { Coast, Junction, OpenCountry };

}  // namespace

Q_DECLARE_METATYPE(Expect)

class ShippedMapsTest : public QObject {
    Q_OBJECT

  private slots:
    void loadsWithShippedCalibration_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<bool>("calibrated");
        QTest::addColumn<QString>("point1");
        QTest::addColumn<QString>("point2");
        QTest::newRow("USA") << "USA.bmp" << true << "San Diego, California"
                             << "Estcourt Station, Maine";
        QTest::newRow("Europe") << "Europe.bmp" << true << "Lisbon"
                                << "Stockholm";
        QTest::newRow("Mexico") << "Mexico.bmp" << false << ""
                                << "";
        QTest::newRow("Canada") << "Canada.bmp" << false << ""
                                << "";
    }

    // A calibrated map comes back calibrated without a click, on scale points that lie on the
    // bitmap; both axes share one scale, as a Mercator map must.
    void loadsWithShippedCalibration() {
        QFETCH(QString, map);
        QFETCH(bool, calibrated);
        QFETCH(QString, point1);
        QFETCH(QString, point2);
        MessageRecorder messages;
        LoadedMap loaded(map);
        MainWindowCore& core = loaded.Core();
        const QImage& bitmap = loaded.Bitmap();
        QVERIFY(bitmap.width() <= ImageAreaWidth && bitmap.height() <= ImageAreaHeight);
        QVERIFY(bitmap.width() >= ImageAreaWidth * 3 / 4);
        QCOMPARE(core.Scaling, !calibrated);
        QVERIFY2(messages.messages.empty(), FirstMessage(messages));
        if (!calibrated) {
            QCOMPARE(core.List.Count(), std::size_t{0});
            return;
        }
        QCOMPARE(QString::fromStdString(core.ScaleLocs[0].LocName), point1);
        QCOMPARE(QString::fromStdString(core.ScaleLocs[1].LocName), point2);
        for (const TDefinedloc& point : core.ScaleLocs) {
            QVERIFY(point.PixelX > 0 && point.PixelX < bitmap.width());
            QVERIFY(point.PixelY > 0 && point.PixelY < bitmap.height());
        }
        QVERIFY(core.XScale > 0 && core.YScale < 0);
        QVERIFY2(std::abs(core.XScale + core.YScale) < 0.01L * core.XScale,
                 qPrintable(QStringLiteral("XScale %1, YScale %2")
                                .arg(static_cast<double>(core.XScale))
                                .arg(static_cast<double>(core.YScale))));
    }

    void placesLandOnWhatTheMapShows_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<Expect>("expect");
        const auto row = [](const char* name, const char* map, const char* lat, const char* lon,
                            Expect expect) { QTest::newRow(name) << map << lat << lon << expect; };
        row("Four Corners", "USA.bmp", "36 59 56 N", "109 2 42 W", Expect::Junction);
        row("Cape Mendocino", "USA.bmp", "40 26 25 N", "124 24 33 W", Expect::Coast);
        row("Point Conception", "USA.bmp", "34 26 54 N", "120 28 14 W", Expect::Coast);
        row("Cape Hatteras", "USA.bmp", "35 13 21 N", "75 32 6 W", Expect::Coast);
        row("Cape Canaveral", "USA.bmp", "28 27 33 N", "80 32 20 W", Expect::Coast);
        row("West Quoddy Head", "USA.bmp", "44 48 55 N", "66 57 3 W", Expect::Coast);
        row("Mouth of the Rio Grande", "USA.bmp", "25 57 24 N", "97 8 44 W", Expect::Coast);
        row("Central Kansas", "USA.bmp", "38 30 0 N", "98 30 0 W", Expect::OpenCountry);
        row("Cabo da Roca", "Europe.bmp", "38 46 51 N", "9 30 2 W", Expect::Coast);
        row("A Coruna", "Europe.bmp", "43 22 17 N", "8 23 45 W", Expect::Coast);
        row("Biarritz", "Europe.bmp", "43 29 0 N", "1 33 30 W", Expect::Coast);
        row("Ostend", "Europe.bmp", "51 13 50 N", "2 55 0 E", Expect::Coast);
        row("Nice", "Europe.bmp", "43 41 40 N", "7 15 50 E", Expect::Coast);
        row("Aberdeen", "Europe.bmp", "57 8 50 N", "2 5 0 W", Expect::Coast);
        row("Land's End", "Europe.bmp", "50 3 58 N", "5 42 52 W", Expect::Coast);
        row("Madrid", "Europe.bmp", "40 25 0 N", "3 42 0 W", Expect::OpenCountry);
    }

    // Coasts and the junction of four states lie under the places' mapped pixels, within the
    // tolerance; open country shows no outline there, so the checks can tell the places apart.
    void placesLandOnWhatTheMapShows() {
        QFETCH(QString, map);
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(Expect, expect);
        MessageRecorder messages;
        LoadedMap loaded(map);
        QVERIFY(!loaded.Core().Scaling);
        const std::optional<TDefinedloc> placed =
            loaded.Place(QTest::currentDataTag(), latitude.toStdString(), longitude.toStdString());
        QVERIFY2(placed, "the place was not added");
        QVERIFY2(messages.messages.empty(), FirstMessage(messages));
        const int x = placed->PixelX, y = placed->PixelY;
        const QImage& bitmap = loaded.Bitmap();
        QVERIFY(bitmap.valid(x, y));
        const int distance = OutlineDistance(bitmap, x, y, Tolerance);
        const QString where = QStringLiteral("at pixel (%1, %2)").arg(x).arg(y);
        if (expect == Expect::OpenCountry) {
            QVERIFY2(distance < 0, qPrintable(QStringLiteral("an outline ") + where));
            return;
        }
        QVERIFY2(distance >= 0, qPrintable(QStringLiteral("no outline within 2 px ") + where));
        if (expect == Expect::Junction) {
            const QString missing = MissingArms(bitmap, x, y);
            QVERIFY2(missing.isEmpty(),
                     qPrintable(QStringLiteral("no outline to the ") + missing + where));
        }
    }

    // The USA map marks both scale points and the Cape Alava / Ballast Key pair with dots of
    // four distinct colours; the scale points sit at their stored pixels, and the shipped list
    // entries for the pair land on their dots.
    void usaDotsMarkTheShippedPlaces() {
        MessageRecorder messages;
        LoadedMap loaded(QStringLiteral("USA.bmp"));
        MainWindowCore& core = loaded.Core();
        const QImage& bitmap = loaded.Bitmap();
        QVERIFY(!core.Scaling);
        struct Marked {
            std::string Name;
            int X, Y;
        };
        std::vector<Marked> marked;
        for (const TDefinedloc& point : core.ScaleLocs) {
            marked.push_back({point.LocName, point.PixelX, point.PixelY});
        }
        for (std::size_t i = 0; i < core.List.Count(); ++i) {
            const TDefinedloc* record = core.List.Record(i);
            QVERIFY(record);
            if (record->LocName.rfind("Cape Alava", 0) == 0 ||
                record->LocName.rfind("Ballast Key", 0) == 0) {
                marked.push_back({record->LocName, record->PixelX, record->PixelY});
            }
        }
        QCOMPARE(marked.size(), std::size_t{4});
        std::set<QRgb> colours;
        for (const Marked& m : marked) {
            QVERIFY2(bitmap.valid(m.X, m.Y) && IsDotColour(bitmap.pixel(m.X, m.Y)), m.Name.c_str());
            colours.insert(bitmap.pixel(m.X, m.Y));
        }
        QCOMPARE(colours.size(), std::size_t{4});
        QVERIFY2(messages.messages.empty(), FirstMessage(messages));
    }
};

QTEST_MAIN(ShippedMapsTest)
#include "ShippedMapsTest.moc"
