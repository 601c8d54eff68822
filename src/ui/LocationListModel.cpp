#include "ui/LocationListModel.h"

#include "ui/CoreText.h"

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
    return FromCore(list_.Text(static_cast<std::size_t>(index.row())));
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
