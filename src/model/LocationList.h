#pragma once
// The location list: text lines, each owning at most one record, with a single selection.
// It knows nothing of widgets; the Qt list model is an adapter over it.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "model/TDefinedloc.h"

struct LocationLine {
    std::string Text;                     // UTF-8, exactly as shown
    std::unique_ptr<TDefinedloc> Record;  // may be empty
};

// Told of every change to the lines, before and after it, so that a view adapter can keep its
// rows in step (a Qt model calls beginInsertRows/endInsertRows from these).
class LocationListObserver {
  public:
    virtual ~LocationListObserver() = default;
    virtual void BeforeInsert(std::size_t index) = 0;
    virtual void AfterInsert() = 0;
    virtual void BeforeRemove(std::size_t index) = 0;
    virtual void AfterRemove() = 0;
    virtual void BeforeReset() = 0;
    virtual void AfterReset() = 0;
    // The selection was set by the program.
    virtual void SelectionChanged() = 0;
};

class LocationList {
  public:
    // At most one observer; nullptr detaches it. The observer must outlive the list or detach.
    void SetObserver(LocationListObserver* observer) { observer_ = observer; }

    std::size_t Count() const { return lines_.size(); }
    bool Empty() const { return lines_.empty(); }
    const std::string& Text(std::size_t index) const { return lines_.at(index).Text; }
    // The record of line `index`, or nullptr when the line carries none.
    TDefinedloc* Record(std::size_t index) const { return lines_.at(index).Record.get(); }

    void Append(std::string text, std::unique_ptr<TDefinedloc> record = nullptr);
    // Inserts a line before line `index` (at the end when `index` is the count); the selection
    // is not changed.
    void Insert(std::size_t index, std::string text, std::unique_ptr<TDefinedloc> record = nullptr);
    // Replaces every line by `texts` (no records, nothing selected) in one change, so that a
    // view shows a long list at once instead of line by line.
    void Assign(std::vector<std::string> texts);
    // Attaches `record` to line `index`, releasing the one it carried.
    void Attach(std::size_t index, std::unique_ptr<TDefinedloc> record);
    // Removes line `index` with its record; the selection is not changed.
    void Remove(std::size_t index);
    // Releases every record; the lines stay.
    void ReleaseRecords();
    void Clear();

    // Selected line index, -1 for none.
    int Selected() const { return selected_; }
    // Selects `index` (-1 or out of range selects nothing).
    void Select(int index);

  private:
    std::vector<LocationLine> lines_;
    int selected_ = -1;
    LocationListObserver* observer_ = nullptr;
};
