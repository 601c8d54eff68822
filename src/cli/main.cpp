// quillmap-tool: the program's conversions, exports and imports for scripts, on the same core
// and the same settings file as the window, without Qt.

#include <clocale>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Tool.h"
#include "platform/Messages.h"

namespace {
// The caller picks the stream: standard output when help was asked for, standard error after a
// misuse, so that a script reading the results never gets the help text among them.
void PrintToolHelp(std::FILE* to) {
    std::fprintf(to,
                 "usage: quillmap-tool SUBCOMMAND [OPTIONS] ...\n"
                 "       quillmap-tool SUBCOMMAND --help\n"
                 "       quillmap-tool --version\n\nSubcommands:\n");
    for (const Subcommand* command : Subcommands()) {
        // A string_view need not end in a null character, so each text is printed with its length
        // as the precision, which printf takes as an int. A name longer than 8 characters is not
        // cut; it only pushes its summary to the right.
        std::fprintf(to, "  %-8.*s %.*s\n", static_cast<int>(command->Name.size()),
                     command->Name.data(), static_cast<int>(command->Summary.size()),
                     command->Summary.data());
    }
}

// The name must match exactly, case included. The row returned lives as long as the program; an
// unknown name gives nullptr.
const Subcommand* FindSubcommand(std::string_view name) {
    for (const Subcommand* command : Subcommands()) {
        if (command->Name == name) {
            return command;
        }
    }
    return nullptr;
}

// Stops at "--" as ParseArguments does, so a "--help" after it stays a plain argument. The scan
// knows nothing of valued options: in "--settings --help" the second word still asks for help.
bool AsksForHelp(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--") {
            return false;
        }
        if (argument == "--help" || argument == "-h") {
            return true;
        }
    }
    return false;
}

// Turns what a subcommand throws into a message and an exit status. Both special types derive from
// std::exception, so their handlers must come before the general one, or a usage error would exit
// with 1 instead of 2.
int RunSubcommand(const Subcommand& command, const std::vector<std::string>& arguments) {
    try {
        return command.Run(arguments);
    } catch (const UsageError& error) {
        ToolMessage(error.what());  // each names its subcommand or option
        // Prints the help up to and including its first line end. If there were none, npos + 1
        // would wrap to 0 and nothing would be printed.
        std::fprintf(stderr, "%.*s", static_cast<int>(command.Help.find('\n') + 1),
                     command.Help.data());
        return ExitUnusable;
    } catch (const UnusableMap& error) {
        ToolMessage(error.what());
        return ExitUnusable;
    } catch (const std::exception& error) {
        ToolMessage(error.what());  // a file that cannot be read or written
        return ExitBadInput;
    }
}
}  // namespace

int main(int argc, char* argv[]) {
    // The user's locale decides the decimal separator of the settings file, as in the window.
    std::setlocale(LC_ALL, "");
    // Set before any subcommand runs, so that messages passed to the handler go to standard error
    // and leave standard output to the results.
    SetMessageHandler(ToolMessage);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        PrintToolHelp(stderr);
        return ExitUnusable;
    }
    const std::string& first = arguments.front();
    if (first == "--help" || first == "-h") {
        PrintToolHelp(stdout);
        return ExitDone;
    }
    if (first == "--version") {
        std::printf("quillmap-tool %s\n", QUILLMAP_VERSION);
        return ExitDone;
    }
    const Subcommand* command = FindSubcommand(first);
    if (command == nullptr) {
        ToolMessage("unknown subcommand \"" + first + "\"");
        PrintToolHelp(stderr);
        return ExitUnusable;
    }
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    // Answered before the subcommand runs, so help needs no settings file and wins over arguments
    // that would be a usage error.
    if (AsksForHelp(rest)) {
        std::fwrite(command->Help.data(), 1, command->Help.size(), stdout);
        return ExitDone;
    }
    return RunSubcommand(*command, rest);
}
