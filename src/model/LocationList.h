#pragma once
// The location list: text lines, each owning at most one record, with a single selection.
// It knows nothing of widgets; the Qt list model is an adapter over it.
//
// The lines' texts are packed into large blocks of characters, each line a pointer and a length
// into them: a line of its own string would cost a string object and a heap block besides its
// characters, over a million times for a large import. Records are kept beside the lines only
// once some line has one. A removed line's characters stay in their block until removed lines
// hold more than the live ones; then the live texts are packed anew.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/TDefinedloc.h"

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
    LocationList() = default;
    LocationList(const LocationList&) = delete;
    LocationList& operator=(const LocationList&) = delete;
    // A moved list takes the lines and their records; the observer stays with neither.
    LocationList(LocationList&& other) noexcept;
    LocationList& operator=(LocationList&& other) noexcept;

    // At most one observer; nullptr detaches it. The observer must outlive the list or detach.
    void SetObserver(LocationListObserver* observer) { observer_ = observer; }

    std::size_t Count() const { return lines_.size(); }
    bool Empty() const { return lines_.empty(); }
    // The text of line `index` (UTF-8, exactly as shown); valid until the list changes.
    std::string_view Text(std::size_t index) const {
        const Line& line = lines_.at(index);
        return {line.text, line.length};
    }
    // The record of line `index`, or nullptr when the line carries none.
    TDefinedloc* Record(std::size_t index) const;

    void Append(std::string_view text, std::unique_ptr<TDefinedloc> record = nullptr);
    // Inserts a line before line `index` (at the end when `index` is the count); the selection
    // is not changed.
    void Insert(std::size_t index, std::string_view text,
                std::unique_ptr<TDefinedloc> record = nullptr);
    // Appends every line of `lines` with its record in one change, taking their texts over
    // without copying them; `lines` is left empty.
    void AppendAll(LocationList&& lines);
    // Replaces every line by `texts` (no records, nothing selected) in one change, so that a
    // view shows a long list at once instead of line by line.
    void Assign(const std::vector<std::string>& texts);
    // The same with the lines (and records) of `lines`, taken over without copying.
    void Assign(LocationList&& lines);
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
    struct Line {
        const char* text = nullptr;  // in one of blocks_
        std::size_t length = 0;
    };
    // Copies `text` into the blocks; the copy never moves until the texts are packed anew.
    const char* Store(std::string_view text);
    void TakeLines(LocationList&& from);
    void PackIfWasteful();
    void ClearLines();

    std::vector<Line> lines_;
    // Empty while no line has a record; otherwise one slot per line.
    std::vector<std::unique_ptr<TDefinedloc>> records_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockFree_ = 0;     // bytes left at the end of the last block
    char* blockEnd_ = nullptr;      // where they begin
    std::size_t nextBlock_ = 4096;  // small lists stay small; long ones get large blocks
    std::size_t liveBytes_ = 0;     // of the lines' texts
    std::size_t deadBytes_ = 0;     // of removed lines' texts still in the blocks
    int selected_ = -1;
    LocationListObserver* observer_ = nullptr;
};
