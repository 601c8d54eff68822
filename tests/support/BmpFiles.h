#pragma once
// Writes BMP files the way map tools do, for tests and benchmarks: 1, 4, 8 and 24 bits per
// pixel, uncompressed or RLE8/RLE4 encoded, of a map-like picture (large flat areas crossed by
// thin lines) or any picture a function gives. Plain C++, no toolkit.

#include <cstdint>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bmp {

enum class Compression : std::uint32_t { None = 0, Rle8 = 1, Rle4 = 2 };

struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bits = 24;  // 1, 4, 8 or 24
    Compression compression = Compression::None;
    // Fills `pixels` (width values) with row y (row 0 at the top): palette indexes, or
    // 0xRRGGBB at 24 bits.
    std::function<void(std::int32_t y, std::vector<std::uint32_t>& pixels)> row;
};

// A map-like picture: land and sea in blocks of 700 pixels, a one-pixel border every 250.
inline std::uint32_t MapLike(std::int32_t x, std::int32_t y, std::uint16_t bits) {
    const bool line = x % 250 == 0 || y % 250 == 0;
    const std::uint32_t area = ((x / 700) + (y / 700)) % 2;
    if (bits == 24) {
        return line ? 0x202020u : (area ? 0xf0e8c8u : 0x9cc8f0u);
    }
    const std::uint32_t colours = bits == 1 ? 2 : (bits == 4 ? 16 : 256);
    return line ? 0 : (area ? colours - 1 : colours / 2);
}

namespace detail {

inline void Put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// One row as RLE runs of at most 255 pixels of one index, then the end-of-line code.
inline void EncodeRow(std::string& out, const Picture& picture,
                      const std::vector<std::uint32_t>& pixels) {
    const bool four = picture.compression == Compression::Rle4;
    std::int32_t x = 0;
    while (x < picture.width) {
        const std::uint32_t index = pixels[x];
        std::int32_t run = 1;
        while (x + run < picture.width && run < 255 && pixels[x + run] == index) {
            ++run;
        }
        out += static_cast<char>(run);
        out += static_cast<char>(four ? ((index & 15) << 4) | (index & 15) : index & 255);
        x += run;
    }
    out += '\0';
    out += '\0';
}

inline void PackRow(std::string& out, const Picture& picture,
                    const std::vector<std::uint32_t>& pixels) {
    const std::size_t start = out.size();
    if (picture.bits == 24) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            Put(out, pixels[x], 3);
        }
    } else {
        const int perByte = 8 / picture.bits;
        for (std::int32_t x = 0; x < picture.width; x += perByte) {
            std::uint32_t byte = 0;
            for (int i = 0; i < perByte; ++i) {
                const std::uint32_t index = x + i < picture.width ? pixels[x + i] : 0;
                byte |= (index & ((1u << picture.bits) - 1)) << (8 - picture.bits * (i + 1));
            }
            out += static_cast<char>(byte);
        }
    }
    while ((out.size() - start) % 4 != 0) {
        out += '\0';
    }
}

}  // namespace detail

// The whole file, rows stored bottom-up as most writers do.
inline std::string Bytes(const Picture& picture) {
    const std::uint32_t colours = picture.bits == 24 ? 0 : 1u << picture.bits;
    std::string pixels;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(picture.width));
    std::vector<std::uint32_t> previous;
    std::string encoded;
    for (std::int32_t y = picture.height - 1; y >= 0; --y) {
        picture.row(y, row);
        if (row != previous) {  // most rows of a map repeat the one before
            encoded.clear();
            if (picture.compression == Compression::None) {
                detail::PackRow(encoded, picture, row);
            } else {
                detail::EncodeRow(encoded, picture, row);
            }
            previous = row;
        }
        pixels += encoded;
    }
    if (picture.compression != Compression::None) {
        pixels += '\0';
        pixels += '\1';  // end of bitmap
    }
    const std::uint32_t offset = 14 + 40 + 4 * colours;
    std::string out = "BM";
    detail::Put(out, offset + static_cast<std::uint32_t>(pixels.size()), 4);
    detail::Put(out, 0, 4);
    detail::Put(out, offset, 4);
    detail::Put(out, 40, 4);
    detail::Put(out, static_cast<std::uint32_t>(picture.width), 4);
    detail::Put(out, static_cast<std::uint32_t>(picture.height), 4);
    detail::Put(out, 1, 2);
    detail::Put(out, picture.bits, 2);
    detail::Put(out, static_cast<std::uint32_t>(picture.compression), 4);
    detail::Put(out, static_cast<std::uint32_t>(pixels.size()), 4);
    detail::Put(out, 2835, 4);  // 72 dots per inch
    detail::Put(out, 2835, 4);
    detail::Put(out, colours, 4);
    detail::Put(out, 0, 4);
    for (std::uint32_t i = 0; i < colours; ++i) {  // a grey ramp
        const std::uint32_t grey = colours > 1 ? i * 255 / (colours - 1) : 0;
        detail::Put(out, grey * 0x010101u, 4);
    }
    return out + pixels;
}

inline void Write(const std::string& path, const Picture& picture) {
    std::ofstream file(path, std::ios::binary);
    const std::string bytes = Bytes(picture);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

// A map-like picture of the given size and depth.
inline Picture MapPicture(std::int32_t width, std::int32_t height, std::uint16_t bits,
                          Compression compression = Compression::None) {
    return Picture{width, height, bits, compression,
                   [bits](std::int32_t y, std::vector<std::uint32_t>& pixels) {
                       for (std::size_t x = 0; x < pixels.size(); ++x) {
                           pixels[x] = MapLike(static_cast<std::int32_t>(x), y, bits);
                       }
                   }};
}

}  // namespace bmp
