#pragma once
// The list box of locations: a single-selection list view that tells a selection change made
// by the user (mouse or keyboard) apart from one made by the program, and reports each real
// key release.

#include <QListView>

class LocationListView : public QListView {
    Q_OBJECT

  public:
    explicit LocationListView(QWidget* parent = nullptr);

    // The selected row, -1 for none.
    int SelectedRow() const;
    // Shows `row` (-1 for none) as selected without raising userSelected.
    void ShowSelection(int row);

    void setModel(QAbstractItemModel* model) override;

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

  private:
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    // Runs the base class's handling of one user input event with inUserInput_ set.
    template <typename Handler>
    void AsUserInput(Handler handler);

    // Set while the view handles a user's mouse or key input: only selection changes made
    // then are the user's. Changes from the program or from rows going away happen outside.
    bool inUserInput_ = false;
};

// The virtual-key code the list's key handler expects for a Qt key: 46 for Delete, the
// upper-case character code for letters and digits, 0 for any other key.
int VirtualKeyCode(int qtKey);
