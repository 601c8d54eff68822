#pragma once
// Places names beside their marks so that no two names overlap: each name tries the right of its
// mark, then the left, above and below; the first position that overlaps no name placed before
// it is taken, and a name that finds none is left out. Earlier names win, so the order of the
// marks is the order of importance. Coordinates are whole pixels of one plane (the zoomed map).

#include <cstdint>
#include <optional>
#include <vector>

struct NameBox {
    std::int64_t Left = 0;
    std::int64_t Top = 0;
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    bool Overlaps(const NameBox& other) const {
        return Left < other.Left + other.Width && other.Left < Left + Width &&
               Top < other.Top + other.Height && other.Top < Top + Height;
    }
    bool operator==(const NameBox&) const = default;
};

struct NameToPlace {
    std::int64_t MarkX = 0;  // the mark's centre
    std::int64_t MarkY = 0;
    std::int64_t Width = 0;  // the name's size
    std::int64_t Height = 0;
};

// The box of each name, by its index in `names`; nullopt for a name left out. `gap` is the room
// between the mark's centre and its name.
std::vector<std::optional<NameBox>> LayOutNames(const std::vector<NameToPlace>& names,
                                                std::int64_t gap);
