#include "platform/IniDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/Digest.h"
#include "platform/Encoding.h"
#include "platform/Utf8.h"
#include "platform/ValueText.h"

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool LineBreakOrNul(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

// NUL, CR and LF stand for blanks in names (a name with a line break is stored with blanks), so
// they are trimmed from the ends with the blanks.
bool NameBlank(char c) {
    return c == ' ' || c == '\t' || LineBreakOrNul(c);
}

// Lower case for ASCII and for the letters CP1252 has: the accented capitals U+00C0-U+00DE (not
// the multiplication sign U+00D7) and the four placed elsewhere (S caron, OE, Z caron, Y
// diaeresis). NUL, CR and LF are blanks; every other character stands for itself.
char32_t FoldCharacter(char32_t c) {
    if (c == '\r' || c == '\n' || c == '\0') {
        return ' ';
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return c + 0x20;
    }
    switch (c) {
        case 0x160:
            return 0x161;
        case 0x152:
            return 0x153;
        case 0x17D:
            return 0x17E;
        case 0x178:
            return 0xFF;
        default:
            return c;
    }
}

// The name as the index knows it: without the blanks at its ends, each character folded, as
// UTF-8. In a text that should be UTF-8, a byte that is not part of valid UTF-8 is read as
// CP1252, as a line of such bytes would be.
std::string Folded(std::string_view name, bool cp1252) {
    name = TrimWhere(name, NameBlank);
    std::string folded;
    folded.reserve(name.size());
    for (std::size_t pos = 0; pos < name.size();) {
        const auto byte = static_cast<unsigned char>(name[pos]);
        char32_t c = byte;
        if (byte < 0x80 || cp1252) {
            c = byte < 0x80 ? byte : Cp1252Character(byte);
            ++pos;
        } else {
            const Utf8Char decoded = DecodeUtf8Char(name.substr(pos));
            c = decoded.valid ? decoded.code : Cp1252Character(byte);
            pos += decoded.length;
        }
        AppendUtf8(folded, FoldCharacter(c));
    }
    return folded;
}

// A line break or NUL inside a value or a section name would end its line early and let the rest
// read as a line of its own; a blank keeps the line whole.
std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (LineBreakOrNul(c)) {
            c = ' ';
        }
    }
    return line;
}

// Whether `text` holds a line break or NUL, in one pass without a branch per byte.
bool HoldsBreak(std::string_view text) {
    bool found = false;
    for (const char c : text) {
        found |= LineBreakOrNul(c);
    }
    return found;
}

// How often `c` is in `text`.
std::size_t CountOf(std::string_view text, char c) {
    std::size_t count = 0;
    for (std::size_t at = text.find(c); at != std::string_view::npos; at = text.find(c, at + 1)) {
        ++count;
    }
    return count;
}

// The text as stored: on one line and well-formed UTF-8. Nearly every text already is, and is
// then taken as it is; any other is made so in `buffer`.
std::string_view StoredText(std::string_view text, std::string& buffer) {
    if (!HoldsBreak(text) && IsValidUtf8(text)) {
        return text;
    }
    buffer = Utf8OrCp1252(OneLine(text));
    return buffer;
}

char SmallAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Names hash eight bytes at a time, each byte with bit 0x20 set, which makes ASCII capitals
// small (and some other bytes alike, which only costs a comparison): names that match hash
// alike. A multiply by an odd constant of well-spread bits and a fold of the high half onto the
// low one per word. A fixed function, so that a table is probed the same way in every run.
constexpr std::uint64_t kCaseBits = 0x2020202020202020ull;

std::uint64_t HashStep(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ (word | kCaseBits)) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 32);
}

// The word of `name`'s eight bytes from `at` (< its size) on, or of its last eight bytes when
// fewer follow (a word that overlaps the one before: the same bytes make the same words); a name
// shorter than a word fills a word of blanks.
std::uint64_t WordAt(std::string_view name, std::size_t at) {
    std::uint64_t word = kCaseBits;
    if (name.size() >= sizeof word) {
        std::memcpy(&word, name.data() + std::min(at, name.size() - sizeof word), sizeof word);
    } else {
        char bytes[sizeof word] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
        std::copy(name.begin(), name.end(), bytes);
        std::memcpy(&word, bytes, sizeof word);
    }
    return word;
}

// Whether a word holds a byte from CR down (NUL, LF and a few that need no care) or above 0x7F:
// one that takes the longer way. A byte below 0x0E borrows, which sets its top bit.
bool HoldsSpecialByte(std::uint64_t word) {
    return (((word - 0x0E0E0E0E0E0E0E0Eull) | word) & 0x8080808080808080ull) != 0;
}

