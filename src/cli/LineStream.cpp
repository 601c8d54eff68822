/*
 * Reads standard input in blocks of up to 64 KiB, cuts them at line feeds and hands the lines that
 * hold input to the caller's converter. A line cut off by the end of a block waits in `pending`
 * until a later read completes it, while results gather in `out`, which is emptied before the next
 * read. A line that fails does not stop the run; it only sets the flag that decides the exit
 * status.
 */
#include "cli/LineStream.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "cli/Tool.h"

namespace {
constexpr std::size_t kFlushSize = 1 << 16;

void WriteOut(std::string& out) {
    if (!out.empty()) {
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
        out.clear();
    }
}

// A line that holds no input: empty, blanks only, or a "#" comment.
bool PassesThrough(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    return first == std::string_view::npos || line[first] == '#';
}
}  // namespace

int ConvertLines(const LineConverter& convert) {
    std::string out;
    std::string pending;  // the start of a line whose end has not been read yet
    std::string why;
    std::size_t lineNumber = 0;
    bool bad = false;
    char buffer[1 << 16];
    const auto convertLine = [&](std::string_view line) {
        ++lineNumber;
        if (PassesThrough(line)) {
            out.append(line);
            out += '\n';
        } else if (!convert(line, out, why)) {
            // A converter that returns false must have left `out` as it was, or its partial text
            // would stand before the "*".
            out += "*\n";
            std::fprintf(stderr, "line %zu: %s\n", lineNumber, why.c_str());
            bad = true;
        }
    };
    while (true) {
        WriteOut(out);
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        std::string_view chunk(buffer, static_cast<std::size_t>(got));
        for (std::size_t newline; (newline = chunk.find('\n')) != std::string_view::npos;) {
            // Only a line split between reads is copied: from "1;2\n3;" and then "4\n", "1;2" is
            // converted straight from the buffer, and "3;" waits to become "3;4".
            if (pending.empty()) {
                convertLine(chunk.substr(0, newline));
            } else {
                pending.append(chunk.substr(0, newline));
                convertLine(pending);
                pending.clear();
            }
            chunk.remove_prefix(newline + 1);
            if (out.size() >= kFlushSize) {
                WriteOut(out);
            }
        }
        pending.append(chunk);
    }
    if (!pending.empty()) {
        convertLine(pending);
    }
    WriteOut(out);
    return bad ? ExitBadInput : ExitDone;
}
