#include "ui/LocationListView.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "window/MainWindowCore.h"

namespace {

// The list's vertical scroll bar. Each added line moves its range and value by one, which with
// thousands of lines leaves every part of the bar on the same pixels; the toolkit's bar repaints
// itself (and the panel behind it) all the same. This one repaints only when something it
// shows has moved or changed state, judged once the handler that changed it has finished (an
// added line changes the range first and the value after).
class RowScrollBar : public QScrollBar {
  public:
    using QScrollBar::QScrollBar;

  protected:
    void sliderChange(SliderChange /*change*/) override {
        if (checkQueued_) {
            return;
        }
        checkQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                checkQueued_ = false;
                if (!painted_ || Look() != *painted_) {
                    update();
                }
            },
            Qt::QueuedConnection);
    }

    void paintEvent(QPaintEvent* event) override {
        painted_ = Look();
        QScrollBar::paintEvent(event);
    }

  private:
    // What the style draws the bar from: its parts' rectangles, whether it rests at either end,
    // and its state.
    QList<QRect> Look() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        QList<QRect> look = {
            option.rect,
            QRect(option.state.toInt(), option.activeSubControls.toInt(),
                  option.sliderValue == option.minimum, option.sliderValue == option.maximum)};
        for (QStyle::SubControl part :
             {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddPage,
              QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarFirst, QStyle::SC_ScrollBarLast,
              QStyle::SC_ScrollBarSlider, QStyle::SC_ScrollBarGroove}) {
            look.push_back(style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this));
        }
        return look;
    }

    std::optional<QList<QRect>> painted_;
    bool checkQueued_ = false;
};

}  // namespace

LocationListView::LocationListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row has the same height; the row layout below relies on it.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A replaced bar loses the view's own connections to it; they are made again.
    auto* bar = new RowScrollBar(Qt::Vertical, this);
    setVerticalScrollBar(bar);
    connect(bar, &QScrollBar::actionTriggered, this, &LocationListView::verticalScrollbarAction);
    connect(bar, &QScrollBar::valueChanged, this, &LocationListView::verticalScrollbarValueChanged);
}

void LocationListView::setModel(QAbstractItemModel* model) {
    if (this->model() != nullptr) {
        disconnect(this->model(), &QAbstractItemModel::rowsRemoved, this, nullptr);
    }
    QListView::setModel(model);
    rowSize_.reset();
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LocationListView::OnSelectionChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex& parent, int start, int) { OnRowsRemoved(parent, start); });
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
    const auto timers = [this] {
        const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        return dispatcher ? dispatcher->registeredTimers(this)
                          : QList<QAbstractEventDispatcher::TimerInfo>();
    };
    const QList<QAbstractEventDispatcher::TimerInfo> before = timers();
    AsUserInput([&] { QListView::mousePressEvent(event); });
    // A press on a row starts the timer that scrolls to it after the double-click interval.
    clickScrollTimer_ = 0;
    scrolledSinceClick_ = false;
    for (const QAbstractEventDispatcher::TimerInfo& timer : timers()) {
        const bool started = std::none_of(before.begin(), before.end(), [&](const auto& old) {
            return old.timerId == timer.timerId;
        });
        if (started && timer.interval == QApplication::doubleClickInterval() + 100) {
            clickScrollTimer_ = timer.timerId;
        }
    }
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

// ---------------------------------------------------------------- the row layout
//
// Each function below gives what QListView gives for a list of one column, rows of one size,
// flowing top to bottom without wrapping, no spacing, scrolled one row per step; QListView's
// own layout is never built.

int LocationListView::RowCount() const {
    const QAbstractItemModel* rows = model();
    if (rows == nullptr || rows->columnCount(rootIndex()) <= 0) {
        return 0;
    }
    return rows->rowCount(rootIndex());
}

bool LocationListView::IsOwnRow(const QModelIndex& index) const {
    return index.isValid() && index.model() == model() && index.parent() == rootIndex() &&
           index.column() == modelColumn() && index.row() < RowCount();
}

QSize LocationListView::RowSize() const {
    if (!rowSize_) {
        const int rows = RowCount();
        QSize size;
        if (rows > 0) {
            // As QListView does with uniform item sizes: the last row is probably the widest.
            const QModelIndex last = model()->index(rows - 1, modelColumn(), rootIndex());
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = QRect(QPoint(), maximumViewportSize());
            if (const QAbstractItemDelegate* delegate = itemDelegateForIndex(last)) {
                size = delegate->sizeHint(option, last);
            }
        }
        rowSize_ = size;
    }
    return *rowSize_;
}

