#include "old/OldIniDocument.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/Encoding.h"
#include "platform/Utf8.h"
#include "platform/ValueText.h"

namespace old_store {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Scope of an index entry: headers share scope 0, the keys of section s have scope s + 1.
constexpr std::uint32_t kHeaderScope = 0;

// For looking at eight bytes at a time: a one in every byte, and every byte's high bit.
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;

// The eight bytes at `bytes` as a word, in memory order.
std::uint64_t LoadWord(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// NUL, CR and LF stand for blanks in names (a name with a line break is stored with blanks), so
// they are trimmed from the ends with the blanks.
bool NameBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

std::string_view NameCore(std::string_view name) {
    return TrimWhere(name, NameBlank);
}

// Lower case for ASCII and for the letters CP1252 has: the accented capitals U+00C0-U+00DE (not
// the multiplication sign U+00D7) and the four placed elsewhere (S caron, OE, Z caron, Y
// diaeresis). Every other character stands for itself.
constexpr char32_t FoldCharacter(char32_t c) {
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

// FoldCharacter for the ASCII range, where names spend nearly all their time.
constexpr auto kAsciiFold = [] {
    std::array<char, 128> fold{};
    for (std::size_t c = 0; c < fold.size(); ++c) {
        fold[c] = static_cast<char>(FoldCharacter(static_cast<char32_t>(c)));
    }
    return fold;
}();

// The folded characters of a name, in either encoding. A byte that is not part of valid UTF-8
// (in a text that should be UTF-8) is read as CP1252, as a line of such bytes would be.
class NameReader {
  public:
    NameReader(std::string_view name, bool cp1252) : name_(NameCore(name)), cp1252_(cp1252) {}
    bool Done() const { return pos_ >= name_.size(); }
    char32_t Next() {
        const auto byte = static_cast<unsigned char>(name_[pos_]);
        if (byte < 0x80) {
            ++pos_;
            return static_cast<unsigned char>(kAsciiFold[byte]);
        }
        if (cp1252_) {
            ++pos_;
            return FoldCharacter(Cp1252Character(byte));
        }
        const Utf8Char c = DecodeUtf8Char(name_.substr(pos_));
        pos_ += c.length;
        return FoldCharacter(c.valid ? c.code : Cp1252Character(byte));
    }
    // The name without the blanks at its ends.
    std::string_view Core() const { return name_; }

  private:
    std::string_view name_;
    bool cp1252_;
    std::size_t pos_ = 0;
};

bool SameName(std::string_view a, bool aCp1252, std::string_view b, bool bCp1252) {
    NameReader x(a, aCp1252);
    NameReader y(b, bCp1252);
    // The usual case, ASCII on both sides, byte by byte; any other byte decides by characters.
    const std::string_view p = x.Core();
    const std::string_view q = y.Core();
    if (p == q && aCp1252 == bCp1252) {
        return true;  // spelt the same way
    }
    for (std::size_t i = 0;; ++i) {
        if (i == p.size() || i == q.size()) {
            return i == p.size() && i == q.size();
        }
        const auto c = static_cast<unsigned char>(p[i]);
        const auto d = static_cast<unsigned char>(q[i]);
        if ((c | d) >= 0x80) {
            break;
        }
        if (kAsciiFold[c] != kAsciiFold[d]) {
            return false;
        }
    }
    while (!x.Done() && !y.Done()) {
        if (x.Next() != y.Next()) {
            return false;
        }
    }
    return x.Done() && y.Done();
}

// A hash of a name's folded characters, taken as their UTF-8 bytes eight at a time (the last
// word overlapping the one before it). A name of printable ASCII (nearly every name) is folded a
// word at a time on the way; any other is folded character by character into a buffer first,
// which gives the same bytes, so a name has one hash however it is spelt. (Plain integers and
// flags throughout: this runs for every key of every file read.)
class NameHasher {
  public:
    // Hashes `core` into `hash` when every byte of it is printable ASCII; false otherwise.
    [[gnu::always_inline]] static bool PlainAscii(std::uint64_t seed, std::string_view core,
                                                  std::uint64_t& hash) {
        return Words<true>(seed, core, hash);
    }
    // Hashes bytes that are folded already.
    static std::uint64_t Folded(std::uint64_t seed, std::string_view folded) {
        std::uint64_t hash = 0;
        Words<false>(seed, folded, hash);
        return hash;
    }

  private:
    // The first `n` (below 8) bytes, without a call to memcpy: two loads that may overlap.
    static std::uint64_t LoadShort(const char* bytes, std::size_t n) {
        const auto byte = [&](std::size_t i) {
            return std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
        };
        if (n >= 4) {
            std::uint32_t low = 0;
            std::uint32_t high = 0;
            std::memcpy(&low, bytes, sizeof low);
            std::memcpy(&high, bytes + n - 4, sizeof high);
            return low | (std::uint64_t{high} << (8 * (n - 4)));
        }
        return n == 0 ? 0 : byte(0) | byte(n / 2) | byte(n - 1);
    }
    // The 128-bit product of two words, its halves folded together: one multiply mixes both.
    static std::uint64_t Mum(std::uint64_t a, std::uint64_t b) {
        __extension__ using Wide = unsigned __int128;
        const Wide product = static_cast<Wide>(a) * b;
        return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
    }
    // Bytes that are not printable ASCII, as high bits.
    static std::uint64_t NotPlain(std::uint64_t word, std::uint64_t used) {
        return (word | ~(word + kOnes * (0x80 - 0x20))) & kHigh & used;
    }
    // The word with its ASCII capitals in lower case; for plain bytes none of the sums carries.
    static std::uint64_t FoldWord(std::uint64_t word, std::uint64_t used) {
        const std::uint64_t capitals =
            (word + kOnes * (0x80 - 'A')) & ~(word + kOnes * (0x80 - 'Z' - 1)) & kHigh & used;
        return word | (capitals >> 2);
    }
    // The words are taken in pairs, each pair mixed into the hash by one multiply.
    template <bool Fold>
    [[gnu::always_inline]] static bool Words(std::uint64_t seed, std::string_view bytes,
                                             std::uint64_t& out) {
        constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ULL;
        constexpr std::uint64_t kEven = 0xC2B2AE3D27D4EB4FULL;
        const std::size_t n = bytes.size();
        std::uint64_t hash = seed ^ (n * kEven);
        std::uint64_t notPlain = 0;
        const auto prepare = [&](std::uint64_t word, std::uint64_t used) {
            if constexpr (Fold) {
                notPlain |= NotPlain(word, used);
                word = FoldWord(word, used);
            }
            return word;
        };
        if (n < 8) {
            const std::uint64_t word =
                prepare(LoadShort(bytes.data(), n), n == 0 ? 0 : ~0ULL >> (64 - 8 * n));
            hash = Mum(word ^ hash, kOdd);
        } else {
            // Whole words, then the last eight bytes, which overlap the word before unless the
            // length is a multiple of eight.
            const char* const last = bytes.data() + n - 8;
            const char* word = bytes.data();
            for (; word + 8 < last; word += 16) {
                hash = Mum(prepare(LoadWord(word), ~0ULL) ^ hash,
                           prepare(LoadWord(word + 8), ~0ULL) ^ kOdd);
            }
            const std::uint64_t tail = prepare(LoadWord(last), ~0ULL);
            hash = word < last ? Mum(prepare(LoadWord(word), ~0ULL) ^ hash, tail ^ kOdd)
                               : Mum(tail ^ hash, kOdd);
        }
        out = Mum(hash ^ kEven, kOdd);
        return notPlain == 0;
    }
};

// True when every byte of `text` lies from 0x0E to 0x7F: ASCII that holds no NUL, CR or LF, and
// so is well-formed UTF-8 too. Eight bytes at a time, since every value written passes here.
bool PlainAscii(std::string_view text) {
    // A byte below 0x0E sets its high bit in the first term; 0x80 and up in the second.
    const auto plain = [&](std::size_t pos) {
        const std::uint64_t word = LoadWord(text.data() + pos);
        return ((((word - kOnes * 0x0E) & ~word) | word) & kHigh) == 0;
    };
    if (text.size() >= 8) {
        for (std::size_t pos = 0; pos + 8 <= text.size(); pos += 8) {
            if (!plain(pos)) {
                return false;
            }
        }
        return plain(text.size() - 8);  // the last word may overlap the one before
    }
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c < 0x0E || c >= 0x80) {
            return false;
        }
    }
    return true;
}

bool HasLineBreakOrNul(std::string_view text) {
    // Eight bytes at a time, since every value written passes here: a word without a byte
    // below 0x0E (the test may also flag bytes after such a one, or bytes of 0x80 and up) cannot
    // hold one. find_first_of would call memchr once per byte.
    const auto breakOrNul = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
    const auto holds = [&](std::size_t pos) {
        const std::uint64_t word = LoadWord(text.data() + pos);
        return ((word - kOnes * 0x0E) & ~word & kHigh) != 0 &&
               std::any_of(text.begin() + pos, text.begin() + pos + 8, breakOrNul);
    };
    if (text.size() < 8) {
        return std::any_of(text.begin(), text.end(), breakOrNul);
    }
    for (std::size_t pos = 0; pos + 8 <= text.size(); pos += 8) {
        if (holds(pos)) {
            return true;
        }
    }
    return holds(text.size() - 8);  // the last word may overlap the one before
}

// True when `value` has the bytes of `stored` and holds no NUL or CR (a stored text holds no
// LF). A save passes here for every key it writes: sixteen bytes are compared and checked at a
// time, with the compiler's vectors (plain integers where the machine has none).
[[gnu::always_inline]] inline bool SameBytesOnOneLine(std::string_view stored,
                                                      std::string_view value) {
    if (stored.size() != value.size()) {
        return false;
    }
    if (value.size() < 16) {
        return stored == value && !HasLineBreakOrNul(value);
    }
    using Bytes = signed char __attribute__((vector_size(16)));
    Bytes bad{};
    const auto step = [&](std::size_t pos) {
        Bytes a;
        Bytes b;
        std::memcpy(&a, value.data() + pos, sizeof a);
        std::memcpy(&b, stored.data() + pos, sizeof b);
        bad |= (a != b) | (a == 0) | (a == '\r');
    };
    for (std::size_t pos = 0; pos + 16 <= value.size(); pos += 16) {
        step(pos);
    }
    step(value.size() - 16);  // the last sixteen may overlap the ones before
    std::uint64_t halves[2];
    std::memcpy(halves, &bad, sizeof halves);
    return (halves[0] | halves[1]) == 0;
}

// A line break or NUL inside a value or a section name would end its line early and let the rest
// read as a line of its own; a blank keeps the line whole.
std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (c == '\r' || c == '\n' || c == '\0') {
            c = ' ';
        }
    }
    return line;
}

