#pragma once
// Taking a harness's input apart into the fields it is made of.

#include <algorithm>
#include <cstdint>
#include <string_view>

// A field given as one length byte and that many bytes (fewer where the input ends first), taken
// off the front of `input`; empty when nothing is left.
inline std::string_view Take(std::string_view& input) {
    if (input.empty()) {
        return {};
    }
    const std::size_t length =
        std::min<std::size_t>(static_cast<unsigned char>(input[0]), input.size() - 1);
    const std::string_view field = input.substr(1, length);
    input.remove_prefix(1 + length);
    return field;
}

// One byte taken off the front of `input`; 0 when nothing is left.
inline std::uint8_t TakeByte(std::string_view& input) {
    if (input.empty()) {
        return 0;
    }
    const auto byte = static_cast<std::uint8_t>(input[0]);
    input.remove_prefix(1);
    return byte;
}
