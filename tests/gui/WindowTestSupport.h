#pragma once
// Shared pieces of the main window's GUI tests: a throw-away program folder that is also the
// current folder, small generated bitmaps, the settings file of a calibrated map, and a way to
// deal with a modal box from inside its own event loop.

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "gui/Focus.h"
#include "support/MessageRecorder.h"
#include "ui/CoreText.h"
#include "ui/KestrinUtils.h"
#include "ui/LocationListView.h"
#include "ui/MapCanvas.h"
#include "ui/MapOpener.h"
#include "ui/UGetLocDlg.h"
#include "ui/U_Quillmap.h"
#include "ui/WindowTestAccess.h"

// The child of `parent` named `name` (a control, an action, a menu); a name that is not there
// ends the test program at once, naming it.
template <typename Child>
Child* Named(const QObject& parent, const char* name) {
    Child* child = parent.findChild<Child*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("The window has no %s named %s", Child::staticMetaObject.className(), name);
    }
    return child;
}

// The window's controls, menus, actions and readouts, found by their object names as a user's
// eye finds them by their place: the window keeps them to itself.
struct WindowControls {
    explicit WindowControls(const QObject& form) : form_(form) {}

    template <typename Child>
    Child* Get(const char* name) const {
        return Named<Child>(form_, name);
    }

    const QObject& form_;
#define QUILLMAP_NAMED(Type, Name) Type* const Name = Get<Type>(#Name);
    QUILLMAP_NAMED(QWidget, ClientArea)
    QUILLMAP_NAMED(QStatusBar, StatusBar)
    QUILLMAP_NAMED(QTabWidget, PageControl1)
    QUILLMAP_NAMED(QWidget, TabSheet1)
    QUILLMAP_NAMED(TMemo, Memo1)
    QUILLMAP_NAMED(QWidget, TabSheet2)
    QUILLMAP_NAMED(QLabel, StaticText1)
    QUILLMAP_NAMED(QFrame, Panel1)
    QUILLMAP_NAMED(QLabel, SetScaleLbl)
    QUILLMAP_NAMED(QLabel, Label2)
    QUILLMAP_NAMED(MapCanvas, Image1)
    QUILLMAP_NAMED(LocationListView, LocationList)
    QUILLMAP_NAMED(QPushButton, AddlocBtn)
    QUILLMAP_NAMED(QPushButton, RescaleBtn)
    QUILLMAP_NAMED(QGroupBox, GroupBox1)
    QUILLMAP_NAMED(QLabel, Label4)
    QUILLMAP_NAMED(QLabel, Label3)
    QUILLMAP_NAMED(QLabel, Scale1PixelLbl)
    QUILLMAP_NAMED(QLabel, Scale2PixelLbl)
    QUILLMAP_NAMED(QLineEdit, ScaleLoc1Edt)
    QUILLMAP_NAMED(QLineEdit, ScaleLoc2Edt)
    QUILLMAP_NAMED(QPushButton, ChangeScaleBtn)
    QUILLMAP_NAMED(QPushButton, Button1)
    QUILLMAP_NAMED(QLabel, ZoomLbl)
    QUILLMAP_NAMED(QLabel, CursorPixelLbl)
    QUILLMAP_NAMED(QLabel, CursorAnglesLbl)
    QUILLMAP_NAMED(QLabel, CursorDegreesLbl)
    QUILLMAP_NAMED(QLabel, CursorScaleLbl)
    QUILLMAP_NAMED(QLabel, ToolStatusLabel)
    QUILLMAP_NAMED(QLabel, ScaleCheckLabel)
    QUILLMAP_NAMED(QMenu, FileMenu)
    QUILLMAP_NAMED(QMenu, EditMenu)
    QUILLMAP_NAMED(QMenu, ViewMenu)
    QUILLMAP_NAMED(QMenu, ToolsMenu)
    QUILLMAP_NAMED(QMenu, HelpMenu)
    QUILLMAP_NAMED(QAction, LoadMapAction)
    QUILLMAP_NAMED(QAction, QuitAction)
    QUILLMAP_NAMED(QAction, UndoAction)
    QUILLMAP_NAMED(QAction, RedoAction)
    QUILLMAP_NAMED(QAction, AddLocationAction)
    QUILLMAP_NAMED(QAction, RescaleAction)
    QUILLMAP_NAMED(QAction, ChangeScaleAction)
    QUILLMAP_NAMED(QAction, DeleteAction)
    QUILLMAP_NAMED(QAction, ShowIntroductionAction)
    QUILLMAP_NAMED(QAction, ShowMapAction)
    QUILLMAP_NAMED(QAction, ZoomInAction)
    QUILLMAP_NAMED(QAction, ZoomOutAction)
    QUILLMAP_NAMED(QAction, ActualSizeAction)
    QUILLMAP_NAMED(QAction, FitAction)
    QUILLMAP_NAMED(QAction, MeasureAction)
    QUILLMAP_NAMED(QAction, ShowDistortionAction)
    QUILLMAP_NAMED(QAction, HelpIntroductionAction)
    QUILLMAP_NAMED(QAction, AboutAction)
#undef QUILLMAP_NAMED
};

