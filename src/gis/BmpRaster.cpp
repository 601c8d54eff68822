/*
 * Decodes BMP bytes into palette indices or RGB samples, with the top row first. ReadHeader
 * validates the headers and reduces their variants to one Header; DecodeBmp then allocates zeroed
 * samples and has DecodeRle fill them from run-length data or DecodeRows from plain rows. The
 * layout functions stop after ReadHeader and decode no pixels. Fields and pixels are read through
 * the bounds-checked Reader, and refused input ends in a std::runtime_error.
 */
#include "gis/BmpRaster.h"

#include <bit>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/BmpCheck.h"

namespace {
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
// Compression codes of the info header.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitfields = 3;
constexpr std::uint32_t kAlphaBitfields = 6;
// More than any map the window opens (2 GB of 32-bit pixels): refused before allocating.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 29;

[[noreturn]] void Refuse(const std::string& name, const std::string& why) {
    throw std::runtime_error("Cannot read the map " + name + ": " + why + ".");
}

struct Reader {
    std::string_view bytes;
    const std::string& name;

    // Little-endian, at most 4 bytes: the loop starts at the last byte, so 0x36 0x04 gives 0x0436,
    // or 1078. A range past the end throws.
    std::uint32_t Unsigned(std::size_t at, std::size_t width) const {
        if (at + width > bytes.size()) {
            Refuse(name, "the file is damaged or truncated");
        }
        std::uint32_t value = 0;
        for (std::size_t i = width; i-- > 0;) {
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        }
        return value;
    }
    std::uint8_t Byte(std::size_t at) const { return static_cast<std::uint8_t>(Unsigned(at, 1)); }
};

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false;
    std::uint32_t bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t pixelOffset = 0;
    std::array<std::uint32_t, 3> masks{};  // red, green, blue of 16- and 32-bit pixels
    // Filled for 1, 4 and 8 bits only, and then never empty, so an empty palette means RGB pixels.
    std::vector<std::array<std::uint8_t, 3>> palette;
};

