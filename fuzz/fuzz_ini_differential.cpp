// TEMPORARY: the plain settings document against the one it replaced (fuzz/old), on the same
// bytes and the same operations: every read, every refusal and the bytes after each edit must be
// the same. The old document's 2,047-character cut of a read is lifted in its copy, since the
// plain one reads values whole; an infinity or NaN written as a float is refused by the plain
// one only (the old one wrote "INF", which reads back as 0), so it is checked apart and not
// applied to the old one.
//
// Input: 1 byte count of operations (up to 31 used), then each operation: 1 byte what it is,
// section, key and value, each as 1 length byte and its bytes, and 3 bytes of numbers; the rest
// is the file. A numbered write takes its values from the value field split at "|", or, when
// that is empty, from the file's key lines in order (a list the file holds written again).

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "old/OldIniDocument.h"
#include "platform/IniDocument.h"

namespace {

[[noreturn]] void Differ() {
    std::abort();
}

template <typename T>
void Same(const T& a, const T& b) {
    if (!(a == b)) {
        Differ();
    }
}

// Runs `plain` and `old`; both must throw std::invalid_argument or neither.
template <typename Plain, typename Old>
void SameRefusal(Plain&& plain, Old&& old) {
    bool plainThrew = false;
    bool oldThrew = false;
    try {
        plain();
    } catch (const std::invalid_argument&) {
        plainThrew = true;
    }
    try {
        old();
    } catch (const std::invalid_argument&) {
        oldThrew = true;
    }
    Same(plainThrew, oldThrew);
}

std::vector<std::string> FileValues(std::string_view file) {
    std::vector<std::string> values;
    while (!file.empty()) {
        const std::size_t newline = file.find('\n');
        std::string_view line = file.substr(0, newline);
        file.remove_prefix(newline == std::string_view::npos ? file.size() : newline + 1);
        if (newline != std::string_view::npos && line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
            values.emplace_back(line.substr(equals + 1));
        }
    }
    return values;
}

std::vector<std::string> Split(std::string_view text) {
    std::vector<std::string> pieces;
    for (;;) {
        const std::size_t bar = text.find('|');
        pieces.emplace_back(text.substr(0, bar));
        if (bar == std::string_view::npos) {
            return pieces;
        }
        text.remove_prefix(bar + 1);
    }
}

struct Operation {
    std::uint8_t what = 0;
    std::string section;
    std::string key;
    std::string value;
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    std::uint8_t c = 0;
};

void Apply(const Operation& op, std::string_view file, IniDocument& plain,
           old_store::IniDocument& old) {
    const std::string& s = op.section;
    const std::string& k = op.key;
    const char separator = ".,;"[op.a % 3];
    switch (op.what % 11) {
        case 0:
            SameRefusal([&] { plain.WriteString(s, k, op.value); },
                        [&] { old.WriteString(s, k, op.value); });
            break;
        case 1:
            Same(plain.DeleteKey(s, k), old.DeleteKey(s, k));
            break;
        case 2:
            Same(plain.ReadString(s, k, op.value), old.ReadString(s, k, op.value));
            break;
        case 3:
            Same(plain.ReadInteger(s, k, op.b), old.ReadInteger(s, k, op.b));
            break;
        case 4: {
            const long double p = plain.ReadFloat(s, k, op.b, separator);
            const long double o = old.ReadFloat(s, k, op.b, separator);
            Same(std::memcmp(&p, &o, 10), 0);  // the same bits, NaN never being read
            break;
        }
        case 5: {
            std::int32_t number = 0;
            std::memcpy(&number, op.value.data(), std::min(op.value.size(), sizeof number));
            SameRefusal([&] { plain.WriteInteger(s, k, number); },
                        [&] { old.WriteInteger(s, k, number); });
            break;
        }
        case 6: {
            double number = 0;
            std::memcpy(&number, op.value.data(), std::min(op.value.size(), sizeof number));
            if (!std::isfinite(number)) {
                try {
                    plain.WriteFloat(s, k, number, separator);
                    Differ();  // refused by the plain document only
                } catch (const std::invalid_argument&) {
                }
                break;
            }
            SameRefusal([&] { plain.WriteFloat(s, k, number, separator); },
                        [&] { old.WriteFloat(s, k, number, separator); });
            break;
        }
        case 7:
            Same(plain.SectionExists(s), old.SectionExists(s));
            Same(plain.KeyCount(s), old.KeyCount(s));
            Same(plain.ValueExists(s, k), old.ValueExists(s, k));
            break;
        case 8:
            Same(plain.SectionNames(), old.SectionNames());
            break;
        case 9: {
            const std::vector<std::string> values =
                op.value.empty() ? FileValues(file) : Split(op.value);
            const std::size_t count = values.empty() ? 0 : op.c % 80;
            const auto value = [&](std::size_t i) -> std::string_view {
                return values[i % values.size()];
            };
            const unsigned minDigits = op.b % 5;
            SameRefusal(
                [&] {
                    plain.WriteNumbered(s, IniDocument::NumberedKeys{k, minDigits}, op.a, count,
                                        value);
                },
                [&] {
                    old.WriteNumbered(s, old_store::IniDocument::NumberedKeys{k, minDigits}, op.a,
                                      count, value);
                });
            break;
        }
        default:
            Same(plain.Bytes(), old.Bytes());
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t count = TakeByte(input) % 32;
    std::vector<Operation> operations(count);
    for (Operation& op : operations) {
        op.what = TakeByte(input);
        op.section = Take(input);
        op.key = Take(input);
        op.value = Take(input);
        op.a = TakeByte(input);
        op.b = TakeByte(input);
        op.c = TakeByte(input);
    }
    const std::string_view file = input;
    IniDocument plain(file);
    old_store::IniDocument old(file);
    Same(plain.Bytes(), old.Bytes());
    for (const Operation& op : operations) {
        Apply(op, file, plain, old);
        Same(plain.Bytes(), old.Bytes());
    }
    // Both read what was written the same way from the bytes, too.
    const std::string bytes = plain.Bytes();
    const IniDocument plainAgain(bytes);
    const old_store::IniDocument oldAgain(bytes);
    Same(plainAgain.SectionNames(), oldAgain.SectionNames());
    for (const Operation& op : operations) {
        Same(plainAgain.ReadString(op.section, op.key, "\x01"),
             oldAgain.ReadString(op.section, op.key, "\x01"));
        Same(plainAgain.KeyCount(op.section), oldAgain.KeyCount(op.section));
    }
    return 0;
}
