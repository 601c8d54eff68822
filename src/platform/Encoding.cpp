/*
 * Maps single bytes to characters and back through one 32-entry table, and builds the string
 * conversions on those two lookups. Going to UTF-8 cannot fail, as each byte has a character;
 * going to CP1252 can, and that direction gives up at the first character without a byte.
 */
#include "platform/Encoding.h"

#include <array>

#include "platform/Utf8.h"

namespace {

// The characters of the bytes 0x80..0x9F; the rest of CP1252 equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char32_t Cp1252Character(unsigned char byte) {
    return (byte >= 0x80 && byte < 0xA0) ? kHighControls[byte - 0x80] : char32_t{byte};
}

std::optional<unsigned char> Cp1252Byte(char32_t c) {
    // U+0080..U+009F are left to the table: U+0081 is found there and gives 0x81, but U+0080 is
    // not, since byte 0x80 is the euro sign, so it gives nullopt.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<unsigned char>(c);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return std::nullopt;
}

void AppendCp1252AsUtf8(std::string& out, std::string_view cp1252) {
    for (const char byte : cp1252) {
        AppendUtf8(out, Cp1252Character(static_cast<unsigned char>(byte)));
    }
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    // The extra eighth is only an estimate; a text with many accented letters can outgrow it and
    // reallocate.
    out.reserve(cp1252.size() + cp1252.size() / 8);
    AppendCp1252AsUtf8(out, cp1252);
    return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const Utf8Char c = DecodeUtf8Char(utf8);
        // Malformed input and a missing character both leave `byte` empty, so one test refuses
        // either and no partial text is returned.
        const auto byte = c.valid ? Cp1252Byte(c.code) : std::nullopt;
        if (!byte) {
            return std::nullopt;
        }
        out += static_cast<char>(*byte);
        utf8.remove_prefix(c.length);
    }
    return out;
}

bool FitsCp1252(std::string_view utf8) {
    while (!utf8.empty()) {
        if (static_cast<unsigned char>(utf8.front()) < 0x80) {
            utf8.remove_prefix(1);
            continue;
        }
        const Utf8Char c = DecodeUtf8Char(utf8);
        if (!c.valid || !Cp1252Byte(c.code)) {
            return false;
        }
        utf8.remove_prefix(c.length);
    }
    return true;
}

std::string Utf8OrCp1252(std::string_view text) {
    if (IsValidUtf8(text)) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    while (!text.empty()) {
        const Utf8Char c = DecodeUtf8Char(text);
        if (c.valid) {
            out.append(text.substr(0, c.length));
        } else {
            AppendUtf8(out, Cp1252Character(static_cast<unsigned char>(text.front())));
        }
        // An invalid byte is replaced alone, so this step relies on `length` being 1 when `valid`
        // is false; a longer step would drop bytes.
        text.remove_prefix(c.length);
    }
    return out;
}
