#pragma once
// Reading a whole input that a user names: a file, or standard input for "-" (the convention of
// every command-line tool), so that a program can stand in a pipe.

#include <string>

// True when `path` names standard input.
inline bool IsStandardStream(const std::string& path) {
    return path == "-";
}

// Reads all of `path` (standard input for "-") into `bytes`; false when it cannot be read.
bool ReadInput(const std::string& path, std::string& bytes);
