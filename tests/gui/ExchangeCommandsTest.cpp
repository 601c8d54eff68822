// File > Export and Import on the real window: the items follow the calibration, the dialogs
// ask before a file is replaced, and what they write or add is what the exchange layer makes.

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "exchange/PlaceExport.h"
#include "exchange/WorldFile.h"
#include "gis/ControlPointFiles.h"
#include "gis/GeoTiff.h"
#include "gis/GeoTiffModule.h"
#include "gui/MapDepths.h"
#include "gui/WindowTestSupport.h"
#include "support/MessageRecorder.h"
#include "ui/ExchangeCommands.h"
#include "ui/LocationListView.h"
#include "ui/UGetLocDlg.h"
#include "ui/U_Quillmap.h"

namespace {
// Answers the next message box with `button`.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text = nullptr) {
    // The pointer is copied, not the string, so a caller that passes `text` must keep it alive
    // until the box has been answered.
    HandleNextModal([button, text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        if (text != nullptr) {
            *text = box->text();
        }
        // `button` has to be one that the box offers, because button() returns null for others.
        box->button(button)->click();
    });
}

// Types `path` into the next file dialog and presses its accept button, as a user does; a
// dialog that stays open after that (a refused replacement) is then cancelled.
void ChooseInNextDialog(const QString& path, const char* name) {
    // `path` is copied because the dialog opens after this function has returned. `name` is kept
    // as a pointer, so it must outlive the call, as the string literals passed here do.
    HandleNextModal([path, name](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        // The object name tells which command opened the dialog, so a wrong one fails here before
        // it is given a path.
        QCOMPARE(dialog->objectName(), QString::fromLatin1(name));
        // This is the name of the edit inside Qt's own file dialog; a native platform dialog has
        // no such child.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(path);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own handling still runs, including its question about replacing a file.
        static_cast<QDialog*>(dialog)->accept();
    });
}
}  // namespace

// Expected contents are made by calling the same export functions on the same core, so these tests
// cover the path from menu item through dialog to file and message, not the formats themselves.
// Tests that go through a file dialog queue its answer first and then trigger the action.
class ExchangeCommandsTest : public WindowTest {
    Q_OBJECT

  private:
    // The exchange commands whose enabled state is tested together. A new command has to be added
    // here to be covered by that test.
    QList<QAction*> Actions() const {
        QList<QAction*> actions;
        for (const char* name :
             {"ExportWorldFileAction", "ExportGeoTiffAction", "ExportPointsAction",
              "ExportVrtAction", "ExportGeoJsonAction", "ExportCsvAction", "ImportPlacesAction"}) {
            actions << Named<QAction>(*form_, name);
        }
        return actions;
    }

  private slots:
    // No window is opened here, because the first test needs one without a calibration; each test
    // starts its own.
    void init() { window_.Begin(); }
    void cleanup() { window_.End(); }

    void itemsAreUsableOnlyOnACalibratedMap() {
        // Only the bitmap is written, with no settings for it, so the window starts out waiting
        // for scale points.
        WriteBitmap(folder_->Path("USA.bmp"));
        form_ = std::make_unique<TForm1>(folder_->Folder());
        StartWindow(*form_);
        QVERIFY(form_->Core().Scaling);  // a new map, waiting for its scale points
        for (QAction* action : Actions()) {
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
            QVERIFY(Ui(*form_).FileMenu->actions().contains(action));
        }
        StartCalibratedWindow(*folder_, form_, dialog_);
        for (QAction* action : Actions()) {
            QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
        }
        // The third state: a calibrated map that is being rescaled must lose the commands again.
        // The question is answered in advance because the click on Rescale raises it.
        AnswerNextQuestion();
        QTest::mouseClick(Ui(*form_).RescaleBtn, Qt::LeftButton);  // scaling again
        for (QAction* action : Actions()) {
            QVERIFY(!action->isEnabled());
        }
    }

