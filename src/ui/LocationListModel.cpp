#include "ui/LocationListModel.h"

#include "ui/CoreText.h"

namespace {
// True when `name` may change the order of what follows it in a left-to-right line: it holds a
// right-to-left letter, an Arabic digit, or a direction mark or embedding of its own.
bool NeedsIsolation(const QString& name) {
    for (const QChar c : name) {
        switch (c.direction()) {
            case QChar::DirL:
            case QChar::DirEN:
            case QChar::DirES:
            case QChar::DirET:
            case QChar::DirCS:
            case QChar::DirNSM:
            case QChar::DirBN:
            case QChar::DirB:
            case QChar::DirS:
            case QChar::DirWS:
            case QChar::DirON:
                break;
            default:
                return true;
        }
    }
    return false;
}

// The line as the list shows it: a name in Hebrew or Arabic keeps its own direction, but inside
// an isolate (FSI ... PDI), so the coordinates after it keep their order. The line itself, which
// the file, the exports and the clipboard hold, stays as typed.
QString DisplayedLine(std::string_view line) {
    const QString text = FromCore(line);
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
    const QString name = semicolon < 0 ? text : text.left(semicolon);
    if (!NeedsIsolation(name)) {
        return text;
    }
    const QChar firstStrongIsolate(0x2068);
    const QChar popDirectionalIsolate(0x2069);
    return firstStrongIsolate + name + popDirectionalIsolate +
           (semicolon < 0 ? QString() : text.mid(semicolon));
}
}  // namespace

LocationListModel::LocationListModel(LocationList& list, QObject* parent)
    : QAbstractListModel(parent), list_(list) {
    list_.SetObserver(this);
}

LocationListModel::~LocationListModel() {
    list_.SetObserver(nullptr);
}

int LocationListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: no row has children.
    return parent.isValid() ? 0 : static_cast<int>(list_.Count());
}

QVariant LocationListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    return DisplayedLine(list_.Text(static_cast<std::size_t>(index.row())));
}

void LocationListModel::BeforeInsert(std::size_t index) {
    const int row = static_cast<int>(index);
    beginInsertRows(QModelIndex(), row, row);
}

void LocationListModel::AfterInsert() {
    endInsertRows();
}

void LocationListModel::BeforeRemove(std::size_t index) {
    const int row = static_cast<int>(index);
    beginRemoveRows(QModelIndex(), row, row);
}

void LocationListModel::AfterRemove() {
    endRemoveRows();
}

void LocationListModel::BeforeReset() {
    beginResetModel();
}

void LocationListModel::AfterReset() {
    endResetModel();
}

void LocationListModel::SelectionChanged() {
    emit programSelectionChanged();
}
