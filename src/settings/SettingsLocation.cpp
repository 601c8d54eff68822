#include "settings/SettingsLocation.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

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

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Writes `bytes` to a new file `temporary` (the umask gives it the user's usual mode), flushed.
bool WriteNewFile(const std::string& temporary, const std::string& bytes) {
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    const bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    return close(fd) == 0 && ok;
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

void SeedSettingsFile(const ProgramPlaces& places) {
    if (!places.Installed || IsFile(places.SettingsFile)) {
        return;
    }
    const std::optional<std::string> shipped = ReadWholeFile(places.ShippedSettings);
    if (!shipped) {
        return;
    }
    MakeFolders(fs::path(places.SettingsFile).parent_path().string());
    // Linking a finished copy into place never replaces a file that appeared meanwhile, and a
    // crash leaves at most a stray temporary file, never a torn settings file.
    const std::string temporary = places.SettingsFile + ".seed." + std::to_string(getpid());
    unlink(temporary.c_str());  // a leftover of an earlier crashed start with this number
    if (!WriteNewFile(temporary, *shipped)) {
        unlink(temporary.c_str());
        UnableToWrite(places.SettingsFile);
    }
    bool placed = link(temporary.c_str(), places.SettingsFile.c_str()) == 0 || errno == EEXIST;
    if (!placed) {
        // A file system without hard links: a rename, after a last look that the name is free.
        placed = IsFile(places.SettingsFile) ||
                 rename(temporary.c_str(), places.SettingsFile.c_str()) == 0;
    }
    unlink(temporary.c_str());
    if (!placed) {
        UnableToWrite(places.SettingsFile);
    }
}

std::string DefaultMapPath(const ProgramPlaces& places, const std::string& mapName) {
    if (!places.Installed || IsFile(mapName)) {
        return mapName;
    }
    const std::string installed = places.MapsFolder + mapName;
    return IsFile(installed) ? installed : mapName;
}
