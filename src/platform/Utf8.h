#pragma once
// UTF-8, the encoding of every text the core holds: stepping through characters and checking
// that bytes are well formed. Only the file layer and the window boundary convert to and from
// other encodings; everything else works on UTF-8 strings with these helpers.

#include <cstddef>
#include <string>
#include <string_view>

// One character read from the front of a text.
struct Utf8Char {
    char32_t code = 0;       // the code point; U+FFFD when the bytes are not well formed
    std::size_t length = 0;  // bytes taken: the whole sequence, or 1 for a malformed byte
    bool valid = false;      // false for a malformed sequence (and for an empty text)
};

// Reads the character at the front of `text`. Well formed means the shortest form of a code
// point up to U+10FFFF that is no surrogate (RFC 3629). A malformed sequence takes one byte, so
// a caller that steps by `length` never skips a byte that could start a good character.
Utf8Char DecodeUtf8Char(std::string_view text);

// True when all of `text` is well-formed UTF-8 (the empty text is).
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of `code` (which must be at most U+10FFFF) to `out`.
void AppendUtf8(std::string& out, char32_t code);

// `text` with each malformed byte replaced by U+FFFD, for showing bytes of unknown encoding
// (such as a file name) in a message.
std::string ValidUtf8(std::string_view text);
