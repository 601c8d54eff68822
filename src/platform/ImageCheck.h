#pragma once
// What a map file is, told from its first bytes rather than its name, and a check of its
// headers against its size, made before any decoder allocates the pixels they promise. A
// truncated file, or one whose header claims far more pixels than the file could encode, is
// refused at once instead of costing gigabytes; a file that is no picture is named for what it
// is ("a PDF document"), so that the user learns why it does not open.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The picture formats a map may be in, and Unknown for every other file.
enum class MapFormat { Unknown, Bmp, Png, Jpeg, Tiff, Gif, WebP };

// What the first bytes of a file say it is.
struct FileKind {
    MapFormat Format = MapFormat::Unknown;
    // For a map format, the image reader's format name ("bmp", "png", "jpeg", "tiff", "gif",
    // "webp"); empty otherwise.
    std::string Reader;
    // What the file is, for messages: "a PNG image", "a PDF document", "a text file", or, for a
    // file of no kind recognised, "not an image in any format that can be loaded".
    std::string Description;
    // A picture, of a map format or not.
    bool Picture = false;
    // True for a map format; false for the pictures that are not maps (a JPEG 2000 image, an
    // SVG drawing) and for every file that is no picture.
    bool IsMap() const { return Format != MapFormat::Unknown; }
};

// How many leading bytes SniffFileKind and the header checks look at; a shorter head (a short
// file) is read as far as it goes.
inline constexpr std::size_t ImageHeadBytes = 4096;

// The kind of a file whose first bytes are `head` (at most ImageHeadBytes of them).
FileKind SniffFileKind(std::string_view head);

// The file-name extensions, in lower case and without the dot, that name each map format.
// A name with another extension (or none) names no format.
MapFormat FormatOfExtension(std::string_view extension);

// The extension a file of `format` is named with ("bmp", "png", "jpg", "tif", "gif", "webp").
std::string_view UsualExtension(MapFormat format);

// Why the map file at `path` (the file system's bytes) cannot be loaded, as the part of the
// message after "Cannot load the picture "...": ", or empty when it may be handed to the image
// reader `kind.Reader`. `readerInstalled` tells whether that reader is there; `extension` is the
// file name's extension (any case, no dot, possibly empty). Refused, each with its reason:
// - a file that is missing, empty or unreadable;
// - a file that is no map picture, named for what it is;
// - a map picture whose name ends in the extension of another map format (a PNG named .bmp),
//   because the other programs that open it by its name would then misread it;
// - a map picture without its reader;
// - headers that promise more than the file holds (see PromisesMoreThanItHolds).
std::string WhyMapFileCannotLoad(const std::string& path, std::string_view extension,
                                 const FileKind& kind, bool readerInstalled);

// Reads up to `count` bytes of a file from byte `offset` on; fewer at its end, none past it.
using ReadBytesAt = std::function<std::string(std::uint64_t offset, std::size_t count)>;

// True when the headers of a file of `fileSize` bytes, read through `read`, say the file is
// truncated or promise more pixels than it can hold:
// - BMP: BmpPromisesMoreThanItHolds;
// - PNG: no IHDR chunk, a width or height of 0 or above 2^31 - 1, rows that even deflate at its
//   highest ratio could not fit into the file, or no IEND chunk near the end;
// - JPEG: no frame header before the scan, a width or height of 0, a sequential frame with
//   more pixels than its entropy code can fit into the file, or no end-of-image marker near
//   the end;
// - TIFF: a first directory outside the file, a width or height of 0, a strip or tile that ends
//   beyond the end of the file, uncompressed pixels that do not fit into the file, or LZW,
//   Deflate or PackBits pixels beyond their codes' highest ratio;
// - GIF: a screen of 0 pixels, or a file that does not end with the trailer;
// - WebP: a RIFF size beyond the end of the file.
// A header this check does not understand is left to the decoder.
bool PromisesMoreThanItHolds(MapFormat format, const ReadBytesAt& read, std::uint64_t fileSize);
