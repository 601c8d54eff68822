/*
 * Sorts the program's arguments into one action in a single pass from left to right, and supplies
 * the texts that help and version print.
 */
#include "ui/CommandLine.h"

#include <string_view>

CommandLine ReadCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "-h")) {
            // Returns at once, so a help request wins even over a usage error found earlier.
            return {CommandLine::Action::Help, "", ""};
        } else if (options && argument == "--version") {
            return {CommandLine::Action::Version, "", ""};
        } else if (options && argument.size() > 1 && argument.front() == '-') {
            // Replaces the whole result, which also drops a file name already read. Reading goes
            // on, and a later unknown option replaces this message.
            line = {CommandLine::Action::UsageError, "", "unknown option " + std::string(argument)};
        } else if (!line.MapFile.empty()) {
            line = {CommandLine::Action::UsageError, "", "only one map file can be opened"};
        } else if (line.What == CommandLine::Action::Run) {
            // Reached only while no error stands, so a file after an unknown option is ignored.
            line.MapFile = argument;
        }
    }
    return line;
}

std::string CommandLineHelp() {
    return "usage: quillmap [--help | --version] [FILE]\n"
           "\n"
           "Shows the Quillmap window with the default map, USA.bmp, then opens the map FILE\n"
           "(BMP, PNG, JPEG, TIFF, GIF or WebP; a relative path from the current folder) as\n"
           "Load Map does.\n"
           "  --help     shows this text and exits\n"
           "  --version  shows the program's version and exits\n"
           "Qt's own options, such as -platform, are accepted as well.\n";
}

std::string VersionLine() {
    return std::string("quillmap ") + QUILLMAP_VERSION + "\n";
}