// The hash of `name`; when `plain` is given, whether the name is plain ASCII (no word of it holds
// a special byte), its hash complete only then.
std::uint64_t NameHash(std::string_view name, bool* plain = nullptr) {
    std::uint64_t hash = 14695981039346656037ull ^ name.size();
    for (std::size_t at = 0; at < name.size(); at += 8) {
        const std::uint64_t word = WordAt(name, at);
        if (plain != nullptr && HoldsSpecialByte(word)) {
            *plain = false;
            return hash;
        }
        hash = HashStep(hash, word);
    }
    // A byte high in a word reaches only the high bits of a product: one more multiply and
    // fold after the high bits came down spreads it over the low bits, which the index uses.
    hash *= 0xFF51AFD7ED558CCDull;
    return hash ^ (hash >> 32);
}

bool SameAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return SmallAscii(x) == SmallAscii(y);
           });
}

void CheckKeyName(std::string_view key) {
    if (!IniDocument::StorableKey(key)) {
        throw std::invalid_argument("invalid settings key name");
    }
}

std::string_view LineEnd(std::uint8_t length) {
    return std::string_view("\r\n").substr(2 - length);
}

}  // namespace

namespace {
bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// Where a header's section name is in its text: after the blanks and the "[", up to the last
// "]"; npos for a text that is no header.
std::pair<std::size_t, std::size_t> HeaderName(std::string_view text) {
    std::size_t lead = 0;  // the blanks before the first character
    while (lead < text.size() && Blank(text[lead])) {
        ++lead;
    }
    if (lead < text.size() && text[lead] == '[') {
        // A "]" found is past the "[", since blanks come before it.
        if (const auto close = text.rfind(']'); close != std::string_view::npos) {
            return {lead + 1, close};
        }
    }
    return {std::string_view::npos, 0};
}

// Where a key line's key is in its text: without the blanks around it, before the first "=";
// an empty span when the text is no key line.
std::pair<std::size_t, std::size_t> KeyName(std::string_view text) {
    std::size_t lead = 0;
    while (lead < text.size() && Blank(text[lead])) {
        ++lead;
    }
    const std::size_t equals = text.find('=', lead);
    if (equals == std::string_view::npos) {
        return {lead, lead};
    }
    std::size_t end = equals;
    while (end > lead && Blank(text[end - 1])) {
        --end;
    }
    if (end > lead && text[lead] == ';') {
        return {lead, lead};
    }
    return {lead, end};
}
}  // namespace

// Classifies a line's text (see the header for the layout).
void IniDocument::Shape(std::string_view text, Line& line) {
    if (const auto [begin, end] = HeaderName(text); begin != std::string_view::npos) {
        line.kind = Kind::Header;
        line.nameLength = static_cast<std::uint32_t>(end - begin);
        return;
    }
    const auto [begin, end] = KeyName(text);
    line.kind = end > begin ? Kind::Key : Kind::Other;
    line.nameLength = static_cast<std::uint32_t>(end - begin);
}

