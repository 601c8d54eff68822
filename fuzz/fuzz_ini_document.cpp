// The settings document on any bytes. Unchanged bytes come back byte for byte. Then one write or
// delete of a key named by the input: every line that does not hold that key comes back as it
// was and in its order (a last line may gain a line end, a new header may appear for a new
// section), except when a value the file's encoding cannot hold upgrades the whole file once to
// UTF-8, which keeps every line and every ASCII line's bytes. The key then reads back as a
// document holding only that write reads it, and one delete leaves no second copy behind.
//
// Input: 1 byte operation, then section, key and value, each as 1 length byte and its bytes;
// the rest is the file.

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "platform/IniFile.h"
#include "platform/Utf8.h"

namespace {

struct Line {
    std::string text;
    std::string end;
};

std::vector<Line> SplitLines(std::string_view bytes) {
    std::vector<Line> lines;
    while (!bytes.empty()) {
        const auto newline = bytes.find('\n');
        if (newline == std::string_view::npos) {
            lines.push_back({std::string(bytes), ""});
            break;
        }
        std::string text(bytes.substr(0, newline));
        std::string end = "\n";
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
            end = "\r\n";
        }
        lines.push_back({std::move(text), std::move(end)});
        bytes.remove_prefix(newline + 1);
    }
    return lines;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\0' || c == '\r' || c == '\n';
}

// A name as loosely as any encoding could match it: trimmed, ASCII letters in lower case, and
// each run of non-ASCII bytes (one letter in CP1252, several in UTF-8, folded either way) as
// one marker. A line that may hold the named key is allowed to change.
std::string Loose(std::string_view name) {
    while (!name.empty() && IsBlank(name.front())) {
        name.remove_prefix(1);
    }
    while (!name.empty() && IsBlank(name.back())) {
        name.remove_suffix(1);
    }
    std::string loose;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            if (loose.empty() || loose.back() != '\x80') {
                loose.push_back('\x80');
            }
        } else {
            loose.push_back(IsBlank(c) ? ' '
                                       : static_cast<char>(u >= 'A' && u <= 'Z' ? u + 32 : u));
        }
    }
    return loose;
}

bool MayHoldKey(const Line& line, const std::string& key) {
    const auto equals = line.text.find('=');
    return equals != std::string::npos &&
           Loose(std::string_view(line.text).substr(0, equals)) == key;
}

bool MayBeHeader(const Line& line, const std::string& header) {
    return Loose(line.text) == header;
}

bool AllValidUtf8(const std::vector<Line>& lines) {
    for (const Line& line : lines) {
        if (!IsValidUtf8(line.text)) {
            return false;
        }
    }
    return true;
}

bool Ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::vector<Line> Without(const std::vector<Line>& lines, const std::string& key,
                          const std::string& header) {
    std::vector<Line> kept;
    for (const Line& line : lines) {
        if (!MayHoldKey(line, key) && !(!header.empty() && MayBeHeader(line, header))) {
            kept.push_back(line);
        }
    }
    return kept;
}

std::size_t Headers(const std::vector<Line>& lines, const std::string& header) {
    std::size_t count = 0;
    for (const Line& line : lines) {
        count += MayBeHeader(line, header);
    }
    return count;
}

// Takes a UTF-8 byte-order mark off the front of `bytes`; whether there was one.
bool TakeByteOrderMark(std::string_view& bytes) {
    constexpr std::string_view Mark = "\xEF\xBB\xBF";
    if (bytes.substr(0, Mark.size()) != Mark) {
        return false;
    }
    bytes.remove_prefix(Mark.size());
    return true;
}

// The lines the edit had no business with are those of the original.
void CheckOtherLinesKept(std::string_view before, std::string_view after, const std::string& key,
                         const std::string& header, bool upgradeAllowed) {
    // The mark stays where it is and belongs to no line: a section added to a file that holds
    // only the mark starts right after it.
    if (TakeByteOrderMark(before) != TakeByteOrderMark(after)) {
        std::abort();  // the byte-order mark came or went
    }
    const std::vector<Line> original = SplitLines(before);
    const std::vector<Line> edited = SplitLines(after);
    // Headers of the section written are set aside on both sides (a write may add one): the
    // rest must match line for line, and at most one such header may be new.
    const std::vector<Line> was = Without(original, key, header);
    const std::vector<Line> now = Without(edited, key, header);
    if (was.size() != now.size()) {
        std::abort();  // a line lost, or one added that the edit did not name
    }
    if (!header.empty() && Headers(edited, header) > Headers(original, header) + 1) {
        std::abort();  // more than one header added
    }
    const bool upgraded = upgradeAllowed && !AllValidUtf8(original) && AllValidUtf8(edited);
    for (std::size_t i = 0; i < was.size(); ++i) {
        const bool sameText = was[i].text == now[i].text;
        if (!sameText && !(upgraded && !Ascii(was[i].text))) {
            std::abort();  // a line the edit did not name changed
        }
        const bool lastGainedEnd = was[i].end.empty() && i + 1 == was.size();
        if (was[i].end != now[i].end && !lastGainedEnd && !upgraded) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::uint8_t operation = TakeByte(input);
    const std::string section(Take(input));
    const std::string key(Take(input));
    const std::string value(Take(input));
    const std::string_view file = input;

    IniDocument document{std::string(file)};
    if (document.Bytes() != file) {
        std::abort();  // unchanged bytes come back byte for byte
    }
    const bool write = (operation & 1) != 0;
    try {
        if (write) {
            document.WriteString(section, key, value);
        } else {
            document.DeleteKey(section, key);
        }
    } catch (const std::invalid_argument&) {
        return 0;  // a key name that cannot be stored is refused before anything changes
    }
    const std::string after = document.Bytes();
    std::string header = "[";
    header += section;
    header += "]";
    // A section or key name CP1252 lacks upgrades the file as a value does.
    CheckOtherLinesKept(file, after, Loose(key), write ? Loose(header) : "",
                        write && !(Ascii(value) && Ascii(section) && Ascii(key)));

    IniDocument reread(after);
    if (!write && reread.ValueExists(section, key)) {
        std::abort();  // a deleted key left a second copy behind
    }
    if (write) {
        IniDocument alone;
        alone.WriteString(section, key, value);
        if (reread.ReadString(section, key, "\x01") != alone.ReadString(section, key, "\x02")) {
            std::abort();  // the written value reads back
        }
    }
    reread.DeleteKey(section, key);
    if (reread.ValueExists(section, key)) {
        std::abort();  // a written key left a second copy behind
    }
    return 0;
}