    void geoJsonExportAsksBeforeReplacing() {
        StartCalibratedWindow(*folder_, form_, dialog_);
        const QString target = folder_->Path("USA.geojson");
        // The content "old" shows afterwards whether the file was replaced.
        WriteFile(target, "old");
        ChooseInNextDialog(target, "ExportGeoJsonDlg");
        // Two modals come in turn: the file dialog, then the question it raises on accepting. The
        // zero timer fires only when an event loop runs, which first happens inside trigger(), so
        // the second answer is registered after the first.
        QTimer::singleShot(0, [] { AnswerNextBox(QMessageBox::No); });
        Ui(*form_).Get<QAction>("ExportGeoJsonAction")->trigger();
        QCOMPARE(ReadFile(target), QByteArray("old"));

        // An answer serves one dialog only, so both are queued again for the second attempt.
        ChooseInNextDialog(target, "ExportGeoJsonDlg");
        QTimer::singleShot(0, [] { AnswerNextBox(QMessageBox::Yes); });
        Ui(*form_).Get<QAction>("ExportGeoJsonAction")->trigger();
        QCOMPARE(ReadFile(target),
                 QByteArray::fromStdString(PlacesToGeoJson(form_->Core().List).Bytes));
        // The whole list is compared, which also shows that the refused export reported nothing.
        QCOMPARE(messages_->messages,
                 std::vector<std::string>{"3 places written to " + target.toStdString() + "."});
    }

    // GeoTIFF, points file and VRT: each dialog's file holds what the gis layer makes of the map
    // file and the calibration, and the message names it.
    void gisExportsWriteWhatTheCoreMakes() {
        StartCalibratedWindow(*folder_, form_, dialog_);
        // Taken once for the three exports, since none of them changes the calibration.
        const MapGeoreference g = GeoreferenceOf(form_->Core());
        const QString tif = folder_->Path("map.tif");
        ChooseInNextDialog(tif, "ExportGeoTiffDlg");
        Ui(*form_).Get<QAction>("ExportGeoTiffAction")->trigger();
        // The expected pixels are read from the map file and not from the canvas, where places are
        // drawn as red marks.
        QCOMPARE(ReadFile(tif), QByteArray::fromStdString(GeoTiffBytes(
                                    ReadBmpFile(form_->Core().MapPath), g.Crs, g.Transform)));
        const QString points = folder_->Path("map.points");
        ChooseInNextDialog(points, "ExportPointsDlg");
        Ui(*form_).Get<QAction>("ExportPointsAction")->trigger();
        QCOMPARE(ReadFile(points), QByteArray::fromStdString(PointsFileText(g)));
        const QString vrt = folder_->Path("map.vrt");
        ChooseInNextDialog(vrt, "ExportVrtDlg");
        Ui(*form_).Get<QAction>("ExportVrtAction")->trigger();
        // The VRT is made from the bitmap's layout and file name, without its pixels, unlike the
        // GeoTIFF above.
        QCOMPARE(ReadFile(vrt), QByteArray::fromStdString(VrtText(
                                    g, ReadBmpFileLayout(form_->Core().MapPath), "USA.bmp", true)));
        QCOMPARE(messages_->messages,
                 (std::vector<std::string>{"GeoTIFF written: " + tif.toStdString() + ".",
                                           "Control points written: " + points.toStdString() + ".",
                                           "GDAL VRT written: " + vrt.toStdString() + "."}));
    }

    // Without its GeoTIFF module the export says in an error box what is missing, writes
    // nothing and leaves the window working: once the module is found again, it exports.
    void geoTiffExportWithoutItsModuleSaysWhatIsMissing() {
        StartCalibratedWindow(*folder_, form_, dialog_);
        // The folder exists but holds no module, so the search runs and finds nothing. The path
        // ends in a slash, as Folder() does, and the error text repeats it in that form.
        QVERIFY(QDir(folder_->Path(".")).mkdir("empty"));
        const std::string empty = folder_->Folder() + "empty/";
        LookForGeoTiffModuleIn(std::vector<std::string>{empty});
        const QString tif = folder_->Path("map.tif");
        ChooseInNextDialog(tif, "ExportGeoTiffDlg");
        ShownMessageBox shown;
        QTimer::singleShot(0, [&shown] { HandleNextModal([&](QWidget* m) { shown.Record(m); }); });
        Ui(*form_).Get<QAction>("ExportGeoTiffAction")->trigger();
        // Restores the usual search before any check, because a failed check returns at once and
        // would leave later tests looking in the empty folder.
        LookForGeoTiffModuleIn(std::nullopt);
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QCOMPARE(shown.text, QString::fromStdString("GeoTIFF files cannot be written or read: "
                                                    "quillmap-geotiff.so is in none of " +
                                                    empty + "."));
        // The file name had already been accepted in the dialog, so this shows that not even an
        // empty file was created.
        QVERIFY(!QFile::exists(tif));
        QVERIFY(messages_->messages.empty());

        ChooseInNextDialog(tif, "ExportGeoTiffDlg");
        Ui(*form_).Get<QAction>("ExportGeoTiffAction")->trigger();
        // These four bytes open a little-endian TIFF file. The length is given because the last
        // byte is zero; without it the array would end after three.
        QVERIFY(ReadFile(tif).startsWith(QByteArray("II*\0", 4)));
        QCOMPARE(messages_->messages,
                 std::vector<std::string>{"GeoTIFF written: " + tif.toStdString() + "."});
    }

