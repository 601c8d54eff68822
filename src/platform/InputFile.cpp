/*
 * Reads input through POSIX descriptors, either whole with ReadInput or through the window that
 * InputReader keeps. In the reader, data_ views the caller's memory or buffer_, and pos_ is the
 * next byte in it; a negative fd_ means memory. Ahead extends the window, ReadRest empties it and
 * Rewind starts again. Once failed_ is set it stays set, even after Rewind, and nothing more is
 * read from the descriptor.
 */
#include "platform/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {
// Appends the rest of `fd` to `bytes`. A regular file's bytes go into one buffer of its size; a
// pipe's grow the buffer as they come.
bool ReadAll(int fd, std::string& bytes) {
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        // The size only saves regrowing: the loop below still reads until read returns 0, so a
        // file that has grown is taken whole.
        bytes.reserve(std::max(bytes.size(), static_cast<std::size_t>(info.st_size)) + 1);
    }
    constexpr std::size_t kChunk = 1 << 16;
    std::unique_ptr<char[]> piece(new char[kChunk]);
    while (true) {
        const ssize_t got = read(fd, piece.get(), kChunk);
        // A signal came before any byte did, which is no error, so the read is tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        bytes.append(piece.get(), static_cast<std::size_t>(got));
    }
}
}  // namespace

bool ReadInput(const std::string& path, std::string& bytes) {
    bytes.clear();
    if (IsStandardStream(path)) {
        const bool read = ReadAll(STDIN_FILENO, bytes);
        if (!read) {
            bytes.clear();
        }
        return read;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool read = ReadAll(fd, bytes);
    close(fd);
    if (!read) {
        bytes.clear();
    }
    return read;
}

namespace {
constexpr std::size_t kPiece = 1 << 16;
}  // namespace

std::unique_ptr<InputReader> InputReader::Open(const std::string& path) {
    const int fd = IsStandardStream(path) ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    // The reader starts with an empty view, so nothing is read before the first look ahead.
    auto reader = std::make_unique<InputReader>(std::string_view());
    reader->fd_ = fd;
    return reader;
}

InputReader::~InputReader() {
    // Standard input is left open, and a memory reader has no descriptor to close.
    if (fd_ > STDIN_FILENO) {
        close(fd_);
    }
}

bool InputReader::Refill() {
    return Ahead(1).size() > 0;
}

// With 3 bytes left and 10 asked for, the 3 are kept and pieces are added until there are 10 or
// the input ends. A refill replaces buffer_, so views returned earlier are then no longer valid.
std::string_view InputReader::Ahead(std::size_t count) {
    if (data_.size() - pos_ >= count || fd_ < 0 || failed_) {
        return data_.substr(pos_);
    }
    // What is left moves to the front of the buffer, and pieces more are read after it.
    std::string kept(data_.substr(pos_));
    std::unique_ptr<char[]> piece(new char[kPiece]);
    while (kept.size() < count) {
        ssize_t got;
        do {
            got = read(fd_, piece.get(), kPiece);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            failed_ = got < 0;
            break;
        }
        kept.append(piece.get(), static_cast<std::size_t>(got));
    }
    buffer_ = std::move(kept);
    data_ = buffer_;
    pos_ = 0;
    return data_;
}

bool InputReader::ReadRest(std::string& bytes) {
    // The bytes already looked at come first, and they must be copied before buffer_, which data_
    // may view, is cleared.
    bytes.assign(data_.substr(pos_));
    pos_ = data_.size();
    if (fd_ < 0 || failed_) {
        return !failed_;
    }
    buffer_.clear();
    data_ = buffer_;
    pos_ = 0;
    failed_ = !ReadAll(fd_, bytes);
    return !failed_;
}

bool InputReader::CanRewind() const {
    struct stat info {};
    return fd_ < 0 || (fstat(fd_, &info) == 0 && S_ISREG(info.st_mode));
}

void InputReader::Rewind() {
    if (fd_ < 0) {
        // Memory stays in data_ throughout, so moving the position back is enough.
        pos_ = 0;
        return;
    }
    if (lseek(fd_, 0, SEEK_SET) != 0) {
        failed_ = true;
    }
    buffer_.clear();
    data_ = buffer_;
    pos_ = 0;
}