void LocationListView::RowsChanged() {
    // Rows are as wide as the view unless the last row is wider: only then, or when the row
    // height changes, does every row's rectangle change.
    const auto shown = [this](QSize size) {
        return QSize(std::max(size.width(), viewport()->width()), size.height());
    };
    const std::optional<QSize> before = rowSize_;
    rowSize_.reset();
    if (!before || shown(RowSize()) != shown(*before)) {
        viewport()->update();
    }
}

int LocationListView::RowAtContentY(int y) const {
    const int height = RowSize().height();
    if (height <= 0) {
        return -1;
    }
    return y >= 0 ? y / height : -1 - (-1 - y) / height;
}

std::pair<int, int> LocationListView::RowsMeeting(int top, int bottom) const {
    const int rows = RowCount();
    const int height = RowSize().height();
    if (rows == 0 || height <= 0 || bottom < top || static_cast<long long>(rows) * height < top) {
        return {0, -1};
    }
    const int first = std::clamp(RowAtContentY(top), 0, rows - 1);
    const int last = std::min(rows - 1, RowAtContentY(bottom));
    return {first, std::max(first - 1, last)};
}

QRect LocationListView::ContentRect(int row) const {
    const QSize size = RowSize();
    return QRect(QPoint(0, row * size.height()), size);
}

QRect LocationListView::visualRect(const QModelIndex& index) const {
    const_cast<LocationListView*>(this)->executeDelayedItemsLayout();
    if (!IsOwnRow(index)) {
        return {};
    }
    // Each row is as wide as the view, or as the last row where that is wider.
    QRect rect = ContentRect(index.row());
    rect.setWidth(std::max(rect.width(), viewport()->width()));
    return rect.translated(-horizontalOffset(), -verticalOffset());
}

QModelIndex LocationListView::indexAt(const QPoint& point) const {
    const_cast<LocationListView*>(this)->executeDelayedItemsLayout();
    const int y = point.y() + verticalOffset();
    const auto [first, last] = RowsMeeting(y, y);
    if (first > last) {
        return {};
    }
    const QModelIndex index = model()->index(last, modelColumn(), rootIndex());
    return visualRect(index).contains(point) ? index : QModelIndex();
}

int LocationListView::horizontalOffset() const {
    const QScrollBar* bar = horizontalScrollBar();
    return isRightToLeft() ? bar->maximum() - bar->value() : bar->value();
}

int LocationListView::verticalOffset() const {
    return verticalScrollBar()->value() * std::max(0, RowSize().height());
}

void LocationListView::scrollContentsBy(int dx, int dy) {
    scrolledSinceClick_ = true;
    // The vertical bar counts rows.
    viewport()->scroll(isRightToLeft() ? -dx : dx, dy * std::max(0, RowSize().height()));
}

void LocationListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (ignoreScrollTo_ || index.parent() != rootIndex() || index.column() != modelColumn()) {
        return;
    }
    const QRect rect = visualRect(index);
    if (!rect.isValid()) {
        return;
    }
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    if (hint == EnsureVisible) {
        if (rect.top() < area.top()) {
            hint = PositionAtTop;
        } else if (rect.bottom() > area.bottom()) {
            hint = PositionAtBottom;
        } else {
            return;  // visible from top to bottom, only wider than the view
        }
    }
    // The rows that fit below the top one when `index` is the last row shown.
    const int fitting =
        std::max(0, std::min(index.row(), (area.height() - rect.height()) / rect.height()));
    int top = index.row();
    if (hint == PositionAtBottom) {
        top = index.row() - fitting;
    } else if (hint == PositionAtCenter) {
        top = index.row() - (fitting + 1) / 2;
    }
    verticalScrollBar()->setValue(top);
}

void LocationListView::updateGeometries() {
    const int rows = RowCount();
    const QSize size = RowSize();
    if (geometry().isEmpty() || rows <= 0 || size.height() <= 0) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
    } else {
        const long long contentHeight = static_cast<long long>(rows) * size.height();
        // Across: the rows are as wide as the last one; the bar shows only when that is wider
        // than the view (with both bars as needed, one bar's room must not summon the other).
        QScrollBar* across = horizontalScrollBar();
        across->setSingleStep(size.width());
        across->setPageStep(viewport()->width());
        const QSize room = maximumViewportSize();
        const bool downWanted = contentHeight > room.height();
        const bool acrossWanted =
            size.width() > room.width() - (downWanted ? verticalScrollBar()->width() : 0);
        const bool bothAsNeeded = verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                                  horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded;
        across->setRange(0, bothAsNeeded && !acrossWanted ? 0 : size.width() - viewport()->width());
        // Down, one row a step: a page is the rows that fit whole.
        const int height = viewport()->height();
        const int page = contentHeight <= height ? rows + 1 : height / size.height();
        QScrollBar* down = verticalScrollBar();
        down->setSingleStep(1);
        down->setPageStep(page);
        down->setRange(0, std::max(0, rows - page));
    }
    QAbstractItemView::updateGeometries();
    // Lays the scroll bars out now rather than when the event loop gets to it, so that the
    // rows' width follows a bar that appears or goes at once.
    if (isVisible()) {
        setVerticalScrollBarPolicy(verticalScrollBarPolicy());
    }
}