    void csvExportCountsTheLinesLeftOut() {
        StartCalibratedWindow(*folder_, form_, dialog_);
        CoreOf(*form_).List.Append("Broken; 12");  // a line that did not read: no record
        const QString target = folder_->Path("places.csv");
        ChooseInNextDialog(target, "ExportCsvDlg");
        Ui(*form_).Get<QAction>("ExportCsvAction")->trigger();
        QCOMPARE(ReadFile(target),
                 QByteArray::fromStdString(PlacesToCsv(form_->Core().List).Bytes));
        // The list now has four lines: the three calibrated places are written, and the broken one
        // is only counted.
        QCOMPARE(messages_->messages,
                 std::vector<std::string>{"3 places written to " + target.toStdString() +
                                          "; 1 line without a place was left out."});
    }

    void importAddsThePlacesOrNothing() {
        StartCalibratedWindow(*folder_, form_, dialog_);
        const QByteArray before = folder_->Settings();
        // Rows count from the header: it is row 1, A is row 2 and B, with its unreadable "x", is
        // row 3. A reads correctly but must not be added either.
        WriteFile(folder_->Path("bad.csv"), "name,latitude,longitude\nA,1,2\nB,x,2\n");
        ChooseInNextDialog(folder_->Path("bad.csv"), "ImportPlacesDlg");
        Ui(*form_).Get<QAction>("ImportPlacesAction")->trigger();
        QCOMPARE(form_->Core().List.Count(), std::size_t{3});
        QCOMPARE(folder_->Settings(), before);
        QCOMPARE(messages_->messages.size(), std::size_t{1});
        QVERIFY(messages_->messages[0].find(": row 3: the latitude does not read") !=
                std::string::npos);

        // The two rows use both notations, letters and signed decimals. "100 W" is stored as -100,
        // and 30.5 as 30 degrees 30 minutes, since half a degree is 30 minutes.
        WriteFile(folder_->Path("good.csv"), "name,latitude,longitude\nA,40 N,100 W\nB,30.5,-90\n");
        ChooseInNextDialog(folder_->Path("good.csv"), "ImportPlacesDlg");
        Ui(*form_).Get<QAction>("ImportPlacesAction")->trigger();
        QCOMPARE(form_->Core().List.Count(), std::size_t{5});
        QCOMPARE(form_->Core().List.Text(3), std::string("A;   40  0  0 ;  -100  0  0 "));
        QCOMPARE(form_->Core().List.Text(4), std::string("B;   30 30  0 ;  -90  0  0 "));
        QCOMPARE(Ui(*form_).LocationList->model()->rowCount(), 5);
        // The imported places follow the three existing ones, so B at index 4 becomes ListItem05.
        QVERIFY(folder_->Settings().contains("ListItem05=B;   30 30  0 ;  -90  0  0 \r\n"));
        // The message of the failed import is still first in the list, so the last one is
        // compared.
        QCOMPARE(messages_->messages.back(),
                 "2 places imported from " + folder_->Path("good.csv").toStdString() + ".");
    }

    void worldFileGoesBesideTheBitmapAndAsksBeforeReplacing() {
        StartCalibratedWindow(*folder_, form_, dialog_);
        // No dialog is answered here: with a writable folder and no earlier files, the export
        // finds its place without asking.
        Ui(*form_).Get<QAction>("ExportWorldFileAction")->trigger();
        const QByteArray worldFile = ReadFile(folder_->Path("USA.bpw"));
        QCOMPARE(worldFile,
                 QByteArray::fromStdString(WorldFileText(WorldFileFor(form_->Core().Reference()))));
        QVERIFY(QFile::exists(folder_->Path("USA.prj")));
        QVERIFY(QFile::exists(folder_->Path("USA.bmp.aux.xml")));

        // Only one of the three files is altered, but the question names all three because all of
        // them exist. Answering No must leave the altered one as it is.
        WriteFile(folder_->Path("USA.bpw"), "old");
        QString question;
        AnswerNextBox(QMessageBox::No, &question);
        Ui(*form_).Get<QAction>("ExportWorldFileAction")->trigger();
        QCOMPARE(ReadFile(folder_->Path("USA.bpw")), QByteArray("old"));
        QVERIFY2(question.startsWith("USA.bpw, USA.prj, USA.bmp.aux.xml already exist"),
                 qPrintable(question));
        AnswerNextBox(QMessageBox::Yes);
        Ui(*form_).Get<QAction>("ExportWorldFileAction")->trigger();
        // The calibration has not changed, so Yes must bring back the same bytes as the first
        // export.
        QCOMPARE(ReadFile(folder_->Path("USA.bpw")), worldFile);
    }

