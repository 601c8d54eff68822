#pragma once
// The window program's command line: `quillmap [--help | --version] [FILE]`. --help and
// --version are answered before anything needs a display; FILE is the map to open once the
// start-up has opened the default map. Qt's own options (-platform, -style, ...) are taken out
// by Qt before the rest is read.

#include <optional>
#include <string>

// What the program does with its arguments.
struct CommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action What = Action::Run;
    std::string MapFile;  // the system's bytes, as given; empty: none
    std::string Error;    // for UsageError: what is wrong, for standard error
};

// Reads argv[1..argc-1]. "--help" or "-h" anywhere asks for the help, "--version" for the
// version (whichever comes first); "--" ends the options; any other argument that starts with
// "-" (but "-" itself) is a usage error, and so is a second file.
CommandLine ReadCommandLine(int argc, const char* const* argv);

// The help text and the version line, each ending with a line feed.
std::string CommandLineHelp();
std::string VersionLine();
