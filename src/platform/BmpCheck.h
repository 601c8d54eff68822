#pragma once
// A check of a BMP file's headers against its size, made before any decoder allocates the
// pixels they promise: a truncated file, or one whose header claims far more pixels than the
// file could encode, is refused at once instead of costing gigabytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// True when the headers at the start of a file of `fileSize` bytes (`head`: its first bytes,
// at least the file header and the info header, or the whole file when it is shorter) promise
// more than the file holds:
// - a file that starts with "BM" but is too short for its own headers, or whose info header has
//   a size other than 12, 40, 64, 108 or 124 bytes (the decoder would read it by another
//   layout than its size says);
// - uncompressed pixels (BI_RGB, BI_BITFIELDS, BI_ALPHABITFIELDS at 1, 4, 8, 16, 24 or 32 bits)
//   whose rows, each padded to 4 bytes, do not all fit between the pixel offset and the end of
//   the file (the last row's padding may be missing);
// - RLE8 or RLE4 pixels beyond 256 per byte after the pixel offset, RLE's own limit.
// Anything else (no "BM", other compressions or depths, no pixels at all) is left to the
// decoder, which refuses what it cannot read. Heights may be negative (top-down rows).
bool BmpPromisesMoreThanItHolds(std::string_view head, std::uint64_t fileSize);

// The same for the file at `path` (the file system's bytes). A file that cannot be opened is
// left to the decoder too.
bool BmpFilePromisesMoreThanItHolds(const std::string& path);

// The width and height in pixels that the BMP file at `path` holds, as the decoder will read
// them; nothing when it is no BMP, cannot be opened, or promises more than it holds.
struct BmpSize {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
};
std::optional<BmpSize> BmpFileSize(const std::string& path);

// How many leading bytes of a file BmpPromisesMoreThanItHolds looks at.
inline constexpr std::size_t BmpHeadBytes = 54;
