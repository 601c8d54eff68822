#include "cli/ReadableSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/Tool.h"

namespace {
// What a path that is no regular file is, for the message.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "is a folder, not a file";
    }
    if (S_ISFIFO(mode)) {
        return "is a named pipe, not a file";
    }
    if (S_ISSOCK(mode)) {
        return "is a socket, not a file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "is a device, not a file";
    }
    return "is not a regular file";
}
}  // namespace

void RequireReadableSettings(const std::string& path) {
    const std::string named = "the settings file " + path;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {  // follows a symlink: a dangling one is no file
        const int error = errno;
        throw UnusableMap(error == ENOENT ? named + " does not exist"
                                          : "cannot read " + named + ": " + std::strerror(error));
    }
    if (!S_ISREG(status.st_mode)) {
        throw UnusableMap(named + " " + KindOf(status.st_mode));
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw UnusableMap("cannot read " + named + ": " + std::strerror(error));
    }
    close(fd);
}
