/*
 * Greedy, single-pass label placement backed by a spatial hash. LayOutNames builds four candidate
 * boxes for a name and asks the Grid about them in turn; the one taken is added before the next
 * name is tried, so later names must avoid it. Nothing placed is ever moved again.
 */
#include "window/NameLayout.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {

// The plane is cut into square cells; each cell lists the names placed over it, so that a
// candidate is checked only against its neighbours, not against every name placed.
constexpr std::int64_t CellSize = 128;

// Rounds towards minus infinity, so cells left of or above zero are full size too: -1 and -128
// give cell -1, -129 gives -2.
std::int64_t CellOf(std::int64_t coordinate) {
    return coordinate >= 0 ? coordinate / CellSize : -((-coordinate + CellSize - 1) / CellSize);
}

// The row is narrowed first because a negative one would otherwise sign-extend over the column's
// bits. Cells 2^32 apart share a key, which only costs extra comparisons, as Free compares the
// boxes themselves.
std::uint64_t CellKey(std::int64_t column, std::int64_t row) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(column)) << 32) |
           static_cast<std::uint32_t>(row);
}

class Grid {
  public:
    template <typename Visit>
    bool ForCells(const NameBox& box, Visit visit) const {
        // The -1 makes the last pixel inclusive: Top 0 with Height 128 stays in row 0.
        for (std::int64_t row = CellOf(box.Top); row <= CellOf(box.Top + box.Height - 1); ++row) {
            for (std::int64_t column = CellOf(box.Left); column <= CellOf(box.Left + box.Width - 1);
                 ++column) {
                if (!visit(CellKey(column, row))) {
                    return false;
                }
            }
        }
        return true;
    }

    // Overlapping boxes share a pixel and therefore a cell, so looking in this box's own cells
    // misses none.
    bool Free(const NameBox& box) const {
        return ForCells(box, [&](std::uint64_t key) {
            const auto cell = cells_.find(key);
            return cell == cells_.end() ||
                   std::none_of(cell->second.begin(), cell->second.end(),
                                [&](const NameBox& placed) { return placed.Overlaps(box); });
        });
    }

    void Add(const NameBox& box) {
        ForCells(box, [&](std::uint64_t key) {
            cells_[key].push_back(box);
            // Returning false here would leave the remaining cells without the box.
            return true;
        });
    }

  private:
    std::unordered_map<std::uint64_t, std::vector<NameBox>> cells_;
};

}  // namespace

std::vector<std::optional<NameBox>> LayOutNames(const std::vector<NameToPlace>& names,
                                                std::int64_t gap) {
    std::vector<std::optional<NameBox>> boxes(names.size());
    Grid grid;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const NameToPlace& name = names[i];
        if (name.Width <= 0 || name.Height <= 0) {
            // The entry stays nullopt, keeping results aligned with `names`.
            continue;
        }
        const std::int64_t middleTop = name.MarkY - name.Height / 2;
        const std::int64_t centredLeft = name.MarkX - name.Width / 2;
        // With MarkX 100, gap 6 and Width 40, the right box starts at 106 and the left one at 54.
        const std::array<NameBox, 4> candidates = {
            NameBox{name.MarkX + gap, middleTop, name.Width, name.Height},
            NameBox{name.MarkX - gap - name.Width, middleTop, name.Width, name.Height},
            NameBox{centredLeft, name.MarkY - gap - name.Height, name.Width, name.Height},
            NameBox{centredLeft, name.MarkY + gap, name.Width, name.Height},
        };
        for (const NameBox& candidate : candidates) {
            if (grid.Free(candidate)) {
                grid.Add(candidate);
                boxes[i] = candidate;
                break;
            }
        }
    }
    return boxes;
}
