// A map without a section opens calibrated from the world file beside it: EPSG:3857 named by
// its .prj or aux.xml, or confirmed by the user when nothing names it; another system is named
// in a message and the map stays uncalibrated; a map with a section keeps its own.

#include <QStatusBar>

#include "angles/UAngles.h"
#include "exchange/WorldFile.h"
#include "gis/BmpRaster.h"
#include "gis/GeoTiff.h"
#include "gis/GeoTiffModule.h"
#include "gui/WindowTestSupport.h"
#include "model/MapProjection.h"
#include "model/PlaneFit.h"
#include "ui/CoreText.h"
#include "ui/MapOpener.h"

namespace {

// 250 m pixels whose top-left pixel's centre lies at 12.5 E, 55 N-ish in EPSG:3857 metres.
const WorldFileParameters Scan{250, 0, 0, -250, 1391493.6, 7361866.1};

// A coordinate system none of the calibrating tests use. The tests look for the PROJCS name in the
// message, so the text before GEOGCS has to stay as it is here.
const char* const UtmWkt =
    "PROJCS[\"WGS 84 / UTM zone 33N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\","
    "6378137,298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],"
    "PROJECTION[\"Transverse_Mercator\"],AUTHORITY[\"EPSG\",\"32633\"]]";

}  // namespace

// Each test starts from a window calibrated on USA.bmp, puts a second map and its companion files
// in the same folder, opens it and looks at the core. Scaling false means the map came up
// calibrated, true that it still waits for a calibration. Ordinary messages collect in messages_,
// while real modal boxes are met by HandleNextModal.
class MapGeoreferenceTest : public WindowTest {
    Q_OBJECT

  private:
    // Writes Scan.png with its world file and, unless empty, `prj` as its Scan.prj.
    void WriteScan(const QByteArray& prj) {
        // WriteBitmap makes a BMP, so the PNG is got by loading that and saving it again. The BMP
        // is then removed, which leaves Scan.png as the one picture of that name beside the world
        // file.
        WriteBitmap(folder_->Path("Scan.bmp"));
        QVERIFY(QImage(folder_->Path("Scan.bmp")).save(folder_->Path("Scan.png"), "PNG"));
        QFile::remove(folder_->Path("Scan.bmp"));
        WriteFile(folder_->Path("Scan.pgw"), QByteArray::fromStdString(WorldFileText(Scan)));
        // An empty `prj` writes no .prj at all rather than an empty one; the tests of the aux.xml
        // and of the user's answer depend on the file being absent.
        if (!prj.isEmpty()) {
            WriteFile(folder_->Path("Scan.prj"), prj);
        }
    }

    // For Scan.png alone; tests of a .bmp or .tif call OpenMapAndWait themselves. Companion files
    // and settings must be written before this.
    void Open() { OpenMapAndWait(*form_, folder_->Path("Scan.png")); }

    // What a click on program pixel (x, y) gives agrees with the world file there.
    void ClicksAgreeWithTheWorldFile(int x, int y) {
        ClicksAgreeWith(Scan, MapProjection::Spherical, x, y);
    }

    // The calibration of the window now against `before`: every place of a grid over the map
    // and beyond it lies at the same program coordinates in both, to 1e-6 pixel.
    void SameCalibrationAs(const ScaleReference& before) {
        // A failing check returns from this helper, not from the test that called it: the test is
        // marked failed but its next lines still run.
        QVERIFY(!form_->Core().Scaling);
        const ScaleReference after = form_->Core().Reference();
        // Steps of 7.5 and 9 are exact in binary, so both end values are reached: latitudes 10,
        // 17.5 to 70 and longitudes -140, -131 to -50, 9 x 11 = 99 places.
        for (long double latitude = 10; latitude <= 70; latitude += 7.5L) {
            for (long double longitude = -140; longitude <= -50; longitude += 9) {
                const BitmapPoint a = AnglesToPoint(latitude, longitude, before);
                const BitmapPoint b = AnglesToPoint(latitude, longitude, after);
                QVERIFY2(std::fabs(static_cast<double>(a.X - b.X)) < 1e-6 &&
                             std::fabs(static_cast<double>(a.Y - b.Y)) < 1e-6,
                         qPrintable(QStringLiteral("at %1, %2: %3 %4 against %5 %6")
                                        .arg(double(latitude))
                                        .arg(double(longitude))
                                        .arg(double(b.X), 0, 'g', 17)
                                        .arg(double(b.Y), 0, 'g', 17)
                                        .arg(double(a.X), 0, 'g', 17)
                                        .arg(double(a.Y), 0, 'g', 17)));
            }
        }
    }

