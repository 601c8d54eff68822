#pragma once
// The main window: the Introduction page with its help text, and the View Map page with the
// map, the location list, the scale-point boxes and the buttons. It owns the window's core
// (MainWindowCore), forwards each user event to one of the core's handlers, shows the core's
// texts, and is the core's screen (ScreenPort): the map bitmap, the dots and the entry dialog.
//
// Every handler runs through RunHandler, which turns an exception into the error box and
// carries on, so that no exception ever reaches Qt's event loop.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "window/MainWindowCore.h"
#include "window/ScreenPort.h"

class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class LocationListModel;
class LocationListView;
class MapCanvas;
class TAddLocDlg;
class TMemo;

class TForm1 : public QWidget, public ScreenPort {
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

    // Runs `handler`; an exception it throws ends it and shows the error box. The texts of the
    // controls are refreshed from the core afterwards either way.
    void RunHandler(const std::function<void()>& handler);

    // The controls, in the order the window declares them.
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    TMemo* Memo1;
    QWidget* TabSheet2;
    QLabel* StaticText1;
    QFileDialog* LoadMapDlg;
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
    void StaticText1Click();
    void FormActivate();
    void LoadmapBtnClick();
    void ScaleChange();

    MainWindowCore Core;

    // ScreenPort.
    void LoadBitmap(const std::string& path) override;
    void DrawDot(int x, int y, DotColour colour) override;
    LocationEntry DialogFields() const override;
    void SetDialogFields(const LocationEntry& fields) override;
    bool ExecuteDialog(const std::string& caption) override;
    void TextsChanged() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void FormCreate();
    void CreatePages();
    void CreateIntroductionPage();
    void CreateMapPanel();
    void CreateScalingGroup();
    void CreateCreditLine();
    void CreateLoadMapDialog();
    void SetTabOrder();
    void ConnectHandlers();
    void CentreOnScreen();
    void OnProgramSelection();
    void OnUserSelection(int row);
    bool FocusLeftForControlOfWindow(const QEvent* event) const;

    std::unique_ptr<LocationListModel> listModel_;
    TAddLocDlg* AddLocDlg = nullptr;
    QString lastMapFile_;
    bool activated_ = false;      // FormActivate has been started
    bool closing_ = false;        // the window is being destroyed
    bool userSelecting_ = false;  // the user's selection is being handed to the core
};
