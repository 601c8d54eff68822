#include "model/LocationList.h"

#include <utility>

void LocationList::Append(std::string text, std::unique_ptr<TDefinedloc> record) {
    Insert(lines_.size(), std::move(text), std::move(record));
}

void LocationList::Insert(std::size_t index, std::string text,
                          std::unique_ptr<TDefinedloc> record) {
    if (index > lines_.size()) {
        index = lines_.size();
    }
    if (observer_) {
        observer_->BeforeInsert(index);
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index),
                  LocationLine{std::move(text), std::move(record)});
    if (observer_) {
        observer_->AfterInsert();
    }
}

void LocationList::Assign(std::vector<std::string> texts) {
    if (observer_) {
        observer_->BeforeReset();
    }
    lines_.clear();
    lines_.reserve(texts.size());
    for (std::string& text : texts) {
        lines_.push_back(LocationLine{std::move(text), nullptr});
    }
    selected_ = -1;
    if (observer_) {
        observer_->AfterReset();
    }
}

void LocationList::Attach(std::size_t index, std::unique_ptr<TDefinedloc> record) {
    lines_.at(index).Record = std::move(record);
}

void LocationList::Remove(std::size_t index) {
    if (index >= lines_.size()) {
        return;
    }
    if (observer_) {
        observer_->BeforeRemove(index);
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    if (selected_ >= static_cast<int>(lines_.size())) {
        selected_ = -1;
    }
    if (observer_) {
        observer_->AfterRemove();
    }
}

void LocationList::ReleaseRecords() {
    for (LocationLine& line : lines_) {
        line.Record.reset();
    }
}

void LocationList::Clear() {
    if (observer_) {
        observer_->BeforeReset();
    }
    lines_.clear();
    selected_ = -1;
    if (observer_) {
        observer_->AfterReset();
    }
}

void LocationList::Select(int index) {
    selected_ = (index >= 0 && index < static_cast<int>(lines_.size())) ? index : -1;
    if (observer_) {
        observer_->SelectionChanged();
    }
}
