// A map that is still being decoded: the old map stays shown and usable, the status bar shows the
// load's progress, a new load cancels the pending one, and the map's section is read once its
// picture is there. The decode is held on its worker thread by a gate the test opens, so that
// "pending" lasts exactly as long as the test needs; every wait is for an event.

#include <QProgressBar>
#include <QStatusBar>
#include <future>

#include "gui/WindowTestSupport.h"
#include "ui/MapLoader.h"
#include "ui/MapOpener.h"

namespace {

// Holds the decodes started while it is closed until Open(); open at the end in any case, as
// the window waits for its workers when it goes.
class DecodeGate {
  public:
    DecodeGate() : opened_(released_.get_future().share()) {}
    ~DecodeGate() { Open(); }
    std::function<void()> Wait() const {
        return [opened = opened_] { opened.wait(); };
    }
    void Open() {
        if (!isOpen_) {
            isOpen_ = true;
            released_.set_value();
        }
    }

  private:
    std::promise<void> released_;
    std::shared_future<void> opened_;
    bool isOpen_ = false;
};

}  // namespace

class MapLoadingTest : public WindowTest {
    Q_OBJECT

  private:
    std::unique_ptr<DecodeGate> gate_;

    MapLoader& Loader() { return *OpenerOf(*form_).Loader(); }

    // Starts opening `name` (written as a 320 x 200 map) with its decode held at the gate.
    void StartHeldOpen(const QString& name) {
        WriteBitmap(folder_->Path("scan.bmp"), QSize(320, 200));
        QVERIFY(QImage(folder_->Path("scan.bmp")).save(folder_->Path(name)));
        Loader().BeforeDecode = gate_->Wait();
        OpenerOf(*form_).Open(ToPath(folder_->Path(name)));
        Loader().BeforeDecode = {};
        QVERIFY(OpenerOf(*form_).Pending());
    }

    // A click on the map at `point`, with the cursor there as the handler reads it.
    void ClickMap(QPoint point) {
        QCursor::setPos(Ui(*form_).Image1->mapToGlobal(point));
        QTest::mouseClick(Ui(*form_).Image1, Qt::LeftButton, {}, point);
    }

  private slots:
    void init() {
        window_.Begin();
        gate_ = std::make_unique<DecodeGate>();
        StartCalibratedWindow(*folder_, form_, dialog_);
    }
    void cleanup() {
        gate_->Open();
        if (form_) {
            QTRY_COMPARE(Loader().Running(), std::size_t(0));
        }
        window_.End();
        gate_.reset();
    }

    void theOldMapStaysShownAndUsableWhileTheNewOneDecodes() {
        StartHeldOpen("Big.png");
        QCOMPARE(form_->Core().MapName, std::string("USA.bmp"));
        QCOMPARE(Ui(*form_).Image1->Bitmap().size(), QSize(640, 600));
        // A click on the old map adds its line to the old map and saves it there.
        const std::size_t lines = form_->Core().List.Count();
        ClickMap(QPoint(300, 300));
        QCOMPARE(form_->Core().List.Count(), lines + 1);
        QVERIFY(folder_->Settings().contains("Clicked point"));
        // After half a second the status bar names the map and shows how far it is.
        QTRY_VERIFY(OpenerOf(*form_).ProgressBar()->isVisible());
        QCOMPARE(Ui(*form_).StatusBar->currentMessage(), QStringLiteral("Opening Big.png\u2026"));
        QCOMPARE(form_->Core().MapName, std::string("USA.bmp"));

        gate_->Open();
        WaitForMapLoad(*form_);
        QCOMPARE(form_->Core().MapName, std::string("Big.png"));
        QCOMPARE(Ui(*form_).Image1->Bitmap().size(), QSize(320, 200));
        QVERIFY(!OpenerOf(*form_).ProgressBar()->isVisible());
        QVERIFY(OpenerOf(*form_).RecentMaps().first().endsWith("Big.png"));
        // The new map is the one the clicks now go to: it waits for its first scale point.
        QVERIFY(form_->Core().Scaling);
        ClickMap(QPoint(30, 40));
        QCOMPARE(form_->Core().ScaleClicks, 1);
        QCOMPARE(Ui(*form_).Scale1PixelLbl->text(), QStringLiteral("Pixel location Y=40, X=30"));
    }

    // Another program gives the map a section while its picture decodes: the map opens with it.
    void theSectionIsReadAfterTheDecode() {
        StartHeldOpen("Big.png");
        QByteArray section = CalibratedSettings;
        section.replace("[USA.bmp]", "[Big.png]");
        WriteFile(folder_->Path("Mercator.ini"), folder_->Settings() + section);
        gate_->Open();
        WaitForMapLoad(*form_);
        QCOMPARE(form_->Core().MapName, std::string("Big.png"));
        QVERIFY(!form_->Core().Scaling);
        QCOMPARE(form_->Core().ScaleLocs[0].LocName, std::string("Cape Alava, WA"));
    }

    // Opening another map while one decodes: the pending one is cancelled, never shown, never
    // listed among the recent maps, and its worker ends.
    void aNewLoadCancelsThePendingOne_data() {
        QTest::addColumn<bool>("secondHeldToo");
        QTest::newRow("second decodes at once") << false;
        QTest::newRow("second held as well") << true;
    }
    void aNewLoadCancelsThePendingOne() {
        QFETCH(bool, secondHeldToo);
        QSignalSpy finished(&OpenerOf(*form_), &MapOpener::loadFinished);
        StartHeldOpen("First.png");
        WriteBitmap(folder_->Path("Second.bmp"), QSize(100, 80));
        if (secondHeldToo) {
            Loader().BeforeDecode = gate_->Wait();
        }
        OpenerOf(*form_).Open(ToPath(folder_->Path("Second.bmp")));
        Loader().BeforeDecode = {};
        QCOMPARE(form_->Core().MapName, std::string("USA.bmp"));
        gate_->Open();
        WaitForMapLoad(*form_);
        QTRY_COMPARE(Loader().Running(), std::size_t(0));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(form_->Core().MapName, std::string("Second.bmp"));
        QCOMPARE(Ui(*form_).Image1->Bitmap().size(), QSize(100, 80));
        const QStringList recent = OpenerOf(*form_).RecentMaps();
        QVERIFY(recent.filter("First.png").isEmpty());
        QVERIFY(recent.first().endsWith("Second.bmp"));
        QVERIFY(messages_->messages.empty());
    }

    // A file that its check refuses is refused at once, without a worker, and the map shown stays.
    void aRefusedFileIsNamedAtOnce() {
        WriteFile(folder_->Path("notes.png"), "just some text\n");
        ShownMessageBox shown;
        HandleNextModal([&](QWidget* modal) { shown.Record(modal); });
        OpenerOf(*form_).Open(ToPath(folder_->Path("notes.png")));
        QVERIFY(!OpenerOf(*form_).Pending());
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QVERIFY2(shown.text.contains("this is a text file, not an image"), qPrintable(shown.text));
        QCOMPARE(form_->Core().MapName, std::string("USA.bmp"));
        QCOMPARE(Loader().Running(), std::size_t(0));
    }

    // The window goes while a decode is held: its worker is cancelled and waited for.
    void closingTheWindowEndsAPendingDecode() {
        StartHeldOpen("Big.png");
        gate_->Open();
        window_.End();
        QVERIFY(!form_);
    }
};

QTEST_MAIN(MapLoadingTest)
#include "MapLoadingTest.moc"
