#pragma once
// Where the program keeps its settings file and finds its bundled maps. One rule, used by every
// program of the package:
//
// - Portable: the executable's own folder holds the bundled data (USA.bmp or Mercator.ini
//   beside it, as in the build folder or a folder the user copied the program into). The
//   settings file is Mercator.ini beside the executable and the maps are there too.
// - Installed: the bundled data is in ../share/quillmap/ relative to the executable's folder
//   (found relative to it, so an installed tree still works after it was moved). The settings
//   file is $XDG_DATA_HOME/quillmap/Mercator.ini ($HOME/.local/share/quillmap/ by default),
//   seeded from the shipped one on first start; nothing is ever written beside the executable.
// - Neither: treated as portable, which is how the program has always behaved.
//
// All paths are the system's own bytes; folders end with "/".

#include <string>

struct ProgramPlaces {
    bool Installed = false;
    std::string SettingsFile;     // the Mercator.ini the program reads and writes
    std::string MapsFolder;       // the bundled maps; where Load Map opens the first time
    std::string ShippedSettings;  // installed: the Mercator.ini the package ships; else empty
};

// The user's environment as far as the rule needs it: $XDG_DATA_HOME and $HOME (empty when
// unset).
struct UserFolders {
    std::string XdgDataHome;
    std::string Home;
};

// The environment of this process. $HOME unset falls back to the user's entry in the password
// database.
UserFolders CurrentUserFolders();

// The rule above, for an executable in `executableFolder` (ending with "/"). Only looks at the
// file system; creates nothing. An $XDG_DATA_HOME that is empty or not absolute is ignored, as
// the XDG base directory rules ask.
ProgramPlaces LocateProgramPlaces(const std::string& executableFolder, const UserFolders& user);

// The portable places of a program folder (ending with "/"), without looking at the disk.
ProgramPlaces PortablePlaces(const std::string& programFolder);

// Installed only: when the settings file does not exist yet, creates its folder (mode 0700 for
// folders it makes, as the XDG rules ask) and copies the shipped file there. An existing file is
// never touched, also when another start creates it at the same moment: the copy is written to
// a temporary file and linked into place only if the name is still free. Throws
// std::runtime_error("Unable to write to <path>") when the folder or the file cannot be made.
// A missing shipped file seeds nothing: the first save creates the settings file.
//
// A settings file that exists already gets, once, each section that the shipped file has
// gained since files were first seeded (LateShippedSections) and that it lacks, copied key by
// key in one locked update of the file; nothing else in it changes. The marker file
// OfferedSectionsName beside it lists the sections offered, so a section the user removes
// afterwards stays removed. A file that cannot be updated now is left as it is and offered
// the sections again at the next start.
void SeedSettingsFile(const ProgramPlaces& places);

// The sections shipped after the first release, and the marker of those already offered.
inline const char* const LateShippedSections[] = {"World.bmp"};
inline constexpr const char* OfferedSectionsName = "offered-sections";

// The default map `mapName` as the program opens it at start-up: the bare name, looked up in the
// current folder, when the current folder holds it or the program is portable; otherwise, for
// an installed program whose maps folder holds it, the full path there.
std::string DefaultMapPath(const ProgramPlaces& places, const std::string& mapName);
