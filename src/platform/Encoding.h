#pragma once
// CP1252, the ANSI code page of the settings files the original program wrote, to and from
// UTF-8 (what every core string holds; platform/Utf8.h). For the settings file only; nothing
// else converts text.

#include <optional>
#include <string>
#include <string_view>

// The character of a CP1252 byte. Every byte has one: the five bytes CP1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control of the same number, so no byte is lost.
char32_t Cp1252Character(unsigned char byte);

// The CP1252 byte of `c`, or nullopt when CP1252 has no such character.
std::optional<unsigned char> Cp1252Byte(char32_t c);

std::string Cp1252ToUtf8(std::string_view cp1252);
void AppendCp1252AsUtf8(std::string& out, std::string_view cp1252);

// The CP1252 bytes of `utf8`, or nullopt when it holds a character CP1252 lacks or is not
// well-formed UTF-8.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

// True when `utf8` is well-formed and every character of it has a CP1252 byte.
bool FitsCp1252(std::string_view utf8);

// `text` as well-formed UTF-8: its well-formed characters as they are, and each byte that is
// not part of one read as the CP1252 character it is in the files that hold such bytes.
std::string Utf8OrCp1252(std::string_view text);