IniDocument::IniDocument(std::string bytes) : source_(std::move(bytes)) {
    bomLength_ = source_.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
    sections_.emplace_back();
    sections_.back().first = 0;
    bool endSeen = false;
    // Whether the current section is a later one of a name already seen: such a section is never
    // read or written, so its keys are not counted.
    bool shadowed = true;
    // One line more than there are line ends, so that the vector is never moved while it fills.
    const std::size_t ends = CountOf(source_, '\n');
    // Lines hold 32-bit places: no index could hold more lines, and no settings file is as
    // large as that.
    if (ends >= NameIndex::Empty - 1 ||
        source_.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("too large for a settings file");
    }
    lines_.reserve(ends + 1);
    // A file is a UTF-8 file when every line is valid UTF-8: an LF cannot be part of a
    // character, so that is the same as the whole file being valid UTF-8, which one pass over it
    // tells. Only the lines of another file are looked at one by one.
    utf8File_ = IsValidUtf8(std::string_view(source_).substr(bomLength_));
    for (std::size_t pos = bomLength_; pos < source_.size();) {
        const std::size_t newline = source_.find('\n', pos);
        Line line;
        line.begin = static_cast<std::uint32_t>(pos);
        line.length = static_cast<std::uint32_t>(
            (newline == std::string::npos ? source_.size() : newline) - pos);
        if (newline != std::string::npos) {
            line.endLength = line.length > 0 && source_[newline - 1] == '\r' ? 2 : 1;
            crLfEnds_ += line.endLength - 1u;
            line.length -= line.endLength - 1u;
            if (!endSeen) {
                newLineEnd_ = LineEnd(line.endLength);  // new lines follow the file's
                endSeen = true;
            }
        }
        pos += line.length + line.endLength;
        const std::string_view text(source_.data() + line.begin, line.length);
        Shape(text, line);
        line.cp1252 = !utf8File_ && !IsValidUtf8(text);
        const std::size_t index = lines_.size();
        if (line.kind == Kind::Header) {
            sections_.back().end = index;
            line.section = static_cast<std::uint32_t>(sections_.size());
            Section& section = sections_.emplace_back();
            section.header = section.first = index;
            const NameKey key = KeyOf(Name(line), line.cp1252, nameBuffer_);
            shadowed = PutFirst(sectionsByName_, key, index) != None;
        } else {
            line.section = static_cast<std::uint32_t>(sections_.size() - 1);
            if (line.kind == Kind::Key && line.section == 0) {
                line.kind = Kind::Other;  // keys before any header belong to no section
            } else if (line.kind == Kind::Key && !shadowed) {
                ++sections_.back().keyLines;
            }
        }
        lines_.push_back(line);
    }
    sections_.back().end = lines_.size();
    fileLines_ = lines_.size();
}

std::string_view IniDocument::Text(const Line& line) const {
    return std::string_view(line.edited ? edits_ : source_).substr(line.begin, line.length);
}

std::string_view IniDocument::Name(const Line& line) const {
    const std::string_view text = Text(line);
    std::size_t begin = 0;
    while (begin < text.size() && Blank(text[begin])) {
        ++begin;
    }
    return text.substr(line.kind == Kind::Header ? begin + 1 : begin, line.nameLength);
}

// The value of a key line: everything after the first "=", which follows the name and blanks.
std::string_view IniDocument::Value(const Line& line) const {
    const std::string_view text = Text(line);
    return text.substr(text.find('=') + 1);
}

IniDocument::NameKey IniDocument::KeyOf(std::string_view name, bool cp1252, std::string& buffer) {
    std::size_t begin = 0;
    std::size_t end = name.size();
    while (begin < end && NameBlank(name[begin])) {
        ++begin;
    }
    while (end > begin && NameBlank(name[end - 1])) {
        --end;
    }
    name = name.substr(begin, end - begin);
    // Nearly every name is plain ASCII: that name is its own key.
    bool plain = true;
    const std::uint64_t hash = NameHash(name, &plain);
    if (plain) {
        return {name, hash};
    }
    buffer = Folded(name, cp1252);
    return {buffer, NameHash(buffer)};
}

std::size_t IniDocument::Probe(const NameIndex& index, const NameKey& key) const {
    const std::size_t mask = index.table.size() - 1;
    const auto hash = static_cast<std::uint32_t>(key.hash);
    for (std::size_t i = key.hash & mask;; i = (i + 1) & mask) {
        const NameIndex::Slot& slot = index.table[i];
        if (slot.line == NameIndex::Empty) {
            return i;
        }
        if (slot.hash == hash) {
            const Line& line = lines_[slot.line];
            if (SameAsciiCase(KeyOf(Name(line), line.cp1252, otherNameBuffer_).text, key.text)) {
                return i;
            }
        }
    }
}

std::size_t IniDocument::Find(const NameIndex& index, const NameKey& key) const {
    if (index.table.empty()) {
        return None;
    }
    const std::uint32_t line = index.table[Probe(index, key)].line;
    return line == NameIndex::Empty ? None : line;
}

void IniDocument::Grow(NameIndex& index, std::size_t names) const {
    if (4 * names <= 3 * index.table.size()) {
        return;
    }
    std::size_t size = 16;
    while (4 * names > 3 * size) {
        size *= 2;
    }
    std::vector<NameIndex::Slot> old(size);
    old.swap(index.table);
    const std::size_t mask = size - 1;
    for (const NameIndex::Slot& slot : old) {
        if (slot.line != NameIndex::Empty) {
            // The low bits of the hash, which pick the first slot, are the ones kept.
            std::size_t i = slot.hash & mask;
            while (index.table[i].line != NameIndex::Empty) {
                i = (i + 1) & mask;
            }
            index.table[i] = slot;
        }
    }
}

