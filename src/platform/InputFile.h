#pragma once
// Reading a whole input that a user names: a file, or standard input for "-" (the convention of
// every command-line tool), so that a program can stand in a pipe.

#include <iterator>
#include <string>

// True when `path` names standard input.
inline bool IsStandardStream(const std::string& path) {
    return path == "-";
}

// Reads all of `path` (standard input for "-") into `bytes`; false when it cannot be read.
bool ReadInput(const std::string& path, std::string& bytes);

#include <cstddef>
#include <memory>
#include <string_view>

// An input read from its start on, a piece at a time, so that a large file need not be held:
// the bytes of memory, a file, or standard input for "-". What is looked at ahead stays until it
// has been read on.
class InputReader {
  public:
    explicit InputReader(std::string_view bytes) : data_(bytes) {}
    // nullptr when `path` cannot be opened.
    static std::unique_ptr<InputReader> Open(const std::string& path);
    ~InputReader();
    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

    // The bytes from here on, at least `count` of them unless the input ends before.
    std::string_view Ahead(std::size_t count);
    // True when no byte is left (reading on from the file when the piece at hand is used up).
    bool AtEnd() { return pos_ == data_.size() && !Refill(); }
    char Peek() const { return data_[pos_]; }  // only when not AtEnd()
    void Advance() { ++pos_; }
    // All bytes from here on into `bytes`; false on a read error.
    bool ReadRest(std::string& bytes);
    // Whether Rewind() can go back to the start: the input is memory or a file that can seek.
    bool CanRewind() const;
    void Rewind();
    bool Failed() const { return failed_; }  // a read went wrong; what came was cut short

  private:
    bool Refill();
    int fd_ = -1;
    bool failed_ = false;
    std::string buffer_;  // the piece read from the file (data_ views it)
    std::string_view data_;
    std::size_t pos_ = 0;
};

// An input iterator over an InputReader's bytes (for parsers that take an iterator pair); a
// default one is the end. With `toLineEnd` the bytes end before the next "\n".
class InputIterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    InputIterator() = default;
    explicit InputIterator(InputReader& input, bool toLineEnd = false)
        : input_(&input), toLineEnd_(toLineEnd) {}
    char operator*() const { return input_->Peek(); }
    InputIterator& operator++() {
        input_->Advance();
        return *this;
    }
    void operator++(int) { input_->Advance(); }
    bool operator==(const InputIterator& other) const { return Ended() == other.Ended(); }

  private:
    bool Ended() const {
        return input_ == nullptr || input_->AtEnd() || (toLineEnd_ && input_->Peek() == '\n');
    }
    InputReader* input_ = nullptr;
    bool toLineEnd_ = false;
};
