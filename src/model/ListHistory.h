#pragma once
// The undo history of a location list. Each step is one change of a contiguous run of lines:
// the lines that stood at `Index` before it and the lines that stand there after it, with the
// selection on either side. Adding a place, deleting a line, editing a place and importing a
// batch of places are all such runs, so one kind of step serves every change, and a step costs
// only the lines it touched, however long the list.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/LocationList.h"
#include "model/PlaneFit.h"
#include "model/TDefinedloc.h"

class ListHistory {
  public:
    // One line with a copy of its record, as the list held it.
    struct SavedLine {
        std::string Text;
        std::optional<TDefinedloc> Record;
    };

    // The control points of a map and how they are fitted: a step of its own in the same history,
    // so Undo takes back the user's changes in the order they were made, whichever they touched.
    struct ControlState {
        std::vector<FitPoint> Points;
        FitTransform Transform = FitTransform::Axis;
        MapProjection Projection = MapProjection::Spherical;
        bool operator==(const ControlState&) const = default;
    };

    // Copies line `index` of `list` with its record.
    static SavedLine Save(const LocationList& list, std::size_t index);

    // Records a change that has just been made to `list`: the lines `removed` stood at `index`
    // (and `selectionBefore` was selected); now `inserted` new lines stand there. Drops every step
    // that was undone before it.
    void Record(const LocationList& list, std::size_t index, std::vector<SavedLine> removed,
                std::size_t inserted, int selectionBefore);

    // Records a change of the control points (the list unchanged; its selection stays).
    void RecordControls(const LocationList& list, ControlState before, ControlState after);

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }

    // What an Undo or Redo did: nothing (no step to take), the step, or a skip of a step whose
    // lines are no longer in the list (another program removed or changed them).
    enum class Outcome { Nothing, Applied, Skipped };

    // Put `list` back as it was before the last recorded (or redone) step, or after the last
    // undone one, selection included. The lines the step replaces are found by their texts,
    // nearest the index where the step left them: other programs may have added or removed lines
    // around them since. Lines that others added stay; a step whose lines are gone is skipped
    // (and counts as taken, so the next Undo goes on to the step before it).
    // A control-point step sets `controls` to the state to put back (and leaves `list` alone).
    Outcome Undo(LocationList& list, std::optional<ControlState>* controls = nullptr);
    Outcome Redo(LocationList& list, std::optional<ControlState>* controls = nullptr);

    void Clear();
    // Drops the steps undone: a change of another kind was made after them.
    void DropUndone() { steps_.resize(done_); }

  private:
    struct Step {
        std::size_t Index = 0;
        std::vector<SavedLine> Before;
        std::vector<SavedLine> After;
        int SelectionBefore = -1;
        int SelectionAfter = -1;
        std::optional<ControlState> ControlsBefore;  // set for a control-point step
        std::optional<ControlState> ControlsAfter;
    };

    static bool Replace(LocationList& list, std::size_t index, const std::vector<SavedLine>& now,
                        const std::vector<SavedLine>& lines, int selection);

    std::vector<Step> steps_;
    std::size_t done_ = 0;  // steps_[0, done_) are in effect
};
