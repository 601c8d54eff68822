#include "ui/LocationListView.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "window/MainWindowCore.h"

LocationListView::LocationListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row has the same height, which keeps a list of many thousand lines instant.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void LocationListView::setModel(QAbstractItemModel* model) {
    QListView::setModel(model);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LocationListView::OnSelectionChanged);
}

int LocationListView::SelectedRow() const {
    const QModelIndexList rows =
        selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void LocationListView::ShowSelection(int row) {
    const bool wasUserInput = inUserInput_;
    inUserInput_ = false;
    const QModelIndex index = model() ? model()->index(row, 0) : QModelIndex();
    if (index.isValid()) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    } else if (selectionModel()) {
        selectionModel()->clear();
    }
    inUserInput_ = wasUserInput;
}

void LocationListView::OnSelectionChanged(const QItemSelection& selected,
                                          const QItemSelection& deselected) {
    if (!inUserInput_) {
        return;
    }
    if (selected.isEmpty()) {
        // A list box keeps its one selected line: a Ctrl+click that would leave none selected
        // puts the line back instead.
        if (!deselected.isEmpty()) {
            ShowSelection(deselected.indexes().first().row());
        }
        return;
    }
    emit userSelected(selected.indexes().first().row());
}

template <typename Handler>
void LocationListView::AsUserInput(Handler handler) {
    const bool wasUserInput = inUserInput_;
    inUserInput_ = true;
    handler();
    inUserInput_ = wasUserInput;
}

void LocationListView::mousePressEvent(QMouseEvent* event) {
    AsUserInput([&] { QListView::mousePressEvent(event); });
}

void LocationListView::mouseMoveEvent(QMouseEvent* event) {
    AsUserInput([&] { QListView::mouseMoveEvent(event); });
}

void LocationListView::mouseReleaseEvent(QMouseEvent* event) {
    AsUserInput([&] { QListView::mouseReleaseEvent(event); });
}

void LocationListView::mouseDoubleClickEvent(QMouseEvent* event) {
    AsUserInput([&] { QListView::mouseDoubleClickEvent(event); });
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid() &&
        SelectedRow() >= 0) {
        emit editRequested();
    }
}

void LocationListView::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier && SelectedRow() >= 0) {
        event->accept();
        emit editRequested();
        return;
    }
    AsUserInput([&] { QListView::keyPressEvent(event); });
}

void LocationListView::keyReleaseEvent(QKeyEvent* event) {
    // X11 turns a held key into repeated press/release pairs marked as auto-repeat; only the
    // final, real release counts.
    if (!event->isAutoRepeat()) {
        emit keyReleased(VirtualKeyCode(event->key()));
    }
    QListView::keyReleaseEvent(event);
}

int VirtualKeyCode(int qtKey) {
    if (qtKey == Qt::Key_Delete) {
        return DeleteKeyCode;
    }
    // Letters and digits have the same codes as their upper-case characters; no other key may
    // map to 46, which Qt uses for the full stop.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey;
    }
    return 0;
}
