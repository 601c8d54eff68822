#include "ui/U_Quillmap.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCompleter>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <algorithm>
#include <exception>

#include "platform/ExecutableFolder.h"
#include "platform/Messages.h"
#include "platform/ValueText.h"
#include "settings/SettingsLocation.h"
#include "ui/Accessibility.h"
#include "ui/AllPlaces.h"
#include "ui/BoxLeaving.h"
#include "ui/ClientScroller.h"
#include "ui/ControlPointsTool.h"
#include "ui/CoreText.h"
#include "ui/CursorReadout.h"
#include "ui/DesignFont.h"
#include "ui/ExchangeCommands.h"
#include "ui/HistoryCommands.h"
#include "ui/KestrinUtils.h"
#include "ui/LocationListModel.h"
#include "ui/LocationListView.h"
#include "ui/MapCanvas.h"
#include "ui/MapFileDialog.h"
#include "ui/MapKeyboardPath.h"
#include "ui/MapOpener.h"
#include "ui/MapTools.h"
#include "ui/MapViewMemory.h"
#include "ui/MessageBoxes.h"
#include "ui/RhumbLineTool.h"
#include "ui/ScaleBarOverlay.h"
#include "ui/SettingsReload.h"
#include "ui/SystemColours.h"
#include "ui/TrueSizeTool.h"
#include "ui/UGetLocDlg.h"
#include "ui/WebPageOpener.h"
#include "ui/ZoomCommands.h"

// The resources live in this static library; naming their initialiser here makes the linker
// keep them in every program that uses the window.
static void InitialiseResources() {
    Q_INIT_RESOURCE(QuillmapResources);
}

