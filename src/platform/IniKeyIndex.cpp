/*
 * Maps a folded key name to its line, trying the slot tables first and the hash map second.
 * SplitNumbered decides whether a name may have a slot, and the Slot overloads turn that into a
 * pointer. Find and Erase go on to named_ when the slot is missing or None. They must try both: a
 * numbered name once refused as too far out stays in named_ even after its table has grown past
 * that number.
 */
#include "platform/IniKeyIndex.h"

#include <algorithm>
#include <optional>

namespace {
struct NumberedName {
    std::string_view prefix;
    std::size_t number = 0;
};

// A slot beyond the table by more than this is not made: a stray "item999999999" key must not
// cost a table of a billion slots.
constexpr std::size_t kReach = 4096;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits at the end are split off: "item07" gives "item" and 7, "item123" gives 123. "item7",
// "item007" and a bare "07" are refused and so are kept by name. The prefix views the caller's
// text, so the result must not outlive it.
std::optional<NumberedName> SplitNumbered(std::string_view name) {
    std::size_t start = name.size();
    while (start > 0 && IsDigit(name[start - 1])) {
        --start;
    }
    const std::string_view digits = name.substr(start);
    // At most 18 digits, so the number cannot overflow; two digits at least, and a leading
    // zero only in a number below 10.
    if (start == 0 || digits.size() < 2 || digits.size() > 18 ||
        (digits[0] == '0' && digits.size() != 2)) {
        return std::nullopt;
    }
    NumberedName split{name.substr(0, start), 0};
    for (const char c : digits) {
        split.number = split.number * 10 + static_cast<std::size_t>(c - '0');
    }
    return split;
}
}  // namespace

const std::size_t* IniKeyIndex::Slot(std::string_view folded) const {
    const auto split = SplitNumbered(folded);
    if (!split) {
        return nullptr;
    }
    for (const Numbered& table : numbered_) {
        if (table.prefix == split->prefix) {
            return split->number < table.lines.size() ? &table.lines[split->number] : nullptr;
        }
    }
    return nullptr;
}

std::size_t* IniKeyIndex::Slot(std::string_view folded, bool growing) {
    const auto split = SplitNumbered(folded);
    if (!split) {
        return nullptr;
    }
    auto table = std::find_if(numbered_.begin(), numbered_.end(),
                              [&](const Numbered& t) { return t.prefix == split->prefix; });
    if (table == numbered_.end()) {
        // Tested before the insert, so a refused name leaves no empty table behind.
        if (!growing || split->number > kReach) {
            return nullptr;
        }
        table = numbered_.insert(numbered_.end(), Numbered{std::string(split->prefix), {}});
    }
    std::vector<std::size_t>& lines = table->lines;
    if (split->number >= lines.size()) {
        // A table of 100 slots takes numbers up to 4196 and then grows to fit. Growing may move
        // the slots, so a pointer from an earlier call must not be kept.
        if (!growing || split->number > lines.size() + kReach) {
            return nullptr;
        }
        lines.resize(split->number + 1, None);
    }
    return &lines[split->number];
}

std::size_t IniKeyIndex::Find(std::string_view folded) const {
    if (const std::size_t* slot = Slot(folded); slot != nullptr && *slot != None) {
        return *slot;
    }
    // Spares building a std::string for the lookup when no key is kept by name.
    if (named_.empty()) {
        return None;
    }
    const auto found = named_.find(std::string(folded));
    return found == named_.end() ? None : found->second;
}

std::pair<std::size_t, bool> IniKeyIndex::Emplace(std::string_view folded, std::size_t line) {
    if (const std::size_t held = Find(folded); held != None) {
        return {held, false};
    }
    // Find returned None, so a slot found here is free and no line is overwritten.
    if (std::size_t* slot = Slot(folded, true)) {
        *slot = line;
    } else {
        named_.emplace(std::string(folded), line);
    }
    return {line, true};
}

void IniKeyIndex::Set(std::string_view folded, std::size_t line) {
    // Emplace keeps a line that is already there, so the old one has to go first.
    Erase(folded);
    Emplace(folded, line);
}

void IniKeyIndex::Erase(std::string_view folded) {
    if (std::size_t* slot = Slot(folded, false); slot != nullptr && *slot != None) {
        *slot = None;
        return;
    }
    if (!named_.empty()) {
        named_.erase(std::string(folded));
    }
}
