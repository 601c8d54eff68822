/*
 * Converts text between CP1252 and UTF-8; the way back to CP1252 decodes one character at a time
 * and writes one byte for each.
 */
#include "platform/Ansi.h"

#include <cstdint>

#include "platform/Encoding.h"

namespace {
char AnsiByteOf(char32_t c) {
    const auto byte = Cp1252Byte(c);
    return byte ? static_cast<char>(*byte) : '?';
}

// Decodes one UTF-8 sequence at `pos`, advancing it; returns U+FFFD for a malformed one.
char32_t DecodeUtf8(const std::string& s, std::size_t& pos) {
    // Needs pos < s.size(); at least this byte is consumed, so the loop in Utf8ToAnsi ends.
    const auto lead = static_cast<unsigned char>(s[pos++]);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        // The byte that breaks a sequence stays unread and starts the next: C3 41 gives U+FFFD,
        // then A.
        if (pos >= s.size() || (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        // For C3 A9, 3 shifted by 6 bits, or 0x29, gives 0xE9.
        c = (c << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
    }
    return c;
}
}  // namespace

std::string AnsiToUtf8(const std::string& ansi) {
    return Cp1252ToUtf8(ansi);
}

std::string Utf8ToAnsi(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        out += AnsiByteOf(DecodeUtf8(utf8, pos));
    }
    return out;
}