namespace {

// The client area as designed: its size at start and its smallest size. The pages, the map
// panel, the map and the credit line are designed for it and grow with it.
constexpr QSize ClientSize(1056, 710);
constexpr QRect PagesGeometry(0, 0, 1056, 690);
constexpr QRect PanelGeometry(0, 0, 1048, 659);
constexpr QRect MapGeometry(391, 8, 638, 649);
constexpr int CreditHeight = 20;
// However small the window, the map keeps room for a few of its pixels around a click.
constexpr QSize SmallestMap(64, 64);
// What the window manager's frame adds around the window, for centring before it is known.
constexpr QSize FrameSize(16, 36);
const char* const CreditText =
    "Quillmap - learn how the Mercator projection maps the globe. Click here to read more about "
    "the projection.";
const char* const CreditAddress = "https://en.wikipedia.org/wiki/Mercator_projection";

// Creates a child control with its name (also its object name) and its place in the parent.
template <typename Control>
Control* Place(QWidget* parent, const char* name, QRect geometry) {
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

QLabel* PlaceLabel(QWidget* parent, const char* name, QRect geometry, const QString& text) {
    QLabel* label = Place<QLabel>(parent, name, geometry);
    label->setText(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A label that takes the size of its text, from its top-left corner.
QLabel* PlaceAutoSizedLabel(QWidget* parent, const char* name, QPoint topLeft,
                            const QString& text) {
    QLabel* label = PlaceLabel(parent, name, QRect(topLeft, QSize(1, 1)), text);
    label->adjustSize();
    return label;
}

QPushButton* PlaceButton(QWidget* parent, const char* name, QRect geometry, const QString& text) {
    QPushButton* button = Place<QPushButton>(parent, name, geometry);
    button->setText(text);
    button->setAutoDefault(false);
    return button;
}

// The map page's panel fills its own background rather than through autoFillBackground. Qt
// paints an opaque widget in a pass of its own and then again in the window's pass whenever the
// page around it is repainted too, as it is when the page is brought to the front; this way
// the panel and everything on it is painted once.
class FilledPanel : public QFrame {
  public:
    using QFrame::QFrame;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter(this).fillRect(rect(), palette().window());
        QFrame::paintEvent(event);
    }
};

void SetColour(QWidget* widget, QPalette::ColorRole role, QColor colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void SetTextIfChanged(QLineEdit* edit, const std::string& text) {
    // Rewriting an unchanged text would move the user's cursor and clear the undo history.
    const QString shown = FromCore(text);
    if (edit->text() != shown) {
        edit->setText(shown);
    }
}

// The pixel captions are a little wider than their designed 158 pixels at this font; the
// label grows to its text rather than cut the column number off.
void SetPixelCaption(QLabel* label, const std::string& caption) {
    constexpr int DesignedWidth = 158;
    label->setText(FromCore(caption));
    // An empty caption is narrower than the designed width; measuring it would only load its
    // font before anything is shown in it.
    const int width = caption.empty() ? DesignedWidth : label->sizeHint().width();
    label->resize(std::max(DesignedWidth, width), label->height());
}

}  // namespace

TForm1::TForm1(const std::string& programFolder, QWidget* parent)
    : TForm1(PortablePlaces(programFolder), parent) {}

TForm1::TForm1(const ProgramPlaces& places, QWidget* parent)
    : QMainWindow(parent), core_(*this, places) {
    InitialiseResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(ApplicationTitle));
    setFont(ArialFont(13));
    SetColour(this, QPalette::Window, palette().color(QPalette::Button));
    ClientArea = new QWidget;
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    ClientArea->setMinimumSize(ClientSize);
    clientScroller_ = new ClientScroller(ClientArea);
    setCentralWidget(clientScroller_);
    listModel_ = std::make_unique<LocationListModel>(core_.List);
    CreatePages();
    CreateCreditLine();
    CreateMenus();
    CreateStatusBar();
    SetTabOrder();
    ConnectHandlers();
    CreateFeatures();
    // The window is as tall as the designed client area plus the menu and status bars.
    resize(ClientSize.width(),
           menuBar()->sizeHint().height() + ClientSize.height() + StatusBar->sizeHint().height());
    layout()->activate();
    clientScroller_->LayOutViewport();
    FollowClientSize();
    FormCreate();
    FitWindowToScreen(*this, FrameSize);
}

TForm1::~TForm1() {
    // Destroying the controls moves the focus out of a scale-point box; that is no user
    // leaving the box, and the core must not see it.
    boxLeaving_->Stop();
    delete PageControl1;
}

std::string TForm1::ExecutableFolder() {
    // The kernel's link holds the folder's own bytes, which Qt's decoded path may not.
    const std::string folder = ::ExecutableFolder();
    return folder != "./" ? folder
                          : ToPath(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

void TForm1::RunHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorBox(error.what());
    } catch (...) {
        ShowErrorBox("Unexpected error");
    }
    TextsChanged();
}

// ---------------------------------------------------------------- controls

void TForm1::CreatePages() {
    PageControl1 = Place<QTabWidget>(ClientArea, "PageControl1", PagesGeometry);
    // A click on a page tab takes the focus, as it does in a native page control, so that
    // leaving a scale-point box for a tab counts as leaving it.
    PageControl1->tabBar()->setFocusPolicy(Qt::StrongFocus);
    CreateIntroductionPage();
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, FromCore(core_.MapPageCaption));
    CreateMapPanel();
}

void TForm1::CreateIntroductionPage() {
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Introduction"));
    Memo1 = Place<TMemo>(TabSheet1, "Memo1", QRect(24, 24, 985, 609));
    Memo1->setFont(ArialFont(16));
    Memo1->setAcceptRichText(false);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    // The margins around the text area show the memo's colour too.
    const QColor paleYellow(255, 255, 225);
    SetColour(Memo1, QPalette::Base, paleYellow);
    SetColour(Memo1, QPalette::Window, paleYellow);
    Memo1->setAutoFillBackground(true);
    QFile help(QStringLiteral(":/Introduction.txt"));
    if (help.open(QIODevice::ReadOnly)) {
        SetMemoText(*Memo1, help.readAll().toStdString());
    }
}

void TForm1::CreateMapPanel() {
    Panel1 = Place<FilledPanel>(TabSheet2, "Panel1", PanelGeometry);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SetColour(Panel1, QPalette::Window, ActiveBorderColour());
    SetScaleLbl = PlaceLabel(Panel1, "SetScaleLbl", QRect(16, 8, 329, 57), {});
    SetScaleLbl->setWordWrap(true);
    QFont status = ArialFont(16);
    status.setBold(true);
    SetScaleLbl->setFont(status);
    SetColour(SetScaleLbl, QPalette::WindowText, Qt::red);
    QFont bold = font();
    bold.setBold(true);
    Label2 = PlaceLabel(Panel1, "Label2", QRect(24, 88, 1, 1), QStringLiteral("Defined locations"));
    Label2->setFont(bold);
    Label2->adjustSize();
    Image1 = Place<MapCanvas>(Panel1, "Image1", MapGeometry);
    LocationList = Place<LocationListView>(Panel1, "LocationList", QRect(16, 104, 289, 209));
    LocationList->setModel(listModel_.get());
    AddlocBtn = PlaceButton(Panel1, "AddlocBtn", QRect(24, 336, 145, 25), "Add a location");
    RescaleBtn = PlaceButton(Panel1, "RescaleBtn", QRect(24, 368, 145, 25), "Rescale");
    GroupBox1 = Place<QGroupBox>(Panel1, "GroupBox1", QRect(0, 464, 385, 185));
    GroupBox1->setTitle(QStringLiteral("Current Map Scaling Points"));
    Button1 = PlaceButton(Panel1, "Button1", QRect(24, 408, 145, 25), "Load Map");
    CreateScalingGroup();
}

void TForm1::CreateScalingGroup() {
    ChangeScaleBtn = PlaceButton(GroupBox1, "ChangeScaleBtn", QRect(192, 16, 177, 25),
                                 QStringLiteral("Change Name or  Lat/Long"));
    QFont italic = font();
    italic.setItalic(true);
    ChangeScaleBtn->setFont(italic);
    SetColour(ChangeScaleBtn, QPalette::ButtonText, Qt::red);
    Label3 = PlaceAutoSizedLabel(GroupBox1, "Label3", {32, 32}, QStringLiteral("Scale Loc 1"));
    ScaleLoc1Edt = Place<QLineEdit>(GroupBox1, "ScaleLoc1Edt", QRect(32, 48, 337, 24));
    Scale1PixelLbl = PlaceLabel(GroupBox1, "Scale1PixelLbl", QRect(32, 70, 158, 17), {});
    Scale1PixelLbl->setFont(ArialFont(15));
    Label4 = PlaceAutoSizedLabel(GroupBox1, "Label4", {32, 104}, QStringLiteral("Scale Loc 2"));
    ScaleLoc2Edt = Place<QLineEdit>(GroupBox1, "ScaleLoc2Edt", QRect(32, 128, 337, 24));
    QFont fixedPitch = ArialFont(13);
    fixedPitch.setFixedPitch(true);
    ScaleLoc2Edt->setFont(fixedPitch);
    Scale2PixelLbl = PlaceLabel(GroupBox1, "Scale2PixelLbl", QRect(32, 150, 158, 17), {});
    Scale2PixelLbl->setFont(ArialFont(15));
}

void TForm1::CreateCreditLine() {
    StaticText1 = PlaceLabel(ClientArea, "StaticText1",
                             QRect(0, PagesGeometry.height(), ClientSize.width(), CreditHeight),
                             QString::fromLatin1(CreditText));
    StaticText1->setAlignment(Qt::AlignCenter);
    QFont credit = font();
    credit.setBold(true);
    credit.setUnderline(true);
    StaticText1->setFont(credit);
    SetColour(StaticText1, QPalette::WindowText, Qt::blue);
    StaticText1->setCursor(Qt::PointingHandCursor);
    StaticText1->setFocusPolicy(Qt::NoFocus);
}

QFileDialog* TForm1::LoadMapDlg() {
    if (!loadMapDlg_) {
        CreateLoadMapDialog();
    }
    return loadMapDlg_;
}

void TForm1::CreateLoadMapDialog() {
    // Qt's own dialog rather than the desktop's, so that it behaves the same everywhere and
    // can be driven by tests. It keeps the folder and file from one showing to the next, and
    // starts in the folder of the bundled maps (the program folder when portable).
    loadMapDlg_ = new MapFileDialog(this);
    loadMapDlg_->setObjectName(QStringLiteral("LoadMapDlg"));
    loadMapDlg_->setOption(QFileDialog::DontUseNativeDialog);
    loadMapDlg_->setAcceptMode(QFileDialog::AcceptOpen);
    loadMapDlg_->setFileMode(QFileDialog::ExistingFile);
    loadMapDlg_->setNameFilters(MapFileDialog::MapNameFilters());
    loadMapDlg_->setDefaultSuffix(QStringLiteral("bmp"));
    loadMapDlg_->setSizeGripEnabled(true);
    loadMapDlg_->setDirectory(FromPath(core_.Places.MapsFolder));
    // The name box's completion list is a window of its own: Enter can end the dialog while
    // the list is up, and the list would stay over the map and take the next click.
    connect(loadMapDlg_, &QDialog::finished, this, [this] {
        for (const QCompleter* completer : loadMapDlg_->findChildren<QCompleter*>()) {
            if (completer->popup()) {
                completer->popup()->hide();
            }
        }
    });
}

// ---------------------------------------------------------------- menus

void TForm1::CreateMenus() {
    CreateFileMenu();
    CreateEditMenu();
    CreateViewMenu();
    // Filled by the features; it stands before Help, where programs have it.
    menus_.Tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    menus_.Tools->setObjectName(QStringLiteral("ToolsMenu"));
    CreateHelpMenu();
}

namespace {

QAction* AddItem(QMenu* menu, const char* name, const QString& text, const QKeySequence& keys) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    return action;
}

}  // namespace