// True for a key name that is valid as it stands, the usual case, checked eight bytes at a
// time: printable ASCII without blanks or "=", not starting with "[" or ";". CheckKeyName
// judges every other name.
bool PlainKeyName(std::string_view key) {
    if (key.size() < 8 || key.front() == '[' || key.front() == ';') {
        return false;
    }
    const auto plain = [&](std::size_t pos) {
        const std::uint64_t word = LoadWord(key.data() + pos);
        const std::uint64_t low = (word - kOnes * 0x21) & ~word;           // a byte below 0x21
        const std::uint64_t high = (word + kOnes * (0x80 - 0x7F)) | word;  // one of 0x7F and up
        const std::uint64_t equals = word ^ (kOnes * '=');
        return (((equals - kOnes) & ~equals) | low | high) & kHigh;
    };
    std::uint64_t bad = 0;
    for (std::size_t pos = 0; pos + 8 <= key.size(); pos += 8) {
        bad |= plain(pos);
    }
    return (bad | plain(key.size() - 8)) == 0;  // the last word may overlap the one before
}

void CheckKeyName(std::string_view key) {
    const std::string_view t = TrimBlanks(key);
    if (t.empty() || t.front() == '[' || t.front() == ';' ||
        t.find('=') != std::string_view::npos || HasLineBreakOrNul(t)) {
        throw std::invalid_argument("invalid settings key name");
    }
}