void IniDocument::Put(NameIndex& index, const NameKey& key, std::size_t line) const {
    Grow(index, index.used + 1);
    NameIndex::Slot& slot = index.table[Probe(index, key)];
    index.used += slot.line == NameIndex::Empty ? 1 : 0;
    slot = {static_cast<std::uint32_t>(key.hash), static_cast<std::uint32_t>(line)};
}

std::size_t IniDocument::PutFirst(NameIndex& index, const NameKey& key, std::size_t line) const {
    Grow(index, index.used + 1);
    NameIndex::Slot& slot = index.table[Probe(index, key)];
    if (slot.line != NameIndex::Empty) {
        return slot.line;
    }
    ++index.used;
    slot = {static_cast<std::uint32_t>(key.hash), static_cast<std::uint32_t>(line)};
    return None;
}

std::size_t IniDocument::FindSection(std::string_view section) const {
    // A save or a load names one section thousands of times in a row.
    if (lastSection_ != None && section == lastSectionName_) {
        return lastSection_;
    }
    const std::size_t header = Find(sectionsByName_, KeyOf(section, false, nameBuffer_));
    if (header == None) {
        return None;
    }
    lastSectionName_.assign(section);
    lastSection_ = lines_[header].section;
    return lastSection_;
}

// The section with its key index, made the first time it is asked for. Nothing in the section
// has been edited before that, since every edit looks its key up first.
const IniDocument::Section& IniDocument::Indexed(std::size_t s) const {
    Section& section = sections_[s];
    if (section.indexed) {
        return section;
    }
    section.indexed = true;
    Grow(section.keys, section.keyLines);
    for (std::size_t i = section.first + 1; i < section.end; ++i) {
        const Line& line = lines_[i];
        if (line.kind != Kind::Key) {
            continue;
        }
        const std::size_t head =
            PutFirst(section.keys, KeyOf(Name(line), line.cp1252, nameBuffer_), i);
        if (head != None) {
            // A copy: reachable from the first, so that a write or delete removes it.
            line.copy = true;
            copies_[head].push_back(i);
        }
    }
    return section;
}

std::size_t IniDocument::FindKey(std::string_view section, std::string_view key) const {
    // The key line after the one found last, in the section found last, is tried first: it is
    // the key when it is a live first copy spelt the same way in UTF-8.
    if (cursor_ != None && cursor_ + 1 < lines_.size() && section == lastSectionName_) {
        const Line& next = lines_[cursor_ + 1];
        if (next.kind == Kind::Key && next.section == lastSection_ && !next.deleted && !next.copy &&
            !next.cp1252 && Name(next) == key) {
            return ++cursor_;
        }
    }
    const std::size_t s = FindSection(section);
    if (s == None) {
        return None;
    }
    const std::size_t found = Find(Indexed(s).keys, KeyOf(key, false, nameBuffer_));
    if (found == None || lines_[found].deleted) {
        return None;
    }
    return cursor_ = found;
}

bool IniDocument::StorableKey(std::string_view key) {
    const std::string_view t = TrimBlanks(key);
    return !t.empty() && t.front() != '[' && t.front() != ';' && t.find('=') == t.npos &&
           std::none_of(t.begin(), t.end(), LineBreakOrNul);
}

std::size_t IniDocument::NextNumbered(std::string_view section, const NumberedKeys& keys,
                                      std::size_t number) const {
    if (cursor_ == None || cursor_ + 1 >= lines_.size() || section != lastSectionName_) {
        return None;
    }
    // The same line FindKey tries first, its name compared where the line holds it.
    const Line& next = lines_[cursor_ + 1];
    if (next.kind != Kind::Key || next.section != lastSection_ || next.deleted || next.copy ||
        next.cp1252) {
        return None;
    }
    const std::string_view name = Name(next);
    const std::size_t at = keys.prefix.size();
    if (name.size() <= at || !name.starts_with(keys.prefix)) {
        return None;
    }
    // The digits as Name() spells them: the number with zeros in front up to minDigits digits,
    // and no zero in front of a longer one.
    const std::string_view digits = name.substr(at);
    const std::size_t fewest = std::max(keys.minDigits, 1u);
    if (digits.size() < fewest || (digits.size() > fewest && digits.front() == '0') ||
        digits.size() > 19) {
        return None;
    }
    std::size_t read = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return None;
        }
        read = read * 10 + static_cast<std::size_t>(c - '0');
    }
    return read == number ? cursor_ + 1 : None;
}