void TForm1::CreateFileMenu() {
    QMenu* file = menus_.File = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    LoadMapAction = menus_.LoadMap =
        AddItem(file, "LoadMapAction", QStringLiteral("&Load Map..."), QKeySequence::Open);
    file->addSeparator();
    QuitAction = menus_.Quit =
        AddItem(file, "QuitAction", QStringLiteral("&Quit"), QKeySequence::Quit);
    // Not every desktop binds a key to Quit; Ctrl+Q is what users expect here.
    if (QuitAction->shortcut().isEmpty()) {
        QuitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    }
    connect(LoadMapAction, &QAction::triggered, this,
            [this] { boxLeaving_->ClickAsUser(Button1); });
    connect(QuitAction, &QAction::triggered, this, &QWidget::close);
}

void TForm1::CreateEditMenu() {
    QMenu* edit = menus_.Edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    AddLocationAction = AddItem(edit, "AddLocationAction", QStringLiteral("&Add a location..."),
                                QKeySequence(Qt::CTRL | Qt::Key_L));
    RescaleAction = AddItem(edit, "RescaleAction", QStringLiteral("&Rescale"),
                            QKeySequence(Qt::CTRL | Qt::Key_R));
    ChangeScaleAction =
        AddItem(edit, "ChangeScaleAction", QStringLiteral("&Change Name or Lat/Long..."),
                QKeySequence(Qt::CTRL | Qt::Key_E));
    edit->addSeparator();
    // The Delete key belongs to the list (its key release deletes) and to the boxes (it deletes
    // text); a shortcut would take it from both, so the key is only shown beside the item.
    DeleteAction = AddItem(edit, "DeleteAction", QStringLiteral("&Delete\tDel"), {});
    const std::pair<QAction*, QPushButton*> clicking[] = {{AddLocationAction, AddlocBtn},
                                                          {RescaleAction, RescaleBtn},
                                                          {ChangeScaleAction, ChangeScaleBtn}};
    for (const auto& pair : clicking) {
        QPushButton* const button = pair.second;
        connect(pair.first, &QAction::triggered, this,
                [this, button] { boxLeaving_->ClickAsUser(button); });
    }
    // Each button names the key that does what it does.
    const std::pair<QPushButton*, QAction*> keyed[] = {{Button1, LoadMapAction},
                                                       {AddlocBtn, AddLocationAction},
                                                       {RescaleBtn, RescaleAction},
                                                       {ChangeScaleBtn, ChangeScaleAction}};
    for (const auto& [button, action] : keyed) {
        ShowShortcutInToolTip(button, action);
    }
    connect(DeleteAction, &QAction::triggered, this,
            [this] { RunHandler([this] { core_.LocationListKeyUp(DeleteKeyCode); }); });
}

