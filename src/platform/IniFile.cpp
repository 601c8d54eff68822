#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/ValueText.h"

namespace {

// Lower case in CP1252: ASCII, the accented capitals 0xC0-0xDE (not the multiplication sign
// 0xD7), and the four capitals placed elsewhere (S caron, OE, Z caron, Y diaeresis).
unsigned char FoldCase(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<unsigned char>(c + 0x20);
    }
    switch (c) {
        case 0x8A:
        case 0x8C:
        case 0x8E:
            return static_cast<unsigned char>(c + 0x10);
        case 0x9F:
            return 0xFF;
        default:
            return c;
    }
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

// The name as stored (line breaks as blanks), trimmed and in lower case: the form in which two
// names are the same name.
std::string FoldName(std::string_view name) {
    std::string folded(TrimBlanks(OneLine(name)));
    for (char& c : folded) {
        c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
    }
    return folded;
}

// The section name of a header line, or nullopt when the line is no header.
std::optional<std::string_view> HeaderName(std::string_view line) {
    const std::string_view t = TrimBlanks(line);
    const auto close = t.rfind(']');
    if (t.empty() || t.front() != '[' || close == std::string_view::npos) {
        return std::nullopt;
    }
    return t.substr(1, close - 1);
}

// The key of a "key=value" line, or nullopt for comments, blank lines and other text.
std::optional<std::string_view> KeyName(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view key = TrimBlanks(line.substr(0, equals));
    if (key.empty() || key.front() == ';') {
        return std::nullopt;
    }
    return key;
}

void CheckKeyName(std::string_view key) {
    const std::string_view t = TrimBlanks(key);
    if (t.empty() || t.front() == '[' || t.front() == ';' ||
        t.find_first_of(std::string_view("=\r\n\0", 4)) != std::string_view::npos) {
        throw std::invalid_argument("invalid settings key name");
    }
}

}  // namespace

IniDocument::IniDocument(std::string_view bytes) {
    sections_.emplace_back();
    Section* current = &sections_.back();
    bool endSeen = false;
    while (!bytes.empty()) {
        const auto newline = bytes.find('\n');
        Line line;
        line.text = bytes.substr(0, newline);
        bytes.remove_prefix(newline == std::string_view::npos ? bytes.size() : newline + 1);
        if (newline != std::string_view::npos) {
            line.end = std::string(1, '\n');  // assigning a literal: GCC bug 105329
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.pop_back();
                line.end = "\r\n";
            }
            if (!endSeen) {
                newLineEnd_ = line.end;  // new lines follow the file's own line ends
                endSeen = true;
            }
        }
        if (const auto name = HeaderName(line.text)) {
            const std::string folded = FoldName(*name);
            sections_.emplace_back();
            current = &sections_.back();
            byName_.try_emplace(folded, current);
        }
        current->lines.push_back(std::move(line));
        if (current != &sections_.front()) {  // keys before any header belong to no section
            IndexLine(*current, std::prev(current->lines.end()));
        }
    }
}

void IniDocument::IndexLine(Section& s, LineIter line) {
    const auto key = KeyName(line->text);
    if (line == s.lines.begin() || !key) {
        return;  // the header, or a line that holds no key
    }
    line->isKey = true;
    if (!s.keys.try_emplace(FoldName(*key), line).second) {
        ++s.repeatedKeys;
    }
    ++s.keyCount;
}

std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> names;
    for (auto s = std::next(sections_.begin()); s != sections_.end(); ++s) {
        const std::string_view name = *HeaderName(s->lines.front().text);
        if (s->keyCount > 0 && byName_.at(FoldName(name)) == &*s) {
            names.emplace_back(name);
        }
    }
    return names;
}

std::string IniDocument::Bytes() const {
    std::string bytes;
    for (const Section& s : sections_) {
        for (const Line& line : s.lines) {
            bytes += line.text;
            bytes += line.end;
        }
    }
    return bytes;
}

const IniDocument::Line* IniDocument::FindKey(std::string_view section,
                                              std::string_view key) const {
    const auto s = byName_.find(FoldName(section));
    if (s == byName_.end()) {
        return nullptr;
    }
    const auto k = s->second->keys.find(FoldName(key));
    return k == s->second->keys.end() ? nullptr : &*k->second;
}

bool IniDocument::SectionExists(std::string_view section) const {
    const auto s = byName_.find(FoldName(section));
    return s != byName_.end() && s->second->keyCount > 0;
}

