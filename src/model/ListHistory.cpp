#include "model/ListHistory.h"

#include <memory>
#include <utility>

ListHistory::SavedLine ListHistory::Save(const LocationList& list, std::size_t index) {
    SavedLine line{list.Text(index), std::nullopt};
    if (const TDefinedloc* record = list.Record(index)) {
        line.Record = *record;
    }
    return line;
}

void ListHistory::Record(const LocationList& list, std::size_t index,
                         std::vector<SavedLine> removed, std::size_t inserted,
                         int selectionBefore) {
    Step step;
    step.Index = index;
    step.Before = std::move(removed);
    step.After.reserve(inserted);
    for (std::size_t k = 0; k < inserted; ++k) {
        step.After.push_back(Save(list, index + k));
    }
    step.SelectionBefore = selectionBefore;
    step.SelectionAfter = list.Selected();
    steps_.resize(done_);
    steps_.push_back(std::move(step));
    done_ = steps_.size();
}

bool ListHistory::Undo(LocationList& list) {
    if (!CanUndo()) {
        return false;
    }
    const Step& step = steps_[--done_];
    Replace(list, step.Index, step.After.size(), step.Before, step.SelectionBefore);
    return true;
}

bool ListHistory::Redo(LocationList& list) {
    if (!CanRedo()) {
        return false;
    }
    const Step& step = steps_[done_++];
    Replace(list, step.Index, step.Before.size(), step.After, step.SelectionAfter);
    return true;
}

void ListHistory::Clear() {
    steps_.clear();
    done_ = 0;
}

void ListHistory::Replace(LocationList& list, std::size_t index, std::size_t count,
                          const std::vector<SavedLine>& lines, int selection) {
    for (std::size_t k = 0; k < count; ++k) {
        list.Remove(index);
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const SavedLine& line = lines[k];
        list.Insert(index + k, line.Text,
                    line.Record ? std::make_unique<TDefinedloc>(*line.Record) : nullptr);
    }
    list.Select(selection);
}