void TForm1::ShowShortcutInToolTip(QPushButton* button, const QAction* action) {
    button->setToolTip(QStringLiteral("%1 (%2)").arg(
        action->text().remove(QLatin1Char('&')).remove(QStringLiteral("...")),
        action->shortcut().toString(QKeySequence::NativeText)));
}

void TForm1::CreateViewMenu() {
    QMenu* view = menus_.View = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    ShowIntroductionAction =
        AddItem(view, "ShowIntroductionAction", QStringLiteral("&Introduction"), Qt::Key_F1);
    ShowMapAction = AddItem(view, "ShowMapAction", QStringLiteral("View &Map"), Qt::Key_F2);
    // The pages' numbers too, as tabbed programs have them.
    ShowIntroductionAction->setShortcuts({Qt::Key_F1, Qt::CTRL | Qt::Key_1});
    ShowMapAction->setShortcuts({Qt::Key_F2, Qt::CTRL | Qt::Key_2});
    connect(ShowIntroductionAction, &QAction::triggered, this,
            [this] { PageControl1->setCurrentWidget(TabSheet1); });
    connect(ShowMapAction, &QAction::triggered, this, &TForm1::ShowMapPage);
}

void TForm1::ShowMapPage() {
    PageControl1->setCurrentWidget(TabSheet2);
}

