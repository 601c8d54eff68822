#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <stdexcept>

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

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno != EINTR) {
            return false;
        }
        bytes.remove_prefix(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    return true;
}

const std::string TemporaryMark = ".tmp";

// A name in the target's folder that no other writer uses at the same time: the process id
// tells processes apart, the counter the writes of one process.
std::string TemporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return target + TemporaryMark + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// The process id in a temporary name of ours for `base` ("<base>.tmp<pid>-<n>"), or 0.
pid_t TemporaryOwner(std::string_view name, const std::string& base) {
    if (!name.starts_with(base) || !name.substr(base.size()).starts_with(TemporaryMark)) {
        return 0;
    }
    name.remove_prefix(base.size() + TemporaryMark.size());
    pid_t pid = 0;
    const auto [afterPid, pidError] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (pidError != std::errc() || afterPid == name.data() + name.size() || *afterPid != '-') {
        return 0;
    }
    const std::string_view count(afterPid + 1, name.data() + name.size() - afterPid - 1);
    unsigned n = 0;
    const auto [end, countError] = std::from_chars(count.data(), count.data() + count.size(), n);
    return countError == std::errc() && end == count.data() + count.size() && !count.empty() ? pid
                                                                                             : 0;
}

// A process killed between making its temporary file and renaming it leaves the file behind,
// as large as the file it was to replace: such files of processes that no longer run go. A
// process that runs (or that this user may not signal) keeps its own.
void RemoveStaleTemporaries(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR* folder = opendir(FolderOf(target).c_str());
    if (folder == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(folder)) {
        const pid_t owner = TemporaryOwner(entry->d_name, base);
        struct stat st;
        if (owner > 0 && owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH &&
            fstatat(dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode)) {
            unlinkat(dirfd(folder), entry->d_name, 0);
        }
    }
    closedir(folder);
}

// Writes the new content, with the old file's permission bits, into a new temporary file and
// flushes it to disk. Returns the temporary name, or "" on failure (and then leaves none).
std::string WriteTemporary(const std::string& target, const BytePieces& pieces) {
    const std::string temporary = TemporaryName(target);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return "";
    }
    bool ok = true;
    struct stat old;
    if (stat(target.c_str(), &old) == 0) {
        ok = fchmod(fd, old.st_mode & 07777) == 0;
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only the owner may give a file away; the mode bits above are kept in any case.
        }
    }
    // Small pieces are gathered into writes of a useful size.
    constexpr std::size_t kBuffer = std::size_t{1} << 16;
    std::string buffer;
    buffer.reserve(kBuffer);
    const auto flush = [&] {
        ok = ok && WriteAll(fd, buffer);
        buffer.clear();
    };
    try {
        pieces([&](std::string_view piece) {
            if (buffer.size() + piece.size() > kBuffer) {
                flush();
            }
            if (piece.size() >= kBuffer) {
                ok = ok && WriteAll(fd, piece);
            } else {
                buffer += piece;
            }
        });
    } catch (...) {
        close(fd);
        unlink(temporary.c_str());
        throw;
    }
    flush();
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(temporary.c_str());
        return "";
    }
    return temporary;
}

void FsyncFolder(const std::string& folder) {
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

std::atomic<FolderFlush> g_flush{FsyncFolder};

// The target of a write to `path`, refused when it cannot be written; the temporary file for it
// is written. Returns the target and the temporary name.
std::pair<std::string, std::string> Prepare(const std::string& path, const BytePieces& pieces,
                                            bool replacing) {
    const std::string target = WriteTarget(path);
    struct stat st;
    const bool exists = lstat(target.c_str(), &st) == 0;
    if ((exists && S_ISLNK(st.st_mode)) ||  // a loop of symbolic links
        WriteProtected(FolderOf(target)) || (replacing && exists && WriteProtected(target))) {
        Refuse(path);
    }
    RemoveStaleTemporaries(target);
    std::string temporary = WriteTemporary(target, pieces);
    if (temporary.empty()) {
        Refuse(path);
    }
    return {target, std::move(temporary)};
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
    std::string target = path;
    // As many links as the system itself follows; a longer chain is a loop and stays as it is.
    for (int followed = 0; followed < 40; ++followed) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return target;
        }
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t length = readlink(target.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) >= link.size()) {
            return target;  // changed meanwhile: the write refuses it
        }
        link.resize(static_cast<std::size_t>(length));
        target = link.starts_with('/') ? link : FolderOf(target) + "/" + link;
    }
    return target;
}

namespace {
BytePieces OnePiece(std::string_view bytes) {
    return [bytes](const std::function<void(std::string_view)>& put) { put(bytes); };
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    WriteFileAtomically(path, OnePiece(bytes));
}

void WriteFileAtomically(const std::string& path, const BytePieces& pieces) {
    const auto [target, temporary] = Prepare(path, pieces, true);
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        Refuse(path);
    }
    g_flush.load()(FolderOf(target));
}

bool CreateFileAtomically(const std::string& path, std::string_view bytes) {
    const auto [target, temporary] = Prepare(path, OnePiece(bytes), false);
    // Unlike a rename, a link refuses a name that is taken.
    const bool made = link(temporary.c_str(), target.c_str()) == 0;
    const int error = errno;
    unlink(temporary.c_str());
    if (!made && error != EEXIST) {
        Refuse(path);
    }
    if (made) {
        g_flush.load()(FolderOf(target));
    }
    return made;
}

FolderFlush SetFolderFlush(FolderFlush flush) {
    return g_flush.exchange(flush);
}
