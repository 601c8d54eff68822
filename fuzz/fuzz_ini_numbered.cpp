// The settings document's bulk write of numbered keys against the same writes made one by one
// with WriteString, on two documents parsed from the same bytes: both must refuse the same names
// (and then hold what they held), and otherwise give the same bytes and the same reads, again
// after a second pass of the same writes and after an edit that follows them.
//
// Input: 1 byte minimum digits (0 to 4), 2 bytes first number (0 to 1023), 1 byte count (0 to
// 63), 1 byte flags, then section and prefix, each as 1 length byte and its bytes; with
// explicit values, 1 byte of how many (0 to 8, used in turn) and each as 1 length byte and its
// bytes; the rest is the file.
// Flags: bits 0-1 where the values come from: 0 the values of the file's key lines in order
// (so that a list the file holds already is written again), 1 the same with every third value
// changed, 2 explicit values, 3 the file's lines whole; bits 2-3 the edit before the writes
// (none, a delete of a key in the middle, a write of the first key, a read of the key before the
// first); bits 4-7 how many of the file's key lines to skip before taking values.

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "platform/IniDocument.h"

namespace {

// The file's lines without their line ends; with `valuesOnly`, of the lines holding "=" only
// the text after the first one.
std::vector<std::string> FileTexts(std::string_view file, bool valuesOnly) {
    std::vector<std::string> texts;
    while (!file.empty()) {
        const std::size_t newline = file.find('\n');
        std::string_view line = file.substr(0, newline);
        file.remove_prefix(newline == std::string_view::npos ? file.size() : newline + 1);
        if (newline != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!valuesOnly) {
            texts.emplace_back(line);
        } else if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
            texts.emplace_back(line.substr(equals + 1));
        }
    }
    return texts;
}

struct Case {
    std::string section;
    IniDocument::NumberedKeys keys;
    std::size_t first = 0;
    std::vector<std::string> values;
    unsigned before = 0;
};

void OneByOne(IniDocument& doc, const Case& c) {
    for (std::size_t i = 0; i < c.values.size(); ++i) {
        doc.WriteString(c.section, c.keys.Name(c.first + i), c.values[i]);
    }
}

void Bulk(IniDocument& doc, const Case& c) {
    std::size_t next = 0;
    doc.WriteNumbered(c.section, c.keys, c.first, c.values.size(),
                      [&](std::size_t i) -> std::string_view {
                          if (i != next++ || i >= c.values.size()) {
                              std::abort();  // each value is asked for once, in order
                          }
                          return c.values[i];
                      });
    if (next != c.values.size()) {
        std::abort();
    }
}

// The edit before the writes, which leaves the document's last lookup elsewhere.
void Before(IniDocument& doc, const Case& c) {
    const std::size_t count = c.values.size();
    switch (c.before) {
        case 1:
            doc.DeleteKey(c.section, c.keys.Name(c.first + count / 2));
            break;
        case 2:
            doc.WriteString(c.section, c.keys.Name(c.first), "x");
            break;
        case 3:
            (void)doc.ReadString(c.section, c.keys.Name(c.first == 0 ? 0 : c.first - 1), "");
            break;
        default:
            break;
    }
}

// Runs `edit` on both documents: both refuse it or neither does, and the bytes stay equal.
template <typename Edit>
bool Both(IniDocument& single, IniDocument& bulk, Edit&& edit, bool singleIsBulk = false) {
    bool singleThrew = false;
    bool bulkThrew = false;
    try {
        edit(single, singleIsBulk);
    } catch (const std::invalid_argument&) {
        singleThrew = true;
    }
    try {
        edit(bulk, true);
    } catch (const std::invalid_argument&) {
        bulkThrew = true;
    }
    if (singleThrew != bulkThrew || single.Bytes() != bulk.Bytes()) {
        std::abort();
    }
    return !singleThrew;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const unsigned minDigits = TakeByte(input) % 5;
    std::size_t first = TakeByte(input);
    first |= static_cast<std::size_t>(TakeByte(input) & 0x03) << 8;
    const std::size_t count = TakeByte(input) % 64;
    const std::uint8_t flags = TakeByte(input);
    Case c;
    c.section = std::string(Take(input));
    const std::string prefix(Take(input));
    c.keys = {prefix, minDigits};
    c.first = first;
    c.before = (flags >> 2) & 0x03;
    const unsigned source = flags & 0x03;
    std::vector<std::string> pool;
    if (source == 2) {
        const unsigned explicitCount = TakeByte(input) % 9;
        for (unsigned i = 0; i < explicitCount; ++i) {
            pool.emplace_back(Take(input));
        }
    }
    const std::string_view file = input;
    if (source != 2) {
        pool = FileTexts(file, source != 3);
        const std::size_t skip = std::min<std::size_t>(flags >> 4, pool.size());
        pool.erase(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(skip));
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::string value = pool.empty() ? std::string() : pool[i % pool.size()];
        if (source == 1 && i % 3 == 1) {
            if (value.empty()) {
                value = "x";
            } else {
                value.back() = static_cast<char>(value.back() ^ 0x01);
            }
        }
        c.values.push_back(std::move(value));
    }

    IniDocument single(file);
    IniDocument bulk(file);
    Both(single, bulk, [&](IniDocument& doc, bool) { Before(doc, c); });
    const std::string start = single.Bytes();
    const auto write = [&](IniDocument& doc, bool asBulk) {
        if (asBulk) {
            Bulk(doc, c);
        } else {
            OneByOne(doc, c);
        }
    };
    if (!Both(single, bulk, write)) {
        if (single.Bytes() != start) {
            std::abort();  // a refused name changes nothing
        }
        return 0;
    }
    const std::string written = bulk.Bytes();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string key = c.keys.Name(first + i);
        if (single.ReadString(c.section, key, "\x01") != bulk.ReadString(c.section, key, "\x02")) {
            std::abort();  // the same reads
        }
    }
    // The same writes again change nothing, done either way.
    Both(single, bulk, write);
    if (bulk.Bytes() != written) {
        std::abort();
    }
    Both(single, bulk, [&](IniDocument& doc, bool) {
        doc.DeleteKey(c.section, c.keys.Name(first));
        doc.WriteString(c.section, c.keys.Name(first + count), "after");
    });
    return 0;
}