void LocationListView::doItemsLayout() {
    rowSize_.reset();
    QAbstractItemView::doItemsLayout();
}

void LocationListView::reset() {
    rowSize_.reset();
    QListView::reset();
}

void LocationListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    if (parent == rootIndex()) {
        RowsChanged();
        updateGeometries();
        UpdateRowsFrom(start);
    }
    QAbstractItemView::rowsInserted(parent, start, end);
}

void LocationListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void LocationListView::OnRowsRemoved(const QModelIndex& parent, int start) {
    if (parent == rootIndex()) {
        RowsChanged();
        updateGeometries();
        UpdateRowsFrom(start);
    }
}

void LocationListView::UpdateRowsFrom(int row) {
    // Rows below those added or removed have moved; a row now past the end leaves a gap.
    const int top = row * std::max(0, RowSize().height()) - verticalOffset();
    viewport()->update(QRect(0, std::max(0, top), viewport()->width(), viewport()->height()));
}

QModelIndex LocationListView::moveCursor(CursorAction cursorAction,
                                         Qt::KeyboardModifiers /*modifiers*/) {
    executeDelayedItemsLayout();
    const int rows = RowCount();
    const auto at = [this](int row) { return model()->index(row, modelColumn(), rootIndex()); };
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        const int row = rows > 0 ? NextEnabledRow(0, 1) : -1;
        return row < 0 ? QModelIndex() : at(row);
    }
    switch (cursorAction) {
        case MoveUp:
        case MovePrevious: {
            const int row = NextEnabledRow(current.row() - 1, -1);
            return row < 0 ? current : at(row);
        }
        case MoveDown:
        case MoveNext: {
            const int row = NextEnabledRow(current.row() + 1, 1);
            return row < 0 ? current : at(row);
        }
        case MoveHome:
            return at(0);
        case MoveEnd:
            return at(rows - 1);
        default:
            break;
    }
    const QRect initial = ContentRect(current.row());
    if (initial.isEmpty()) {
        return at(0);
    }
    const int viewHeight = viewport()->height();
    const int contentHeight = rows * initial.height();
    QRect rect = initial;
    switch (cursorAction) {
        case MovePageUp: {
            // A page up: the topmost row whose top is within a view's height above the current
            // row's bottom, found by sliding a row-high probe down from there.
            rect.moveTop(rect.top() - viewHeight + 1);
            if (rect.top() < rect.height()) {
                rect.setTop(0);
                rect.setBottom(1);
            }
            int found = current.row();
            bool any = false;
            while (!any || ContentRect(found).top() <= initial.bottom() - viewHeight ||
                   rect.top() <= 0) {
                rect.translate(0, 1);
                if (rect.bottom() <= 0) {
                    return current;
                }
                const auto [first, last] = RowsMeeting(rect.top(), rect.bottom());
                any = first <= last;
                found = any ? ClosestRow(initial, first, last) : found;
            }
            return at(found);
        }
        case MovePageDown: {
            rect.moveTop(rect.top() + viewHeight - 1);
            if (rect.bottom() > contentHeight - rect.height()) {
                rect.setTop(contentHeight - 1);
                rect.setBottom(contentHeight);
            }
            int found = current.row();
            bool any = false;
            while (!any || ContentRect(found).bottom() >= initial.top() + viewHeight ||
                   rect.bottom() > contentHeight) {
                rect.translate(0, -1);
                if (rect.top() >= contentHeight) {
                    return current;
                }
                const auto [first, last] = RowsMeeting(rect.top(), rect.bottom());
                any = first <= last;
                found = any ? ClosestRow(initial, first, last) : found;
            }
            return at(found);
        }
        default:
            // One column: nothing lies to the left or the right.
            return current;
    }
}

int LocationListView::ClosestRow(QRect target, int first, int last) const {
    int closest = -1;
    int shortest = INT_MAX;
    for (int row = first; row <= last; ++row) {
        // Rows share their column, so the distance is that of the centres' heights.
        const int distance = std::abs(ContentRect(row).center().y() - target.center().y());
        if (distance < shortest) {
            shortest = distance;
            closest = row;
        }
    }
    return closest;
}

int LocationListView::NextEnabledRow(int row, int step) const {
    const int rows = RowCount();
    for (; row >= 0 && row < rows; row += step) {
        if (model()->flags(model()->index(row, modelColumn(), rootIndex())) & Qt::ItemIsEnabled) {
            return row;
        }
    }
    return -1;
}