// At most `count` characters of the UTF-8 text.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    if (text.size() <= count) {
        return text;
    }
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
        pos += DecodeUtf8Char(text.substr(pos)).length;
    }
    return text.substr(0, pos);
}

// Up to the first eight bytes of `bytes` as a word, in memory order, zeros after them.
std::uint64_t WordOf(std::string_view bytes) {
    std::array<char, 8> padded{};
    std::memcpy(padded.data(), bytes.data(), std::min(bytes.size(), padded.size()));
    return LoadWord(padded.data());
}

}  // namespace

// Classifies a line's text (see the header for the layout) and records where its name and value
// are.
void IniDocument::Shape(std::string_view text, Line& line) {
    Shape(text, text.find('='), line);
}

void IniDocument::Shape(std::string_view text, std::size_t equals, Line& line) {
    line.kind = Kind::Other;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t lead = 0;  // the blanks before the first character
    while (lead < text.size() && blank(text[lead])) {
        ++lead;
    }
    if (lead < text.size() && text[lead] == '[') {
        // A "]" found is past the "[", since blanks come before it.
        if (const auto close = text.rfind(']'); close != std::string_view::npos) {
            line.kind = Kind::Header;
            line.nameBegin = static_cast<std::uint32_t>(lead + 1);
            line.nameLength = static_cast<std::uint32_t>(close - lead - 1);
            return;
        }
    }
    // The first "=" is past the blanks, which are not one.
    if (equals == std::string_view::npos) {
        return;
    }
    std::size_t end = equals;
    while (end > lead && blank(text[end - 1])) {
        --end;
    }
    if (end == lead || text[lead] == ';') {
        return;
    }
    line.kind = Kind::Key;
    line.nameBegin = static_cast<std::uint32_t>(lead);
    line.nameLength = static_cast<std::uint32_t>(end - lead);
}

namespace {

// What the parse needs to know of a line before it classifies it: where it ends (at the first
// LF, or at the end of the bytes), where its first "=" is, and whether it is plain ASCII (and so
// valid UTF-8 without a closer look). One pass over its bytes, sixteen at a time where the
// machine has SSE2 (every x86-64 does); elsewhere the C library finds the two bytes.
struct LineScan {
    std::size_t length = 0;  // up to the LF or the end
    std::size_t equals = std::string_view::npos;
    bool ascii = true;
};

LineScan ScanLine(const char* begin, std::size_t rest) {
    LineScan scan;
#if defined(__SSE2__)
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i equals = _mm_set1_epi8('=');
    unsigned high = 0;
    std::size_t pos = 0;
    for (; pos + 16 <= rest; pos += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + pos));
        const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)));
        auto eq = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, equals)));
        auto hi = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (ends != 0) {
            const unsigned before = (ends & (0u - ends)) - 1;  // the bytes before the LF
            eq &= before;
            hi &= before;
        }
        if (scan.equals == std::string_view::npos && eq != 0) {
            scan.equals = pos + static_cast<std::size_t>(__builtin_ctz(eq));
        }
        high |= hi;
        if (ends != 0) {
            scan.length = pos + static_cast<std::size_t>(__builtin_ctz(ends));
            scan.ascii = high == 0;
            return scan;
        }
    }
    for (; pos < rest && begin[pos] != '\n'; ++pos) {
        if (begin[pos] == '=' && scan.equals == std::string_view::npos) {
            scan.equals = pos;
        }
        high |= static_cast<unsigned char>(begin[pos]) & 0x80;
    }
    scan.length = pos;
    scan.ascii = high == 0;
#else
    const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', rest));
    scan.length = newline != nullptr ? static_cast<std::size_t>(newline - begin) : rest;
    const std::string_view text(begin, scan.length);
    scan.equals = text.find('=');
    scan.ascii = std::none_of(text.begin(), text.end(),
                              [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
#endif
    return scan;
}

}  // namespace

IniDocument::IniDocument(std::string_view bytes) {
    if (!bytes.empty()) {
        bytes_ = std::make_unique_for_overwrite<char[]>(bytes.size());
        std::memcpy(bytes_.get(), bytes.data(), bytes.size());
        source_ = std::string_view(bytes_.get(), bytes.size());
    }
    Parse();
}

IniDocument::IniDocument(ReadBuffer bytes)
    : bytes_(std::move(bytes.data)), source_(bytes_.get(), bytes_ ? bytes.size : 0) {
    Parse();
}

