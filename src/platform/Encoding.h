#pragma once
// The two encodings a settings file may be in: UTF-8 (what every core string holds) and CP1252
// (the ANSI code page of the files the original program wrote). For files only; nothing else
// converts text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Returned by NextUtf8 for a byte that does not start a well-formed sequence.
inline constexpr char32_t kMalformedUtf8 = 0xFFFFFFFF;

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no sequence cut short.
bool IsUtf8(std::string_view bytes);

// The character at `pos` of `bytes` (pos < size), advancing `pos` past it. A malformed sequence
// gives kMalformedUtf8 and advances by one byte.
char32_t NextUtf8(std::string_view bytes, std::size_t& pos);

void AppendUtf8(std::string& out, char32_t c);

// The character of a CP1252 byte. Every byte has one: the five bytes CP1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control of the same number, so no byte is lost.
char32_t Cp1252Character(unsigned char byte);

// The CP1252 byte of `c`, or nullopt when CP1252 has no such character.
std::optional<unsigned char> Cp1252Byte(char32_t c);

std::string Cp1252ToUtf8(std::string_view cp1252);
void AppendCp1252AsUtf8(std::string& out, std::string_view cp1252);

// True when every character of the UTF-8 text `utf8` has a CP1252 byte.
bool FitsCp1252(std::string_view utf8);

// The CP1252 bytes of `utf8`, or nullopt when it holds a character CP1252 lacks or is not
// well-formed UTF-8.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);