inline WindowControls Ui(const TForm1& form) {
    return WindowControls(form);
}

// The window's core, to drive it as its handlers do.
inline MainWindowCore& CoreOf(TForm1& form) {
    return TForm1TestAccess::Core(form);
}

// Writes a white BMP of the given size.
inline void WriteBitmap(const QString& path, QSize size = QSize(640, 600)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QVERIFY(image.save(path, "BMP"));
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// USA.bmp calibrated with Cape Alava at (40, 60) and Ballast Key at (600, 580), and three lines.
inline const QByteArray CalibratedSettings =
    "[USA.bmp]\r\n"
    "Sname1=Cape Alava, WA\r\nLatitude1=48.1666666666667\r\nLongitude1=-124.733333333333\r\n"
    "Y1=60\r\nX1=40\r\n"
    "Sname2=Ballast Key, FL\r\nLatitude2=24.5208333333333\r\nLongitude2=-81.9636111111111\r\n"
    "Y2=580\r\nX2=600\r\n"
    "ListItem01=Four Corners;   36 59 56 ;  -109  2 42 \r\n"
    "ListItem02=Estcourt Station, ME;   47 27 58 ;  -69 13 47 \r\n"
    "ListItem03=Cape Alava, WA;   48 10  0 ;  -124 44  0 \r\n";

// A program folder of its own, made the current folder for the test's life, so that the
// start-up finds its USA.bmp there and every save lands in its Mercator.ini.
class ProgramFolder {
  public:
    // The program's own configuration (the recent maps) goes into the folder as well, never
    // into the configuration of whoever runs the tests, which tests running at once would share.
    ProgramFolder()
        : previous_(QDir::currentPath()),
          hadConfig_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")),
          previousConfig_(qgetenv("XDG_CONFIG_HOME")) {
        QDir::setCurrent(dir_.path());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
    }
    ~ProgramFolder() {
        QDir::setCurrent(previous_);
        if (hadConfig_) {
            qputenv("XDG_CONFIG_HOME", previousConfig_);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    std::string Folder() const { return dir_.path().toStdString() + "/"; }
    QByteArray Settings() const { return ReadFile(Path("Mercator.ini")); }

  private:
    QTemporaryDir dir_;
    QString previous_;
    bool hadConfig_;
    QByteArray previousConfig_;
};

// What a message box showed, recorded from inside its own event loop.
struct ShownMessageBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QWidget* parent = nullptr;

    // Records `modal`, which must be a message box (for HandleNextModal and the like).
    void Record(QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        parent = box->parentWidget();
    }
};

// Calls `inspect` with the next modal window once it is open, then closes it (reject), from
// a timer so that the test's exec() can return. A box that never opens fails the test.
inline void HandleNextModal(const std::function<void(QWidget*)>& inspect) {
    // The showing of a modal window already open when this is called (one from inside which
    // the next opens) is not the next one; a later showing of the same dialog is. 30 s for it
    // to open, for slow and sanitized builds.
    const QPointer<QWidget> open = QApplication::activeModalWidget();
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    auto closedSince = std::make_shared<bool>(open.isNull());
    if (auto* dialog = qobject_cast<QDialog*>(open.data())) {
        QObject::connect(dialog, &QDialog::finished, timer, [closedSince] { *closedSince = true; });
    }
    QObject::connect(timer, &QTimer::timeout, [timer, waited, inspect, open, closedSince] {
        QWidget* modal = QApplication::activeModalWidget();
        *closedSince = *closedSince || open.isNull() || !open->isVisible();
        if (modal && modal == open && !*closedSince) {
            modal = nullptr;
        }
        if (!modal && ++*waited < 3000) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (!modal) {
            QTest::qFail("no modal window opened", __FILE__, __LINE__);
            return;
        }
        inspect(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) {
            dialog->reject();
        }
    });
    timer->start(10);
}

// Answers the next question box (Rescale's) with `answer`.
inline void AnswerNextQuestion(QMessageBox::StandardButton answer = QMessageBox::Yes) {
    HandleNextModal([answer](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        QVERIFY(box->button(answer));
        box->button(answer)->click();
    });
}

// Types `text` into `widget` key by key. QTest's key clicks know ASCII alone; any other
// character goes as the key event a keyboard layout that has it would send.
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Confirms `path` in an open file dialog as a user does: types it into the file name box, which
// takes the focus first, and presses Open once the dialog accepts the name. (Selecting it with
// selectFile instead races the dialog's folder listing, and fills no box that has the focus.)
inline void ChooseFile(QFileDialog* dialog, const QString& path) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(name && buttons);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    QVERIFY(open);
    QVERIFY(FocusOn(name));
    name->selectAll();
    if (path.contains(QChar::ReplacementCharacter)) {
        // A file name that is no text (bytes that are not UTF-8) cannot be typed, nor does Qt
        // find the file under the text it shows for it: the name goes in as pasted, and Enter
        // confirms it whatever the Open button shows.
        name->insert(path);
        QTest::keyClick(name, Qt::Key_Return);
    } else {
        TypeText(name, path);
        QTRY_VERIFY(open->isEnabled());
        QTest::mouseClick(open, Qt::LeftButton);
    }
    QTRY_VERIFY(!dialog->isVisible());
}

// Shows the window, activates it and waits until its start-up (FormActivate) has run.
inline void StartWindow(TForm1& form) {
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_COMPARE(form.Core().MarkX, -1);
}

// Waits until no map of the window is being decoded: the pending load has ended, with the map
// open or its error shown, and whatever box that showed has been answered.
inline MapOpener& OpenerOf(const TForm1& form) {
    return *Named<MapOpener>(form, "MapOpener");
}

inline void WaitForMapLoad(const TForm1& form) {
    QTRY_VERIFY_WITH_TIMEOUT(!OpenerOf(form).Pending(), 20000);
}

// Opens `path` as the desktop does (File > Recent Maps, a drop, a file argument) and waits
// until the load has ended.
inline void OpenMapAndWait(TForm1& form, const QString& path) {
    form.OpenMap(ToPath(path));
    WaitForMapLoad(form);
}

// A started window with its entry dialog on USA.bmp (written if missing), which
// CalibratedSettings calibrate at once, with the View Map page in front.
inline void StartCalibratedWindow(const ProgramFolder& folder, std::unique_ptr<TForm1>& form,
                                  std::unique_ptr<TAddLocDlg>& dialog) {
    dialog.reset();
    form.reset();
    if (!QFile::exists(folder.Path("USA.bmp"))) {
        WriteBitmap(folder.Path("USA.bmp"));
    }
    WriteFile(folder.Path("Mercator.ini"), CalibratedSettings);
    form = std::make_unique<TForm1>(folder.Folder());
    dialog = std::make_unique<TAddLocDlg>(form.get());
    form->SetAddLocDlg(dialog.get());
    StartWindow(*form);
    QVERIFY(!form->Core().Scaling);
    Ui(*form).PageControl1->setCurrentWidget(Ui(*form).TabSheet2);
}

// What a window test holds from its init() to its cleanup(): a program folder, the messages
// shown, the window and its entry dialog, released in the reverse order.
struct WindowUnderTest {
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TAddLocDlg> dialog;

    void Begin() {
        folder = std::make_unique<ProgramFolder>();
        messages = std::make_unique<MessageRecorder>();
    }
    void End() {
        dialog.reset();
        form.reset();
        messages.reset();
        folder.reset();
    }
};

// The base of a window test class: the fixture above under the names the tests use. The test
// class calls window_.Begin() in init() and window_.End() in cleanup().
class WindowTest : public QObject {
  protected:
    WindowUnderTest window_;
    std::unique_ptr<ProgramFolder>& folder_ = window_.folder;
    std::unique_ptr<MessageRecorder>& messages_ = window_.messages;
    std::unique_ptr<TForm1>& form_ = window_.form;
    std::unique_ptr<TAddLocDlg>& dialog_ = window_.dialog;
};

// A window test on the calibrated USA map of StartCalibratedWindow, with the map and the
// window's actions at hand. The test class's init() calls StartCalibrated(), its cleanup()
// window_.End().
class CalibratedWindowTest : public WindowTest {
  protected:
    MapCanvas* Map() const { return Ui(*form_).Image1; }
    QAction* Action(const char* name) const { return Named<QAction>(*form_, name); }
    void StartCalibrated() {
        window_.Begin();
        StartCalibratedWindow(*folder_, form_, dialog_);
    }
};
