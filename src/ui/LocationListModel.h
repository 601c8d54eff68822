#pragma once
// The location list as a Qt list model: one row per line of the core's LocationList, showing
// the line's text. There is one copy of the lines, the core's; this adapter only forwards the
// list's change notices to the view, so single appends and removals never reset the view.

#include <QAbstractListModel>

#include "model/LocationList.h"

class LocationListModel : public QAbstractListModel, private LocationListObserver {
    Q_OBJECT

  public:
    // Observes `list` from now on, and stops observing when destroyed; `list` must outlive it.
    explicit LocationListModel(LocationList& list, QObject* parent = nullptr);
    ~LocationListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  signals:
    // The program set the list's selection (not the view).
    void programSelectionChanged();

  private:
    void BeforeInsert(std::size_t index) override;
    void AfterInsert() override;
    void BeforeRemove(std::size_t index) override;
    void AfterRemove() override;
    void BeforeReset() override;
    void AfterReset() override;
    void SelectionChanged() override;

    LocationList& list_;
};
