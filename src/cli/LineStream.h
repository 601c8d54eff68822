#pragma once
// The standard-input mode of quillmap-tool's converting subcommands: one input per line in, its
// result out, in the order read.

#include <functional>
#include <string>
#include <string_view>

// Appends the result of `line` (and its line end) to `out`, or says why the line does not read.
using LineConverter =
    std::function<bool(std::string_view line, std::string& out, std::string& why)>;

// Reads standard input line by line (LF or CRLF) to its end. Lines that are empty, hold only
// blanks, or start with "#" after blanks are written through unchanged, so that a commented
// input file stays aligned with its output. A line that does not read gives "*" on standard
// output and "line N: why" on standard error. Output is written before each read that may
// wait, so the tool answers at once in an interactive pipe and in large blocks in a batch.
// Returns ExitBadInput when some line did not read, else ExitDone.
int ConvertLines(const LineConverter& convert);