void TForm1::CreateHelpMenu() {
    QMenu* help = menus_.Help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    // F1 belongs to View > Introduction, which does the same: one key may have only one item,
    // or Qt calls it ambiguous and neither works.
    HelpIntroductionAction =
        AddItem(help, "HelpIntroductionAction", QStringLiteral("&Introduction"), {});
    AboutAction = AddItem(help, "AboutAction", QStringLiteral("&About Quillmap"), {});
    connect(HelpIntroductionAction, &QAction::triggered, ShowIntroductionAction, &QAction::trigger);
    connect(AboutAction, &QAction::triggered, this, &TForm1::AboutClick);
}

void TForm1::CreateStatusBar() {
    StatusBar = menus_.StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // Two lines: the readout under the cursor takes half the designed width by itself, and a
    // tool's prompt or result beside it would be cut off mid-word at the designed size.
    auto* lines = new QWidget(StatusBar);
    lines->setObjectName(QStringLiteral("StatusLines"));
    auto* rows = new QVBoxLayout(lines);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (QHBoxLayout** row : {&menus_.ReadoutRow, &menus_.ToolRow}) {
        *row = new QHBoxLayout;
        (*row)->setSpacing(8);
        rows->addLayout(*row);
    }
    StatusBar->addWidget(lines, 1);
    // Both lines always take their room, so the map does not jump as a tool's line comes and
    // goes.
    lines->setFixedHeight(2 * QFontMetrics(lines->font()).height() + 2);
}

void TForm1::CreateFeatures() {
    const WindowParts parts{*this, core_, *Image1, menus_};
    new HistoryCommands(parts);
    new ZoomCommands(parts);
    new CursorReadout(parts);
    new ExchangeCommands(parts);
    opener_ = new MapOpener(parts);
    new MapTools(parts);
    auto* rhumbLine = new RhumbLineTool(parts);
    new TrueSizeTool(parts, *rhumbLine);
    new ScaleBarOverlay(parts);
    new ControlPointsTool(parts);
    new SettingsReload(parts);
    new AllPlaces(parts);
    new MapViewMemory(parts.Map, MapOpener::RecentMapsFile());
    new MapKeyboardPath(parts);
    DescribeControls(*this);
}

void TForm1::AboutClick() {
    // The credit line's first sentence; its "Click here" would point at nothing in this box, so
    // the address it opens is written out instead.
    const QString credit = QString::fromLatin1(CreditText);
    QMessageBox::about(
        this, QStringLiteral("About Quillmap"),
        QStringLiteral("<p><b>Quillmap %1</b></p><p>%2</p><p>More about the projection: %3</p>")
            .arg(QStringLiteral(QUILLMAP_VERSION),
                 credit.left(credit.indexOf(QLatin1Char('.')) + 1),
                 QString::fromLatin1(CreditAddress)));
}

// Lays the designed controls out for the client area's size: what the area has beyond its
// designed size goes to the pages, the map panel and the map; the credit line keeps its
// height along the bottom edge. In a window smaller than the design the map gives up what the
// window lacks, so that it shows whole while the controls beside it scroll.
void TForm1::FollowClientSize() {
    const QSize extra = ClientArea->size().expandedTo(ClientSize) - ClientSize;
    const auto grown = [extra](QRect designed) {
        return QRect(designed.topLeft(), designed.size() + extra);
    };
    PageControl1->setGeometry(grown(PagesGeometry));
    Panel1->setGeometry(grown(PanelGeometry));
    const QSize lacking = (ClientArea->size() - clientScroller_->Visible()).expandedTo({0, 0});
    Image1->setGeometry(QRect(MapGeometry.topLeft(),
                              (MapGeometry.size() + extra - lacking).expandedTo(SmallestMap)));
    StaticText1->setGeometry(0, ClientArea->height() - CreditHeight, ClientArea->width(),
                             CreditHeight);
}

