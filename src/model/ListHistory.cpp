/*
 * Keeps undo steps for a location list and its control points in one vector, where done_ parts the
 * steps in effect from those undone. A change is made to the list first and recorded after,
 * because Record reads the new lines and the selection from the list. Undo and Redo move done_ and
 * then either hand out a control state or let Replace swap one saved run of lines for another.
 * Replace searches for the run by its texts, since its place may have shifted.
 */
#include "model/ListHistory.h"

#include <memory>
#include <optional>
#include <utility>

ListHistory::SavedLine ListHistory::Save(const LocationList& list, std::size_t index) {
    SavedLine line{std::string(list.Text(index)), std::nullopt};
    if (const TDefinedloc* record = list.Record(index)) {
        // Copies the record itself, so the saved line outlives the list's own record.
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
        // The new lines must already stand in the list, with their records attached; a record
        // attached later is missing from the step and is not restored by Redo.
        step.After.push_back(Save(list, index + k));
    }
    step.SelectionBefore = selectionBefore;
    step.SelectionAfter = list.Selected();
    // With five steps of which two are undone, done_ is 3: the last two go and the new step
    // becomes the fourth.
    steps_.resize(done_);
    steps_.push_back(std::move(step));
    done_ = steps_.size();
}

void ListHistory::RecordControls(const LocationList& list, ControlState before,
                                 ControlState after) {
    Step step;
    step.SelectionBefore = list.Selected();
    step.SelectionAfter = list.Selected();
    step.ControlsBefore = std::move(before);
    step.ControlsAfter = std::move(after);
    steps_.resize(done_);
    steps_.push_back(std::move(step));
    done_ = steps_.size();
}

ListHistory::Outcome ListHistory::Undo(LocationList& list, std::optional<ControlState>* controls) {
    if (!CanUndo()) {
        return Outcome::Nothing;
    }
    // done_ moves before the outcome is known, so a skipped step is passed as well and cannot
    // block the ones before it.
    const Step& step = steps_[--done_];
    if (step.ControlsBefore) {
        if (controls != nullptr) {
            *controls = step.ControlsBefore;
        }
        return Outcome::Applied;
    }
    return Replace(list, step.Index, step.After, step.Before, step.SelectionBefore)
               ? Outcome::Applied
               : Outcome::Skipped;
}

ListHistory::Outcome ListHistory::Redo(LocationList& list, std::optional<ControlState>* controls) {
    if (!CanRedo()) {
        return Outcome::Nothing;
    }
    // Takes the step at done_, the first one undone, and then counts it as in effect even when its
    // lines are not found.
    const Step& step = steps_[done_++];
    if (step.ControlsAfter) {
        if (controls != nullptr) {
            *controls = step.ControlsAfter;
        }
        return Outcome::Applied;
    }
    return Replace(list, step.Index, step.Before, step.After, step.SelectionAfter)
               ? Outcome::Applied
               : Outcome::Skipped;
}

void ListHistory::Clear() {
    steps_.clear();
    done_ = 0;
}

namespace {
// Compares texts only; a line whose record alone has changed still matches. The length test comes
// first so that no line past the end is read.
bool RunStandsAt(const LocationList& list, std::size_t at,
                 const std::vector<ListHistory::SavedLine>& run) {
    if (at + run.size() > list.Count()) {
        return false;
    }
    for (std::size_t k = 0; k < run.size(); ++k) {
        if (list.Text(at + k) != run[k].Text) {
            return false;
        }
    }
    return true;
}

// Where the lines `run` stand as one run, the place nearest `index` first (the earlier of two
// equally near ones); nullopt when they stand nowhere. An empty run stands at `index`, or at the
// end of a list that has become shorter.
std::optional<std::size_t> FindRun(const LocationList& list, std::size_t index,
                                   const std::vector<ListHistory::SavedLine>& run) {
    if (run.empty()) {
        return index < list.Count() ? index : list.Count();
    }
    const std::size_t count = list.Count();
    for (std::size_t distance = 0; distance <= count; ++distance) {
        // The indexes are unsigned, so the first test keeps the subtraction from wrapping round
        // below zero. Trying this side first makes the earlier of two equally near places win.
        if (distance <= index && RunStandsAt(list, index - distance, run)) {
            return index - distance;
        }
        // At distance 0 both sides are the same place, which has just been tried.
        if (distance > 0 && RunStandsAt(list, index + distance, run)) {
            return index + distance;
        }
    }
    return std::nullopt;
}
}  // namespace

bool ListHistory::Replace(LocationList& list, std::size_t index, const std::vector<SavedLine>& now,
                          const std::vector<SavedLine>& lines, int selection) {
    const std::optional<std::size_t> found = FindRun(list, index, now);
    // Nothing has been changed at this point, so a skipped step leaves both lines and selection as
    // they were.
    if (!found) {
        return false;
    }
    const std::size_t at = *found;
    for (std::size_t k = 0; k < now.size(); ++k) {
        // The index stays the same because each removal moves the next line of the run up to it.
        list.Remove(at);
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const SavedLine& line = lines[k];
        // Each insertion gets a fresh copy of the record; the step keeps its own for the next Undo
        // or Redo.
        list.Insert(at + k, line.Text,
                    line.Record ? std::make_unique<TDefinedloc>(*line.Record) : nullptr);
    }
    // The selection moves with the lines when others' changes moved them.
    const long shifted =
        selection < 0 ? -1 : selection + static_cast<long>(at) - static_cast<long>(index);
    list.Select(static_cast<int>(shifted));
    return true;
}
