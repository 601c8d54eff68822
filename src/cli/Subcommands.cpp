// The table of quillmap-tool's subcommands. A new subcommand is a file of its own that defines
// its row (a Subcommand), and one line here.

#include "cli/Tool.h"

extern const Subcommand AreaCommand;
extern const Subcommand CalibrateCommand;
extern const Subcommand ConvertCommand;
extern const Subcommand ExportCommand;
extern const Subcommand ImportCommand;
extern const Subcommand ListCommand;
extern const Subcommand ResidualsCommand;
extern const Subcommand RhumbCommand;
extern const Subcommand RouteCommand;

const std::vector<const Subcommand*>& Subcommands() {
    static const std::vector<const Subcommand*> table = {
        &AreaCommand, &CalibrateCommand, &ConvertCommand, &ExportCommand, &ImportCommand,
        &ListCommand, &ResidualsCommand, &RhumbCommand,   &RouteCommand,
    };
    return table;
}