bool IniDocument::HoldsNext(std::string_view section, const NumberedKeys& keys, std::size_t number,
                            std::string_view value) {
    // A run's keys, or another copy of the key to remove, take the longer way.
    if (!runs_.empty()) {
        return false;
    }
    const std::size_t found = NextNumbered(section, keys, number);
    if (found == None || (!copies_.empty() && copies_.contains(found))) {
        return false;
    }
    const Line& line = lines_[found];
    if (!SameForm(line) || Held(line) != value) {
        return false;
    }
    // The value is the text the line holds: an edit stored it on one line, and a line of the file
    // holds a break only when the file holds one inside a line.
    if (!line.edited && SourceHoldsBreak() && HoldsBreak(value)) {
        return false;
    }
    cursor_ = found;
    return true;
}

bool IniDocument::SourceHoldsBreak() const {
    if (!sourceHoldsBreak_) {
        // Every CR is part of a CR LF line end, and no NUL: no line's text holds either.
        const std::string_view lines = std::string_view(source_).substr(bomLength_);
        sourceHoldsBreak_ =
            CountOf(lines, '\r') != crLfEnds_ || lines.find('\0') != std::string_view::npos;
    }
    return *sourceHoldsBreak_;
}

void IniDocument::ReadNumbered(std::string_view section, const NumberedKeys& keys,
                               std::size_t first,
                               const std::function<bool(std::string_view value)>& take) const {
    std::string name;
    std::string buffer;
    for (std::size_t k = first;; ++k) {
        if (const std::size_t found = NextNumbered(section, keys, k); found != None) {
            cursor_ = found;
            if (!take(Value(lines_[found]))) {
                return;
            }
            continue;
        }
        const std::optional<std::string_view> value = ReadText(section, keys.Name(k, name), buffer);
        if (!value || !take(*value)) {
            return;
        }
    }
}

bool IniDocument::SectionExists(std::string_view section) const {
    const std::size_t s = FindSection(section);
    return s != None && sections_[s].keyLines > 0;
}

std::size_t IniDocument::KeyCount(std::string_view section) const {
    const std::size_t s = FindSection(section);
    return s == None ? 0 : sections_[s].keyLines;
}

std::vector<std::string> IniDocument::SectionNames() const {
    // A later section of a name seen before counts no keys.
    std::vector<std::string> names;
    for (std::size_t s = 1; s < sections_.size(); ++s) {
        if (sections_[s].keyLines > 0) {
            const Line& header = lines_[sections_[s].header];
            names.push_back(header.cp1252 ? Cp1252ToUtf8(Name(header)) : std::string(Name(header)));
        }
    }
    return names;
}

std::uint64_t IniDocument::KeysDigest(std::string_view section) const {
    Digest digest;
    const std::size_t s = FindSection(section);
    if (s == None) {
        return digest.Value();
    }
    // Key lines in the order a read meets them: the file's, then those edits added, which
    // follow the section's last key line.
    const Section& found = sections_[s];
    std::string converted;
    const auto add = [&](const Line& line) {
        if (line.kind == Kind::Run && !line.deleted) {
            // The keys of a run as the lines they are written as.
            const Run& run = runs_[RunAt(static_cast<std::size_t>(&line - lines_.data()))];
            const NumberedKeys keys{run.prefix, run.minDigits};
            for (std::size_t k = 0; k < run.count; ++k) {
                converted = keys.Name(run.first + k);
                converted += '=';
                converted += run.Stored(k);
                digest.Add(converted);
            }
            return;
        }
        if (line.kind != Kind::Key || line.deleted) {
            return;
        }
        if (line.cp1252) {
            converted.clear();
            AppendCp1252AsUtf8(converted, Text(line));
            digest.Add(converted);
        } else {
            digest.Add(Text(line));
        }
    };
    if (found.first != None) {
        for (std::size_t i = found.first + 1; i < found.end; ++i) {
            add(lines_[i]);
        }
    }
    for (const std::size_t i : found.added) {
        add(lines_[i]);
    }
    return digest.Value();
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    const std::size_t s = FindSection(section);
    if (s == None) {
        return names;
    }
    const Section& indexed = Indexed(s);
    const auto take = [&](std::size_t i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Key && !line.copy && !line.deleted) {
            names.push_back(line.cp1252 ? Cp1252ToUtf8(Name(line)) : std::string(Name(line)));
        } else if (line.kind == Kind::Run && !line.deleted) {
            const Run& run = runs_[RunAt(i)];
            const NumberedKeys keys{run.prefix, run.minDigits};
            for (std::size_t k = 0; k < run.count; ++k) {
                names.push_back(keys.Name(run.first + k));
            }
        }
    };
    if (indexed.first != None) {
        for (std::size_t i = indexed.first + 1; i < indexed.end; ++i) {
            take(i);
        }
    }
    for (const std::size_t i : indexed.added) {
        take(i);
    }
    return names;
}

