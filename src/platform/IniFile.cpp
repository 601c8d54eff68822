#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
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

// The whole file, or nullopt when there is none; throws when it exists but cannot be read.
// The bytes go straight into a buffer of the file's size that is not filled first, so they are
// copied once; a file that grows meanwhile is read to its end all the same.
std::optional<IniDocument::ReadBuffer> ReadBytes(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw std::system_error(errno, std::generic_category());
    }
    struct stat st;
    // One byte more than the size, so that a single read reaches the end of a file that stays
    // as it is, and the next read sees it.
    std::size_t capacity =
        fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 65536;
    IniDocument::ReadBuffer buffer{std::make_unique_for_overwrite<char[]>(capacity), 0};
    for (;;) {
        if (buffer.size == capacity) {
            capacity *= 2;
            auto larger = std::make_unique_for_overwrite<char[]>(capacity);
            std::memcpy(larger.get(), buffer.data.get(), buffer.size);
            buffer.data = std::move(larger);
        }
        const ssize_t n = read(fd, buffer.data.get() + buffer.size, capacity - buffer.size);
        if (n == 0) {
            break;
        }
        if (n < 0 && errno != EINTR) {
            const int error = errno;
            close(fd);
            throw std::system_error(error, std::generic_category());
        }
        buffer.size += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    close(fd);
    return buffer;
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

IniDocument IniFile::Read() const {
    try {
        return IniDocument(ReadBytes(fullPath_).value_or(IniDocument::ReadBuffer{}));
    } catch (const std::exception&) {
        return IniDocument();  // an unreadable file reads like a missing one
    }
}

void IniFile::Update(const std::function<void(IniDocument&)>& edit) const {
    const std::string target = WriteTarget(fullPath_);
    const UpdateLock lock(FolderOf(target));
    std::optional<IniDocument::ReadBuffer> before;
    try {
        before = ReadBytes(target);
    } catch (const std::system_error&) {
        Refuse(fullPath_);  // writing without having read it would lose what it holds
    }
    std::optional<IniDocument> read;
    try {
        read.emplace(std::move(before).value_or(IniDocument::ReadBuffer{}));
    } catch (const std::length_error&) {
        Refuse(fullPath_);  // too large to hold: writing it back could only lose it
    }
    IniDocument& document = *read;
    edit(document);
    if (!document.Edited()) {
        return;  // nothing changed: no write, and no refusal either
    }
    const IniDocument::Pieces after = document.BytePieces();
    if (after.Equal(document.Source())) {
        return;  // the edits cancelled out
    }
    // Without the lock a concurrent update could be lost, so a lock that failed refuses too.
    if (!lock.Held()) {
        Refuse(fullPath_);
    }
    WriteFileAtomically(fullPath_, after.views);
}