    // What a click on program pixel (x, y) gives agrees with world file `p` in `projection`
    // there (its numbers metres, or degrees for the equirectangular), to 1e-9 degrees.
    void ClicksAgreeWith(const WorldFileParameters& p, MapProjection projection, int x, int y) {
        // The readout is optional, and the check after it keeps the comparisons below from
        // dereferencing an empty one.
        const std::optional<ClickedPointReadout> readout = form_->Core().ClickReadout(x, y);
        QVERIFY(readout);
        // Brings both kinds of world file to degrees: metres are divided by the length of a
        // projected degree, while equirectangular numbers are degrees already and are divided by
        // 1.
        const long double perDegree =
            projection == MapProjection::Equirectangular ? 1.0L : MetresPerProjectedDegree;
        // C and F belong to the centre of pixel (0, 0), so x and y go in without a half-pixel
        // shift. For Scan at (321, 123) the sums are 1391493.6 + 250 * 321 = 1471743.6 and
        // 7361866.1 - 250 * 123 = 7331116.1 metres.
        const long double longitude = (p.C + p.A * x + p.B * y) / perDegree;
        // Longitude is linear in the projected x, but latitude is not linear in y except in the
        // equirectangular case, so it has to go back through the projection.
        const long double latitude =
            UnprojectLatitude(projection, (p.F + p.D * x + p.E * y) / perDegree);
        QVERIFY2(std::fabs(static_cast<double>(readout->Longitude - longitude)) < 1e-9 &&
                     std::fabs(static_cast<double>(readout->Latitude - latitude)) < 1e-9,
                 qPrintable(QStringLiteral("at %1, %2: %3 %4 against %5 %6")
                                .arg(x)
                                .arg(y)
                                .arg(double(readout->Latitude), 0, 'g', 17)
                                .arg(double(readout->Longitude), 0, 'g', 17)
                                .arg(double(latitude), 0, 'g', 17)
                                .arg(double(longitude), 0, 'g', 17)));
    }

    // The calibrated window's map as a GeoTIFF in `crs`, written by the program's own export.
    void WriteOwnGeoTiff(const QString& name, const MapCrs& crs) {
        // Call this while the window still shows USA.bmp: the pixels come from that file and the
        // transform from the window's current reference, and the two must describe the same map.
        const RasterImage raster = ReadBmpFile(ToPath(folder_->Path("USA.bmp")));
        WriteGeoTiff(ToPath(folder_->Path(name)), raster, crs,
                     TransformOf(form_->Core().Reference()));
    }

  private slots:
    // Qt Test runs init and cleanup around every test function and every data row, so files,
    // settings and messages of one case do not reach the next.
    void init() {
        window_.Begin();
        StartCalibratedWindow(*folder_, form_, dialog_);
    }
    void cleanup() { window_.End(); }

    void webMercatorWorldFileCalibratesTheMap() {
        WriteScan(QByteArray::fromStdString(EsriWkt()));
        Open();
        QVERIFY(messages_->messages.empty());
        QVERIFY(!form_->Core().Scaling);
        // These names are given by the opener, not read from a section, so they show that the
        // calibration came from the world file.
        QCOMPARE(form_->Core().ScaleLocs[0].LocName, std::string("North-west corner"));
        QCOMPARE(form_->Core().ScaleLocs[1].LocName, std::string("South-east corner"));
        // The two points lie at (1, 1) and (638, 598), not at pixel (0, 0).
        QCOMPARE(form_->Core().ScaleLocs[0].PixelX, 1);
        QCOMPARE(form_->Core().ScaleLocs[0].PixelY, 1);
        QCOMPARE(form_->Core().ScaleLocs[1].PixelX, 638);
        QCOMPARE(form_->Core().ScaleLocs[1].PixelY, 598);
        ClicksAgreeWithTheWorldFile(321, 123);
        // Pixel (0, 599) lies outside the rectangle between the two points, so this also checks
        // that the calibration holds beyond them.
        ClicksAgreeWithTheWorldFile(0, 599);
        QVERIFY(Ui(*form_).StatusBar->currentMessage().contains("Scan.pgw"));
        // Saved like any calibration: the section holds both points.
        const QByteArray settings = folder_->Settings();
        QVERIFY(settings.contains("[Scan.png]"));
        // The settings number the points from 1: Sname2 and X2 are ScaleLocs[1], whose PixelX is
        // the 638 checked above.
        QVERIFY(settings.contains("Sname2=South-east corner"));
        QVERIFY(settings.contains("X2=638"));
    }

