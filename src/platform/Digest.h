#pragma once
// A 64-bit digest of a sequence of texts, for telling whether what was read before is still
// what a file holds without keeping a copy of it. Each text goes in with its length, so that no
// two different sequences run together into the same stream of bytes. Not for security: a
// digest from one run is compared only with another from the same program.

#include <cstdint>
#include <cstring>
#include <string_view>

class Digest {
  public:
    void Add(std::string_view text) {
        Step(text.size());
        // Eight bytes at a time where they fill a word, then the rest one by one.
        for (; text.size() >= sizeof(std::uint64_t); text.remove_prefix(sizeof(std::uint64_t))) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data(), sizeof word);
            Step(word);
        }
        for (const char c : text) {
            Step(static_cast<unsigned char>(c));
        }
    }
    std::uint64_t Value() const { return value_; }

  private:
    // A multiply as in FNV-1a, then the high bits folded down, so that every byte reaches
    // every bit of the digest.
    void Step(std::uint64_t word) {
        value_ = (value_ ^ word) * 1099511628211ull;
        value_ ^= value_ >> 29;
    }
    std::uint64_t value_ = 14695981039346656037ull;
};