std::string_view IniDocument::Text(const Line& line) const {
    if (line.text != kNone) {
        return texts_[line.text];
    }
    return std::string_view(source_.data() + line.begin, line.length);
}

std::string_view IniDocument::Name(const Line& line) const {
    return std::string_view(Text(line).data() + line.nameBegin, line.nameLength);
}

// The value of a key line: everything after the first "=", which follows the name and blanks.
std::string_view IniDocument::Value(const Line& line) const {
    const std::string_view text = Text(line);
    return text.substr(text.find('=', line.nameBegin + line.nameLength) + 1);
}

void IniDocument::Parse() {
    if (source_.size() >= kNone) {
        throw std::length_error("settings file too large");
    }
    // The index's hashes start from a value no file can know, so no file can make them collide.
    seed_ =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        reinterpret_cast<std::uintptr_t>(this);
    const std::string_view all(source_);
    bomLength_ = all.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    utf8File_ = true;  // until a line is not
    // Room for lines of a typical length, so that the vector rarely has to grow, and an index
    // (at most two thirds full) for the keys and headers of a file of long lines such as a
    // place list; it grows for one of short lines.
    lines_.reserve(all.size() / 32 + 16);
    std::size_t size = 16;
    while (2 * size < 3 * (all.size() / 48)) {
        size *= 2;
    }
    table_.assign(size, Slot{kNone, 0});
    sections_.emplace_back();
    bool endSeen = false;
    // Whether the current section is a later one of a name already seen: such a section is never
    // read or written, so its keys are not indexed.
    bool shadowed = true;
    // A key line is indexed one key line later, once the index slot its hash points to has been
    // fetched from memory meanwhile: the slots are met in no order, and would stall each time.
    std::uint32_t pendingLine = kNone;
    std::uint32_t pendingScope = 0;
    std::uint32_t pendingHash = 0;
    const auto indexPending = [&] {
        if (pendingLine == kNone) {
            return;
        }
        // Most keys find their slot free: no name to compare, nothing to probe.
        if (Slot& slot = table_[pendingHash & (table_.size() - 1)];
            slot.line == kNone &&
            3 * (static_cast<std::size_t>(occupied_) + 1) <= 2 * table_.size()) {
            slot = Slot{pendingLine, pendingHash};
            ++occupied_;
            pendingLine = kNone;
            return;
        }
        if (const std::uint32_t head = FindOrIndex(pendingScope, pendingLine, pendingHash);
            head != kNone) {
            // A copy: reachable from the first, so that a write or delete removes it.
            Line& copy = lines_[pendingLine];
            copy.copy = true;
            copy.nextSame = lines_[head].nextSame;
            lines_[head].nextSame = pendingLine;
        }
        pendingLine = kNone;
    };
    std::uint32_t s = 0;  // the section the lines belong to
    // One pass: each line is classified and indexed while its bytes are at hand.
    for (std::size_t pos = bomLength_; pos < all.size();) {
        const char* const begin = all.data() + pos;
        const std::size_t rest = all.size() - pos;
        const LineScan scan = ScanLine(begin, rest);
        std::size_t length = scan.length;
        std::uint8_t endLength = 0;
        if (length < rest) {
            endLength = (length > 0 && begin[length - 1] == '\r') ? 2 : 1;
            length -= endLength - 1u;
            if (!endSeen) {
                newLineEnd_ = endLength == 2 ? "\r\n" : "\n";  // new lines follow the file's
                endSeen = true;
            }
        }
        const auto index = static_cast<std::uint32_t>(lines_.size());
        Line& line = lines_.emplace_back();
        line.begin = static_cast<std::uint32_t>(pos);
        line.length = static_cast<std::uint32_t>(length);
        line.endLength = endLength;
        pos += length + endLength;
        const std::string_view text(begin, length);
        // The CR of a CR LF is no "=", so the first one found is in the text, if at all.
        Shape(text, scan.equals < length ? scan.equals : std::string_view::npos, line);
        // A file is a UTF-8 file when every line is valid UTF-8: an LF cannot be part of a
        // character, so that is the same as the whole file being valid UTF-8.
        if (!scan.ascii && !IsValidUtf8(text)) {
            line.cp1252 = true;
            utf8File_ = false;
        }
        if (line.kind == Kind::Header) {
            indexPending();
            sections_.back().end = index;
            s = static_cast<std::uint32_t>(sections_.size());
            Section& section = sections_.emplace_back();
            section.header = section.first = index;
            line.section = s;
            const std::string_view name = text.substr(line.nameBegin, line.nameLength);
            shadowed =
                FindOrIndex(kHeaderScope, index, HashOf(kHeaderScope, name, line.cp1252)) != kNone;
            continue;
        }
        line.section = s;
        if (line.kind != Kind::Key || shadowed) {
            if (s == 0) {
                line.kind = Kind::Other;  // keys before any header belong to no section
            }
            continue;
        }
        ++sections_.back().liveKeys;
        const std::uint32_t hash =
            HashOf(s + 1, text.substr(line.nameBegin, line.nameLength), line.cp1252);
        __builtin_prefetch(&table_[hash & (table_.size() - 1)]);
        indexPending();
        pendingLine = index;
        pendingScope = s + 1;
        pendingHash = hash;
    }
    indexPending();
    sections_.back().end = static_cast<std::uint32_t>(lines_.size());
    fileLines_ = sections_.back().end;
}