    // A map kept at its own depth exports as any other: its world file beside it, and a
    // GeoTIFF of its own pixels that keeps a palette where the map has one (a grey ramp for
    // greyscale).
    void mapsOfEveryDepthExport_data() {
        AddDepthColumns();
        AddDepthRows();
    }

    void mapsOfEveryDepthExport() {
        const DepthRow row = WriteDepthRow(QDir(folder_->Path(".")), QSize(640, 600));
        // An empty path means there is no map file to test with, so the row stops before a window
        // is opened.
        QVERIFY(!row.path.isEmpty());
        const int kept = row.kept;
        StartCalibratedWindow(*folder_, form_, dialog_);
        QByteArray section = CalibratedSettings;
        // Copies the calibration under this row's file name. It is written before the map is
        // opened, so that the map comes up calibrated instead of waiting for scale points.
        section.replace("[USA.bmp]", "[" + row.name.toUtf8() + "]");
        WriteFile(folder_->Path("Mercator.ini"), CalibratedSettings + section);
        OpenMapAndWait(*form_, row.path);
        QCOMPARE(int(Ui(*form_).Image1->Bitmap().format()), kept);
        QVERIFY(!form_->Core().Scaling);

        Ui(*form_).Get<QAction>("ExportWorldFileAction")->trigger();
        // The map's name differs from row to row, so the path of the world file is asked for
        // instead of written out as USA.bpw.
        const WorldFileSet set = WorldFilePaths(form_->Core().MapPath, ToPath(folder_->Path(".")));
        QCOMPARE(ReadFile(FromPath(set.WorldFile)),
                 QByteArray::fromStdString(WorldFileText(WorldFileFor(form_->Core().Reference()))));

        const QString tif = folder_->Path("map.tif");
        ChooseInNextDialog(tif, "ExportGeoTiffDlg");
        Ui(*form_).Get<QAction>("ExportGeoTiffAction")->trigger();
        // The file is read back through Qt's image reader, so this does not depend on the code
        // that wrote it.
        QImageReader reader(tif, "tiff");
        const QImage written = reader.read();
        QVERIFY2(!written.isNull(), qPrintable(reader.errorString()));
        // A map kept as RGB32 comes back as RGB32; a map kept in another format must come back
        // with a palette, as Indexed8.
        QCOMPARE(written.format(),
                 kept == QImage::Format_RGB32 ? QImage::Format_RGB32 : QImage::Format_Indexed8);
        // Both sides are turned into RGB32, so colours are compared and not palette indexes, which
        // may differ for the same picture.
        QCOMPARE(written.convertToFormat(QImage::Format_RGB32),
                 row.picture.convertToFormat(QImage::Format_RGB32));
    }

    void worldFileOfAWriteProtectedMapGoesWhereTheUserSays() {
        StartCalibratedWindow(*folder_, form_, dialog_);
        QTemporaryDir other;
        // Without the write permission no file can be created in the map's folder. The execute
        // permission stays, because the files inside could not be reached without it.
        QFile::setPermissions(folder_->Path("."), QFile::ReadOwner | QFile::ExeOwner);
        HandleNextModal([&other](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("WorldFileFolderDlg"));
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(other.path());
            static_cast<QDialog*>(dialog)->accept();
        });
        Ui(*form_).Get<QAction>("ExportWorldFileAction")->trigger();
        // Write permission returns before the checks, since a failed check would return and leave
        // the folder protected.
        QFile::setPermissions(folder_->Path("."),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QFile::exists(other.filePath("USA.bpw")));
        // The bitmap is copied along, so that the world file still lies beside the map it
        // describes.
        QCOMPARE(ReadFile(other.filePath("USA.bmp")), ReadFile(folder_->Path("USA.bmp")));
        QVERIFY(!QFile::exists(folder_->Path("USA.bpw")));
    }
};

QTEST_MAIN(ExchangeCommandsTest)
#include "ExchangeCommandsTest.moc"
