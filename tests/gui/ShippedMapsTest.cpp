// The bundled maps against their shipped calibration and the generator's own data: each map is
// loaded through the window's core with a copy of the shipped Mercator.ini, places of known
// latitude and longitude are placed through the program's own mapping, and the bitmap must show
// the right thing under them (an outline on a coast or at a border junction, none in open
// country, a ring around each place the generator marks). The calibration itself is measured
// against the frame the generator drew each map in.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "MapCatalogue.h"
#include "MapRenderer.h"
#include "angles/UAngles.h"
#include "model/Calibration.h"
#include "model/LocationLine.h"
#include "support/MessageRecorder.h"
#include "ui/KestrinUtils.h"
#include "window/MainWindowCore.h"
#include "window/ScreenPort.h"

namespace {

// The generated data/ folder of the source tree.
QString DataDir() {
    return QStringLiteral(QUILLMAP_BUNDLED_DATA);
}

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
    void ClearMarks() override {}
    bool ConfirmRescale(const std::string&) override { return true; }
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

struct MappedFigures {
    int FarthestPixel = 0;          // from the pixel that stands for a place, along either axis
    long double FarthestExact = 0;  // from the place's exact position
};

// Every place of PlacesToCheck through the program's re-projection with `reference`.
MappedFigures MapPlaces(const ScaleReference& reference, const MapLayout& layout,
                        const MapFrame& frame) {
    MappedFigures figures;
    for (const LatLong& place : PlacesToCheck(layout, frame)) {
        const PixelPosition mapped =
            ReprojectPixel(MercatorX(place.Longitude), MercatorY(place.Latitude), reference);
        const ExactPixel exact = frame.ToPixel(place);
        figures.FarthestPixel =
            std::max({figures.FarthestPixel, std::abs(mapped.X - frame.Column(place.Longitude)),
                      std::abs(mapped.Y - frame.Row(place.Latitude))});
        figures.FarthestExact = std::max(
            {figures.FarthestExact, std::fabs(mapped.X - exact.X), std::fabs(mapped.Y - exact.Y)});
    }
    return figures;
}

// "31 47 0 N": whole degrees, minutes and seconds and the hemisphere, as the Introduction gives
// a place for typing.
std::string DmsText(long double angle, char positive, char negative) {
    const long long seconds = std::llround(std::fabs(angle) * 3600);
    return std::to_string(seconds / 3600) + " " + std::to_string(seconds / 60 % 60) + " " +
           std::to_string(seconds % 60) + " " + (angle < 0 ? negative : positive);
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

    // A first calibration as the Introduction suggests it: both places typed into the scale-point
    // boxes, Rescale, then a click at the pixel each ring marks.
    void CalibrateAtTheRings(const MapLayout& layout, const MapFrame& frame) {
        const auto line = [](const NamedPlace& p) {
            return LocationLineText(p.Name, p.Where.Latitude, p.Where.Longitude);
        };
        core_->ScaleLoc1Text = line(*layout.Calibration[0]);
        core_->ScaleLoc2Text = line(*layout.Calibration[1]);
        core_->RescaleBtnClick();
        for (const NamedPlace* place : layout.Calibration) {
            core_->Image1Click(frame.Column(place->Where.Longitude),
                               frame.Row(place->Where.Latitude));
        }
    }

  private:
    QTemporaryDir folder_;
    BitmapScreen screen_;
    std::unique_ptr<MainWindowCore> core_;
};

enum class Expect { Coast, Junction, OpenCountry };

}  // namespace

Q_DECLARE_METATYPE(Expect)