bool IniDocument::ValueExists(std::string_view section, std::string_view key) const {
    std::size_t i = 0;
    return FindKey(section, key) != None || (!runs_.empty() && RunOf(section, key, i) != nullptr);
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key,
                                    const std::string& fallback) const {
    const std::size_t found = FindKey(section, key);
    if (found == None) {
        std::size_t i = 0;
        const Run* run = runs_.empty() ? nullptr : RunOf(section, key, i);
        return run != nullptr ? run->Stored(i) : fallback;
    }
    const Line& line = lines_[found];
    return line.cp1252 ? Cp1252ToUtf8(Value(line)) : std::string(Value(line));
}

std::optional<std::string_view> IniDocument::ReadText(std::string_view section,
                                                      std::string_view key,
                                                      std::string& buffer) const {
    const std::size_t found = FindKey(section, key);
    if (found == None) {
        std::size_t i = 0;
        const Run* run = runs_.empty() ? nullptr : RunOf(section, key, i);
        if (run == nullptr) {
            return std::nullopt;
        }
        buffer = run->Stored(i);
        return buffer;
    }
    const Line& line = lines_[found];
    if (!line.cp1252) {
        return Value(line);
    }
    buffer.clear();
    AppendCp1252AsUtf8(buffer, Value(line));
    return buffer;
}

std::int32_t IniDocument::ReadInteger(std::string_view section, std::string_view key,
                                      std::int32_t fallback) const {
    std::string buffer;
    const std::optional<std::string_view> text = ReadText(section, key, buffer);
    return !text || text->empty() ? fallback : IntegerFromText(*text);
}

long double IniDocument::ReadFloat(std::string_view section, std::string_view key,
                                   long double fallback, char decimalSeparator) const {
    std::string buffer;
    const std::optional<std::string_view> text = ReadText(section, key, buffer);
    return !text || text->empty() ? fallback : FloatFromText(*text, decimalSeparator);
}

bool IniDocument::SameForm(const Line& line) const {
    // The name starts where the text does, unless blanks come first.
    const std::string_view text = Text(line);
    return !Blank(text[0]) && text.size() > line.nameLength && text[line.nameLength] == '=';
}

std::string_view IniDocument::Held(const Line& line) const {
    return Text(line).substr(line.nameLength + 1);
}

std::size_t IniDocument::SectionForWrite(std::string_view section) {
    if (const std::size_t s = FindSection(section); s != None) {
        return s;
    }
    const std::size_t s = sections_.size();
    sections_.emplace_back().indexed = true;  // no lines of the file: it goes after all of them
    std::string header = "[";  // appended, not prepended: GCC 12 -O3 warns falsely (bug 105329)
    header += Utf8OrCp1252(OneLine(section));
    header += ']';
    sections_[s].header = AddLine(s, std::move(header));
    return s;
}

// A new line of section `s`: its header for a section the document creates, otherwise a key
// line, placed after the section's last key so that comments and blank lines after it (which
// usually introduce the next section) stay where they are.
void IniDocument::SetText(Line& line, std::string_view text) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max() - edits_.size()) {
        throw std::length_error("too large for a settings file");
    }
    Shape(text, line);
    line.edited = true;
    line.begin = static_cast<std::uint32_t>(edits_.size());
    line.length = static_cast<std::uint32_t>(text.size());
    edits_ += text;
}

std::size_t IniDocument::AddLine(std::size_t s, std::string_view text) {
    const std::size_t index = lines_.size();
    if (index >= NameIndex::Empty) {
        throw std::length_error("too many lines for a settings file");
    }
    Line& line = lines_.emplace_back();
    line.section = static_cast<std::uint32_t>(s);
    line.endLength = static_cast<std::uint8_t>(newLineEnd_.size());
    SetText(line, text);
    const NameKey key = KeyOf(Name(line), false, nameBuffer_);
    Section& section = sections_[s];
    if (line.kind == Kind::Header) {
        PutFirst(sectionsByName_, key, index);
        return index;
    }
    PlaceAdded(s, index);
    ++section.keyLines;
    Put(section.keys, key, index);
    return index;
}