namespace {

// The hash of a name that is not plain ASCII, or has a NUL, CR or LF at an end: its characters
// folded one by one. Apart from the usual case, so that the usual one needs no stack frame.
[[gnu::noinline]] std::uint32_t FoldedHash(std::uint64_t seed, std::string_view name, bool cp1252) {
    const std::string_view core = NameCore(name);
    if (std::uint64_t hash = 0; NameHasher::PlainAscii(seed, core, hash)) {
        return static_cast<std::uint32_t>(hash);
    }
    NameReader reader(name, cp1252);
    std::string folded;
    while (!reader.Done()) {
        AppendUtf8(folded, reader.Next());
    }
    return static_cast<std::uint32_t>(NameHasher::Folded(seed, folded));
}

}  // namespace

std::uint32_t IniDocument::HashOf(std::uint32_t scope, std::string_view name, bool cp1252) const {
    const std::uint64_t seed = seed_ ^ (0x9E3779B97F4A7C15ULL * (scope + 1));
    // Names from the file are trimmed already; only one with a NUL, CR or LF at an end is not.
    if (std::uint64_t hash = 0; !name.empty() && !NameBlank(name.front()) &&
                                !NameBlank(name.back()) &&
                                NameHasher::PlainAscii(seed, name, hash)) {
        return static_cast<std::uint32_t>(hash);
    }
    return FoldedHash(seed, name, cp1252);
}

std::uint32_t IniDocument::Find(std::uint32_t scope, std::string_view name, bool cp1252,
                                std::uint32_t hash) const {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = table_[i];
        if (slot.line == kNone) {
            return kNone;
        }
        if (slot.hash != hash) {
            continue;
        }
        const Line& line = lines_[slot.line];
        const std::uint32_t lineScope = line.kind == Kind::Header ? kHeaderScope : line.section + 1;
        if (!line.deleted && lineScope == scope &&
            SameName(Name(line), line.cp1252, name, cp1252)) {
            return slot.line;
        }
    }
}

std::uint32_t IniDocument::Find(std::uint32_t scope, std::string_view name) const {
    return Find(scope, name, false, HashOf(scope, name, false));
}

std::uint32_t IniDocument::FindOrIndex(std::uint32_t scope, std::uint32_t index,
                                       std::uint32_t hash) {
    if (3 * (static_cast<std::size_t>(occupied_) + 1) > 2 * table_.size()) {
        Grow();
    }
    const Line& line = lines_[index];
    const std::size_t mask = table_.size() - 1;
    std::size_t i = hash & mask;
    for (; table_[i].line != kNone; i = (i + 1) & mask) {
        if (table_[i].hash != hash) {
            continue;
        }
        const Line& other = lines_[table_[i].line];
        const std::uint32_t otherScope =
            other.kind == Kind::Header ? kHeaderScope : other.section + 1;
        if (!other.deleted && otherScope == scope &&
            SameName(Name(other), other.cp1252, Name(line), line.cp1252)) {
            return table_[i].line;
        }
    }
    table_[i] = Slot{index, hash};
    ++occupied_;
    return kNone;
}

bool IniDocument::LiveKeyIn(const Line& line, std::uint32_t s) {
    return line.kind == Kind::Key && line.section == s && !line.deleted && !line.copy;
}

// A UTF-8 line is well-formed UTF-8 and holds no LF, so a value equal to its value and holding no
// NUL or CR would be stored as it stands.
bool IniDocument::HoldsAsItStands(const Line& line, std::string_view value) const {
    const std::string_view text = Text(line);
    return line.nameBegin == 0 && !line.cp1252 && text[line.nameLength] == '=' &&
           SameBytesOnOneLine(text.substr(line.nameLength + 1), value);
}

std::uint32_t IniDocument::KeyLine(std::uint32_t s, std::string_view key) const {
    // Saves and loads go through a section's keys in the order of the file, so the line found
    // last and the key line after it are tried before the index. A live key line of the name
    // that is no copy is the key: the index holds no other.
    const auto isKey = [&](std::uint32_t i) {
        const Line& line = lines_[i];
        if (!LiveKeyIn(line, s)) {
            return false;
        }
        // Spelt the same way in UTF-8 is the same name; anything else is compared by characters.
        const std::string_view name = Name(line);
        return (!line.cp1252 && name == key) || SameName(name, line.cp1252, key, false);
    };
    if (cursor_ != kNone) {
        // The next key line, past a few comments or deleted lines at most.
        for (std::uint32_t i = cursor_ + 1; i < lines_.size() && i < cursor_ + 4; ++i) {
            const Line& line = lines_[i];
            if (line.kind == Kind::Key && !line.deleted) {
                if (isKey(i)) {
                    return cursor_ = i;
                }
                break;
            }
        }
        if (isKey(cursor_)) {
            return cursor_;
        }
    }
    const std::uint32_t found = Find(s + 1, key);
    if (found != kNone) {
        cursor_ = found;
    }
    return found;
}

void IniDocument::Index(std::uint32_t line, std::uint32_t hash) {
    if (3 * (static_cast<std::size_t>(occupied_) + 1) > 2 * table_.size()) {
        Grow();
    }
    const std::size_t mask = table_.size() - 1;
    std::size_t i = hash & mask;
    while (table_[i].line != kNone) {
        i = (i + 1) & mask;
    }
    table_[i] = Slot{line, hash};
    ++occupied_;
}

// Doubles the table (or keeps its size when deleted lines fill it), dropping deleted lines; the
// live entries then fill at most half of it.
void IniDocument::Grow() {
    std::vector<Slot> old = std::move(table_);
    std::size_t live = 0;
    for (const Slot& slot : old) {
        live += slot.line != kNone && !lines_[slot.line].deleted;
    }
    std::size_t size = 16;
    while (size < 2 * (live + 1)) {
        size *= 2;
    }
    table_.assign(size, Slot{kNone, 0});
    occupied_ = 0;
    for (const Slot& slot : old) {
        if (slot.line != kNone && !lines_[slot.line].deleted) {
            Index(slot.line, slot.hash);
        }
    }
}

