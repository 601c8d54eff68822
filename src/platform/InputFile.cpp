#include "platform/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {
bool ReadAll(int fd, std::string& bytes) {
    struct stat info {};
    // A regular file is read in one piece of its size; a pipe grows the buffer as it fills.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size) + 1);
    }
    constexpr std::size_t kChunk = 1 << 16;
    std::size_t size = 0;
    while (true) {
        if (bytes.capacity() - size < kChunk) {
            bytes.reserve(bytes.capacity() + std::max(bytes.capacity() / 2, kChunk));
        }
        bytes.resize(bytes.capacity());
        const ssize_t got = read(fd, bytes.data() + size, bytes.size() - size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            bytes.clear();
            return false;
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    bytes.resize(size);
    return true;
}
}  // namespace

bool ReadInput(const std::string& path, std::string& bytes) {
    bytes.clear();
    if (IsStandardStream(path)) {
        return ReadAll(STDIN_FILENO, bytes);
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool read = ReadAll(fd, bytes);
    close(fd);
    return read;
}
