#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

[[noreturn]] void Refuse(const std::string& path) {
    throw std::runtime_error("Unable to write to " + path);
}

// Write-protected by its mode bits or for this user. Root passes access() for every file, so
// the mode bits are asked as well: a file or folder nobody may write is refused for root too.
bool WriteProtected(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           access(path.c_str(), W_OK) != 0;
}

// Writes the pieces in order with as few system calls as the kernel allows.
bool WriteAll(int fd, std::span<const std::string_view> pieces) {
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (const std::string_view piece : pieces) {
        if (!piece.empty()) {
            vectors.push_back(iovec{const_cast<char*>(piece.data()), piece.size()});
        }
    }
    for (std::size_t first = 0; first < vectors.size();) {
        const int count = static_cast<int>(std::min<std::size_t>(vectors.size() - first, IOV_MAX));
        ssize_t n = writev(fd, vectors.data() + first, count);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // Past the pieces written whole, into the one written in part.
        for (; first < vectors.size() && static_cast<std::size_t>(n) >= vectors[first].iov_len;
             ++first) {
            n -= static_cast<ssize_t>(vectors[first].iov_len);
        }
        if (n > 0) {
            vectors[first].iov_base = static_cast<char*>(vectors[first].iov_base) + n;
            vectors[first].iov_len -= static_cast<std::size_t>(n);
        }
    }
    return true;
}

// The new content with the old file's permission bits, on disk before it gets the file's name.
bool FillAndFlush(int fd, const std::string& target, std::span<const std::string_view> bytes) {
    struct stat old;
    if (stat(target.c_str(), &old) == 0) {
        if (fchmod(fd, old.st_mode & 07777) != 0) {
            return false;
        }
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only the owner may give a file away; the mode bits above are kept in any case.
        }
    }
    return WriteAll(fd, bytes) && fsync(fd) == 0;
}

// A name in the target's folder that no other writer uses at the same time: the process id
// tells processes apart, the counter the writes of one process.
std::string TemporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// Gives the flushed anonymous file `fd` a temporary name; false when the system cannot.
bool NameAnonymous(int fd, const std::string& temporary) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Writes the new content into a named temporary file, so that the rename can put it in place.
// Where the file system allows, the file is anonymous until it is complete: a crash while it is
// being written leaves nothing in the folder. Returns the temporary name, or "" on failure.
std::string WriteTemporary(const std::string& target, std::span<const std::string_view> bytes) {
    const std::string temporary = TemporaryName(target);
    int fd = open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        const bool ok = FillAndFlush(fd, target, bytes) && NameAnonymous(fd, temporary);
        close(fd);
        if (ok) {
            return temporary;
        }
        unlink(temporary.c_str());
    }
    // No anonymous files here (or no /proc): a named one from the start.
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return "";
    }
    bool ok = FillAndFlush(fd, target, bytes);
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(temporary.c_str());
        return "";
    }
    return temporary;
}

void FlushFolder(const std::string& folder) {
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string WriteTarget(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        return path;
    }
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    WriteFileAtomically(path, std::span<const std::string_view>(&bytes, 1));
}

void WriteFileAtomically(const std::string& path, std::span<const std::string_view> bytes) {
    const std::string target = WriteTarget(path);
    if (WriteProtected(FolderOf(target)) ||
        (access(target.c_str(), F_OK) == 0 && WriteProtected(target))) {
        Refuse(path);
    }
    const std::string temporary = WriteTemporary(target, bytes);
    if (temporary.empty()) {
        Refuse(path);
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        Refuse(path);
    }
    FlushFolder(FolderOf(target));  // the rename itself reaches the disk with the folder
}

bool CreateFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string target = WriteTarget(path);
    if (WriteProtected(FolderOf(target))) {
        Refuse(path);
    }
    const std::string temporary =
        WriteTemporary(target, std::span<const std::string_view>(&bytes, 1));
    if (temporary.empty()) {
        Refuse(path);
    }
    // Unlike a rename, a link refuses a name that is taken.
    const bool made = link(temporary.c_str(), target.c_str()) == 0;
    const int error = errno;
    unlink(temporary.c_str());
    if (!made && error != EEXIST) {
        Refuse(path);
    }
    FlushFolder(FolderOf(target));
    return made;
}
