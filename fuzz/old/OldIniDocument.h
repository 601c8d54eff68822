// TEMPORARY: the settings document as it was before the plain rewrite, kept only for the
// differential fuzz harness; removed once that harness has run.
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
// Values are stored character for character and read back up to MaxValueLength characters.
// Structure is protected by the writer, never by escaping (the file stays readable by any INI
// reader): CR, LF and NUL in a value or a section name are written as blanks. Texts given are
// UTF-8; a byte in them that is not is taken as the CP1252 character it would be in a file line.
//
// A document is not safe to use from two threads at once, even for reading.
//
// Costs: parsing reads each byte about once (for line ends, "=" and non-ASCII bytes; UTF-8 is
// checked only on lines that hold non-ASCII bytes) and allocates per document, not per line; a
// lookup costs a hash of the name; a write or delete is constant time apart from its own text;
// Bytes() is linear in the file's size.

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace old_store {

class IniFile;

class IniDocument {
  public:
    static constexpr std::size_t MaxValueLength = ~std::size_t{0};  // reads no longer cut values

    // Parses `bytes`; any bytes are accepted and Bytes() gives them back unchanged. Throws
    // std::length_error for 4 GiB or more.
    explicit IniDocument(std::string_view bytes = {});
    // Bytes to parse in place, such as a file read into a buffer that was not filled first.
    struct ReadBuffer {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
    };
    explicit IniDocument(ReadBuffer bytes);
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;
    IniDocument(IniDocument&&) = default;
    IniDocument& operator=(IniDocument&&) = default;

    // The file's bytes: the parsed ones with every edit applied, every other byte unchanged.
    std::string Bytes() const;

    // True when `section` exists and holds at least one key (a bare header counts as none).
    bool SectionExists(std::string_view section) const;
    // How many key lines `section` holds, hidden copies included (0 when it does not exist): a
    // bound for callers that gather the section's values, so that they can reserve room once.
    std::size_t KeyCount(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // The sections that hold at least one key, named as their headers write them, in file
    // order; of sections that share a name, the first (the one read and written).
    std::vector<std::string> SectionNames() const;

    // The stored text (at most MaxValueLength characters); `fallback` only for a missing key.
    std::string ReadString(std::string_view section, std::string_view key,
                           const std::string& fallback) const;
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
    void WriteFloat(std::string_view section, std::string_view key, double value,
                    char decimalSeparator);
    // Keys named by a text and a number, such as "ListItem01": `prefix`, then the number in
    // decimal with zeros in front up to `minDigits` digits.
    struct NumberedKeys {
        std::string_view prefix;
        unsigned minDigits = 1;
        std::string Name(std::size_t number) const;
    };
    // The same as WriteString(section, keys.Name(first + i), value(i)) for each i from 0 to
    // count - 1, in that order; `value` is called with each i once, in order, and returns a
    // std::string_view that stays valid until it has been called 64 times more. A key that stands
    // on the line after the one written before it, spelt the same way and holding its value
    // already, costs a compare: a save of a long list mostly rewrites what the file holds.
    template <typename Value>
    void WriteNumbered(std::string_view section, const NumberedKeys& keys, std::size_t first,
                       std::size_t count, Value&& value) {
        std::array<std::string_view, 64> values;
        for (std::size_t done = 0; done < count;) {
            const std::size_t n = std::min(count - done, values.size());
            for (std::size_t i = 0; i < n; ++i) {
                values[i] = value(done + i);
            }
            WriteNumberedValues(section, keys, first + done, {values.data(), n});
            done += n;
        }
    }
    // Removes the key's lines; nothing happens when there is no such key. True when there was.
    bool DeleteKey(std::string_view section, std::string_view key);

  private:
    friend class IniFile;
    enum class Kind : std::uint8_t { Other, Header, Key };
    // A line of the file (its text in source_) or one an edit changed or added (its text in
    // texts_). Offsets into the text are of the line's own bytes.
    struct Line {
        std::uint32_t begin = 0;   // offset of the text in source_
        std::uint32_t length = 0;  // of the text, without the line end
        std::uint32_t nameBegin = 0;
        std::uint32_t nameLength = 0;         // the key or section name as spelt
        std::uint32_t section = 0;            // index into sections_
        std::uint32_t nextSame = 0xFFFFFFFF;  // next copy of the same key in the section
        std::uint32_t text = 0xFFFFFFFF;      // index into texts_ once changed or added
        Kind kind = Kind::Other;
        std::uint8_t endLength : 2 = 0;  // 0 (last line without one), 1 (LF), 2 (CR LF)
        bool cp1252 : 1 = false;         // the line's bytes are CP1252 (they are not valid UTF-8)
        bool deleted : 1 = false;
        bool copy : 1 = false;  // a later line of a key name already in the section
    };
    struct Section {
        std::uint32_t header = 0xFFFFFFFF;  // none for the text before the first header
        std::uint32_t first = 0;            // the file's lines of the section: [first, end)
        std::uint32_t end = 0;
        std::uint32_t liveKeys = 0;
        std::uint32_t anchor = 0xFFFFFFFF;  // the line that added keys follow
        std::vector<std::uint32_t> added;   // lines added to the section, in order
    };
    struct Slot {
        std::uint32_t line;
        std::uint32_t hash;
    };
    // The file's bytes as pieces in order: views into the document and into `owned`.
    struct Pieces {
        std::vector<std::string_view> views;
        std::deque<std::string> owned;
        std::size_t size = 0;
        bool Equal(std::string_view bytes) const;
    };
    Pieces BytePieces() const;

    static void Shape(std::string_view text, Line& line);
    // The same, given where the text's first "=" is (npos for none).
    static void Shape(std::string_view text, std::size_t equals, Line& line);
    void Parse();
    std::string_view Text(const Line& line) const;
    std::string_view Name(const Line& line) const;
    std::string_view Value(const Line& line) const;
    bool Edited() const { return edited_; }
    std::string_view Source() const { return source_; }

    std::uint32_t HashOf(std::uint32_t scope, std::string_view name, bool cp1252) const;
    std::uint32_t Find(std::uint32_t scope, std::string_view name, bool cp1252,
                       std::uint32_t hash) const;
    std::uint32_t Find(std::uint32_t scope, std::string_view name) const;
    std::uint32_t FindOrIndex(std::uint32_t scope, std::uint32_t line, std::uint32_t hash);
    // A key line of section `s` that a lookup can find: live, and the first of its name there.
    static bool LiveKeyIn(const Line& line, std::uint32_t s);
    // A UTF-8 line "name=value", the name at its start, whose value has the bytes of `value` and
    // holds no NUL or CR: a write of `value` leaves it as it is.
    bool HoldsAsItStands(const Line& line, std::string_view value) const;
    std::uint32_t KeyLine(std::uint32_t section, std::string_view key) const;
    std::uint32_t NextKeyLine(std::string_view section, std::string_view key) const;
    void Index(std::uint32_t line, std::uint32_t hash);
    void Grow();
    std::uint32_t FindSection(std::string_view section) const;
    std::uint32_t FindKey(std::string_view section, std::string_view key) const;
    std::uint32_t SectionForWrite(std::string_view section);
    std::uint32_t AddLine(std::uint32_t section, std::string text);
    void SetText(std::uint32_t line, std::string text);
    void DeleteCopies(std::uint32_t head, bool headToo);
    void WriteNumberedValues(std::string_view section, const NumberedKeys& keys, std::size_t first,
                             std::span<const std::string_view> values);
    bool WritesUtf8() const;

    std::unique_ptr<char[]> bytes_;  // the parsed bytes; source_ views them
    std::string_view source_;
    std::size_t bomLength_ = 0;
    bool utf8File_ = true;
    std::string newLineEnd_ = "\r\n";
    std::uint32_t fileLines_ = 0;     // lines_ up to here are the file's own
    std::vector<Line> lines_;         // the file's lines in order, then the lines edits added
    std::vector<Section> sections_;   // the text before the first header, then each section
    std::vector<std::string> texts_;  // UTF-8 texts of changed and added lines
    std::vector<Slot> table_;         // open addressing over headers and key lines
    std::uint32_t occupied_ = 0;
    std::uint64_t seed_ = 0;
    // The section found last, spelt as asked: sections are never removed, so it stays right.
    mutable std::string lastSectionName_;
    mutable std::uint32_t lastSection_ = 0xFFFFFFFF;
    mutable std::uint32_t cursor_ = 0xFFFFFFFF;  // the key line found last
    bool edited_ = false;
};

}  // namespace old_store
