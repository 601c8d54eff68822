#pragma once
// The settings file of a subcommand that only reads it (list, convert, export): one that does not
// exist, is a folder or anything else but a file, or cannot be read is said so at once, with exit
// status 2, rather than read as a file without maps.

#include <string>

// Throws UnusableMap (cli/Tool.h) naming `path` and what is wrong with it. Opens the file without
// blocking, so a named pipe in its place does not hang the tool.
void RequireReadableSettings(const std::string& path);
