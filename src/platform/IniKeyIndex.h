#pragma once
// The key index of one section of a settings document: folded key name -> the key's line.
//
// Most keys of a long section are numbered ones ("listitem01" .. "listitem1000000"): for them
// the number is the position in a table of lines kept per prefix, so that such a key costs a
// slot rather than a hash entry holding its name. A name is numbered when it is a prefix that
// does not end in a digit, then the number as NumberedKeys writes it with two digits at least
// ("07", "123"), so that each such name has one slot and each slot one name; every other name,
// and a number far beyond the table, is kept by name.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class IniKeyIndex {
  public:
    static constexpr std::size_t None = ~std::size_t{0};

    // The line of `folded`, or None.
    std::size_t Find(std::string_view folded) const;
    // Adds `folded` at `line` unless it is there already: the line it has, and whether it was
    // added.
    std::pair<std::size_t, bool> Emplace(std::string_view folded, std::size_t line);
    // Gives `folded` the line `line`, whether it had one or not.
    void Set(std::string_view folded, std::size_t line);
    void Erase(std::string_view folded);

  private:
    struct Numbered {
        std::string prefix;
        std::vector<std::size_t> lines;  // by number; None for a number no key has
    };
    // The slot of `folded` when it is a numbered name within reach of its table (which
    // `growing` lets grow to take it), else nullptr.
    std::size_t* Slot(std::string_view folded, bool growing);
    const std::size_t* Slot(std::string_view folded) const;

    std::unordered_map<std::string, std::size_t> named_;
    std::vector<Numbered> numbered_;  // a few prefixes at most
};