// The returned header has a non-zero size within kMaxPixels and a supported pair of bits and
// compression. The decoders rely on that without testing it again, so new formats must be admitted
// here first.
Header ReadHeader(const Reader& in) {
    if (in.bytes.substr(0, 2) != "BM") {
        Refuse(in.name, "it is not a BMP file");
    }
    if (BmpPromisesMoreThanItHolds(in.bytes.substr(0, BmpHeadBytes), in.bytes.size())) {
        Refuse(in.name, "the file is damaged or truncated");
    }
    Header h;
    h.pixelOffset = in.Unsigned(10, 4);
    const std::uint32_t headerBytes = in.Unsigned(kFileHeaderBytes, 4);
    const bool core = headerBytes == kCoreHeaderBytes;
    std::size_t paletteAt = kFileHeaderBytes + headerBytes;
    if (core) {
        h.width = in.Unsigned(18, 2);
        h.height = in.Unsigned(20, 2);
        h.bits = in.Unsigned(24, 2);
    } else {
        // 40 (Windows), 52 and 56 (with masks), 64 (OS/2 2.x), 108 and 124 (with colour spaces):
        // each starts with the 40 bytes of the Windows header.
        if (headerBytes != 40 && headerBytes != 52 && headerBytes != 56 && headerBytes != 64 &&
            headerBytes != 108 && headerBytes != 124) {
            Refuse(in.name, "its header of " + std::to_string(headerBytes) + " bytes is unknown");
        }
        // Signed, since a negative height marks rows stored from the top: -600 gives 600 rows and
        // topDown. INT32_MIN is refused because negating it would overflow.
        const auto width = static_cast<std::int32_t>(in.Unsigned(18, 4));
        const auto height = static_cast<std::int32_t>(in.Unsigned(22, 4));
        if (width <= 0 || height == 0 || height == INT32_MIN) {
            Refuse(in.name, "it has no pixels");
        }
        h.width = static_cast<std::uint32_t>(width);
        h.topDown = height < 0;
        h.height = static_cast<std::uint32_t>(height < 0 ? -height : height);
        h.bits = in.Unsigned(28, 2);
        h.compression = in.Unsigned(30, 4);
        if (headerBytes == 64 && h.compression > kRle4) {
            Refuse(in.name, "its OS/2 compression is not supported");  // 3 and 4 mean others there
        }
        if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
            // Offset 54 serves the short and the long headers: the masks lie just behind a 40-byte
            // header and at the same place inside a longer one.
            for (std::size_t i = 0; i < 3; ++i) {
                h.masks[i] = in.Unsigned(kFileHeaderBytes + kInfoHeaderBytes + 4 * i, 4);
            }
            if (headerBytes == kInfoHeaderBytes) {  // the masks follow the header
                paletteAt += h.compression == kBitfields ? 12 : 16;
            }
        } else if (h.bits == 16) {
            h.masks = {0x7C00, 0x03E0, 0x001F};
        } else {
            h.masks = {0xFF0000, 0x00FF00, 0x0000FF};
        }
    }
    if (h.width == 0 || h.height == 0) {
        Refuse(in.name, "it has no pixels");
    }
    // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass.
    if (static_cast<std::uint64_t>(h.width) * h.height > kMaxPixels) {
        Refuse(in.name, "it is too large");
    }
    const bool palettePixels = h.bits == 1 || h.bits == 4 || h.bits == 8;
    // RLE8 goes only with 8 bits and RLE4 only with 4, so DecodeRle can count on palette indices,
    // one byte a sample.
    const bool known = (h.compression == kRgb &&
                        (palettePixels || h.bits == 16 || h.bits == 24 || h.bits == 32)) ||
                       (h.compression == kRle8 && h.bits == 8) ||
                       (h.compression == kRle4 && h.bits == 4) ||
                       ((h.compression == kBitfields || h.compression == kAlphaBitfields) &&
                        (h.bits == 16 || h.bits == 32));
    if (!known) {
        Refuse(in.name, std::to_string(h.bits) + "-bit pixels of compression " +
                            std::to_string(h.compression) + " are not supported");
    }
    if (palettePixels) {
        const std::uint32_t entryBytes = core ? 3 : 4;
        // The 12-byte header has no colour count, and its entries lack the fourth byte. A count of
        // 0 means the full palette, and a larger one is cut to it: 300 at 8 bits becomes 256.
        std::uint32_t count = core ? 0 : in.Unsigned(46, 4);
        if (count == 0 || count > (1u << h.bits)) {
            count = 1u << h.bits;
        }
        // A palette cut short by the pixels keeps the entries that are there.
        const std::size_t end = std::min<std::size_t>(h.pixelOffset, in.bytes.size());
        for (std::uint32_t i = 0; i < count && paletteAt + (i + 1) * entryBytes <= end; ++i) {
            const std::size_t at = paletteAt + i * entryBytes;
            h.palette.push_back({in.Byte(at + 2), in.Byte(at + 1), in.Byte(at)});
        }
        if (h.palette.empty()) {
            Refuse(in.name, "its palette is missing");
        }
    }
    return h;
}

// A masked field scaled to 0..255.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
    // An absent channel is 0; going on would divide by zero.
    if (mask == 0) {
        return 0;
    }
    // The field is moved down to bit 0, then scaled with rounding. Pixel 0x4000 under mask 0x7C00
    // has value 16 of top 31, so (16 * 255 + 15) / 31 gives 132.
    const std::uint32_t shift = static_cast<std::uint32_t>(std::countr_zero(mask));
    const std::uint64_t top = mask >> shift;
    const std::uint64_t value = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>((value * 255 + top / 2) / top);
}

void DecodeRows(const Reader& in, const Header& h, RasterImage& image) {
    // Rows are padded to multiples of 4 bytes: 5 pixels of 24 bits take (120 + 31) / 32 * 4 = 16
    // bytes.
    const std::uint64_t stride = (static_cast<std::uint64_t>(h.width) * h.bits + 31) / 32 * 4;
    for (std::uint32_t row = 0; row < h.height; ++row) {
        const std::uint32_t target = h.topDown ? row : h.height - 1 - row;
        const std::size_t at = h.pixelOffset + row * stride;
        std::uint8_t* out = image.Samples.data() +
                            static_cast<std::size_t>(target) * h.width * image.BytesPerPixel();
        for (std::uint32_t column = 0; column < h.width; ++column) {
            if (image.Indexed) {
                // Indices are packed from the high bits down. At 4 bits, column 2 starts at bit 8,
                // so byte 1 is shifted by 4; column 3 takes the same byte unshifted.
                const std::uint64_t bit = static_cast<std::uint64_t>(column) * h.bits;
                const std::uint8_t byte = in.Byte(at + bit / 8);
                const unsigned shift = 8 - h.bits - static_cast<unsigned>(bit % 8);
                out[column] = static_cast<std::uint8_t>((byte >> shift) & ((1u << h.bits) - 1));
                continue;
            }
            const std::uint32_t pixelBytes = h.bits / 8;
            const std::uint32_t pixel = in.Unsigned(at + column * pixelBytes, pixelBytes);
            for (std::size_t c = 0; c < 3; ++c) {
                out[3 * column + c] = h.bits == 24
                                          ? static_cast<std::uint8_t>(pixel >> (16 - 8 * c))
                                          : Channel(pixel, h.masks[c]);
            }
        }
    }
}