void IniDocument::PlaceAdded(std::size_t s, std::size_t index) {
    Section& section = sections_[s];
    if (section.anchor == None && section.first != None) {
        section.anchor = section.header;
        for (std::size_t i = section.end; i-- > section.first + 1;) {
            if (lines_[i].kind == Kind::Key && !lines_[i].deleted) {
                section.anchor = i;
                break;
            }
        }
    }
    section.added.push_back(index);
}

void IniDocument::DeleteCopies(std::size_t head, bool headToo) {
    Section& section = sections_[lines_[head].section];
    if (const auto copies = copies_.empty() ? copies_.end() : copies_.find(head);
        copies != copies_.end()) {
        for (const std::size_t i : copies->second) {
            lines_[i].deleted = true;
            --section.keyLines;
        }
        copies_.erase(copies);
    }
    if (headToo) {
        // The index keeps the line, which a lookup finds deleted, until the key is written again.
        lines_[head].deleted = true;
        --section.keyLines;
    }
}

void IniDocument::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    CheckKeyName(key);
    if (std::size_t i = 0; !runs_.empty() && RunOf(section, key, i) != nullptr) {
        Materialize(static_cast<std::size_t>(RunOf(section, key, i) - runs_.data()));
    }
    std::size_t head = FindKey(section, key);
    const std::size_t s = head != None ? lines_[head].section : SectionForWrite(section);
    if (head != None) {
        DeleteCopies(head, false);
        const Line& line = lines_[head];
        // A save mostly writes what the line holds already, in its UTF-8 bytes: such a value is
        // on one line and valid UTF-8 when it has no line break, and nothing changes.
        if (!line.cp1252 && SameForm(line) && Held(line) == value && !HoldsBreak(value)) {
            return;
        }
    }
    // Stored texts are well-formed UTF-8, so that they read back the same from the file: a byte
    // that is not UTF-8 is taken as the CP1252 character a file line would give it.
    std::string converted;
    const std::string_view stored = StoredText(value, converted);
    std::string& built = textBuffer_;
    if (head == None) {
        const std::string_view name = TrimBlanks(key);
        if (IsValidUtf8(name)) {
            built.assign(name);
        } else {
            built = Utf8OrCp1252(name);
        }
        built += '=';
        built += stored;
        cursor_ = AddLine(s, built);
        return;
    }
    Line& line = lines_[head];
    // The same characters in the same form ("name=value") leave the line's bytes as they are.
    if (SameForm(line) &&
        (line.cp1252 ? Cp1252ToUtf8(Held(line)) == stored : Held(line) == stored)) {
        return;
    }
    built.clear();
    if (line.cp1252) {
        AppendCp1252AsUtf8(built, Name(line));  // the key as spelt
    } else {
        built += Name(line);
    }
    built += '=';
    built += stored;
    line.cp1252 = false;
    SetText(line, built);
}

std::string IniDocument::Run::Stored(std::size_t i) const {
    return Utf8OrCp1252(OneLine(value(i)));
}

void IniDocument::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, IntegerToText(value));
}

void IniDocument::WriteFloat(std::string_view section, std::string_view key, double value,
                             char decimalSeparator) {
    if (!std::isfinite(value)) {
        throw std::invalid_argument("a settings value must be a finite number");
    }
    WriteString(section, key, FloatToText(value, decimalSeparator));
}

std::string IniDocument::NumberedKeys::Name(std::size_t number) const {
    std::string name;
    Name(number, name);
    return name;
}

std::string_view IniDocument::NumberedKeys::Name(std::size_t number, std::string& buffer) const {
    char digits[24];
    const auto length = static_cast<std::size_t>(
        std::to_chars(std::begin(digits), std::end(digits), number).ptr - digits);
    const std::size_t zeros = minDigits > length ? minDigits - length : 0;
    buffer.resize(prefix.size() + zeros + length);
    char* out = std::copy(prefix.begin(), prefix.end(), buffer.data());
    out = std::fill_n(out, zeros, '0');
    std::copy(digits, digits + length, out);
    return buffer;
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
    if (std::size_t i = 0; !runs_.empty() && RunOf(section, key, i) != nullptr) {
        Materialize(static_cast<std::size_t>(RunOf(section, key, i) - runs_.data()));
    }
    const std::size_t found = FindKey(section, key);
    if (found == None) {
        return false;
    }
    DeleteCopies(found, true);
    return true;
}