std::uint32_t IniDocument::FindSection(std::string_view section) const {
    // A save or a load names one section thousands of times in a row.
    if (lastSection_ != kNone && section == lastSectionName_) {
        return lastSection_;
    }
    const std::uint32_t header = Find(kHeaderScope, section);
    if (header == kNone) {
        return kNone;
    }
    lastSectionName_.assign(section);
    lastSection_ = lines_[header].section;
    return lastSection_;
}

std::uint32_t IniDocument::NextKeyLine(std::string_view section, std::string_view key) const {
    // Saves, loads and deletes go through a section's keys in the order of the file: the key line
    // after the one found last, in the section found last, is tried before the section and the
    // key are looked up. It is the key when it is a live first copy spelt the same way in UTF-8.
    const std::uint32_t next = cursor_ + 1;
    if (lastSection_ == kNone || cursor_ == kNone || next >= lines_.size()) {
        return kNone;
    }
    const Line& line = lines_[next];
    if (LiveKeyIn(line, lastSection_) && !line.cp1252 && Name(line) == key &&
        section == lastSectionName_) {
        return cursor_ = next;
    }
    return kNone;
}

std::uint32_t IniDocument::FindKey(std::string_view section, std::string_view key) const {
    if (const std::uint32_t next = NextKeyLine(section, key); next != kNone) {
        return next;
    }
    const std::uint32_t s = FindSection(section);
    return s == kNone ? kNone : KeyLine(s, key);
}

bool IniDocument::SectionExists(std::string_view section) const {
    const std::uint32_t s = FindSection(section);
    return s != kNone && sections_[s].liveKeys > 0;
}

std::size_t IniDocument::KeyCount(std::string_view section) const {
    const std::uint32_t s = FindSection(section);
    return s == kNone ? 0 : sections_[s].liveKeys;
}

std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> names;
    for (std::uint32_t s = 1; s < sections_.size(); ++s) {
        const std::uint32_t index = sections_[s].header;
        const Line& header = lines_[index];
        const std::string_view name = Name(header);
        if (sections_[s].liveKeys > 0 && Find(kHeaderScope, name, header.cp1252,
                                              HashOf(kHeaderScope, name, header.cp1252)) == index) {
            names.push_back(header.cp1252 ? Cp1252ToUtf8(Name(header)) : std::string(Name(header)));
        }
    }
    return names;
}

bool IniDocument::ValueExists(std::string_view section, std::string_view key) const {
    return FindKey(section, key) != kNone;
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key,
                                    const std::string& fallback) const {
    const std::uint32_t found = FindKey(section, key);
    if (found == kNone) {
        return fallback;
    }
    const Line& line = lines_[found];
    const std::string_view value = Value(line);
    if (line.cp1252) {
        return Cp1252ToUtf8(value.substr(0, MaxValueLength));  // one byte, one character
    }
    return std::string(FirstCharacters(value, MaxValueLength));
}

std::int32_t IniDocument::ReadInteger(std::string_view section, std::string_view key,
                                      std::int32_t fallback) const {
    const std::string text = ReadString(section, key, "");
    return text.empty() ? fallback : IntegerFromText(text);
}

long double IniDocument::ReadFloat(std::string_view section, std::string_view key,
                                   long double fallback, char decimalSeparator) const {
    const std::string text = ReadString(section, key, "");
    return text.empty() ? fallback : FloatFromText(text, decimalSeparator);
}

std::uint32_t IniDocument::SectionForWrite(std::string_view section) {
    if (const std::uint32_t s = FindSection(section); s != kNone) {
        return s;
    }
    const auto s = static_cast<std::uint32_t>(sections_.size());
    Section& created = sections_.emplace_back();
    created.first = created.end = kNone;  // no lines of the file: it goes after all of them
    std::string header = "[";  // appended, not prepended: GCC 12 -O3 warns falsely (bug 105329)
    header += Utf8OrCp1252(OneLine(section));
    header += ']';
    created.header = AddLine(s, std::move(header));
    return s;
}

// A new line of section `s`: its header for a section the document creates, otherwise a key
// line, placed after the section's last key so that comments and blank lines after it (which
// usually introduce the next section) stay where they are.
std::uint32_t IniDocument::AddLine(std::uint32_t s, std::string text) {
    const auto index = static_cast<std::uint32_t>(lines_.size());
    Line& line = lines_.emplace_back();
    line.section = s;
    line.text = static_cast<std::uint32_t>(texts_.size());
    line.endLength = static_cast<std::uint8_t>(newLineEnd_.size());
    texts_.push_back(std::move(text));
    Shape(texts_.back(), line);
    Section& section = sections_[s];
    if (line.kind == Kind::Header) {
        Index(index, HashOf(kHeaderScope, Name(line), false));
    } else {
        if (section.anchor == kNone && section.first != kNone) {
            section.anchor = section.header;
            for (std::uint32_t i = section.end; i-- > section.first + 1;) {
                if (lines_[i].kind == Kind::Key && !lines_[i].deleted) {
                    section.anchor = i;
                    break;
                }
            }
        }
        section.added.push_back(index);
        ++section.liveKeys;
        Index(index, HashOf(s + 1, Name(lines_[index]), false));
    }
    edited_ = true;
    return index;
}

