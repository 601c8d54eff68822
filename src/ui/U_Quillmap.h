#pragma once
// The main window: the Introduction page with its help text, and the View Map page with the
// map, the location list, the scale-point boxes and the buttons. It owns the window's core
// (MainWindowCore), forwards each user event to one of the core's handlers, shows the core's
// texts, and is the core's screen (ScreenPort): the map bitmap, the dots and the entry dialog.
//
// The designed controls live in the client area (ClientArea) between a menu bar and a status
// bar. The client area starts at its designed size, which is also its minimum; when the window
// grows, the pages and the map take the extra room and the credit line stays along the bottom.
// Every command is in a menu (FileMenu, EditMenu, ViewMenu, HelpMenu) with its shortcut; later
// commands add their actions to these menus (for example FileMenu->insertAction(QuitAction, a))
// and their readouts to StatusBar.
//
// Every handler runs through RunHandler, which turns an exception into the error box and
// carries on, so that no exception ever reaches Qt's event loop.

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "window/MainWindowCore.h"
#include "window/ScreenPort.h"

class QAction;
class QHBoxLayout;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class LocationListModel;
class LocationListView;
class MapOpener;
class MapTools;
class AllPlaces;
class MapViewMemory;
class MapKeyboardPath;
class MapCanvas;
class TAddLocDlg;
class ExchangeCommands;
class TMemo;

class TForm1 : public QMainWindow, public ScreenPort {
    Q_OBJECT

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
    // controls are refreshed from the core afterwards either way.
    void RunHandler(const std::function<void()>& handler);

    // The desktop's opener that the credit line runs with the maker's web page address. Its
    // exit status tells whether a browser could be started: the desktop services API reports
    // success as soon as the opener starts, which says nothing.
    QString UrlOpener = QStringLiteral("xdg-open");

    // The Load Map dialog, created when it is first needed: nobody may ask for it in a run,
    // and building it costs a noticeable part of the start-up.
    QFileDialog* LoadMapDlg();

    // The menus and the status bar, for every command and readout of the window.
    QMenu* FileMenu;
    QMenu* EditMenu;
    QMenu* ViewMenu;
    QMenu* HelpMenu;
    QStatusBar* StatusBar;
    // The menu items, so that later commands can be placed among them.
    QAction* LoadMapAction;
    QAction* QuitAction;
    QAction* AddLocationAction;
    QAction* RescaleAction;
    QAction* ChangeScaleAction;
    QAction* DeleteAction;
    QAction* UndoAction = nullptr;
    QAction* RedoAction = nullptr;
    QAction* ShowIntroductionAction;
    QAction* ShowMapAction;
    QAction* ZoomInAction;
    QAction* ZoomOutAction;
    QAction* ActualSizeAction;
    QAction* FitAction;
    QAction* HelpIntroductionAction;
    QAction* AboutAction;
    // File > Export (world file, GeoJSON, CSV) and Import Places.
    ExchangeCommands* Exchange = nullptr;
    // The command line's map, dropped files and File > Recent Maps.
    MapOpener* Opener = nullptr;
    // Tools > Measure and View > Show distortion, drawn over the map, and the status bar's
    // x/y scale check.
    MapTools* Tools = nullptr;
    // View > Show all places.
    AllPlaces* ShownPlaces = nullptr;
    // The zoom and position of each map, kept between runs.
    MapViewMemory* ViewMemory = nullptr;
    // The map's keyboard path: Enter at the crosshair, the context menu, Copy coordinates.
    MapKeyboardPath* KeyboardPath = nullptr;

    // The status bar's readouts: the zoom; under the cursor, the bitmap pixel a click records
    // and, once the map is calibrated, what a click there adds (the angle texts of its line,
    // decimal degrees, and the Mercator scale factor). Off the bitmap only the zoom shows.
    QLabel* ZoomLbl;
    QLabel* CursorPixelLbl;
    QLabel* CursorAnglesLbl;
    QLabel* CursorDegreesLbl;
    QLabel* CursorScaleLbl;
    // The status bar's second line, below the readout: the tools' prompts, results and checks.
    QHBoxLayout* StatusToolRow = nullptr;

    // The area between the menu bar and the status bar that holds the designed controls.
    QWidget* ClientArea;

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

    // The handlers of the window's own events.
    void Image1Click();
    // A click on bitmap pixel `pixel`, from the mouse, the keyboard or the context menu.
    void ClickPixel(PixelPosition pixel);
    void StaticText1Click();
    void FormActivate();
    void LoadmapBtnClick();
    void ScaleChange();
    void AboutClick();
    // Shows what another program saved in the map's section (the settings file changed on
    // disk); while a modal dialog is open it waits until that has closed.
    void ReloadSettings();
    // Shows in the status bar what a click at `point` of the map (Image1's coordinates) would
    // record or add; nothing for a point off the bitmap.
    void ShowCursorReadout(std::optional<QPoint> point);

    MainWindowCore Core;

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

  signals:
    // The start-up (FormActivate) has run.
    void started();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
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
    void ZoomMap(const std::function<void()>& zoom);
    void RefreshCursorReadout();
    void SetTabOrder();
    void FollowClientSize();
    void ClickAsUser(QPushButton* button);
    static void ShowShortcutInToolTip(QPushButton* button, const QAction* action);
    void ConnectHandlers();
    void CentreOnScreen();
    void OnProgramSelection();
    void OnUserSelection(int row);
    bool FocusLeftForControlOfWindow(const QEvent* event) const;

    std::unique_ptr<LocationListModel> listModel_;
    TAddLocDlg* AddLocDlg = nullptr;
    bool makeAddLocDlg_ = false;
    TAddLocDlg* EntryDialog();
    QFileDialog* loadMapDlg_ = nullptr;
    QString lastMapFile_;
    bool reloadWaiting_ = false;  // a reload waits for a modal dialog to close
    bool activated_ = false;      // FormActivate has been started
    bool closing_ = false;        // the window is being destroyed
    bool userSelecting_ = false;  // the user's selection is being handed to the core
};
