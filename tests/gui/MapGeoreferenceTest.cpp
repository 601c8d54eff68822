// A map without a section opens calibrated from the world file beside it: EPSG:3857 named by
// its .prj or aux.xml, or confirmed by the user when nothing names it; another system is named
// in a message and the map stays uncalibrated; a map with a section keeps its own.

#include <QStatusBar>

#include "angles/UAngles.h"
#include "exchange/WorldFile.h"
#include "gui/WindowTestSupport.h"
#include "ui/CoreText.h"
#include "ui/MapOpener.h"

namespace {

// 250 m pixels whose top-left pixel's centre lies at 12.5 E, 55 N-ish in EPSG:3857 metres.
const WorldFileParameters Scan{250, 0, 0, -250, 1391493.6, 7361866.1};

const char* const UtmWkt =
    "PROJCS[\"WGS 84 / UTM zone 33N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\","
    "6378137,298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],"
    "PROJECTION[\"Transverse_Mercator\"],AUTHORITY[\"EPSG\",\"32633\"]]";

}  // namespace

class MapGeoreferenceTest : public WindowTest {
    Q_OBJECT

  private:
    // Writes Scan.png with its world file and, unless empty, `prj` as its Scan.prj.
    void WriteScan(const QByteArray& prj) {
        WriteBitmap(folder_->Path("Scan.bmp"));
        QVERIFY(QImage(folder_->Path("Scan.bmp")).save(folder_->Path("Scan.png"), "PNG"));
        QFile::remove(folder_->Path("Scan.bmp"));
        WriteFile(folder_->Path("Scan.pgw"), QByteArray::fromStdString(WorldFileText(Scan)));
        if (!prj.isEmpty()) {
            WriteFile(folder_->Path("Scan.prj"), prj);
        }
    }

    void Open() { form_->OpenMap(ToPath(folder_->Path("Scan.png"))); }

    // What a click on program pixel (x, y) gives agrees with the world file there.
    void ClicksAgreeWithTheWorldFile(int x, int y) {
        const std::optional<ClickedPointReadout> readout = form_->Core().ClickReadout(x, y);
        QVERIFY(readout);
        const long double longitude = (Scan.C + Scan.A * x) / MetresPerProjectedDegree;
        const long double latitude = InvMercatorY((Scan.F + Scan.E * y) / MetresPerProjectedDegree);
        QVERIFY2(std::fabs(static_cast<double>(readout->Longitude - longitude)) < 1e-9,
                 qPrintable(QString::number(static_cast<double>(readout->Longitude), 'g', 17)));
        QVERIFY2(std::fabs(static_cast<double>(readout->Latitude - latitude)) < 1e-9,
                 qPrintable(QString::number(static_cast<double>(readout->Latitude), 'g', 17)));
    }

  private slots:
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
        QCOMPARE(form_->Core().ScaleLocs[0].LocName, std::string("North-west corner"));
        QCOMPARE(form_->Core().ScaleLocs[1].LocName, std::string("South-east corner"));
        QCOMPARE(form_->Core().ScaleLocs[0].PixelX, 1);
        QCOMPARE(form_->Core().ScaleLocs[0].PixelY, 1);
        QCOMPARE(form_->Core().ScaleLocs[1].PixelX, 638);
        QCOMPARE(form_->Core().ScaleLocs[1].PixelY, 598);
        ClicksAgreeWithTheWorldFile(321, 123);
        ClicksAgreeWithTheWorldFile(0, 599);
        QVERIFY(Ui(*form_).StatusBar->currentMessage().contains("Scan.pgw"));
        // Saved like any calibration: the section holds both points.
        const QByteArray settings = folder_->Settings();
        QVERIFY(settings.contains("[Scan.png]"));
        QVERIFY(settings.contains("Sname2=South-east corner"));
        QVERIFY(settings.contains("X2=638"));
    }

    void auxXmlNamesTheSystemWhenThereIsNoPrj() {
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
        QCOMPARE(messages_->messages.size(), std::size_t(1));
        QVERIFY2(messages_->messages.front().find("WGS 84 / UTM zone 33N") != std::string::npos,
                 messages_->messages.front().c_str());
        QCOMPARE(form_->Core().MapName, std::string("Scan.png"));
        QVERIFY(form_->Core().Scaling);
        QVERIFY(!folder_->Settings().contains("[Scan.png]"));
    }

    void aWorldFileWithoutSystemWaitsForTheUsersAnswer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("calibrated");
        QTest::newRow("EPSG:3857") << "EPSG:3857" << true;
        QTest::newRow("Neither") << "Neither" << false;
    }

    void aWorldFileWithoutSystemWaitsForTheUsersAnswer() {
        QFETCH(QString, answer);
        QFETCH(bool, calibrated);
        WriteScan({});
        QString question;
        HandleNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            question = box->text();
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

    void aMapWithASectionKeepsItsOwnCalibration() {
        WriteScan(QByteArray::fromStdString(EsriWkt()));
        QByteArray section = CalibratedSettings;
        section.replace("[USA.bmp]", "[Scan.png]");
        WriteFile(folder_->Path("Mercator.ini"), CalibratedSettings + section);
        Open();
        QCOMPARE(form_->Core().ScaleLocs[0].LocName, std::string("Cape Alava, WA"));
        QCOMPARE(form_->Core().ScaleLocs[1].PixelX, 600);
    }
};

QTEST_MAIN(MapGeoreferenceTest)
#include "MapGeoreferenceTest.moc"