void IniDocument::SetText(std::uint32_t index, std::string text) {
    Line& line = lines_[index];
    if (line.text == kNone) {
        line.text = static_cast<std::uint32_t>(texts_.size());
        texts_.push_back(std::move(text));
    } else {
        texts_[line.text] = std::move(text);
    }
    line.cp1252 = false;
    Shape(texts_[line.text], line);
    edited_ = true;
}

void IniDocument::DeleteCopies(std::uint32_t head, bool headToo) {
    Section& section = sections_[lines_[head].section];
    for (std::uint32_t i = lines_[head].nextSame; i != kNone; i = lines_[i].nextSame) {
        lines_[i].deleted = true;
        --section.liveKeys;
        edited_ = true;
    }
    lines_[head].nextSame = kNone;
    if (headToo) {
        lines_[head].deleted = true;
        --section.liveKeys;
        edited_ = true;
    }
}

void IniDocument::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    if (!PlainKeyName(key)) {
        CheckKeyName(key);
    }
    std::uint32_t s = lastSection_;
    std::uint32_t head = NextKeyLine(section, key);
    if (head == kNone) {
        s = SectionForWrite(section);
        head = KeyLine(s, key);
    }
    if (head != kNone) {
        if (lines_[head].nextSame != kNone) {
            DeleteCopies(head, false);
        }
        // The usual write of a save: the value the line holds already, spelt the same way.
        if (HoldsAsItStands(lines_[head], value)) {
            return;
        }
    }
    // Stored texts are well-formed UTF-8, so that they read back the same from the file: a byte
    // that is not UTF-8 is taken as the CP1252 character a file line would give it.
    std::string cleaned;
    if (!PlainAscii(value) && (HasLineBreakOrNul(value) || !IsValidUtf8(value))) {
        cleaned = Utf8OrCp1252(OneLine(value));
        value = cleaned;
    }
    if (head == kNone) {
        std::string text = Utf8OrCp1252(TrimBlanks(key));
        text += '=';
        text += value;
        AddLine(s, std::move(text));
        return;
    }
    const Line& line = lines_[head];
    const std::string_view text = Text(line);
    // The same characters in the same form ("name=value") leave the line's bytes as they are.
    const bool sameForm =
        line.nameBegin == 0 && text.size() > line.nameLength && text[line.nameLength] == '=';
    const std::string_view stored = text.substr(line.nameLength + 1);
    if (sameForm && (line.cp1252 ? Cp1252ToUtf8(stored) == value : stored == value)) {
        return;
    }
    std::string replaced =
        line.cp1252 ? Cp1252ToUtf8(Name(line)) : std::string(Name(line));  // the key as spelt
    replaced += '=';
    replaced += value;
    SetText(head, std::move(replaced));
}

void IniDocument::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, IntegerToText(value));
}

void IniDocument::WriteFloat(std::string_view section, std::string_view key, double value,
                             char decimalSeparator) {
    WriteString(section, key, FloatToText(value, decimalSeparator));
}

std::string IniDocument::NumberedKeys::Name(std::size_t number) const {
    char digits[24];
    const auto length = static_cast<std::size_t>(
        std::to_chars(std::begin(digits), std::end(digits), number).ptr - digits);
    std::string name(prefix);
    name.append(minDigits > length ? minDigits - length : 0, '0');
    name.append(digits, length);
    return name;
}

void IniDocument::WriteNumberedValues(std::string_view section, const NumberedKeys& keys,
                                      std::size_t first, std::span<const std::string_view> values) {
    if (values.empty()) {
        return;
    }
    // Whether a name is valid does not depend on its digits, so the first key judges them all,
    // before anything is written, as the first write would.
    if (const std::string name = keys.Name(first); !PlainKeyName(name)) {
        CheckKeyName(name);
    }
    const std::uint32_t s = SectionForWrite(section);
    const std::string_view prefix = keys.prefix;
    // The prefix as two words that may overlap, when it has from 8 to 16 bytes (as usual).
    const bool prefixInWords = prefix.size() >= 8 && prefix.size() <= 16;
    const std::uint64_t prefixHead = prefixInWords ? LoadWord(prefix.data()) : 0;
    const std::uint64_t prefixTail =
        prefixInWords ? LoadWord(prefix.data() + prefix.size() - 8) : 0;
    // The key's digits and the "=" after them, as a line holding the key spells them; also as a
    // word (in memory order) with the mask of its bytes when they fit in one, to compare in one
    // go. Spelt anew when the last digit wraps; otherwise the last digit counts up. (The words
    // are made by WordOf, so that they are never stored byte by byte and loaded whole.)
    std::string digits;
    std::size_t width = 0;  // of digits, "=" included
    std::uint64_t expected = 0;
    std::uint64_t mask = 0;
    std::uint64_t lastDigit = 0;  // a one in the last digit's byte
    const auto spell = [&](std::size_t number) {
        digits = keys.Name(number).substr(prefix.size());
        digits += '=';
        width = digits.size();
        if (width <= 8) {
            expected = WordOf(digits);
            mask = WordOf(std::string(width, '\xFF'));
            std::string one(width - 1, '\0');
            one.back() = '\1';
            lastDigit = WordOf(one);
        } else {
            mask = 0;  // compared byte by byte
        }
    };
    // Whether line `index` is the key line WriteString would find for the key and leave as it
    // is: a live first copy in the section, with no later copy, spelt exactly as the key, in the
    // form "name=value" with the value's bytes, in UTF-8.
    const auto holdsUnchanged = [&](std::uint32_t index, std::string_view value) {
        const Line& line = lines_[index];
        if (!LiveKeyIn(line, s) || line.nextSame != kNone || line.nameBegin != 0 ||
            line.nameLength != prefix.size() + width - 1) {
            return false;
        }
        const std::string_view text = Text(line);
        const char* const name = text.data();
        const bool samePrefix =
            prefixInWords
                ? LoadWord(name) == prefixHead && LoadWord(name + prefix.size() - 8) == prefixTail
                : std::memcmp(name, prefix.data(), prefix.size()) == 0;
        if (!samePrefix) {
            return false;
        }
        // The digits and the "=" (a key line holds one after its name, so the text is longer).
        const bool sameDigits = mask != 0 && text.size() >= prefix.size() + 8
                                    ? (LoadWord(name + prefix.size()) & mask) == expected
                                    : std::memcmp(name + prefix.size(), digits.data(), width) == 0;
        return sameDigits && HoldsAsItStands(line, value);
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t number = first + i;
        if (i == 0) {
            spell(number);
        } else if (number % 10 != 0) {
            ++digits[width - 2];
            expected += lastDigit;  // the digit is below "9": nothing carries
        } else {
            // The last digit wraps: the nines at the end become zeros and the digit before them
            // counts up; when every digit is a nine the number takes one more.
            std::size_t d = width - 2;
            for (; d > 0 && digits[d] == '9'; --d) {
                digits[d] = '0';
            }
            if (digits[d] == '9') {
                spell(number);
            } else {
                ++digits[d];
                expected = WordOf(digits);
            }
        }
        if (cursor_ != kNone && cursor_ + 1 < lines_.size() &&
            holdsUnchanged(cursor_ + 1, values[i])) {
            ++cursor_;  // found where WriteString would find it first
            continue;
        }
        WriteString(section, keys.Name(number), values[i]);
    }
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
    const std::uint32_t found = FindKey(section, key);
    if (found == kNone) {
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
        if (line.text != kNone && !line.deleted && !FitsCp1252(texts_[line.text])) {
            return true;  // the one-time upgrade of a CP1252 file
        }
    }
    return false;
}

