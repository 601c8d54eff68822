/*
 * Checks, decodes, encodes and repairs UTF-8, with DecodeUtf8Char as the one judge of what is well
 * formed. IsValidUtf8 and ValidUtf8 walk a text by the length it returns, which is at least 1 for
 * a text that is not empty, so their loops end. AppendUtf8 goes the other way and does no checking
 * of its own.
 */
#include "platform/Utf8.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

Utf8Char DecodeUtf8Char(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    // The lead byte gives the length and the smallest code point that may use it, so overlong
    // forms are refused; C0, C1 and F5..FF never start a character.
    std::size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
        return {Replacement, 1, false};
    }
    // Checked before the loop, which would otherwise read past the end of a character cut short.
    if (text.size() < length) {
        return {Replacement, 1, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!IsContinuation(byte)) {
            // Only the lead byte is given up, so decoding resumes at the next one: E2 41 gives a
            // replacement and then "A".
            return {Replacement, 1, false};
        }
        // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (byte & 0x3F);
    }
    // E0 80 80 is refused as overlong (0 is below 0x800), ED A0 80 as the surrogate D800, and F4
    // 90 80 80 as 0x110000, beyond the last code point.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {Replacement, 1, false};
    }
    return {code, length, true};
}

bool IsValidUtf8(std::string_view text) {
    while (!text.empty()) {
        // A settings file is nearly all ASCII: skip it 32 bytes at a time, then eight.
        if (text.size() >= 32) {
            std::uint64_t blocks[4];
            // Copied because the text need not be aligned for 64-bit loads. The mask tests the top
            // bit of every byte, so the byte order does not matter.
            std::memcpy(blocks, text.data(), sizeof blocks);
            if (((blocks[0] | blocks[1] | blocks[2] | blocks[3]) & 0x8080808080808080ULL) == 0) {
                text.remove_prefix(sizeof blocks);
                continue;
            }
        }
        std::uint64_t block = 0;
        if (text.size() >= sizeof block) {
            std::memcpy(&block, text.data(), sizeof block);
            if ((block & 0x8080808080808080ULL) == 0) {
                text.remove_prefix(sizeof block);
                continue;
            }
        }
        // Reached when the next eight bytes are not all ASCII or fewer are left; after this one
        // character the quick steps are tried again.
        const Utf8Char c = DecodeUtf8Char(text);
        if (!c.valid) {
            return false;
        }
        text.remove_prefix(c.length);
    }
    return true;
}

// The caller must pass a code point of at most 0x10FFFF that is no surrogate. 0xE9, for example,
// becomes C3 A9.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const Utf8Char c = DecodeUtf8Char(text);
        if (c.valid) {
            out.append(text.substr(0, c.length));
        } else {
            // Every refused byte becomes its own U+FFFD, written as three bytes, so the result can
            // outgrow the reserved size: a character cut short to E2 82 gives two of them.
            AppendUtf8(out, c.code);
        }
        text.remove_prefix(c.length);
    }
    return out;
}
