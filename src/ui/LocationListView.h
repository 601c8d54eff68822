#pragma once
// The list box of locations: a single-selection list view that tells a selection change made
// by the user (mouse or keyboard) apart from one made by the program, and reports each real
// key release.
//
// It shows one column of rows of one height, each as wide as the view, one row per scroll
// step, exactly as a QListView with uniform item sizes does. Unlike QListView it keeps no
// per-row layout: QListView lays every row out again whenever a row is added or removed, which
// costs each click on the map milliseconds with tens of thousands of places. Here a row's place
// is its number times the row height, so adding a line repaints that line and moves the
// scroll bar, whatever the length of the list. The row size is the delegate's size for the
// last row, as QListView takes it; rows are never hidden.

#include <QListView>
#include <QPersistentModelIndex>
#include <optional>

class LocationListView : public QListView {
    Q_OBJECT

  public:
    explicit LocationListView(QWidget* parent = nullptr);

    // The selected row, -1 for none.
    int SelectedRow() const;
    // Shows `row` (-1 for none) as selected without raising userSelected.
    void ShowSelection(int row);

    void setModel(QAbstractItemModel* model) override;

    // The row layout (see the head of this file).
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;
    void reset() override;

  signals:
    // The user moved the selection to `row`.
    void userSelected(int row);
    // A key went up while the list had the focus; auto-repeated releases are left out, so
    // holding a key down reports it once.
    void keyReleased(int virtualKey);
    // The user asked to edit the selected line: a double-click on a line, or Enter.
    void editRequested();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    // The row layout.
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnRowsRemoved(const QModelIndex& parent, int start);
    // Repaints the rows from `row` to the bottom of the view.
    void UpdateRowsFrom(int row);
    // Runs the base class's handling of one user input event with inUserInput_ set.
    template <typename Handler>
    void AsUserInput(Handler handler);

    int RowCount() const;
    bool IsOwnRow(const QModelIndex& index) const;
    // The size of every row, from the last row; invalid for an empty list.
    QSize RowSize() const;
    // Forgets the row size, and repaints the whole list when it then differs.
    void RowsChanged();
    // The row whose band of the content holds `y` (content coordinates), unclamped.
    int RowAtContentY(int y) const;
    // The rows whose band meets content rows [top, bottom], in order; empty when none.
    std::pair<int, int> RowsMeeting(int top, int bottom) const;
    // Row `row`'s rectangle in content coordinates, as wide as the row size.
    QRect ContentRect(int row) const;
    // The row, among `first`..`last`, whose rectangle lies nearest `target`.
    int ClosestRow(QRect target, int first, int last) const;
    int NextEnabledRow(int row, int step) const;
    void NotifyAccessibility(const QModelIndex& index, int event) const;

    // Set while the view handles a user's mouse or key input: only selection changes made
    // then are the user's. Changes from the program or from rows going away happen outside.
    bool inUserInput_ = false;
    mutable std::optional<QSize> rowSize_;
    QPersistentModelIndex hover_;
    // The base class's timer that scrolls to a clicked row once no double-click can come, and
    // whether the list scrolled since it started: QListView's scrolling cancels that scroll.
    int clickScrollTimer_ = 0;
    bool scrolledSinceClick_ = false;
    bool ignoreScrollTo_ = false;
};

// The virtual-key code the list's key handler expects for a Qt key: 46 for Delete, the
// upper-case character code for letters and digits, 0 for any other key.
int VirtualKeyCode(int qtKey);
