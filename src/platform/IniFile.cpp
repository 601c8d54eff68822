#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/AtomicFile.h"

namespace {

[[noreturn]] void Refuse(const std::string& fullPath) {
    throw std::runtime_error("Unable to write to " + fullPath);
}

std::string FullPath(const std::string& path) {
    if (path.starts_with('/')) {
        return path;
    }
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
        return path;
    }
    return std::string(cwd) + "/" + path;
}

// Refuses what `mode` says is no regular file, naming what it is.
void CheckKind(mode_t mode, const std::string& shownPath) {
    if (S_ISREG(mode)) {
        return;
    }
    const char* what = S_ISDIR(mode)    ? "a folder"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                                        : "no regular file";
    throw NotASettingsFile(shownPath + " is " + what + ", not a settings file");
}

// The whole file, or nullopt when there is none; throws NotASettingsFile for anything but a
// regular file, std::system_error when it cannot be read. It is looked at before it is opened,
// so that a device is never opened, and opened without waiting, so that a FIFO put there
// meanwhile cannot hold the program up; what was opened is looked at again.
std::optional<std::string> ReadBytes(const std::string& path, const std::string& shownPath) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        CheckKind(st.st_mode, shownPath);
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw std::system_error(errno, std::generic_category());
    }
    std::string bytes;
    try {
        if (fstat(fd, &st) != 0) {
            throw std::system_error(errno, std::generic_category());
        }
        CheckKind(st.st_mode, shownPath);
        // One byte more than the size, so that a single read reaches the end of a file that
        // stays as it is; a file that grows meanwhile is read to its end all the same.
        std::size_t size = 0;
        bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
        for (;;) {
            if (size == bytes.size()) {
                bytes.resize(2 * bytes.size());
            }
            const ssize_t n = read(fd, bytes.data() + size, bytes.size() - size);
            if (n == 0) {
                break;
            }
            if (n < 0 && errno != EINTR) {
                throw std::system_error(errno, std::generic_category());
            }
            size += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        bytes.resize(size);
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    return bytes;
}

// flock on the folder that holds the file, for the whole read-modify-write. The folder stays
// the same object while the file in it is replaced by a rename, and locking it leaves no lock
// file behind; every process that can read the folder can take it.
class UpdateLock {
  public:
    explicit UpdateLock(const std::string& folder)
        : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(fd_);
                fd_ = -1;
            }
        }
    }
    ~UpdateLock() {
        if (fd_ >= 0) {
            close(fd_);  // releases the lock
        }
    }
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_;
};

}  // namespace

IniFile::IniFile(const std::string& path) : fullPath_(FullPath(path)) {}

void IniFile::Check() const {
    struct stat st;
    if (stat(fullPath_.c_str(), &st) == 0) {
        CheckKind(st.st_mode, fullPath_);
    }
}

IniDocument IniFile::Read() const {
    try {
        return IniDocument(ReadBytes(fullPath_, fullPath_).value_or(""));
    } catch (const std::exception&) {
        return IniDocument();  // an unreadable file reads like a missing one
    }
}

void IniFile::Update(const std::function<void(IniDocument&)>& edit) const {
    const std::string target = WriteTarget(fullPath_);
    const UpdateLock lock(FolderOf(target));
    std::string before;
    try {
        before = ReadBytes(target, fullPath_).value_or("");
    } catch (const std::system_error&) {
        Refuse(fullPath_);  // writing without having read it would lose what it holds
    }
    // The document keeps the bytes it parsed: no second copy of a large file.
    IniDocument document(std::move(before));
    const char* const read = document.Source().data();
    edit(document);
    // Compared with what was read piece by piece, and written so: a large file is not held
    // once more. An edit that put another document in its place has other bytes to compare
    // with, so it is always written.
    const std::string_view source = document.Source();
    bool same = source.data() == read;
    std::size_t at = 0;
    document.WriteBytes([&](std::string_view piece) {
        same =
            same && piece.size() <= source.size() - at && source.substr(at, piece.size()) == piece;
        at += piece.size();
    });
    if (same && at == source.size()) {
        return;  // nothing changed: no write, and no refusal either
    }
    // Without the lock a concurrent update could be lost, so a lock that failed refuses too.
    if (!lock.Held()) {
        Refuse(fullPath_);
    }
    WriteFileAtomically(fullPath_, [&document](const std::function<void(std::string_view)>& put) {
        document.WriteBytes(put);
    });
}