    void auxXmlNamesTheSystemWhenThereIsNoPrj() {
        // With no .prj written, the aux.xml is what names the system. If it were not read, the
        // user would be asked instead.
        WriteScan({});
        WriteFile(folder_->Path("Scan.png.aux.xml"), QByteArray::fromStdString(GdalAuxXml()));
        Open();
        QVERIFY(messages_->messages.empty());
        QVERIFY(!form_->Core().Scaling);
        ClicksAgreeWithTheWorldFile(100, 500);
    }

    void anotherSystemIsNamedAndTheMapStaysUncalibrated() {
        WriteScan(UtmWkt);
        Open();
        // QCOMPARE returns on a mismatch, so front() below is reached only with exactly one
        // message in the list.
        QCOMPARE(messages_->messages.size(), std::size_t(1));
        QVERIFY2(messages_->messages.front().find("WGS 84 / UTM zone 33N") != std::string::npos,
                 messages_->messages.front().c_str());
        // The map is opened and shown all the same; what it lacks is a calibration, and so no
        // section is saved for it.
        QCOMPARE(form_->Core().MapName, std::string("Scan.png"));
        QVERIFY(form_->Core().Scaling);
        QVERIFY(!folder_->Settings().contains("[Scan.png]"));
    }

    void aWorldFileWithoutSystemWaitsForTheUsersAnswer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("calibrated");
        QTest::newRow("EPSG:3857") << "EPSG:3857" << true;
        QTest::newRow("EPSG:4326") << "EPSG:4326" << true;
        QTest::newRow("Neither") << "Neither" << false;
    }

    void aWorldFileWithoutSystemWaitsForTheUsersAnswer() {
        QFETCH(QString, answer);
        QFETCH(bool, calibrated);
        WriteScan({});
        QString question;
        // Set before Open, because the question appears while the map is being opened and has to
        // be answered then. The text is kept in `question` since the box is gone by the time it is
        // checked.
        HandleNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            question = box->text();
            // The row's answer is matched against the button's visible text, so a reworded button
            // needs its data row changed too.
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == answer) {
                    button->click();
                }
            }
        });
        Open();
        QVERIFY2(question.contains("Scan.pgw"), qPrintable(question));
        QCOMPARE(!form_->Core().Scaling, calibrated);
    }

    // The program's own exports, opened as a copy without a section, give back the calibration
    // they were written from.
    void ownWorldFileExportReadsBackToTheSameCalibration() {
        // Taken before the copy is opened, because afterwards Core().Reference() describes the new
        // map.
        const ScaleReference before = form_->Core().Reference();
        // The settings hold a section for USA.bmp but none for Scan.bmp, so the same picture under
        // the new name has to get its calibration from the exported files.
        QVERIFY(QFile::copy(folder_->Path("USA.bmp"), folder_->Path("Scan.bmp")));
        ExportWorldFile(before, ToPath(folder_->Path("Scan.bmp")), ToPath(folder_->Path("")));
        OpenMapAndWait(*form_, folder_->Path("Scan.bmp"));
        QVERIFY(messages_->messages.empty());
        QCOMPARE(form_->Core().MapName, std::string("Scan.bmp"));
        SameCalibrationAs(before);
    }

    void ownGeoTiffExportReadsBackToTheSameCalibration() {
        const ScaleReference before = form_->Core().Reference();
        WriteOwnGeoTiff("Scan.tif", MapCrs{});
        OpenMapAndWait(*form_, folder_->Path("Scan.tif"));
        QVERIFY(messages_->messages.empty());
        QCOMPARE(form_->Core().MapName, std::string("Scan.tif"));
        // The status bar names the source, which shows that the tags were used and not some file
        // beside the map.
        QVERIFY(Ui(*form_).StatusBar->currentMessage().contains("GeoTIFF tags of Scan.tif"));
        SameCalibrationAs(before);
    }

    // Without the GeoTIFF module a GeoTIFF still opens, uncalibrated, with an error box that
    // says what is missing.
    void aGeoTiffOpenedWithoutTheModuleOpensUncalibratedAndSaysWhy() {
        // Written before the module search is redirected, since writing a GeoTIFF needs the module
        // as much as reading one does.
        WriteOwnGeoTiff("Scan.tif", MapCrs{});
        QVERIFY(QDir(folder_->Path(".")).mkdir("empty"));
        // The trailing slash matters: the folder is quoted in the expected message exactly as it
        // is spelled here.
        const std::string empty = folder_->Folder() + "empty/";
        LookForGeoTiffModuleIn(std::vector<std::string>{empty});
        ShownMessageBox shown;
        HandleNextModal([&shown](QWidget* modal) { shown.Record(modal); });
        OpenMapAndWait(*form_, folder_->Path("Scan.tif"));
        // Put back before the first check: a failing check returns from the test at once and would
        // leave the empty folder in force for the GeoTIFF tests that follow.
        LookForGeoTiffModuleIn(std::nullopt);
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QCOMPARE(shown.text, QString::fromStdString("GeoTIFF files cannot be written or read: "
                                                    "quillmap-geotiff.so is in none of " +
                                                    empty + "."));
        QCOMPARE(form_->Core().MapName, std::string("Scan.tif"));
        QVERIFY(form_->Core().Scaling);
        QVERIFY(!folder_->Settings().contains("[Scan.tif]"));
    }

    // A GeoTIFF's own tags come before a world file beside it.
    void geoTiffTagsComeBeforeAWorldFile() {
        const ScaleReference before = form_->Core().Reference();
        WriteOwnGeoTiff("Scan.tif", MapCrs{});
        // This world file places the map near 12.5 E, 55 N, far from where the tags put it, so
        // using it by mistake would miss the 1e-6 pixel limit by a wide margin.
        WriteFile(folder_->Path("Scan.tfw"), QByteArray::fromStdString(WorldFileText(Scan)));
        OpenMapAndWait(*form_, folder_->Path("Scan.tif"));
        SameCalibrationAs(before);
    }

    void aGeoTiffInAnotherSystemIsNamedAndStaysUncalibrated() {
        // Only the label is UTM; the transform written is still that of USA.bmp. The test is about
        // the system's code and name, not about UTM coordinates.
        WriteOwnGeoTiff("Utm.tif",
                        MapCrs{MapProjection::Spherical, 32633, "WGS 84 / UTM zone 33N"});
        OpenMapAndWait(*form_, folder_->Path("Utm.tif"));
        QCOMPARE(messages_->messages.size(), std::size_t(1));
        QVERIFY2(messages_->messages.front().find("WGS 84 / UTM zone 33N (EPSG:32633)") !=
                     std::string::npos,
                 messages_->messages.front().c_str());
        QCOMPARE(form_->Core().MapName, std::string("Utm.tif"));
        QVERIFY(form_->Core().Scaling);
        QVERIFY(!folder_->Settings().contains("[Utm.tif]"));
    }

    // World files in each system the fit knows, turned, sheared or not: the map is fitted in
    // the file's projection through its corners, every corner on its pixel.
    void everyKnownSystemAndTurnCalibrates_data() {
        // The columns follow the order of a world file's lines, A, D, B, E, C, F, which is also
        // the order of WorldFileParameters.
        QTest::addColumn<QByteArray>("prj");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("d");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("e");
        QTest::addColumn<double>("c");
        QTest::addColumn<double>("f");
        QTest::addColumn<int>("projection");
        QTest::addColumn<int>("transform");
        QTest::addColumn<QString>("system");
        // Turned by 0.2 radians, the pixel's sides are (245.0, 49.7) and (49.7, -245.0) metres:
        // still 250 long and at right angles, hence a conformal fit.
        const double turnCos = 250 * std::cos(0.2);
        const double turnSin = 250 * std::sin(0.2);
        QTest::newRow("EPSG:3857 turned")
            << QByteArray::fromStdString(EsriWkt()) << turnCos << turnSin << turnSin << -turnCos
            << 1391493.6 << 7361866.1 << int(MapProjection::Spherical)
            << int(FitTransform::Conformal) << "EPSG:3857";
        // The sides (250, 0) and (60, -250) are not at right angles, which a conformal fit cannot
        // reproduce, so an affine one is expected.
        QTest::newRow("EPSG:3857 sheared")
            << QByteArray::fromStdString(EsriWkt()) << 250.0 << 0.0 << 60.0 << -250.0 << 1391493.6
            << 7361866.1 << int(MapProjection::Spherical) << int(FitTransform::Affine)
            << "EPSG:3857";
        QTest::newRow("EPSG:3395")
            << QByteArray::fromStdString(EsriWkt(MapProjection::Ellipsoidal)) << 250.0 << 0.0 << 0.0
            << -250.0 << 1391493.6 << 7361866.1 << int(MapProjection::Ellipsoidal)
            << int(FitTransform::Axis) << "EPSG:3395";
        // The numbers are degrees here: 0.01 a pixel from 12.5 E, 55 N, so pixel (638, 598) lies
        // at 18.88 E, 49.02 N.
        QTest::newRow("EPSG:4326")
            << QByteArray::fromStdString(CrsWkt(MapProjection::Equirectangular)) << 0.01 << 0.0
            << 0.0 << -0.01 << 12.5 << 55.0 << int(MapProjection::Equirectangular)
            << int(FitTransform::Axis) << "EPSG:4326";
        QTest::newRow("EPSG:4326 turned")
            << QByteArray::fromStdString(EsriWkt(MapProjection::Equirectangular))
            << 0.01 * std::cos(0.1) << 0.01 * std::sin(0.1) << 0.01 * std::sin(0.1)
            << -0.01 * std::cos(0.1) << 12.5 << 55.0 << int(MapProjection::Equirectangular)
            << int(FitTransform::Conformal) << "EPSG:4326";
    }
    void everyKnownSystemAndTurnCalibrates() {
        QFETCH(QByteArray, prj);
        QFETCH(double, a);
        QFETCH(double, d);
        QFETCH(double, b);
        QFETCH(double, e);
        QFETCH(double, c);
        QFETCH(double, f);
        QFETCH(int, projection);
        QFETCH(int, transform);
        QFETCH(QString, system);
        const WorldFileParameters world{a, d, b, e, c, f};
        WriteBitmap(folder_->Path("Scan.bmp"));
        QVERIFY(QImage(folder_->Path("Scan.bmp")).save(folder_->Path("Scan.png"), "PNG"));
        WriteFile(folder_->Path("Scan.pgw"), QByteArray::fromStdString(WorldFileText(world)));
        WriteFile(folder_->Path("Scan.prj"), prj);
        Open();
        // The description may be evaluated even when the check passes, and front() on an empty
        // vector is undefined, hence the choice between the two texts.
        QVERIFY2(messages_->messages.empty(),
                 messages_->messages.empty() ? "" : messages_->messages.front().c_str());
        const MainWindowCore& core = form_->Core();
        QVERIFY(!core.Scaling);
        QCOMPARE(int(core.Projection), projection);
        QCOMPARE(int(core.Transform), transform);
        // An axis-aligned map is settled by its two ScaleLocs points and has no control points; a
        // turned or sheared one gets two.
        QCOMPARE(core.ControlPoints.size(),
                 std::size_t(transform == int(FitTransform::Axis) ? 0 : 2));
        QVERIFY(core.FitResult);
        for (const PointResidual& residual : core.FitResult->Points) {
            QVERIFY2(residual.Pixels < 1e-6,
                     qPrintable(QString::number(double(residual.Pixels), 'g', 6)));
        }
        // The first entry is spelled std::pair so that the list's element type can be deduced; the
        // bare braces take it over. (0, 599) and (639, 0) test the fit outside the two scale
        // points.
        for (const auto& [x, y] : {std::pair{321, 123}, {0, 599}, {639, 0}, {638, 598}}) {
            ClicksAgreeWith(world, MapProjection(projection), x, y);
        }
        QVERIFY(Ui(*form_).StatusBar->currentMessage().endsWith("(" + system + ")"));
        // Control points are saved exactly when the fit uses them, so the key must be missing for
        // the axis-aligned rows.
        QVERIFY(folder_->Settings().contains("Control01=") ==
                (transform != int(FitTransform::Axis)));
    }

    void aMapWithASectionKeepsItsOwnCalibration() {
        WriteScan(QByteArray::fromStdString(EsriWkt()));
        // A renamed copy of the USA.bmp section, added after the original, gives Scan.png a
        // calibration that differs from its world file.
        QByteArray section = CalibratedSettings;
        section.replace("[USA.bmp]", "[Scan.png]");
        WriteFile(folder_->Path("Mercator.ini"), CalibratedSettings + section);
        Open();
        // The section's own name and pixel 600 must survive; "North-west corner" and 638 would
        // mean that the world file had replaced them.
        QCOMPARE(form_->Core().ScaleLocs[0].LocName, std::string("Cape Alava, WA"));
        QCOMPARE(form_->Core().ScaleLocs[1].PixelX, 600);
    }
};

QTEST_MAIN(MapGeoreferenceTest)
#include "MapGeoreferenceTest.moc"
