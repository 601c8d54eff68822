#pragma once
// One reading of a settings file in the common INI layout, held in memory and edited there.
// IniFile (platform/IniFile.h) reads it from disk and writes it back.
//
// The layout it reads, line by line (a line ends at LF; a CR right before the LF belongs to the
// line end; the last line may have no end):
//   - a leading UTF-8 byte order mark belongs to no line and is kept;
//   - a header: after blanks (space, tab), "[" and a "]" further on; the section name runs to
//     the last "]" of the line;
//   - a key line: any other line holding "=", whose key (the text before the first "=", without
//     the blanks at its ends) is not empty and does not start with ";"; the value is everything
//     after that "=", blanks included;
//   - everything else (comments, blank lines) is kept as it is. Key lines before the first
//     header belong to no section and are never read.
//
// Names: section and key names match without regard to the blanks (and NUL, CR, LF) at their
// ends, with NUL, CR and LF inside standing for blanks, and without regard to case for ASCII and
// the letters CP1252 has (in either encoding: "[KÖLN.BMP]" in CP1252 is the section "köln.bmp").
// Other characters match exactly. The first of two sections of the same name is the one read
// and written; within it, the first of two keys of the same name is read, and a write or delete
// of a name removes every other copy, so no hidden copy can surface later.
//
// Encoding: every text going in or out is UTF-8. Each line of the file is decoded on its own:
// valid UTF-8 is UTF-8, any other line is CP1252. The file is a UTF-8 file when every line is
// valid UTF-8 (a new file is one), otherwise a CP1252 file. New and changed lines are written in
// the file's encoding (but a line whose CP1252 bytes would form valid UTF-8, and so read back as
// other characters, is written in UTF-8); when a CP1252 file must take a character CP1252 lacks,
// the whole file is written as UTF-8, every line's characters as they were read, nothing lost or
// reordered. Every line that no edit touches keeps its bytes.
//
// Values are stored and read back whole, character for character, whatever their length.
// Structure is protected by the writer, never by escaping (the file stays readable by any INI
// reader): CR, LF and NUL in a value or a section name are written as blanks. Texts given are
// UTF-8; a byte in them that is not is taken as the CP1252 character it would be in a file line.
//
// The lines are kept in a vector in file order. Headers are looked up by name; a section's keys
// get a name index the first time the section is asked for, and a lookup tries the key line
// after the one found last before that index, since saves and loads go through a section's keys
// in file order. The indexes hold line numbers, not names: a plain ASCII name is compared where
// the line holds it, so indexing a section of many keys makes no string per key. Numbered keys
// written or read in order (WriteNumbered, ReadNumbered) take that next line without a lookup
// when its name is the next number's. A document is not safe to use from two threads at once,
// even for reading.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class IniDocument {
  public:
    // Parses `bytes` (kept, not copied); any bytes are accepted and Bytes() gives them back
    // unchanged.
    explicit IniDocument(std::string bytes = {});
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;
    IniDocument(IniDocument&&) = default;
    IniDocument& operator=(IniDocument&&) = default;

    // The file's bytes: the parsed ones with every edit applied, every other byte unchanged.
    std::string Bytes() const;
    // The same bytes, handed to `put` piece by piece, so that a large file need not be held
    // whole once more.
    void WriteBytes(const std::function<void(std::string_view)>& put) const;
    // The bytes as parsed, before any edit.
    const std::string& Source() const { return source_; }

    // True when `section` exists and holds at least one key (a bare header counts as none).
    bool SectionExists(std::string_view section) const;
    // How many key lines `section` holds, hidden copies included (0 when it does not exist): a
    // bound for callers that gather the section's values, so that they can reserve room once.
    std::size_t KeyCount(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // The keys of `section` as the file spells them (UTF-8), in file order, each once: the
    // names a copy of the section into another document needs.
    std::vector<std::string> KeyNames(std::string_view section) const;
    // The sections that hold at least one key, named as their headers write them, in file
    // order; of sections that share a name, the first (the one read and written).
    std::vector<std::string> SectionNames() const;
    // A digest (platform/Digest.h) of the text of every key line of `section`, copies
    // included, in file order, as it is now (edits applied); the same for a section that does
    // not exist as for one without keys. Equal digests mean, but for a chance of 2^-64, that
    // every read of the section gives the same, whatever the lines' encoding or line ends: a
    // reader that keeps the digest of what it read can tell an unchanged section without
    // reading its keys again.
    std::uint64_t KeysDigest(std::string_view section) const;

    // The stored text, whole; `fallback` only for a missing key.
    std::string ReadString(std::string_view section, std::string_view key,
                           const std::string& fallback) const;
    // The same text without a copy: nullopt for a missing key, otherwise the text, which stays
    // valid until the next edit of the document or the next use of `buffer` (which holds it only
    // when the line had to be decoded from CP1252). For readers of many keys in a row.
    std::optional<std::string_view> ReadText(std::string_view section, std::string_view key,
                                             std::string& buffer) const;
    // `fallback` for a missing key or an empty value; 0 for a value that is not a number.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t fallback) const;
    long double ReadFloat(std::string_view section, std::string_view key, long double fallback,
                          char decimalSeparator) const;

    // Replaces the key's value (keeping the key's spelling, dropping blanks around it), or adds
    // the key after the last key of the section, or adds the section at the end of the file. New
    // lines take the file's line end (CR LF for a new file). Throws std::invalid_argument for a
    // key name that cannot be stored (empty, holding "=", NUL or a line break, or starting with
    // "[" or ";").
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    // Throws std::invalid_argument for an infinity or NaN, which no reader takes back as a number.
    void WriteFloat(std::string_view section, std::string_view key, double value,
                    char decimalSeparator);
    // Keys named by a text and a number, such as "ListItem01": `prefix`, then the number in
    // decimal with zeros in front up to `minDigits` digits.
    struct NumberedKeys {
        std::string_view prefix;
        unsigned minDigits = 1;
        std::string Name(std::size_t number) const;
        // The same name made in `buffer`, whose room serves the next name too.
        std::string_view Name(std::size_t number, std::string& buffer) const;
    };
    // WriteString(section, keys.Name(first + i), value(i)) for each i from 0 to count - 1, in
    // that order.
    template <typename Value>
    void WriteNumbered(std::string_view section, const NumberedKeys& keys, std::size_t first,
                       std::size_t count, Value&& value) {
        std::string name;
        // The names share their validity: the digits are storable.
        const bool inPlace = count > 0 && StorableKey(keys.Name(first, name));
        for (std::size_t i = 0; i < count; ++i) {
            const auto& text = value(i);
            if (!inPlace || !HoldsNext(section, keys, first + i, text)) {
                WriteString(section, keys.Name(first + i, name), text);
            }
        }
    }
    // The values of the keys keys.Name(first), keys.Name(first + 1), ... as ReadText gives them,
    // handed to `take` in that order up to the first key missing or until `take` returns false.
    // Each text stays valid until `take` returns.
    void ReadNumbered(std::string_view section, const NumberedKeys& keys, std::size_t first,
                      const std::function<bool(std::string_view value)>& take) const;
    // The same writes, except that the keys the section does not hold yet get no lines of their
    // own: they stand as one run, in the place their lines would take, whose values `value`
    // gives each time the document is read or written. So a long list is written into a
    // document without being copied into it. `value` must stay callable, and give the same
    // texts, as long as the document is used. A later write or delete of one of the run's keys
    // gives them their lines first. (IniNumberedRun.cpp)
    using NumberedValue = std::function<std::string_view(std::size_t i)>;
    void WriteNumberedRun(std::string_view section, const NumberedKeys& keys, std::size_t first,
                          std::size_t count, NumberedValue value);
    // Removes the key's lines; nothing happens when there is no such key. True when there was.
    bool DeleteKey(std::string_view section, std::string_view key);
    // Whether a write takes `key` as a name (see WriteString).
    static bool StorableKey(std::string_view key);

  private:
    static constexpr std::size_t None = ~std::size_t{0};
    // A name as the indexes compare it: without the blanks at its ends, and either a plain
    // ASCII text as spelt (no byte above 0x7F, no NUL, CR or LF), compared without regard to
    // ASCII case, or the folded UTF-8 form of any other name, whose ASCII letters are already
    // small; both kinds compare alike. `hash` is of the name's bytes, each with bit 0x20 set
    // (which makes capitals small), so that names that match hash alike.
    struct NameKey {
        std::string_view text;
        std::uint64_t hash = 0;
    };
    // Lines by name (headers by section name, or a section's key lines by key): open addressing
    // over a table of a power of two slots, at most three quarters of them taken, each slot the
    // low half of a name's hash and a line number (no file that fits in memory has 2^32 lines).
    // A name, once in, keeps its slot; a deleted line stays in it until a new line of that name
    // takes its place.
    struct NameIndex {
        static constexpr std::uint32_t Empty = ~std::uint32_t{0};
        struct Slot {
            std::uint32_t hash = 0;
            std::uint32_t line = Empty;
        };
        std::vector<Slot> table;
        std::size_t used = 0;
    };
    // Run: where the keys of a run of WriteNumberedRun stand among the lines added.
    enum class Kind : std::uint8_t { Other, Header, Key, Run };
    // A line, kept small: a document holds one per line of the file, and a save or a load of a
    // long section reads them all into fresh memory. The name of a header or key line starts
    // after the blanks that begin its text (and the "[" of a header).
    struct Line {
        // The line's bytes without its end: in source_, or in edits_ when an edit gave the line
        // its text (UTF-8).
        std::uint32_t begin = 0;
        std::uint32_t length = 0;
        std::uint32_t nameLength = 0;  // the section or key name as spelt
        std::uint32_t section = 0;     // index into sections_
        std::uint8_t endLength = 0;    // 0 (last line without one), 1 (LF), 2 (CR LF)
        Kind kind = Kind::Other;
        bool edited = false;
        bool cp1252 = false;  // the file's bytes are CP1252 (they are not valid UTF-8)
        // Set when the section is indexed: a later line of a key the section holds before.
        mutable bool copy = false;
        bool deleted = false;
    };
    struct Section {
        std::size_t header = None;       // none for the text before the first header
        std::size_t first = None;        // the file's lines of the section: [first, end); none for
        std::size_t end = None;          // a section an edit added
        std::size_t keyLines = 0;        // live key lines, copies included
        std::size_t anchor = None;       // the line that added keys follow
        std::vector<std::size_t> added;  // lines added to the section, in order
        bool indexed = false;
        NameIndex keys;  // the first line of each key
    };

    // Sets the line's kind and name length from its text.
    static void Shape(std::string_view text, Line& line);
    static NameKey KeyOf(std::string_view name, bool cp1252, std::string& buffer);
    // Where `key` is in `index`, or the free slot where it would go; the table is not empty.
    std::size_t Probe(const NameIndex& index, const NameKey& key) const;
    // The line of `key` in `index`, or None.
    std::size_t Find(const NameIndex& index, const NameKey& key) const;
    // Puts `line` in `key`'s slot, in place of the line there.
    void Put(NameIndex& index, const NameKey& key, std::size_t line) const;
    // Puts `line` in `key`'s slot unless the slot holds a line already; returns that line, or
    // None when `line` went in.
    std::size_t PutFirst(NameIndex& index, const NameKey& key, std::size_t line) const;
    // Makes room for `names` names in all.
    void Grow(NameIndex& index, std::size_t names) const;
    std::string_view Text(const Line& line) const;
    std::string_view Name(const Line& line) const;
    std::string_view Value(const Line& line) const;
    // Whether a key line is "name=value" with nothing around its name, and its text after the
    // name's "=" (its value when it is).
    bool SameForm(const Line& line) const;
    std::string_view Held(const Line& line) const;
    std::size_t FindSection(std::string_view section) const;
    const Section& Indexed(std::size_t section) const;
    std::size_t FindKey(std::string_view section, std::string_view key) const;
    // The key line FindKey(section, keys.Name(number)) finds by trying the line after the one
    // found last, when that line is the key spelt as Name() spells it; None when it is not.
    // A save or a load of a list goes through its keys so, and needs no name made, hashed or
    // looked up for each.
    std::size_t NextNumbered(std::string_view section, const NumberedKeys& keys,
                             std::size_t number) const;
    // Whether WriteString(section, keys.Name(number), value), a name it takes, would leave the
    // document as it is because the next key line (NextNumbered) holds the value already in that
    // form; it is then the line found last.
    bool HoldsNext(std::string_view section, const NumberedKeys& keys, std::size_t number,
                   std::string_view value);
    // Whether the file holds a CR or NUL inside a line: found out the first time it is asked.
    bool SourceHoldsBreak() const;
    std::size_t SectionForWrite(std::string_view section);
    std::size_t AddLine(std::size_t section, std::string_view text);
    // Gives `line` the text `text`, kept in edits_.
    void SetText(Line& line, std::string_view text);
    void DeleteCopies(std::size_t head, bool headToo);
    bool WritesUtf8() const;
    // The run of WriteNumberedRun that holds `key` in section `section`, and the key's place in
    // it; nullptr for none.
    struct Run {
        std::size_t line = None;  // its placeholder, of Kind::Run
        std::string prefix;
        unsigned minDigits = 1;
        std::size_t first = 0;
        std::size_t count = 0;
        NumberedValue value;
        std::string Stored(std::size_t i) const;  // the value as a write would store it
    };
    const Run* RunOf(std::string_view section, std::string_view key, std::size_t& i) const;
    std::size_t RunAt(std::size_t line) const;
    // Gives the run's keys lines of their own where the run stood.
    void Materialize(std::size_t run);
    // Puts line `index` after the section's last key: where added keys go.
    void PlaceAdded(std::size_t section, std::size_t index);

    std::string source_;  // the parsed bytes
    // The texts edits gave lines, one after another: a line of its own string would cost a heap
    // block and a string object besides its characters, over a million times for a large
    // import. Lines hold where their text is, so the texts may move as they grow.
    std::string edits_;
    std::size_t bomLength_ = 0;
    bool utf8File_ = true;
    std::string newLineEnd_ = "\r\n";
    std::size_t fileLines_ = 0;                     // lines_ up to here are the file's own
    std::size_t crLfEnds_ = 0;                      // of the file's lines
    mutable std::optional<bool> sourceHoldsBreak_;  // of SourceHoldsBreak()
    std::vector<Line> lines_;  // the file's lines in order, then the lines edits added
    std::vector<Run> runs_;    // of WriteNumberedRun; a materialized one has no line
    // The text before the first header, then each section. Mutable for the key indexes, which
    // lookups build.
    mutable std::vector<Section> sections_;
    // The later lines of a key a section holds more than once, by the key's first line: set
    // when the section is indexed, so that a write or delete of the key removes them.
    mutable std::unordered_map<std::size_t, std::vector<std::size_t>> copies_;
    NameIndex sectionsByName_;  // the header of the first section of each name
    // The section found last, spelt as asked, and the key line found last.
    mutable std::string lastSectionName_;
    mutable std::size_t lastSection_ = None;
    mutable std::size_t cursor_ = None;
    // Room for the folded names of the rare names that are not plain ASCII, and for the texts
    // that edits build, kept so that a save of many keys does not make a string for each.
    mutable std::string nameBuffer_;
    mutable std::string otherNameBuffer_;
    std::string textBuffer_;
};