void TForm1::SetTabOrder() {
    // Within the panel: the list, the three buttons above the group, the group's controls,
    // then Load Map and the map.
    QWidget* const order[] = {
        PageControl1->tabBar(), Memo1,        LocationList,   AddlocBtn, RescaleBtn,
        ScaleLoc1Edt,           ScaleLoc2Edt, ChangeScaleBtn, Button1,   Image1};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

// ---------------------------------------------------------------- events

void TForm1::ConnectHandlers() {
    connect(Image1, &MapCanvas::clicked, this, &TForm1::Image1Click);
    connect(AddlocBtn, &QPushButton::clicked, this,
            [this] { RunHandler([this] { core_.AddlocBtnClick(); }); });
    connect(RescaleBtn, &QPushButton::clicked, this,
            [this] { RunHandler([this] { core_.RescaleBtnClick(); }); });
    connect(Button1, &QPushButton::clicked, this, &TForm1::LoadmapBtnClick);
    connect(ChangeScaleBtn, &QPushButton::clicked, this,
            [this] { RunHandler([this] { core_.ChangeScaleBtnClick(); }); });
    // The core always reads what the boxes show: each edit is handed over as it happens.
    connect(ScaleLoc1Edt, &QLineEdit::textEdited, this, [this](const QString& text) {
        core_.ScaleLoc1Text = ToCore(text);
        core_.ScaleTextEdited[0] = true;
    });
    connect(ScaleLoc2Edt, &QLineEdit::textEdited, this, [this](const QString& text) {
        core_.ScaleLoc2Text = ToCore(text);
        core_.ScaleTextEdited[1] = true;
    });
    // Leaving a scale-point box for another control hands its text to the core.
    boxLeaving_ = new BoxLeaving({ScaleLoc1Edt, ScaleLoc2Edt}, this);
    connect(boxLeaving_, &BoxLeaving::left, this,
            [this] { RunHandler([this] { core_.ScaleChange(); }); });
    webPageOpener_ = new WebPageOpener(this);
    StaticText1->installEventFilter(this);
    ClientArea->installEventFilter(this);
    connect(clientScroller_, &ClientScroller::visibleChanged, this, &TForm1::FollowClientSize);
    connect(LocationList, &LocationListView::userSelected, this, &TForm1::OnUserSelection);
    connect(LocationList, &LocationListView::editRequested, this,
            [this] { RunHandler([this] { core_.EditLocation(); }); });
    connect(LocationList, &LocationListView::keyReleased, this,
            [this](int key) { RunHandler([this, key] { core_.LocationListKeyUp(key); }); });
    connect(listModel_.get(), &LocationListModel::programSelectionChanged, this,
            &TForm1::OnProgramSelection);
}

void TForm1::FormCreate() {
    PageControl1->setCurrentWidget(TabSheet1);
    SetMemoMargins(*Memo1, 20, 20, 20, 20);
    ReformatMemo(*Memo1);
    TextsChanged();
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The first activation, with or without a window manager, starts the program proper.
    // Later activations (after a dialog, or back from another application) do not repeat it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        StartOnce();
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Without a window manager the activation the window asks for does not always come; a
    // window that is shown starts all the same, once its showing has been taken in.
    QMetaObject::invokeMethod(this, &TForm1::StartOnce, Qt::QueuedConnection);
}

void TForm1::StartOnce() {
    if (activated_ || !isVisible()) {
        return;
    }
    activated_ = true;
    // Queued, so that the activation has finished before the map load may open a box.
    QMetaObject::invokeMethod(this, &TForm1::FormActivate, Qt::QueuedConnection);
}

void TForm1::FormActivate() {
    RunHandler([this] { core_.FormActivate(); });
    emit started();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ClientArea && event->type() == QEvent::Resize) {
        FollowClientSize();
    } else if (watched == StaticText1 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            StaticText1->rect().contains(mouse->position().toPoint())) {
            StaticText1Click();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::Image1Click() {
    // Where the cursor is now, in the map's view, and the bitmap pixel the view shows there.
    ClickPixel(Image1->PixelAt(Image1->mapFromGlobal(QCursor::pos())));
}

void TForm1::ClickPixel(PixelPosition pixel) {
    RunHandler([this, pixel] {
        for (const MapClickClaim& claim : mapClickClaims_) {
            if (claim(pixel.X, pixel.Y)) {
                return;
            }
        }
        core_.Image1Click(pixel.X, pixel.Y);
    });
}

void TForm1::ClaimMapClicks(MapClickClaim claim) {
    mapClickClaims_.push_back(std::move(claim));
}

void TForm1::StaticText1Click() {
    webPageOpener_->Open(QString::fromLatin1(CreditAddress));
}

void TForm1::LoadmapBtnClick() {
    RunHandler([this] {
        QFileDialog* dialog = LoadMapDlg();
        if (!lastMapFile_.isEmpty()) {
            dialog->selectFile(lastMapFile_);
        }
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
            return;
        }
        lastMapFile_ = dialog->selectedFiles().first();
        // The file by its own bytes, which Qt's decoded name may have lost; the opener leaves
        // the process in its folder, as the dialog does.
        opener_->Open(ToExistingPath(QFileInfo(lastMapFile_).absoluteFilePath()));
    });
}

void TForm1::OpenMap(const std::string& path) {
    opener_->Open(path);
}

void TForm1::OnUserSelection(int row) {
    // The core learns the new selection first, without the notice coming back to the view,
    // then handles the user's click.
    userSelecting_ = true;
    core_.List.Select(row);
    userSelecting_ = false;
    RunHandler([this] {
        core_.LocationListClick();
        emit userSelected();
    });
}

void TForm1::OnProgramSelection() {
    if (!userSelecting_) {
        LocationList->ShowSelection(core_.List.Selected());
    }
}

// ---------------------------------------------------------------- screen

void TForm1::LoadBitmap(const std::string& path) {
    Image1->LoadBitmap(path);
}

BitmapSize TForm1::LoadedSize() const {
    const QSize size = Image1->Bitmap().size();
    return BitmapSize{size.width(), size.height()};
}

bool TForm1::AskYesNo(const std::string& question) {
    return AskYesNoBox(question);
}

bool TForm1::ConfirmRescale(const std::string& question) {
    return AskYesNoBox(question);  // No is the default button
}

void TForm1::DrawDot(int x, int y, DotColour colour) {
    Image1->DrawDot(x, y, colour);
}

void TForm1::ClearMarks() {
    Image1->ClearMarks();
}

LocationEntry TForm1::DialogFields() const {
    if (!AddLocDlg) {
        return {};
    }
    return LocationEntry{AddLocDlg->LocName, AddLocDlg->Latitude, AddLocDlg->Longitude};
}

TAddLocDlg* TForm1::EntryDialog() {
    if (AddLocDlg == nullptr && makeAddLocDlg_) {
        AddLocDlg = new TAddLocDlg(this);
    }
    return AddLocDlg;
}

void TForm1::SetDialogFields(const LocationEntry& fields) {
    if (EntryDialog()) {
        AddLocDlg->LocName = fields.LocName;
        AddLocDlg->Latitude = fields.Latitude;
        AddLocDlg->Longitude = fields.Longitude;
        AddLocDlg->ShowBlank = fields.Blank;
        AddLocDlg->ShowPrecise = fields.Precise;
    }
}

bool TForm1::ExecuteDialog(const std::string& caption) {
    if (!EntryDialog()) {
        return false;
    }
    AddLocDlg->setWindowTitle(FromCore(caption));
    return AddLocDlg->exec() == QDialog::Accepted;
}

void TForm1::TextsChanged() {
    SetTextIfChanged(ScaleLoc1Edt, core_.ScaleLoc1Text);
    SetTextIfChanged(ScaleLoc2Edt, core_.ScaleLoc2Text);
    SetPixelCaption(Scale1PixelLbl, core_.Scale1PixelCaption);
    SetPixelCaption(Scale2PixelLbl, core_.Scale2PixelCaption);
    SetScaleLbl->setText(FromCore(core_.SetScaleCaption));
    // Only a caption that changed: setting a tab's text lays out and repaints the whole page,
    // the map under it included, which would cost every click a full repaint.
    const int mapTab = PageControl1->indexOf(TabSheet2);
    if (const QString caption = FromCore(core_.MapPageCaption);
        PageControl1->tabText(mapTab) != caption) {
        PageControl1->setTabText(mapTab, caption);
    }
    emit coreChanged();
}