IniDocument::Pieces IniDocument::BytePieces() const {
    const bool utf8 = WritesUtf8();
    Pieces pieces;
    char last = '\n';  // the last byte given; a line that does not end in LF is still open
    const auto give = [&](std::string_view piece) {
        if (!piece.empty()) {
            pieces.views.push_back(piece);
            pieces.size += piece.size();
            last = piece.back();
        }
    };
    const auto giveOwned = [&](std::string piece) {
        give(pieces.owned.emplace_back(std::move(piece)));
    };
    give(std::string_view(source_).substr(0, bomLength_));
    const auto startLine = [&] {
        if (pieces.size > bomLength_ && last != '\n') {
            // A CR at the end of a text stays part of it only before a CR LF.
            give(last == '\r' ? std::string_view("\r\n") : std::string_view(newLineEnd_));
        }
    };
    const auto put = [&](const Line& line, std::string_view end) {
        startLine();
        const std::string_view text = Text(line);
        if (line.text != kNone && !utf8) {
            // WritesUtf8() found that every text fits. CP1252 bytes that happen to be valid
            // UTF-8 (such as "Ã©") would read back as other characters: such a line keeps its
            // UTF-8 form, which reads back right, since each line is decoded on its own.
            std::string cp1252 = *Utf8ToCp1252(text);
            if (IsValidUtf8(cp1252)) {
                give(text);
            } else {
                giveOwned(std::move(cp1252));
            }
        } else if (line.cp1252 && utf8) {
            giveOwned(Cp1252ToUtf8(text));
        } else {
            give(text);
        }
        give(end);
    };
    std::size_t run = bomLength_;  // the file's bytes from here on are still to be given
    std::size_t runEnd = run;
    const auto flush = [&] {
        if (runEnd > run) {
            startLine();
            give(std::string_view(source_).substr(run, runEnd - run));
            run = runEnd;
        }
    };
    const auto putAdded = [&](const Section& section) {
        for (const std::uint32_t i : section.added) {
            if (!lines_[i].deleted) {
                put(lines_[i], newLineEnd_);
            }
        }
    };
    for (std::uint32_t i = 0; i < fileLines_; ++i) {
        const Line& line = lines_[i];
        const std::size_t next = std::size_t{line.begin} + line.length + line.endLength;
        const bool untouched = line.text == kNone && !line.deleted && !(line.cp1252 && utf8);
        if (untouched) {
            runEnd = next;
        } else {
            flush();
            if (!line.deleted) {
                put(line,
                    std::string_view(source_).substr(line.begin + line.length, line.endLength));
            }
            run = runEnd = next;
        }
        if (const Section& section = sections_[line.section]; section.anchor == i) {
            flush();
            putAdded(section);
        }
    }
    flush();
    for (const Section& section : sections_) {
        if (section.first == kNone) {
            put(lines_[section.header], newLineEnd_);
            putAdded(section);
        }
    }
    return pieces;
}

bool IniDocument::Pieces::Equal(std::string_view bytes) const {
    if (size != bytes.size()) {
        return false;
    }
    for (const std::string_view piece : views) {
        // Most pieces are runs of the read bytes at their own place: equal without a look.
        if (piece.data() != bytes.data() && bytes.substr(0, piece.size()) != piece) {
            return false;
        }
        bytes.remove_prefix(piece.size());
    }
    return true;
}

std::string IniDocument::Bytes() const {
    const Pieces pieces = BytePieces();
    std::string bytes;
    bytes.reserve(pieces.size);
    for (const std::string_view piece : pieces.views) {
        bytes += piece;
    }
    return bytes;
}

}  // namespace old_store