// The help text lives in the window's static library.
static void InitialiseResources() {
    Q_INIT_RESOURCE(QuillmapResources);
}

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
        QTest::newRow("World") << "World.bmp" << true << "Cabo da Roca"
                               << "Cape Dezhnev";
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
        const MapLayout& layout = LayoutNamed(map.toStdString());
        QVERIFY(bitmap.width() <= layout.MaxWidth && bitmap.height() <= layout.MaxHeight);
        QVERIFY(bitmap.width() >= layout.MaxWidth * 3 / 4);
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
        row("Cape Farewell", "World.bmp", "59 46 0 N", "43 55 0 W", Expect::Coast);
        row("Cape of Good Hope", "World.bmp", "34 21 29 S", "18 28 19 E", Expect::Coast);
        row("Cape Horn", "World.bmp", "55 58 47 S", "67 16 18 W", Expect::Coast);
        row("Sahara", "World.bmp", "19 0 0 N", "18 30 0 E", Expect::OpenCountry);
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

    void calibrationMatchesTheFrame_data() { MapRows(); }

    // The generator fitted each frame so that both calibration places lie on whole pixels; the
    // shipped settings (or, on a map without them, clicks at the pixels its rings mark) then give
    // the program one scale for both axes, and every place lands within a pixel of where the map
    // draws it. The frame moved by less than a pixel from the fitted window, and settings saved
    // with the earlier maps still place everything within a pixel.
    void calibrationMatchesTheFrame() {
        QFETCH(QString, map);
        const MapLayout& layout = LayoutNamed(map.toStdString());
        const MapFrame frame = FrameOf(layout);
        const long double displacement = frame.Displacement(FittedFrameOf(layout));
        QVERIFY(displacement < 1);
        MessageRecorder messages;
        LoadedMap loaded(map);
        MainWindowCore& core = loaded.Core();
        if (!layout.ShipsCalibration) {
            loaded.CalibrateAtTheRings(layout, frame);
        }
        QVERIFY(!core.Scaling);
        QVERIFY2(messages.messages.empty(), FirstMessage(messages));

        long double pointMiss = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            const NamedPlace& place = *layout.Calibration[k];
            const TDefinedloc& point = core.ScaleLocs[k];
            if (layout.ShipsCalibration) {
                QCOMPARE(QString::fromStdString(point.LocName), QString::fromStdString(place.Name));
            }
            const ExactPixel exact = frame.ToPixel(place.Where);
            QCOMPARE(point.PixelX, frame.Column(place.Where.Longitude));
            QCOMPARE(point.PixelY, frame.Row(place.Where.Latitude));
            pointMiss = std::max(
                {pointMiss, std::fabs(exact.X - point.PixelX), std::fabs(exact.Y - point.PixelY)});
        }
        QVERIFY(pointMiss <= CalibrationTolerance);
        const long double ratio = core.XScale / -core.YScale;
        QVERIFY2(
            std::fabs(ratio - 1) <= 0.0005L,
            qPrintable(
                QStringLiteral("x/y scale ratio %1").arg(static_cast<double>(ratio), 0, 'f', 6)));

        const ScaleReference reference{core.XScale,   core.YScale,    core.RefProjX,
                                       core.RefProjY, core.RefPixelX, core.RefPixelY};
        const MappedFigures mapped = MapPlaces(reference, layout, frame);
        QVERIFY(mapped.FarthestPixel <= 1);  // the truncation toward scale point 2 stays
        QString earlierFigure = QStringLiteral("none shipped");
        if (const std::optional<ScaleReference> earlier = EarlierCalibration(layout)) {
            const int farthest = MapPlaces(*earlier, layout, frame).FarthestPixel;
            QVERIFY(farthest <= 1);
            earlierFigure = QStringLiteral("within %1 px").arg(farthest);
        }
        qInfo(
            "%s: scale %.6Lf px/deg, x/y ratio %.6Lf, scale points within %.4Lf px of whole "
            "pixels, frame moved %.3Lf px, places mapped within %d px of their pixels and "
            "%.3Lf px of their exact positions; earlier settings %s",
            qPrintable(map), frame.Scale(), ratio, pointMiss, displacement, mapped.FarthestPixel,
            mapped.FarthestExact, qPrintable(earlierFigure));
    }

    void ringsSitOnTheirPlaces_data() { MapRows(); }

    // Each ring is centred on the pixel that stands for its place and leaves that pixel and its
    // neighbours as the map draws them; outlines run through it unbroken. The rings of one map
    // differ in colour.
    void ringsSitOnTheirPlaces() {
        QFETCH(QString, map);
        const MapLayout& layout = LayoutNamed(map.toStdString());
        const MapFrame frame = FrameOf(layout);
        const QImage bitmap(DataDir() + QLatin1Char('/') + map);
        QCOMPARE(bitmap.size(), QSize(frame.Width(), frame.Height()));
        std::set<QRgb> colours;
        for (const Ring& ring : layout.Rings) {
            const QRgb colour = qRgb(ring.Colour.Red, ring.Colour.Green, ring.Colour.Blue);
            colours.insert(colour);
            const int cx = frame.Column(ring.Place.Where.Longitude);
            const int cy = frame.Row(ring.Place.Where.Latitude);
            for (int dy = -RingReach - 1; dy <= RingReach + 1; ++dy) {
                for (int dx = -RingReach - 1; dx <= RingReach + 1; ++dx) {
                    if (!bitmap.valid(cx + dx, cy + dy)) {
                        continue;
                    }
                    const int d = dx * dx + dy * dy;
                    const bool onRing = d >= RingInnerSquared && d <= RingOuterSquared;
                    const QRgb pixel = bitmap.pixel(cx + dx, cy + dy);
                    const bool outline = pixel == OutlineColour.rgb();
                    QVERIFY2(onRing ? pixel == colour || outline : pixel != colour,
                             qPrintable(QStringLiteral("%1 at offset (%2, %3)")
                                            .arg(QString::fromStdString(ring.Place.Name))
                                            .arg(dx)
                                            .arg(dy)));
                }
            }
        }
        QCOMPARE(colours.size(), layout.Rings.size());
    }

    // The maps without scale points suggest theirs in the Introduction, by latitude and
    // longitude as the user types them.
    void introductionNamesTheCalibrationPlaces() {
        InitialiseResources();
        QFile file(QStringLiteral(":/Introduction.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::string help = ReformatMemoText(file.readAll().toStdString());
        for (const MapLayout& layout : Maps()) {
            if (layout.ShipsCalibration) {
                continue;
            }
            for (const NamedPlace* place : layout.Calibration) {
                const std::string where = DmsText(place->Where.Latitude, 'N', 'S') + ", " +
                                          DmsText(place->Where.Longitude, 'E', 'W');
                QVERIFY2(help.find(where) != std::string::npos, where.c_str());
            }
        }
    }

  private:
    static void MapRows() {
        QTest::addColumn<QString>("map");
        for (const MapLayout& layout : Maps()) {
            QTest::newRow(layout.FileName.c_str()) << QString::fromStdString(layout.FileName);
        }
    }
};

QTEST_MAIN(ShippedMapsTest)
#include "ShippedMapsTest.moc"