// RLE8 and RLE4: runs and literal stretches, rows from the bottom; pixels the data skips keep
// index 0.
void DecodeRle(const Reader& in, const Header& h, RasterImage& image) {
    const bool four = h.compression == kRle4;
    std::size_t at = h.pixelOffset;
    std::uint32_t x = 0;
    std::uint32_t y = 0;  // rows from the bottom
    // A pixel past the row's end is dropped but still advances x: a long run does not wrap, and
    // only the codes after a zero count change y.
    auto put = [&](std::uint8_t index) {
        if (x < h.width && y < h.height) {
            image.Samples[static_cast<std::size_t>(h.height - 1 - y) * h.width + x] = index;
        }
        ++x;
    };
    // Data that stops between codes without an end mark is accepted, and the samples not reached
    // stay 0.
    while (at + 1 < in.bytes.size() && y < h.height) {
        const std::uint8_t count = in.Byte(at);
        const std::uint8_t value = in.Byte(at + 1);
        at += 2;
        if (count > 0) {
            for (std::uint32_t i = 0; i < count; ++i) {
                // A 4-bit run alternates the two halves of its byte: count 5 with 0x37 gives 3, 7,
                // 3, 7, 3.
                put(four ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F)
                         : value);
            }
        } else if (value == 0) {
            // After a zero count the second byte is a code: 0 ends the row, 1 the bitmap, 2 moves
            // right and up, and a larger one is a literal length.
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            x += in.Byte(at);
            y += in.Byte(at + 1);
            at += 2;
        } else {
            // Two 4-bit pixels share a byte, so 5 pixels take 3 bytes, and a fourth is skipped as
            // padding.
            const std::size_t dataBytes = four ? (value + 1u) / 2 : value;
            for (std::uint32_t i = 0; i < value; ++i) {
                const std::uint8_t byte = in.Byte(at + (four ? i / 2 : i));
                put(four ? static_cast<std::uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            at += dataBytes + dataBytes % 2;  // literal stretches end on a word
        }
    }
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        Refuse(path, "the file cannot be read");
    }
    if (!in.is_open()) {
        Refuse(path, "the file cannot be opened");
    }
    return bytes;
}
}  // namespace

RasterImage DecodeBmp(std::string_view bytes, const std::string& name) {
    const Reader in{bytes, name};
    const Header h = ReadHeader(in);
    RasterImage image;
    image.Width = h.width;
    image.Height = h.height;
    image.Indexed = !h.palette.empty();
    image.Palette = h.palette;
    // Indexed must be set before this, as BytesPerPixel depends on it. The zero fill is what
    // pixels skipped by run-length data keep.
    image.Samples.assign(static_cast<std::size_t>(h.width) * h.height * image.BytesPerPixel(), 0);
    if (h.compression == kRle8 || h.compression == kRle4) {
        DecodeRle(in, h, image);
    } else {
        DecodeRows(in, h, image);
    }
    return image;
}

BmpLayout ReadBmpLayout(std::string_view bytes, const std::string& name) {
    // ReadHeader passes on bytes.size() as the file's size, so `bytes` must be the whole file.
    const Header h = ReadHeader(Reader{bytes, name});
    return BmpLayout{h.width, h.height, !h.palette.empty(), h.palette};
}

RasterImage ReadBmpFile(const std::string& path) {
    return DecodeBmp(ReadWholeFile(path), path);
}

BmpLayout ReadBmpFileLayout(const std::string& path) {
    return ReadBmpLayout(ReadWholeFile(path), path);
}