bool IniDocument::ValueExists(std::string_view section, std::string_view key) const {
    return FindKey(section, key) != nullptr;
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key,
                                    const std::string& fallback) const {
    const Line* line = FindKey(section, key);
    if (line == nullptr) {
        return fallback;
    }
    return line->text.substr(line->text.find('=') + 1, MaxValueLength);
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

void IniDocument::EndLastLine() {
    for (auto s = sections_.rbegin(); s != sections_.rend(); ++s) {
        if (!s->lines.empty()) {
            if (s->lines.back().end.empty()) {
                s->lines.back().end = newLineEnd_;
            }
            return;
        }
    }
}

IniDocument::Section& IniDocument::SectionForWrite(std::string_view section) {
    const std::string folded = FoldName(section);
    if (const auto s = byName_.find(folded); s != byName_.end()) {
        return *s->second;
    }
    EndLastLine();
    sections_.emplace_back();
    Section& s = sections_.back();
    // Built in place: GCC 12 at -O3 reports a false -Wrestrict overlap for a literal prepended
    // to a string (GCC bug 105329).
    std::string header = OneLine(section);
    header.insert(header.begin(), '[');
    header.push_back(']');
    s.lines.push_back(Line{std::move(header), newLineEnd_, false});
    byName_.emplace(folded, &s);
    return s;
}

void IniDocument::AddLine(Section& s, std::string text, std::string folded) {
    // After the section's last key, so that comments and blank lines that follow it (which
    // usually introduce the next section) stay where they are.
    auto last = s.lines.begin();
    if (s.keyCount > 0) {
        last = std::prev(s.lines.end());
        while (!last->isKey) {
            --last;
        }
    }
    if (last->end.empty()) {
        last->end = newLineEnd_;
    }
    const auto line = s.lines.insert(std::next(last), Line{std::move(text), newLineEnd_, true});
    s.keys.emplace(std::move(folded), line);
    ++s.keyCount;
}

void IniDocument::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    CheckKeyName(key);
    Section& s = SectionForWrite(section);
    std::string folded = FoldName(key);
    if (const auto k = s.keys.find(folded); k != s.keys.end()) {
        Line& line = *k->second;
        line.text = std::string(*KeyName(line.text)) + "=" + OneLine(value);
        return;
    }
    AddLine(s, std::string(TrimBlanks(key)) + "=" + OneLine(value), std::move(folded));
}

void IniDocument::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, IntegerToText(value));
}

void IniDocument::WriteFloat(std::string_view section, std::string_view key, double value,
                             char decimalSeparator) {
    WriteString(section, key, FloatToText(value, decimalSeparator));
}

void IniDocument::DeleteKey(std::string_view section, std::string_view key) {
    const auto s = byName_.find(FoldName(section));
    if (s == byName_.end()) {
        return;
    }
    Section& sec = *s->second;
    const std::string folded = FoldName(key);
    const auto k = sec.keys.find(folded);
    if (k == sec.keys.end()) {
        return;
    }
    auto next = sec.lines.erase(k->second);
    sec.keys.erase(k);
    --sec.keyCount;
    // A later line of the same name, hidden until now, becomes the key.
    for (; sec.repeatedKeys > 0 && next != sec.lines.end(); ++next) {
        const auto name = next->isKey ? KeyName(next->text) : std::nullopt;
        if (name && FoldName(*name) == folded) {
            sec.keys.emplace(folded, next);
            --sec.repeatedKeys;
            break;
        }
    }
}

namespace {

[[noreturn]] void Refuse(const std::string& fullPath) {
    throw std::runtime_error("Unable to write to " + fullPath);
}

std::string FullPath(const std::string& path) {
    if (path.starts_with('/')) {
        return path;
    }
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
        return path;
    }
    return std::string(cwd) + "/" + path;
}

// The whole file, or nullopt when there is none; throws when it exists but cannot be read.
std::optional<std::string> ReadBytes(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw std::system_error(errno, std::generic_category());
    }
    std::string bytes;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno != EINTR) {
            const int error = errno;
            close(fd);
            throw std::system_error(error, std::generic_category());
        }
        bytes.append(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    close(fd);
    return bytes;
}

// flock on the folder that holds the file, for the whole read-modify-write. The folder stays
// the same object while the file in it is replaced by a rename, and locking it leaves no lock
// file behind; every process that can read the folder can take it.
class UpdateLock {
  public:
    explicit UpdateLock(const std::string& folder)
        : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(fd_);
                fd_ = -1;
            }
        }
    }
    ~UpdateLock() {
        if (fd_ >= 0) {
            close(fd_);  // releases the lock
        }
    }
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_;
};

}  // namespace

IniFile::IniFile(const std::string& path) : fullPath_(FullPath(path)) {}

IniDocument IniFile::Read() const {
    try {
        return IniDocument(ReadBytes(fullPath_).value_or(""));
    } catch (const std::system_error&) {
        return IniDocument();  // an unreadable file reads like a missing one
    }
}

void IniFile::Update(const std::function<void(IniDocument&)>& edit) const {
    const std::string target = WriteTarget(fullPath_);
    const UpdateLock lock(FolderOf(target));
    std::optional<std::string> before;
    try {
        before = ReadBytes(target);
    } catch (const std::system_error&) {
        Refuse(fullPath_);  // writing without having read it would lose what it holds
    }
    IniDocument document(before.value_or(""));
    edit(document);
    const std::string after = document.Bytes();
    if (after == before.value_or("")) {
        return;  // nothing changed: no write, and no refusal either
    }
    // Without the lock a concurrent update could be lost, so a lock that failed refuses too.
    if (!lock.Held()) {
        Refuse(fullPath_);
    }
    WriteFileAtomically(fullPath_, after);
}