void LocationListView::setSelection(const QRect& rect,
                                    QItemSelectionModel::SelectionFlags command) {
    if (selectionModel() == nullptr) {
        return;
    }
    const QRect area = rect.normalized().translated(horizontalOffset(), verticalOffset());
    auto [first, last] = RowsMeeting(area.top(), area.bottom());
    if (area.right() < 0) {
        last = first - 1;
    }
    if (rect.width() == 1 && rect.height() == 1) {
        last = std::min(last, first);
    }
    QItemSelection selection;
    if (first <= last) {
        selection.select(model()->index(first, modelColumn(), rootIndex()),
                         model()->index(last, modelColumn(), rootIndex()));
    }
    selectionModel()->select(selection, command);
}

QRegion LocationListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const QRect view = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex() || range.left() > modelColumn() ||
            range.right() < modelColumn()) {
            continue;
        }
        const QRect rect(
            visualRect(model()->index(range.top(), modelColumn(), rootIndex())).topLeft(),
            visualRect(model()->index(range.bottom(), modelColumn(), rootIndex())).bottomRight());
        if (view.intersects(rect)) {
            region += rect;
        }
    }
    return region;
}

void LocationListView::paintEvent(QPaintEvent* event) {
    executeDelayedItemsLayout();
    // Only the rows under the parts exposed: a scroll by one row exposes a strip at each end.
    std::vector<std::pair<int, int>> ranges;
    for (const QRect& exposed : event->region()) {
        const QRect area = exposed.translated(horizontalOffset(), verticalOffset());
        const auto range = RowsMeeting(area.top(), area.bottom());
        if (area.right() >= 0 && range.first <= range.second) {
            ranges.push_back(range);
        }
    }
    std::sort(ranges.begin(), ranges.end());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const QModelIndex current = currentIndex();
    const QItemSelectionModel* selections = selectionModel();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const bool editing = this->state() == EditingState;
    const int width = std::max(viewport()->width(), RowSize().width());
    int painted = -1;  // the last row painted
    for (const auto& [first, last] : ranges) {
        for (int row = std::max(first, painted + 1); row <= last; ++row) {
            painted = row;
            const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
            option.rect = visualRect(index);
            option.rect.setWidth(std::min(width, option.rect.width()));
            option.state = state;
            if (selections != nullptr && selections->isSelected(index)) {
                option.state |= QStyle::State_Selected;
            }
            if (enabled) {
                QPalette::ColorGroup group = QPalette::Normal;
                if (!(model()->flags(index) & Qt::ItemIsEnabled)) {
                    option.state &= ~QStyle::State_Enabled;
                    group = QPalette::Disabled;
                }
                option.palette.setCurrentColorGroup(group);
            }
            if (focus && current == index) {
                option.state |= QStyle::State_HasFocus;
                if (editing) {
                    option.state |= QStyle::State_Editing;
                }
            }
            option.state.setFlag(QStyle::State_MouseOver, index == hover_);
            if (alternatingRowColors()) {
                option.features.setFlag(QStyleOptionViewItem::Alternate, (row & 1) != 0);
            }
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }
}

bool LocationListView::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            hover_ = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
            break;
        case QEvent::HoverLeave:
        case QEvent::Leave:
            hover_ = QPersistentModelIndex();
            break;
        default:
            break;
    }
    return QListView::viewportEvent(event);
}

void LocationListView::NotifyAccessibility(const QModelIndex& index, int event) const {
#if QT_CONFIG(accessibility)
    if (QAccessible::isActive() && index.isValid()) {
        QAccessibleEvent notice(const_cast<LocationListView*>(this),
                                static_cast<QAccessible::Event>(event));
        notice.setChild(index.row());
        QAccessible::updateAccessibility(&notice);
    }
#else
    Q_UNUSED(index);
    Q_UNUSED(event);
#endif
}

void LocationListView::selectionChanged(const QItemSelection& selected,
                                        const QItemSelection& deselected) {
    NotifyAccessibility(selected.indexes().value(0), QAccessible::SelectionAdd);
    NotifyAccessibility(deselected.indexes().value(0), QAccessible::SelectionRemove);
    QAbstractItemView::selectionChanged(selected, deselected);
}

void LocationListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (hasFocus()) {
        NotifyAccessibility(current, QAccessible::Focus);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void LocationListView::timerEvent(QTimerEvent* event) {
    if (clickScrollTimer_ != 0 && event->timerId() == clickScrollTimer_) {
        clickScrollTimer_ = 0;
        // The base class stops its timer and scrolls; a scroll since the click cancels that.
        ignoreScrollTo_ = scrolledSinceClick_;
        QListView::timerEvent(event);
        ignoreScrollTo_ = false;
        return;
    }
    QListView::timerEvent(event);
}
