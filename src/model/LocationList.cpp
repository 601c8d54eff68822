/*
 * Holds the lines of a list as pointers into large text blocks, with an optional record beside
 * each line. records_ is either empty or as long as lines_, so a list without records pays nothing
 * for them. Store puts every new text into the current block, Remove only counts its bytes as
 * dead, and PackIfWasteful copies the live ones together later. Changes to the lines are announced
 * to the observer before and after, so anything that may fail in Insert is done before the first
 * call.
 */
#include "model/LocationList.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {
// Both the limit for growing blocks and the least amount of dead text worth packing.
constexpr std::size_t kLargestBlock = std::size_t{1} << 20;
}  // namespace

LocationList::LocationList(LocationList&& other) noexcept {
    TakeLines(std::move(other));
}

LocationList& LocationList::operator=(LocationList&& other) noexcept {
    if (this != &other) {
        TakeLines(std::move(other));
    }
    return *this;
}

// Each member is reset in the source, which stays usable as an empty list and keeps no pointer
// into blocks it has given away. The observer is not moved.
void LocationList::TakeLines(LocationList&& from) {
    lines_ = std::exchange(from.lines_, {});
    records_ = std::exchange(from.records_, {});
    blocks_ = std::exchange(from.blocks_, {});
    blockFree_ = std::exchange(from.blockFree_, 0);
    blockEnd_ = std::exchange(from.blockEnd_, nullptr);
    nextBlock_ = std::exchange(from.nextBlock_, 4096);
    liveBytes_ = std::exchange(from.liveBytes_, 0);
    deadBytes_ = std::exchange(from.deadBytes_, 0);
    selected_ = std::exchange(from.selected_, -1);
}

TDefinedloc* LocationList::Record(std::size_t index) const {
    if (index >= lines_.size()) {
        throw std::out_of_range("no such line in the location list");
    }
    // An index past the end of records_ means that no line has a record, not that the index is
    // wrong.
    return index < records_.size() ? records_[index].get() : nullptr;
}

const char* LocationList::Store(std::string_view text) {
    if (text.size() > blockFree_) {
        // Blocks double from 4096 bytes up to the limit, and a longer text gets a block of its own
        // size: 5000 bytes at the start make a block of 5000, and the next is at least 8192. What
        // was left of the previous block is not used again.
        const std::size_t size = std::max(text.size(), nextBlock_);
        nextBlock_ = std::min(2 * nextBlock_, kLargestBlock);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        blockEnd_ = blocks_.back().get();
        blockFree_ = size;
    }
    char* const stored = blockEnd_;
    std::copy(text.begin(), text.end(), stored);
    blockEnd_ += text.size();
    blockFree_ -= text.size();
    liveBytes_ += text.size();
    // The text has no terminating zero, so its length must be kept with the pointer. Blocks are
    // never resized, which keeps earlier pointers valid.
    return stored;
}

void LocationList::Append(std::string_view text, std::unique_ptr<TDefinedloc> record) {
    Insert(lines_.size(), text, std::move(record));
}

void LocationList::Insert(std::size_t index, std::string_view text,
                          std::unique_ptr<TDefinedloc> record) {
    index = std::min(index, lines_.size());
    // Room first (growing as push_back grows): nothing below may fail once the observer is told.
    const auto makeRoom = [](auto& slots) {
        if (slots.size() == slots.capacity()) {
            slots.reserve(2 * slots.size() + 8);
        }
    };
    makeRoom(lines_);
    const bool withRecords = record || !records_.empty();
    if (withRecords) {
        // Gives the lines so far empty records before the new line is added, so that one index
        // serves both vectors.
        records_.resize(lines_.size());
        makeRoom(records_);
    }
    const Line line{Store(text), text.size()};
    if (observer_) {
        observer_->BeforeInsert(index);
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), line);
    if (withRecords) {
        records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(index), std::move(record));
    }
    if (observer_) {
        observer_->AfterInsert();
    }
}

void LocationList::AppendAll(LocationList&& lines) {
    if (&lines == this || lines.Empty()) {
        return;
    }
    if (observer_) {
        observer_->BeforeReset();
    }
    if (!lines.records_.empty() || !records_.empty()) {
        // Both lists are padded to their line counts first; otherwise the appended records would
        // stand beside the wrong lines.
        records_.resize(lines_.size());
        lines.records_.resize(lines.lines_.size());
        std::move(lines.records_.begin(), lines.records_.end(), std::back_inserter(records_));
    }
    lines_.insert(lines_.end(), lines.lines_.begin(), lines.lines_.end());
    // The texts stay where they are; this list's own free room stays its last block's.
    const std::size_t own = blocks_.empty() ? 0 : blocks_.size() - 1;
    // Puts the taken blocks before this list's last one: A, B and C, D become A, C, D, B.
    std::move(lines.blocks_.begin(), lines.blocks_.end(),
              std::inserter(blocks_, blocks_.begin() + static_cast<std::ptrdiff_t>(own)));
    liveBytes_ += lines.liveBytes_;
    // The other list's unused room counts as dead, since Store goes on writing in this list's own
    // block.
    deadBytes_ += lines.deadBytes_ + lines.blockFree_;
    // Must follow the sums above, as it sets the other list's counters to zero.
    lines.ClearLines();
    if (observer_) {
        observer_->AfterReset();
    }
}

