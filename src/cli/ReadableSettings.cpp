#include "cli/ReadableSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/Tool.h"
#include "platform/IniFile.h"

void RequireReadableSettings(const std::string& path) {
    const std::string named = "the settings file " + path;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {  // follows a symlink: a dangling one is no file
        const int error = errno;
        throw UnusableMap(error == ENOENT ? named + " does not exist"
                                          : "cannot read " + named + ": " + std::strerror(error));
    }
    try {
        IniFile(path).Check();  // a folder, a FIFO or a device is named for what it is
    } catch (const NotASettingsFile& error) {
        throw UnusableMap(error.what());
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw UnusableMap("cannot read " + named + ": " + std::strerror(error));
    }
    close(fd);
}
