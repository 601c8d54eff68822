#pragma once
// The main window: the Introduction page with its help text, and the View Map page with the
// map, the location list, the scale-point boxes and the buttons. It owns the window's core
// (MainWindowCore), forwards each of its controls' events to one of the core's handlers, shows
// the core's texts, and is the core's screen (ScreenPort): the map bitmap, the dots and the entry
// dialog.
//
// The designed controls live in the client area (ClientArea) between a menu bar and a status
// bar. The client area starts at its designed size, which is also its minimum; when the window
// grows, the pages and the map take the extra room and the credit line stays along the bottom.
// A smaller window scrolls the client area (ui/ClientScroller.h) and shrinks the map to fit.
// Every command is in a menu (File, Edit, View, Tools, Help) with its shortcut. The window's own
// are those of its controls (Load Map, the location and scaling buttons, Delete, the pages,
// Quit, About); every other command is a feature (ui/WindowParts.h) that the window builds and
// that puts its actions in the menus (Menus()) and follows the core through coreChanged.
//
// Every handler runs through RunHandler, which turns an exception into the error box and
// carries on, so that no exception ever reaches Qt's event loop.

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/MainWindowCore.h"
#include "window/ScreenPort.h"

#include "ui/WindowParts.h"

class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class BoxLeaving;
class ClientScroller;
class LocationListModel;
class LocationListView;
class MapOpener;
class MapCanvas;
class TAddLocDlg;
class TMemo;
class WebPageOpener;

class TForm1 : public QMainWindow, public ScreenPort {
    Q_OBJECT
    friend struct TForm1TestAccess;  // ui/WindowTestAccess.h, for tests and benchmarks

  public:
    // `places` names the settings file and the maps' folder, where Load Map starts; the program
    // passes LocateProgramPlaces of the executable's folder (ExecutableFolder).
    explicit TForm1(const ProgramPlaces& places, QWidget* parent = nullptr);
    // A portable program whose folder (ending with "/") holds the settings file and the maps.
    explicit TForm1(const std::string& programFolder = ExecutableFolder(),
                    QWidget* parent = nullptr);
    ~TForm1() override;

    static std::string ExecutableFolder();

    // The location entry dialog that the core's handlers show; created by the main routine
    // right after this window. Without one, the dialog counts as cancelled.
    void SetAddLocDlg(TAddLocDlg* dialog) { AddLocDlg = dialog; }
    // Lets the window make its own entry dialog (a child of the window) when it is first shown
    // or its fields are first set; until then its fields read as a new dialog's.
    void CreateAddLocDlgWhenNeeded() { makeAddLocDlg_ = true; }

    // Runs `handler`; an exception it throws ends it and shows the error box. The texts of the
    // controls are refreshed from the core afterwards either way, and coreChanged is emitted.
    void RunHandler(const std::function<void()>& handler);

    // The menus and the status bar, for the features' commands and readouts.
    const WindowMenus& Menus() const { return menus_; }
    // Brings the View Map page to the front.
    void ShowMapPage();
    // Adds a feature's claim on clicks on the map: the claims are asked in the order they were
    // added, before the core, and the first that spends the click ends it.
    void ClaimMapClicks(MapClickClaim claim);
    // Opens the map file at `path` (the file system's bytes) as Load Map does.
    void OpenMap(const std::string& path);
    // A click on bitmap pixel `pixel` as the mouse gives it, from the keyboard or a menu: the
    // features' claims first, then the core.
    void ClickPixel(PixelPosition pixel);

    // The core, for what the window shows.
    const MainWindowCore& Core() const { return core_; }

  signals:
    // The start-up (FormActivate) has run.
    void started();
    // The core's texts may have changed: after every handler, and whenever the core says so.
    void coreChanged();
    // The user selected a list line and the core has handled it (inside that handler).
    void userSelected();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // The Load Map dialog, created when it is first needed: nobody may ask for it in a run,
    // and building it costs a noticeable part of the start-up.
    QFileDialog* LoadMapDlg();

    // The menu items of the window's own commands.
    QAction* LoadMapAction;
    QAction* QuitAction;
    QAction* AddLocationAction;
    QAction* RescaleAction;
    QAction* ChangeScaleAction;
    QAction* DeleteAction;
    QAction* ShowIntroductionAction;
    QAction* ShowMapAction;
    QAction* HelpIntroductionAction;
    QAction* AboutAction;

    QStatusBar* StatusBar;
    // The area between the menu bar and the status bar that holds the designed controls, in
    // a scroll area for windows smaller than the design.
    QWidget* ClientArea;
    ClientScroller* clientScroller_;

    // The controls, in the order the window declares them.
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    TMemo* Memo1;
    QWidget* TabSheet2;
    QLabel* StaticText1;
    QFrame* Panel1;
    QLabel* SetScaleLbl;
    QLabel* Label2;
    MapCanvas* Image1;
    LocationListView* LocationList;
    QPushButton* AddlocBtn;
    QPushButton* RescaleBtn;
    QGroupBox* GroupBox1;
    QLabel* Label4;
    QLabel* Label3;
    QLabel* Scale1PixelLbl;
    QLabel* Scale2PixelLbl;
    QLineEdit* ScaleLoc1Edt;
    QLineEdit* ScaleLoc2Edt;
    QPushButton* ChangeScaleBtn;
    QPushButton* Button1;

    MainWindowCore core_;

    // The handlers of the window's own events.
    void Image1Click();
    void StaticText1Click();
    void FormActivate();
    void LoadmapBtnClick();
    void AboutClick();

    // ScreenPort.
    void LoadBitmap(const std::string& path) override;
    void DrawDot(int x, int y, DotColour colour) override;
    void ClearMarks() override;
    LocationEntry DialogFields() const override;
    void SetDialogFields(const LocationEntry& fields) override;
    bool ExecuteDialog(const std::string& caption) override;
    void TextsChanged() override;
    BitmapSize LoadedSize() const override;
    bool AskYesNo(const std::string& question) override;
    bool ConfirmRescale(const std::string& question) override;

    void FormCreate();
    // Starts the program proper (FormActivate) the first time the window is active or shown.
    void StartOnce();
    void CreatePages();
    void CreateIntroductionPage();
    void CreateMapPanel();
    void CreateScalingGroup();
    void CreateCreditLine();
    void CreateLoadMapDialog();
    void CreateMenus();
    void CreateFileMenu();
    void CreateEditMenu();
    void CreateViewMenu();
    void CreateHelpMenu();
    void CreateStatusBar();
    void CreateFeatures();
    void SetTabOrder();
    void FollowClientSize();
    static void ShowShortcutInToolTip(QPushButton* button, const QAction* action);
    void ConnectHandlers();
    void OnProgramSelection();
    void OnUserSelection(int row);

    WindowMenus menus_;
    std::vector<MapClickClaim> mapClickClaims_;
    std::unique_ptr<LocationListModel> listModel_;
    BoxLeaving* boxLeaving_ = nullptr;
    WebPageOpener* webPageOpener_ = nullptr;
    MapOpener* opener_ = nullptr;
    TAddLocDlg* AddLocDlg = nullptr;
    bool makeAddLocDlg_ = false;
    TAddLocDlg* EntryDialog();
    QFileDialog* loadMapDlg_ = nullptr;
    QString lastMapFile_;
    bool activated_ = false;      // FormActivate has been started
    bool userSelecting_ = false;  // the user's selection is being handed to the core
};
