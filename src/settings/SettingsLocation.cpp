#include "settings/SettingsLocation.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"

namespace {

const char* const kSettingsName = "Mercator.ini";
const char* const kDefaultMapName = "USA.bmp";

namespace fs = std::filesystem;

bool IsFile(const std::string& path) {
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

// A folder holds the bundled data when either the default map or the shipped settings is there.
bool HoldsBundledData(const std::string& folder) {
    return IsFile(folder + kDefaultMapName) || IsFile(folder + kSettingsName);
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// The installed data folder, ../share/quillmap/ from the executable's folder, in its plain form
// (the folder is shown in the Load Map dialog); the lexical form when it cannot be resolved.
std::string InstalledDataFolder(const std::string& executableFolder) {
    const fs::path relative = fs::path(executableFolder) / ".." / "share" / "quillmap";
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(relative, error);
    if (error) {
        resolved = relative.lexically_normal();
    }
    return WithSlash(resolved.string());
}

std::string UserDataFolder(const UserFolders& user) {
    if (!user.XdgDataHome.empty() && user.XdgDataHome.front() == '/') {
        return WithSlash(user.XdgDataHome);
    }
    return WithSlash(user.Home) + ".local/share/";
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFromPasswordDatabase() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir) {
        return {};
    }
    return found->pw_dir;
}

[[noreturn]] void UnableToWrite(const std::string& path) {
    throw std::runtime_error("Unable to write to " + path);
}

// Makes every missing folder of `folder`, each with mode 0700 (the umask may narrow it).
void MakeFolders(const std::string& folder) {
    fs::path prefix;
    for (const fs::path& part : fs::path(folder)) {
        prefix /= part;
        if (part.empty() || part == "/") {
            continue;
        }
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            UnableToWrite(prefix.string());
        }
    }
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

UserFolders CurrentUserFolders() {
    UserFolders user{Environment("XDG_DATA_HOME"), Environment("HOME")};
    if (user.Home.empty()) {
        user.Home = HomeFromPasswordDatabase();
    }
    return user;
}

ProgramPlaces PortablePlaces(const std::string& programFolder) {
    return ProgramPlaces{false, programFolder + kSettingsName, programFolder, {}};
}

ProgramPlaces LocateProgramPlaces(const std::string& executableFolder, const UserFolders& user) {
    const std::string folder = WithSlash(executableFolder);
    if (HoldsBundledData(folder)) {
        return PortablePlaces(folder);
    }
    const std::string data = InstalledDataFolder(folder);
    if (!HoldsBundledData(data)) {
        return PortablePlaces(folder);
    }
    const std::string settingsFolder = UserDataFolder(user) + "quillmap/";
    return ProgramPlaces{true, settingsFolder + kSettingsName, data, data + kSettingsName};
}

namespace {

// The section names listed in the marker, one a line.
std::vector<std::string> OfferedSections(const std::string& marker) {
    std::vector<std::string> names;
    std::ifstream in(marker, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            names.push_back(line);
        }
    }
    return names;
}

void OfferLateSections(const ProgramPlaces& places) {
    const std::string marker = FolderOf(places.SettingsFile) + OfferedSectionsName;
    std::vector<std::string> offered = OfferedSections(marker);
    const IniDocument shipped = IniFile(places.ShippedSettings).Read();
    std::vector<std::string> pending;
    for (const char* name : LateShippedSections) {
        if (shipped.SectionExists(name) &&
            std::find(offered.begin(), offered.end(), name) == offered.end()) {
            pending.emplace_back(name);
        }
    }
    if (pending.empty()) {
        return;
    }
    try {
        // Looked at again under the lock: another start may have added them meanwhile.
        IniFile(places.SettingsFile).Update([&](IniDocument& settings) {
            for (const std::string& section : pending) {
                if (settings.SectionExists(section)) {
                    continue;
                }
                for (const std::string& key : shipped.KeyNames(section)) {
                    settings.WriteString(section, key, shipped.ReadString(section, key, {}));
                }
            }
        });
    } catch (const std::exception&) {
        return;  // a write-protected or odd file: left alone, offered again next time
    }
    // Only once the sections are in: a start that stops in between offers them again, and
    // the check under the lock keeps that from adding them twice.
    std::string text;
    offered.insert(offered.end(), pending.begin(), pending.end());
    for (const std::string& name : offered) {
        text += name + "\n";
    }
    try {
        WriteFileAtomically(marker, text);
    } catch (const std::exception&) {
        // Without the marker the sections are offered again, and found there.
    }
}

}  // namespace

void SeedSettingsFile(const ProgramPlaces& places) {
    if (!places.Installed) {
        return;
    }
    if (IsFile(places.SettingsFile)) {
        OfferLateSections(places);
        return;
    }
    const std::optional<std::string> shipped = ReadWholeFile(places.ShippedSettings);
    if (!shipped) {
        return;
    }
    MakeFolders(fs::path(places.SettingsFile).parent_path().string());
    CreateFileAtomically(places.SettingsFile, *shipped);
}

std::string DefaultMapPath(const ProgramPlaces& places, const std::string& mapName) {
    if (!places.Installed || IsFile(mapName)) {
        return mapName;
    }
    const std::string installed = places.MapsFolder + mapName;
    return IsFile(installed) ? installed : mapName;
}