void LocationList::Assign(const std::vector<std::string>& texts) {
    // Filled apart from this list, so a failed allocation leaves the present lines untouched and
    // the observer sees a single reset.
    LocationList lines;
    lines.lines_.reserve(texts.size());
    for (const std::string& text : texts) {
        lines.lines_.push_back(Line{lines.Store(text), text.size()});
    }
    Assign(std::move(lines));
}

void LocationList::Assign(LocationList&& lines) {
    if (&lines == this) {
        return;
    }
    if (observer_) {
        observer_->BeforeReset();
    }
    LocationListObserver* const observer = observer_;
    TakeLines(std::move(lines));
    observer_ = observer;
    // A selection that came along with the new lines is dropped.
    selected_ = -1;
    if (observer_) {
        observer_->AfterReset();
    }
}

void LocationList::Attach(std::size_t index, std::unique_ptr<TDefinedloc> record) {
    if (index >= lines_.size()) {
        throw std::out_of_range("no such line in the location list");
    }
    if (records_.empty()) {
        // Storing no record in a list without records would only create a vector of empty ones.
        if (!record) {
            return;
        }
        records_.resize(lines_.size());
    }
    // Destroys the line's former record, so pointers to it obtained from Record become invalid.
    records_[index] = std::move(record);
}

void LocationList::Remove(std::size_t index) {
    if (index >= lines_.size()) {
        return;
    }
    if (observer_) {
        observer_->BeforeRemove(index);
    }
    liveBytes_ -= lines_[index].length;
    deadBytes_ += lines_[index].length;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    if (!records_.empty()) {
        records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // The selection is a bare index and is dropped only when it now lies past the last line.
    if (selected_ >= static_cast<int>(lines_.size())) {
        selected_ = -1;
    }
    // Done before AfterRemove, so the observer finds the texts at their final places. Pointers to
    // texts taken before the removal may no longer hold.
    PackIfWasteful();
    if (observer_) {
        observer_->AfterRemove();
    }
}

// Removed lines' texts are let go of once they outweigh the live ones, so a list edited for a
// long time holds at most about twice its texts.
void LocationList::PackIfWasteful() {
    // Both conditions must be met: 3 MiB dead beside 2 MiB live is packed, while 500 KiB dead
    // beside 10 KiB live is left alone.
    if (deadBytes_ <= liveBytes_ || deadBytes_ < kLargestBlock) {
        return;
    }
    // The old blocks must live until the loop ends, because the lines still point into them while
    // they are copied.
    std::vector<std::unique_ptr<char[]>> old = std::exchange(blocks_, {});
    blockFree_ = 0;
    blockEnd_ = nullptr;
    // Sized from the live bytes, so up to 1 MiB of text fits into one block. It must be read
    // before liveBytes_ is cleared, which Store then counts up again.
    nextBlock_ = std::min(std::max(liveBytes_, std::size_t{4096}), kLargestBlock);
    liveBytes_ = deadBytes_ = 0;
    for (Line& line : lines_) {
        line.text = Store({line.text, line.length});
    }
}

void LocationList::ReleaseRecords() {
    records_.clear();
    records_.shrink_to_fit();
}

void LocationList::ClearLines() {
    // Assigning a new vector gives the memory back, which clear() would not. No observer is told
    // here; that is left to the callers.
    lines_ = decltype(lines_)();
    records_ = decltype(records_)();
    blocks_ = decltype(blocks_)();
    blockFree_ = 0;
    blockEnd_ = nullptr;
    nextBlock_ = 4096;
    liveBytes_ = deadBytes_ = 0;
    selected_ = -1;
}

void LocationList::Clear() {
    if (observer_) {
        observer_->BeforeReset();
    }
    ClearLines();
    if (observer_) {
        observer_->AfterReset();
    }
}

void LocationList::Select(int index) {
    // Any index outside the lines means no selection. The observer is told even when the selection
    // stays the same.
    selected_ = (index >= 0 && index < static_cast<int>(lines_.size())) ? index : -1;
    if (observer_) {
        observer_->SelectionChanged();
    }
}
