#pragma once
// Control points in the window: Tools > Add control point takes the selected list line's place
// (or, with none selected, a place typed in the entry dialog) and then a click where it lies on
// the map; Esc cancels. Each control point is marked over the map and moves by dragging its mark
// (one step at the release); each point's residual is drawn from its position as a vector scaled
// up to be seen, and the point with the worst leave-one-out error is ringed. The Control points
// window (Tools > Control points, dockable) lists every point with its errors, the RMS plain and
// corrected, the transform and the projection (switching re-fits the same points) and how the
// three projections compare. Nothing here changes the bitmap: marks are one of the view's layers.
//
// At zoom 2 and above a click or a drag places a point to 1/zoom pixel: the program coordinate
// of the centre of the view pixel under the cursor (program pixel (x, y) is the centre of raster
// pixel (x, y)); below it, the whole pixel under the cursor.

#include <QObject>
#include <QPoint>
#include <optional>
#include <string>

#include "model/PlaneFit.h"
#include "ui/WindowParts.h"

class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QPushButton;
class QShortcut;
class QTableWidget;

class ControlPointsTool : public QObject {
    Q_OBJECT

  public:
    explicit ControlPointsTool(const WindowParts& parts);

    QAction* AddAction;     // Tools > Add control point
    QAction* WindowAction;  // Tools > Control points: shows or hides the dock
    // The window and its parts, none until Tools > Control points window first shows it.
    QAction* RemoveAction = nullptr;  // the table's context menu and the Remove button
    QDockWidget* Dock = nullptr;
    QTableWidget* Table = nullptr;
    QLabel* PlainRmsLabel = nullptr;
    QLabel* CorrectedRmsLabel = nullptr;
    QLabel* ComparisonLabel = nullptr;
    QLabel* ProblemLabel = nullptr;
    QLabel* VectorScaleLabel = nullptr;
    QComboBox* TransformBox = nullptr;
    QComboBox* ProjectionBox = nullptr;
    QPushButton* RemoveButton = nullptr;
    QLabel* StatusLabel;  // in the status bar's tool row, what placing asks for

    // Begins adding a control point: takes the place, then waits for the click.
    void Start();
    // Esc: stops waiting for the click; nothing is added.
    void Cancel();
    bool Placing() const { return placing_.has_value(); }
    // Removes the control point of the table's selected row (a scale point's row removes nothing).
    void RemoveSelected();
    // The program coordinates a click or drag at widget point `point` of the map places.
    PlanePoint ProgramPointAt(QPoint point) const;
    // How many times the residual vectors are drawn longer than they are.
    long double VectorScale() const { return vectorScale_; }
    // Follows the core: the marks at once, the window's table and choices once it is shown.
    void Refresh();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool Claim();
    // The control point whose mark lies within reach of widget point `point`, if any.
    std::optional<std::size_t> MarkAt(QPoint point) const;
    // The window's table, choices and figures from the core.
    void BuildWindow();
    void ShowFigures();
    void ShowVectorScale();
    void FillTable();
    void Redraw();
    void UpdateEnabled();

    TForm1& window_;
    MainWindowCore& core_;
    MapCanvas& map_;
    QShortcut* escape_;
    std::optional<FitPoint> placing_;
    std::optional<std::size_t> dragged_;
    PlanePoint dragAt_;
    long double vectorScale_ = 1;
    bool vectors_ = false;  // the residual vectors are drawn
    std::string mapName_;
    bool placed_ = false;         // the floating window has been placed on the screen
    bool figuresBehind_ = false;  // the core changed while the window was hidden
};