bool IniDocument::WritesUtf8() const {
    if (utf8File_) {
        return true;
    }
    for (const Line& line : lines_) {
        if (line.edited && !line.deleted && !FitsCp1252(Text(line))) {
            return true;  // the one-time upgrade of a CP1252 file
        }
    }
    for (const Run& run : runs_) {
        for (std::size_t i = 0; run.line != None && i < run.count; ++i) {
            if (!FitsCp1252(run.Stored(i))) {
                return true;
            }
        }
    }
    return false;
}

std::string IniDocument::Bytes() const {
    std::string bytes;
    bytes.reserve(source_.size() + 64);
    WriteBytes([&bytes](std::string_view piece) { bytes += piece; });
    return bytes;
}

void IniDocument::WriteBytes(const std::function<void(std::string_view)>& out) const {
    const bool utf8 = WritesUtf8();
    std::size_t written = 0;
    char last = '\0';
    // Lines that go out as the file held them, one after another, are handed over as one piece
    // of the source: a save of a long section that changed little makes a few calls, not one or
    // more per line.
    std::size_t runBegin = 0;
    std::size_t runEnd = 0;
    const auto flush = [&] {
        if (runEnd > runBegin) {
            out(std::string_view(source_).substr(runBegin, runEnd - runBegin));
            written += runEnd - runBegin;
            last = source_[runEnd - 1];
        }
        runBegin = runEnd = 0;
    };
    const auto emit = [&](std::string_view piece) {
        if (!piece.empty()) {
            flush();
            out(piece);
            written += piece.size();
            last = piece.back();
        }
    };
    emit(std::string_view(source_).substr(0, bomLength_));
    std::string converted;
    // `text` is the line's text, or the text of a key of a run (an edited line of no place).
    const auto put = [&](const Line& line, std::string_view text, std::string_view end) {
        const bool pending = runEnd > runBegin;
        if ((pending ? source_[runEnd - 1] : last) != '\n' && (pending || written > bomLength_)) {
            // The line before had no line end (the file's last line). A CR at the end of a text
            // stays part of it only before a CR LF.
            const char before = pending ? source_[runEnd - 1] : last;
            emit(before == '\r' ? std::string_view("\r\n") : std::string_view(newLineEnd_));
        }
        if (line.edited && !utf8) {
            // WritesUtf8() found that every text fits. CP1252 bytes that happen to be valid
            // UTF-8 (such as "Ã©") would read back as other characters: such a line keeps its
            // UTF-8 form, which reads back right, since each line is decoded on its own.
            const std::string cp1252 = *Utf8ToCp1252(text);
            emit(IsValidUtf8(cp1252) ? text : std::string_view(cp1252));
        } else if (line.cp1252 && utf8) {
            converted.clear();
            AppendCp1252AsUtf8(converted, text);
            emit(converted);
        } else if (!line.edited && end == LineEnd(line.endLength)) {
            // The file's own bytes and line end: the run of such lines goes on.
            if (runEnd != line.begin || runEnd == runBegin) {
                flush();
                runBegin = line.begin;
            }
            runEnd = line.begin + line.length + line.endLength;
            return;
        } else {
            emit(text);
        }
        emit(end);
    };
    std::string runText;
    const auto putAdded = [&](const Section& section) {
        for (const std::size_t i : section.added) {
            if (lines_[i].deleted) {
                continue;
            }
            if (lines_[i].kind != Kind::Run) {
                put(lines_[i], Text(lines_[i]), newLineEnd_);
                continue;
            }
            // Each key of the run as WriteString would have given it a line.
            const Run& run = runs_[RunAt(i)];
            const NumberedKeys keys{run.prefix, run.minDigits};
            Line line;
            line.edited = true;
            for (std::size_t k = 0; k < run.count; ++k) {
                runText = keys.Name(run.first + k);
                runText += '=';
                runText += run.Stored(k);
                put(line, runText, newLineEnd_);
            }
        }
    };
    for (std::size_t i = 0; i < fileLines_; ++i) {
        const Line& line = lines_[i];
        const Section& section = sections_[line.section];
        if (!line.edited && !line.deleted && !(line.cp1252 && utf8) && runEnd == line.begin &&
            runEnd > runBegin && source_[runEnd - 1] == '\n') {
            // Most lines: the file's own, right after the line before, which ended.
            runEnd += line.length + line.endLength;
        } else if (!line.deleted) {
            put(line, Text(line), LineEnd(line.endLength));
        }
        if (section.anchor == i) {
            putAdded(section);
        }
    }
    for (const Section& section : sections_) {
        if (section.first == None) {
            put(lines_[section.header], Text(lines_[section.header]), newLineEnd_);
            putAdded(section);
        }
    }
    flush();
}
