#pragma once
// What every subcommand of quillmap-tool shares: the table row that describes it, the exit
// statuses, the argument reader, and opening a map of the settings file as a map document, the
// same one the window works on, so that the tool maps exactly as the window does.
//
// Contract: results alone on standard output; every message on standard error; exit status 0
// done, 1 some input did not read (or a file could not be written), 2 usage error, unknown map
// or map not calibrated.

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/MapDocument.h"
#include "geodesy/RouteFigures.h"

enum ExitStatus : int { ExitDone = 0, ExitBadInput = 1, ExitUnusable = 2 };

// One row of the subcommand table (Subcommands.cpp). Each subcommand lives in its own file,
// which defines its row.
struct Subcommand {
    std::string_view Name;
    std::string_view Summary;  // one line, for the tool's --help
    std::string_view Help;     // the subcommand's --help: usage line first
    int (*Run)(const std::vector<std::string>& arguments);
};

// Every subcommand, in the order --help lists them.
const std::vector<const Subcommand*>& Subcommands();

// Thrown for a usage error (exit status 2): an unknown option, a missing argument.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Thrown when the map cannot be used (exit status 2): unknown or not calibrated.
struct UnusableMap : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The arguments of a subcommand. Options are "--name" or "-n"; `valued` options take the next
// argument as their value. "--" ends the options; an argument that starts with "-" and then a
// digit or "." is a number, not an option. Throws UsageError for an unknown option, a valued
// option without its value, or an option given twice.
struct Arguments {
    std::set<std::string> Flags;
    std::vector<std::pair<std::string, std::string>> Values;
    std::vector<std::string> Positionals;

    bool Has(std::string_view flag) const { return Flags.count(std::string(flag)) > 0; }
    // The value of a valued option, or `fallback`.
    std::string Value(std::string_view option, const std::string& fallback = {}) const;
};
Arguments ParseArguments(const std::vector<std::string>& arguments,
                         const std::set<std::string>& flags, const std::set<std::string>& valued);

// Writes "quillmap-tool: " + `text` (core text) and a line end to standard error.
void ToolMessage(const std::string& text);

// Where the settings file is and where a map named by its section finds its bitmap.
struct ToolSettings {
    std::string File;
    std::vector<std::string> MapFolders;  // each ending with "/", searched in this order
    bool Installed = false;  // an installed program's: the first map folder is the package's
};

// `option` (from --settings) when given: that file, whose own folder holds the maps. Otherwise the
// program's own settings file, decided as for the window (LocateProgramPlaces) and seeded from
// the shipped one when an installed program has none yet.
ToolSettings LocateSettings(const std::string& option);

// A map of the settings file, opened as the window opens it (its list parsed, its stored scale
// points replayed).
class ToolMap {
  public:
    ToolMap(const ToolMap&) = delete;
    ToolMap& operator=(const ToolMap&) = delete;
    ~ToolMap();

    // `map` is a section name (the map's file name) or a path to the bitmap (it holds a "/", or
    // names a file in the current folder); a section name finds its bitmap in the first of the
    // map folders that holds it. Throws UnusableMap when the settings file has no section for
    // it, or, with `mustBeCalibrated`, when the map is not calibrated. Without `withList` the
    // list is not loaded (MapDocument::LoadsList).
    static std::unique_ptr<ToolMap> Open(const ToolSettings& settings, const std::string& map,
                                         bool mustBeCalibrated = true, bool withList = true);

    MapDocument& Document() { return *document_; }

  private:
    ToolMap();
    NoMarks marks_;
    std::unique_ptr<MapDocument> document_;
};

// The names of the sections of `settingsFile`, in file order.
std::vector<std::string> MapSections(const std::string& settingsFile);

// Reads a place "LAT;LON" (two angle texts in any form the program reads, or decimal degrees
// with "." or "," as the mark; the latitude within -90..90) into `place`. When it does not read,
// `why` says why, naming it as the `which`
// ("first") place.
bool ReadPlace(const std::string& text, const char* which, GeoPoint& place, std::string& why);
