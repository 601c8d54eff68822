// A run of numbered keys written into a settings document without a line of its own per key
// (IniDocument::WriteNumberedRun): its values are asked for when the document is read or
// written. It lets a long list be saved without a copy of it in the document.

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/IniDocument.h"
#include "platform/ValueText.h"

namespace {
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameAsciiLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

// The number `name` gives with `keys` (the name matched as names match: without the blanks at
// its ends, ASCII letters in either case), or nullopt when it is no such name.
std::optional<std::size_t> NumberOf(const IniDocument::NumberedKeys& keys, std::string_view name) {
    name = TrimWhere(
        name, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; });
    if (name.size() <= keys.prefix.size() ||
        !SameAsciiLetters(name.substr(0, keys.prefix.size()), keys.prefix)) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(keys.prefix.size());
    std::size_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9' || number > (~std::size_t{0} - 9) / 10) {
            return std::nullopt;
        }
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    // Only the spelling Name() gives is that key: "ListItem5" is not "ListItem05".
    if (keys.Name(number).size() != name.size()) {
        return std::nullopt;
    }
    return number;
}
}  // namespace

void IniDocument::WriteNumberedRun(std::string_view section, const NumberedKeys& keys,
                                   std::size_t first, std::size_t count, NumberedValue value) {
    if (count == 0) {
        return;
    }
    if (keys.prefix.empty() || std::any_of(keys.prefix.begin(), keys.prefix.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) >= 0x80 ||
                   c == '=' || c == ';' || c == '[';
        })) {
        throw std::invalid_argument("invalid settings key name");
    }
    // A run of the same keys written before gets its lines: the keys it holds are written anew.
    for (std::size_t r = 0; r < runs_.size(); ++r) {
        if (runs_[r].line != None && SameAsciiLetters(runs_[r].prefix, keys.prefix) &&
            runs_[r].minDigits == keys.minDigits &&
            lines_[runs_[r].line].section == FindSection(section)) {
            Materialize(r);
        }
    }
    // The keys up to the last one the section holds are written as WriteString writes them; the
    // section's key lines are looked at once for it, rather than each key looked up.
    std::size_t held = 0;  // of the keys, from the first
    if (const std::size_t s = FindSection(section); s != None) {
        const Section& found = sections_[s];
        const auto look = [&](std::size_t i) {
            const Line& line = lines_[i];
            if (line.kind != Kind::Key || line.deleted) {
                return;
            }
            if (const auto number = NumberOf(keys, Name(line));
                number && *number >= first && *number - first < count) {
                held = std::max(held, *number - first + 1);
            }
        };
        if (found.first != None) {
            for (std::size_t i = found.first + 1; i < found.end; ++i) {
                look(i);
            }
        }
        for (const std::size_t i : found.added) {
            look(i);
        }
    }
    for (std::size_t i = 0; i < held; ++i) {
        WriteString(section, keys.Name(first + i), value(i));
    }
    if (held == count) {
        return;
    }
    const std::size_t s = SectionForWrite(section);
    const std::size_t index = lines_.size();
    Line& line = lines_.emplace_back();
    line.section = static_cast<std::uint32_t>(s);
    line.kind = Kind::Run;
    line.endLength = static_cast<std::uint8_t>(newLineEnd_.size());
    PlaceAdded(s, index);
    sections_[s].keyLines += count - held;
    Run& run = runs_.emplace_back();
    run.line = index;
    run.prefix = keys.prefix;
    run.minDigits = keys.minDigits;
    run.first = first + held;
    run.count = count - held;
    run.value = [value = std::move(value), held](std::size_t i) { return value(held + i); };
}

const IniDocument::Run* IniDocument::RunOf(std::string_view section, std::string_view key,
                                           std::size_t& i) const {
    const std::size_t s = FindSection(section);
    if (s == None) {
        return nullptr;
    }
    for (const Run& run : runs_) {
        if (run.line == None || lines_[run.line].section != s) {
            continue;
        }
        const auto number = NumberOf(NumberedKeys{run.prefix, run.minDigits}, key);
        if (number && *number >= run.first && *number - run.first < run.count) {
            i = *number - run.first;
            return &run;
        }
    }
    return nullptr;
}

std::size_t IniDocument::RunAt(std::size_t line) const {
    for (std::size_t r = 0; r < runs_.size(); ++r) {
        if (runs_[r].line == line) {
            return r;
        }
    }
    throw std::logic_error("a settings document lost a run of keys");
}

void IniDocument::Materialize(std::size_t r) {
    const Run run = std::exchange(runs_[r], Run{});  // the entry stays, so others keep their place
    Line& placeholder = lines_[run.line];
    placeholder.deleted = true;
    const std::size_t s = placeholder.section;
    sections_[s].keyLines -= run.count;
    Indexed(s);
    const auto at = static_cast<std::ptrdiff_t>(
        std::find(sections_[s].added.begin(), sections_[s].added.end(), run.line) -
        sections_[s].added.begin());
    const auto before = static_cast<std::ptrdiff_t>(sections_[s].added.size());
    const NumberedKeys keys{run.prefix, run.minDigits};
    for (std::size_t k = 0; k < run.count; ++k) {
        std::string text = keys.Name(run.first + k);
        text += '=';
        text += run.Stored(k);
        AddLine(s, text);
    }
    // Where the run stood, not after the keys added since.
    std::vector<std::size_t>& added = sections_[s].added;
    std::rotate(added.begin() + at, added.begin() + before, added.end());
}
