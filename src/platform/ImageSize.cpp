/*
 * Decodes only fixed byte offsets: the file function reads a small prefix and hands it to the
 * header function, which picks a format by signature, and both formats pass their sizes through
 * one range check.
 */
#include "platform/ImageSize.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {
std::uint32_t Little(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    // Runs from the last byte down, so the first ends up lowest: 0C 00 00 00 gives 12.
    for (std::size_t k = count; k-- > 0;) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
    }
    return value;
}

std::uint32_t Big(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
    }
    return value;
}

std::optional<std::pair<int, int>> Positive(long long width, long long height) {
    // The upper bound keeps the casts below lossless; a PNG width of 0x80000000 is refused.
    if (width <= 0 || height <= 0 || width > 0x7fffffff || height > 0x7fffffff) {
        return std::nullopt;
    }
    return std::pair<int, int>(static_cast<int>(width), static_cast<int>(height));
}
}  // namespace

std::optional<std::pair<int, int>> ImageSizeFromHeader(std::string_view head) {
    if (head.size() >= 26 && head.substr(0, 2) == "BM") {
        if (Little(head, 14, 4) == 12) {  // the OS/2 core header: 16-bit width and height
            return Positive(Little(head, 18, 2), Little(head, 20, 2));
        }
        const auto height = static_cast<std::int32_t>(Little(head, 22, 4));  // < 0: top-down
        // llabs widens first, so a height of -2147483648 becomes 2147483648 without overflow and
        // is then refused.
        return Positive(static_cast<std::int32_t>(Little(head, 18, 4)), std::llabs(height));
    }
    if (head.size() >= 24 && head.substr(0, 8) == "\x89PNG\r\n\x1a\n" &&
        head.substr(12, 4) == "IHDR") {
        return Positive(Big(head, 16), Big(head, 20));
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>> ImageFileSize(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char head[32];
    // A file shorter than the buffer fails this read, but gcount still tells how many bytes
    // arrived; 0 if it did not open.
    file.read(head, sizeof head);
    return ImageSizeFromHeader(std::string_view(head, static_cast<std::size_t>(file.gcount())));
}
