#pragma once
// The settings file in the common INI layout: "[section]" header lines, "key=value" lines, and
// everything else (comments, blank lines, text before the first header) kept as it is.
//
// IniDocument is one reading of a file held in memory; IniFile is the file on disk. One operation
// is one IniFile::Read (no lock, a single read) or one IniFile::Update (lock, read once, edit the
// document in memory, write once). Nothing is kept between operations, so edits made by another
// program are seen by the next operation.
//
// Names: section and key names match without regard to case (CP1252 letters included) and
// without regard to blanks around them. The first of two sections or keys of the same name is
// the one read and written, as the profile functions do.
//
// Values are CP1252 bytes, stored character for character and read back exactly as stored, up to
// MaxValueLength characters. Structure is protected by the writer, never by escaping (the file
// stays readable by any INI reader): CR, LF and NUL in a value or a section name are written as
// blanks, so no value can start a line of its own. A header's name runs to the last "]" on its
// line, so a section name holding "]" (a legal file name) reads back whole.

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class IniDocument {
  public:
    static constexpr std::size_t MaxValueLength = 2047;

    // Parses `bytes`; any bytes are accepted and Bytes() gives them back unchanged.
    explicit IniDocument(std::string_view bytes = {});
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;
    IniDocument(IniDocument&&) = default;
    IniDocument& operator=(IniDocument&&) = default;

    // The file's bytes: the parsed ones with every edit applied, every other byte unchanged.
    std::string Bytes() const;

    // True when `section` exists and holds at least one key (a bare header counts as none).
    bool SectionExists(std::string_view section) const;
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

    // Replaces the key's value, or adds the key after the last key of the section, or adds the
    // section at the end of the file. New lines take the file's line end (CR LF for a new file).
    // Throws std::invalid_argument for a key name that cannot be stored (empty, holding "=" or a
    // line break, or starting with "[" or ";").
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteFloat(std::string_view section, std::string_view key, double value,
                    char decimalSeparator);
    // Removes the key's line; nothing happens when there is no such key.
    void DeleteKey(std::string_view section, std::string_view key);

  private:
    struct Line {
        std::string text;  // without its line end
        std::string end;   // "\r\n", "\n", or "" for a last line without one
        bool isKey = false;
    };
    using LineIter = std::list<Line>::iterator;
    struct Section {
        std::list<Line> lines;  // the header first (none for the text before the first header)
        std::unordered_map<std::string, LineIter> keys;  // folded name -> its first line
        std::size_t keyCount = 0;                        // key lines, repeated names included
        std::size_t repeatedKeys = 0;                    // key lines that a first one hides
    };

    const Line* FindKey(std::string_view section, std::string_view key) const;
    Section& SectionForWrite(std::string_view section);
    void AddLine(Section& s, std::string text, std::string folded);
    void IndexLine(Section& s, LineIter line);
    void EndLastLine();  // gives the file's last line a line end if it has none

    std::list<Section> sections_;  // the first one holds the lines before any header
    std::unordered_map<std::string, Section*> byName_;  // folded name -> first such section
    std::string newLineEnd_ = "\r\n";
};

class IniFile {
  public:
    // `path` may be relative; FileName() is the full path used in messages.
    explicit IniFile(const std::string& path);
    const std::string& FileName() const { return fullPath_; }

    // One read of the file. A missing or unreadable file reads as an empty document. No lock is
    // needed: writes replace the file by a rename, so a read sees an old or a new file whole.
    IniDocument Read() const;

    // One read-modify-write under an exclusive lock on the file's folder, so two processes
    // updating the same file never lose each other's changes, and no lock file is left beside
    // it. `edit` must not wait for the user (other processes wait for the lock). When the bytes
    // changed, they replace the file through WriteFileAtomically (platform/AtomicFile.h): a crash
    // leaves the old or the new file whole, its permission bits stay. A write-protected file or
    // folder (mode bits, checked even for root), or any failed step, throws
    // std::runtime_error("Unable to write to <full path>") and leaves the file untouched.
    void Update(const std::function<void(IniDocument&)>& edit) const;

  private:
    std::string fullPath_;
};
