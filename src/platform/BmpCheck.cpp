#include "platform/BmpCheck.h"

#include <fstream>

namespace {

constexpr std::size_t FileHeaderBytes = 14;
constexpr std::uint32_t CoreHeaderBytes = 12;  // OS/2 1.x: 16-bit width and height
constexpr std::uint64_t RlePixelsPerByte = 256;

// Compression codes of the info header.
constexpr std::uint32_t Rgb = 0;
constexpr std::uint32_t Rle8 = 1;
constexpr std::uint32_t Rle4 = 2;
constexpr std::uint32_t Bitfields = 3;
constexpr std::uint32_t AlphaBitfields = 6;

std::uint32_t Unsigned(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

struct Promise {
    std::uint64_t width = 0;
    std::uint64_t height = 0;  // rows, whichever way they run
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = Rgb;
};

// The info header sizes the decoder knows. It reads 40, 64 (OS/2 2.x), 108 and 124 by the
// Windows layout (32-bit width and height); any other size it reads by the OS/2 1.x layout of a
// 12-byte header (16-bit width and height), so a size of 52 or 56 would be checked here by one
// layout and decoded by another: a 64-byte file then opened as 16384 x 16384. Only these sizes
// are let through.
bool WindowsLayout(std::uint32_t headerBytes) {
    return headerBytes == 40 || headerBytes == 64 || headerBytes == 108 || headerBytes == 124;
}

// Reads the info header; false when the file is too short for it or its size is not one the
// decoder reads by the layout of that size.
bool ReadPromise(std::string_view head, std::uint64_t fileSize, Promise& promise) {
    if (head.size() < FileHeaderBytes + 4) {
        return false;
    }
    const std::uint32_t headerBytes = Unsigned(head, FileHeaderBytes, 4);
    const bool core = headerBytes == CoreHeaderBytes;
    if (!core && !WindowsLayout(headerBytes)) {
        return false;
    }
    const std::size_t needed = FileHeaderBytes + (core ? CoreHeaderBytes : 20);
    if (head.size() < needed || fileSize < FileHeaderBytes + headerBytes) {
        return false;
    }
    const std::size_t at = FileHeaderBytes + 4;
    if (core) {
        // Signed, as the decoder reads them: a negative height is a top-down bitmap.
        const auto width = static_cast<std::int16_t>(Unsigned(head, at, 2));
        const auto height = static_cast<std::int16_t>(Unsigned(head, at + 2, 2));
        promise.width = width > 0 ? static_cast<std::uint64_t>(width) : 0;
        promise.height = static_cast<std::uint64_t>(height < 0 ? -height : height);
        promise.bitsPerPixel = Unsigned(head, at + 6, 2);
        return true;
    }
    const auto width = static_cast<std::int32_t>(Unsigned(head, at, 4));
    const auto height = static_cast<std::int32_t>(Unsigned(head, at + 4, 4));
    promise.width = width > 0 ? static_cast<std::uint64_t>(width) : 0;
    promise.height = height < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(height))
                                : static_cast<std::uint64_t>(height);
    promise.bitsPerPixel = Unsigned(head, at + 10, 2);
    promise.compression = Unsigned(head, at + 12, 4);
    return true;
}

// The file's size and its first BmpHeadBytes bytes; false when it cannot be opened.
bool ReadHead(const std::string& path, std::string& head, std::uint64_t& size) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        return false;
    }
    size = static_cast<std::uint64_t>(file.tellg());
    head.assign(BmpHeadBytes, '\0');
    file.seekg(0);
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    return true;
}

bool UncompressedDepth(std::uint32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

bool BmpPromisesMoreThanItHolds(std::string_view head, std::uint64_t fileSize) {
    if (head.substr(0, 2) != "BM") {
        return false;
    }
    Promise promise;
    if (!ReadPromise(head, fileSize, promise)) {
        return true;
    }
    if (promise.width == 0 || promise.height == 0) {
        return false;
    }
    const std::uint64_t pixelOffset = Unsigned(head, 10, 4);
    const std::uint64_t pixelBytes = fileSize > pixelOffset ? fileSize - pixelOffset : 0;
    switch (promise.compression) {
        case Rle8:
        case Rle4:
            // At most 2^32 x 2^31 pixels: the product fits in 64 bits.
            return promise.width * promise.height > RlePixelsPerByte * pixelBytes;
        case Rgb:
        case Bitfields:
        case AlphaBitfields: {
            if (!UncompressedDepth(promise.bitsPerPixel)) {
                return false;
            }
            const std::uint64_t rowBits = promise.width * promise.bitsPerPixel;
            const std::uint64_t stride = (rowBits + 31) / 32 * 4;
            const std::uint64_t lastRow = (rowBits + 7) / 8;
            // Divided first: rows times stride may pass 64 bits for a header of lies.
            if (promise.height - 1 > pixelBytes / stride) {
                return true;
            }
            return (promise.height - 1) * stride + lastRow > pixelBytes;
        }
        default:
            return false;
    }
}

bool BmpFilePromisesMoreThanItHolds(const std::string& path) {
    std::string head;
    std::uint64_t size = 0;
    return ReadHead(path, head, size) && BmpPromisesMoreThanItHolds(head, size);
}

std::optional<BmpSize> BmpFileSize(const std::string& path) {
    std::string head;
    std::uint64_t size = 0;
    Promise promise;
    if (!ReadHead(path, head, size) || head.substr(0, 2) != "BM" ||
        !ReadPromise(head, size, promise) || BmpPromisesMoreThanItHolds(head, size) ||
        promise.width == 0 || promise.height == 0) {
        return std::nullopt;
    }
    return BmpSize{static_cast<std::int64_t>(promise.width),
                   static_cast<std::int64_t>(promise.height)};
}
