/*
 * Recognises a file by matching its head against a table of signatures, then decides in a fixed
 * order of tests whether it may be loaded as a map. The kind found by the sniffing is passed back
 * in by the caller for that decision, which ends with the header check of the format concerned.
 * Those checks work on a read callback and the file size alone, so they hold no file open and keep
 * no state between calls. Each compares the least number of bytes the promised pixels could take
 * with the bytes there are, or looks for the marks of a cut-off file, and returns true to refuse.
 */
#include "platform/ImageCheck.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <vector>

#include "platform/BmpCheck.h"

namespace {

// The bytes that open each kind of file, and what it is.
struct Signature {
    // Offset of `bytes` in the file; not 0 for containers that put a size before their type, such
    // as WebP and AVIF.
    std::size_t at;
    std::string_view bytes;
    MapFormat format;
    std::string_view reader;
    std::string_view description;
};

using namespace std::string_view_literals;

// The first match wins. An entry with MapFormat::Unknown and no reader only serves to name the
// file in a message. The sv suffix keeps the zero bytes inside a signature, which a plain C string
// would end at; the ELF literal is split because \x7f would otherwise take the E as a further hex
// digit.
constexpr std::array Signatures = {
    Signature{0, "BM"sv, MapFormat::Bmp, "bmp"sv, "a BMP image"sv},
    Signature{0, "\x89PNG\r\n\x1a\n"sv, MapFormat::Png, "png"sv, "a PNG image"sv},
    Signature{0, "\xff\xd8\xff"sv, MapFormat::Jpeg, "jpeg"sv, "a JPEG image"sv},
    Signature{0, "II*\0"sv, MapFormat::Tiff, "tiff"sv, "a TIFF image"sv},
    Signature{0, "MM\0*"sv, MapFormat::Tiff, "tiff"sv, "a TIFF image"sv},
    Signature{0, "GIF87a"sv, MapFormat::Gif, "gif"sv, "a GIF image"sv},
    Signature{0, "GIF89a"sv, MapFormat::Gif, "gif"sv, "a GIF image"sv},
    Signature{8, "WEBP"sv, MapFormat::WebP, "webp"sv, "a WebP image"sv},
    Signature{0, "%PDF"sv, MapFormat::Unknown, ""sv, "a PDF document"sv},
    Signature{0, "PK\x03\x04"sv, MapFormat::Unknown, ""sv, "a ZIP archive"sv},
    Signature{0, "\x1f\x8b"sv, MapFormat::Unknown, ""sv, "a gzip-compressed file"sv},
    Signature{0,
              "\x7f"
              "ELF"sv,
              MapFormat::Unknown, ""sv, "a program"sv},
    Signature{0, "%!PS"sv, MapFormat::Unknown, ""sv, "a PostScript document"sv},
    Signature{0, "II+\0"sv, MapFormat::Unknown, ""sv, "a BigTIFF image"sv},
    Signature{0, "MM\0+"sv, MapFormat::Unknown, ""sv, "a BigTIFF image"sv},
    Signature{4, "jP  "sv, MapFormat::Unknown, ""sv, "a JPEG 2000 image"sv},
    Signature{4, "ftypavif"sv, MapFormat::Unknown, ""sv, "an AVIF image"sv},
    Signature{4, "ftypheic"sv, MapFormat::Unknown, ""sv, "a HEIC image"sv},
    Signature{0, "8BPS"sv, MapFormat::Unknown, ""sv, "a Photoshop image"sv},
    Signature{0, "gimp xcf"sv, MapFormat::Unknown, ""sv, "a GIMP image"sv},
    Signature{0, "\0\0\1\0"sv, MapFormat::Unknown, ""sv, "an icon"sv},
};

struct Extension {
    std::string_view name;
    MapFormat format;
};
// Names must be in lower case, because FormatOfExtension lowers its argument and then compares
// exactly.
constexpr std::array Extensions = {
    Extension{"bmp", MapFormat::Bmp},   Extension{"dib", MapFormat::Bmp},
    Extension{"png", MapFormat::Png},   Extension{"jpg", MapFormat::Jpeg},
    Extension{"jpeg", MapFormat::Jpeg}, Extension{"jpe", MapFormat::Jpeg},
    Extension{"tif", MapFormat::Tiff},  Extension{"tiff", MapFormat::Tiff},
    Extension{"gif", MapFormat::Gif},   Extension{"webp", MapFormat::WebP},
};

// True for markup that holds an <svg tag within the head. An XML file of another kind opens with
// "<?xml" too, so the opening alone does not decide; without the tag it goes on to be called a
// text file.
bool StartsWithText(std::string_view head) {
    // A head of nothing but white space gives npos, which substr would throw on, so it is cut at
    // its own size and becomes empty.
    const std::string_view trimmed =
        head.substr(head.find_first_not_of(" \t\r\n") == std::string_view::npos
                        ? head.size()
                        : head.find_first_not_of(" \t\r\n"));
    for (const std::string_view markup : {"<svg"sv, "<?xml"sv, "<!DOCTYPE svg"sv}) {
        if (trimmed.substr(0, markup.size()) == markup) {
            return trimmed.find("<svg") != std::string_view::npos;
        }
    }
    return false;
}

// Text: no byte below a space but tab, line feed, form feed and carriage return (UTF-8 and
// legacy code pages alike have none there), as far as the head goes.
bool IsText(std::string_view head) {
    // The cast matters where char is signed: a byte such as 0xE9 would be negative and fail the
    // test against 0x20.
    return std::all_of(head.begin(), head.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r';
    });
}

// Lowers ASCII letters only, without the C locale, so the result is the same in every environment.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

std::string FormatName(const FileKind& kind) {
    // "a TIFF image" -> "TIFF"
    const std::string& text = kind.Description;
    // Relies on the form "article name noun": in "a TIFF image" the name starts at 2 and the next
    // space is at 6, giving 4 characters.
    const auto first = text.find(' ') + 1;
    return text.substr(first, text.find(' ', first) - first);
}

// Opens the file at its end, so that the read position is its size. `readable` tells an empty file
// from one that cannot be opened, as both give 0.
std::uint64_t FileSizeOf(const std::string& path, bool& readable) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    readable = static_cast<bool>(file);
    return readable ? static_cast<std::uint64_t>(file.tellg()) : 0;
}

// The path is copied into the function, which may therefore outlive the argument. The file is
// opened anew on each call, so calls share no position or error state.
ReadBytesAt FileReader(const std::string& path) {
    return [path](std::uint64_t offset, std::size_t count) {
        std::ifstream file(path, std::ios::binary);
        std::string bytes(count, '\0');
        file.seekg(static_cast<std::streamoff>(offset));
        file.read(bytes.data(), static_cast<std::streamsize>(count));
        // A read that meets the end of the file sets the fail state and leaves zeros in the rest
        // of the buffer. Cutting the string to gcount lets callers see a truncated file by its
        // short size.
        bytes.resize(file ? count
                          : static_cast<std::size_t>(std::max<std::streamsize>(0, file.gcount())));
        return bytes;
    };
}

}  // namespace

FileKind SniffFileKind(std::string_view head) {
    for (const Signature& signature : Signatures) {
        // The length is tested first because substr throws when the offset lies past the end of a
        // short head. RIFF also opens other files, such as WAV sound, so WebP needs both marks:
        // "RIFF" at 0 and "WEBP" at 8.
        if (head.size() >= signature.at + signature.bytes.size() &&
            head.substr(signature.at, signature.bytes.size()) == signature.bytes &&
            (signature.format != MapFormat::WebP || head.substr(0, 4) == "RIFF")) {
            const std::string_view description = signature.description;
            // Derived from the wording of the table: "a BigTIFF image" is a picture, "a PDF
            // document" is not. A new description must keep to these endings, or
            // WhyMapFileCannotLoad words its message wrongly.
            const bool picture = description.ends_with("image") || description.ends_with("icon");
            return {signature.format, std::string(signature.reader), std::string(description),
                    picture};
        }
    }
    // Must come before the text test, which an empty head would pass.
    if (head.empty()) {
        return {MapFormat::Unknown, "", "an empty file"};
    }
    // Must come before the text test as well, since an SVG drawing is itself text.
    if (StartsWithText(head)) {
        return {MapFormat::Unknown, "", "an SVG drawing", true};
    }
    if (IsText(head)) {
        return {MapFormat::Unknown, "", "a text file"};
    }
    // The leading "not " is what WhyMapFileCannotLoad looks for, to avoid ending the message in a
    // second "not an image".
    return {MapFormat::Unknown, "", "not an image in any format that can be loaded"};
}

MapFormat FormatOfExtension(std::string_view extension) {
    const std::string lower = Lower(extension);
    for (const Extension& known : Extensions) {
        if (known.name == lower) {
            return known.format;
        }
    }
    return MapFormat::Unknown;
}

// Each extension given here must lead back to the same format in FormatOfExtension; otherwise a
// user who followed the advice to rename would be refused again.
std::string_view UsualExtension(MapFormat format) {
    switch (format) {
        case MapFormat::Bmp:
            return "bmp";
        case MapFormat::Png:
            return "png";
        case MapFormat::Jpeg:
            return "jpg";
        case MapFormat::Tiff:
            return "tif";
        case MapFormat::Gif:
            return "gif";
        case MapFormat::WebP:
            return "webp";
        case MapFormat::Unknown:
            break;
    }
    return "";
}

// The tests run from the plainest reason to the most detailed, and the first that applies is
// reported. `kind` is taken as given and not sniffed again, so it must come from the same file.
std::string WhyMapFileCannotLoad(const std::string& path, std::string_view extension,
                                 const FileKind& kind, bool readerInstalled) {
    bool readable = false;
    const std::uint64_t size = FileSizeOf(path, readable);
    if (!readable) {
        return "the file does not exist or cannot be read";
    }
    if (!kind.IsMap()) {
        if (kind.Picture) {
            return "this is " + kind.Description + ", which cannot be loaded as a map";
        }
        // This description is a phrase of its own and takes no ", not an image" after it.
        if (kind.Description.rfind("not ", 0) == 0) {
            return "this is " + kind.Description;
        }
        return "this is " + kind.Description + ", not an image";
    }
    const MapFormat named = FormatOfExtension(extension);
    // An unknown or missing extension is let through, because it claims no other format. A PNG
    // named "map.bmp" is told that its name ends in ".bmp" and should end in ".png".
    if (named != MapFormat::Unknown && named != kind.Format) {
        return "this is " + kind.Description + ", but its name ends in \"." +
               std::string(extension) + "\"; rename it to end in \"." +
               std::string(UsualExtension(kind.Format)) + "\"";
    }
    if (!readerInstalled) {
        return kind.Description + ", but the " + FormatName(kind) + " reader is not installed";
    }
    // Comes last as it reads the file several times, and only a map format with a reader has
    // headers worth checking.
    if (PromisesMoreThanItHolds(kind.Format, FileReader(path), size)) {
        return "the file is damaged or truncated";
    }
    return "";
}

namespace {

// Unsigned integers of `width` bytes at `at`, little- or big-endian; 0 past the end.
std::uint64_t Little(std::string_view bytes, std::size_t at, std::size_t width) {
    // A field cut off by the end reads as 0, so callers either test the length themselves or treat
    // 0 as a refusal.
    if (at + width > bytes.size()) {
        return 0;
    }
    std::uint64_t value = 0;
    // Starts at the last byte, the highest: 0x34 0x12 gives 0x12, then 0x1234. Testing before the
    // decrement ends the loop at index 0 without an unsigned wrap.
    for (std::size_t i = width; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::uint64_t Big(std::string_view bytes, std::size_t at, std::size_t width) {
    if (at + width > bytes.size()) {
        return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// The last bytes of the file, where the end markers are.
std::string Tail(const ReadBytesAt& read, std::uint64_t fileSize) {
    // A file no longer than ImageHeadBytes is read whole; the test keeps the subtraction from
    // wrapping below 0.
    const std::uint64_t start = fileSize > ImageHeadBytes ? fileSize - ImageHeadBytes : 0;
    return read(start, static_cast<std::size_t>(fileSize - start));
}

// Deflate's highest ratio (a 258-byte match in every 2 bits is 1032 : 1), with room for the
// zlib and chunk framing of a small file.
constexpr std::uint64_t DeflateRatio = 1032;
constexpr std::uint64_t FramingBytes = 65536;
constexpr std::uint64_t MaxDimension = 0x7fffffff;

bool PngPromisesMore(const ReadBytesAt& read, std::uint64_t fileSize) {
    // 33 bytes are the 8-byte signature and the whole IHDR chunk: length 4, type 4, data 13 and
    // checksum 4. Hence the type at 12, the width at 16, the height at 20, the depth at 24 and the
    // colour type at 25.
    const std::string head = read(0, 33);
    if (head.size() < 33 || head.substr(12, 4) != "IHDR") {
        return true;
    }
    const std::uint64_t width = Big(head, 16, 4);
    const std::uint64_t height = Big(head, 20, 4);
    if (width == 0 || height == 0 || width > MaxDimension || height > MaxDimension) {
        return true;
    }
    const std::uint64_t depth = static_cast<unsigned char>(head[24]);
    // Samples per pixel by PNG colour type; 1 and 5 are not defined and have 0. With 0 channels a
    // row counts as its filter byte alone, so the check becomes loose and does not refuse on the
    // colour type itself.
    constexpr std::array<std::uint64_t, 7> Channels = {1, 0, 3, 1, 2, 0, 4};
    const auto colourType = static_cast<std::size_t>(static_cast<unsigned char>(head[25]));
    const std::uint64_t channels = colourType < Channels.size() ? Channels[colourType] : 0;
    // A filter byte and the packed pixels per row; interlacing adds a few rows' bytes at most.
    const std::uint64_t rowBytes = 1 + (width * depth * channels + 7) / 8;
    // Dividing the limit avoids a product of height and row size. For 1000 pixels of 8-bit RGB a
    // row is 1 + 3000 bytes; a file of 10000 bytes could hold (10320000 + 65536) / 3001 = 3460
    // rows, so a height of 3461 is refused.
    if (height > (DeflateRatio * fileSize + FramingBytes) / rowBytes) {
        return true;
    }
    return Tail(read, fileSize).find("IEND") == std::string::npos;
}

// A sequential JPEG spends at least two bits on each 8 x 8 block of its first component.
constexpr std::uint64_t JpegPixelsPerByte = 256;
// Bounds the walk, as each step opens and reads the file. A file with more segments than this is
// not refused.
constexpr int MaxJpegSegments = 4096;

bool JpegPromisesMore(const ReadBytesAt& read, std::uint64_t fileSize) {
    // Skips the start-of-image marker, 0xFF 0xD8, which has no length field.
    std::uint64_t at = 2;
    for (int segment = 0; segment < MaxJpegSegments; ++segment) {
        // Nine bytes reach just to the width of a frame header: marker 2, length 2, precision 1,
        // height 2, width 2. Other segments need only the first four.
        const std::string marker = read(at, 9);
        if (marker.size() < 4 || static_cast<unsigned char>(marker[0]) != 0xff) {
            return true;
        }
        const auto code = static_cast<unsigned char>(marker[1]);
        // Moving by one byte makes the second 0xFF the possible start of the marker on the next
        // round.
        if (code == 0xff) {
            ++at;  // fill byte before a marker
            continue;
        }
        // 0xC4, 0xC8 and 0xCC lie within the range of frame markers but are not frame headers:
        // they are the Huffman tables, a reserved code and the arithmetic coding conditions.
        const bool frame =
            code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc;
        if (frame) {
            const std::uint64_t height = Big(marker, 5, 2);
            const std::uint64_t width = Big(marker, 7, 2);
            if (marker.size() < 9 || width == 0 || height == 0) {
                return true;
            }
            const bool sequential = code == 0xc0 || code == 0xc1;
            // Two bits for 64 pixels make 256 pixels a byte, so 10000 bytes can hold at most
            // 2560000 pixels, or 1600 x 1600. Progressive frames are exempt, since the bound holds
            // for sequential coding only.
            if (sequential && width * height > JpegPixelsPerByte * fileSize) {
                return true;
            }
            // Entropy-coded data never holds 0xFF 0xD9: a file without it at its end is cut off.
            return Tail(read, fileSize).find("\xff\xd9") == std::string::npos;
        }
        if (code == 0xda || code == 0xd9) {
            return true;  // a scan or the end before any frame header
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // is followed by the next marker at 20.
        at += 2 + Big(marker, 2, 2);
    }
    return false;
}

// The TIFF tags the check reads, and the field types that hold them.
constexpr std::uint64_t TagWidth = 256;
constexpr std::uint64_t TagLength = 257;
constexpr std::uint64_t TagBitsPerSample = 258;
constexpr std::uint64_t TagCompression = 259;
constexpr std::uint64_t TagStripOffsets = 273;
constexpr std::uint64_t TagSamplesPerPixel = 277;
constexpr std::uint64_t TagStripByteCounts = 279;
constexpr std::uint64_t TagTileOffsets = 324;
constexpr std::uint64_t TagTileByteCounts = 325;
constexpr std::uint64_t TypeShort = 3;
constexpr std::uint64_t TypeLong = 4;
// A larger count is clipped to this, which bounds the memory one field can take; entries beyond it
// go unchecked.
constexpr std::uint64_t MaxTiffArray = 1 << 22;  // strips or tiles read for the check
constexpr std::uint64_t LzwRatio = 4096;         // a 12-bit code stands for at most 4096 bytes

// Keeps the byte order in one place, so that the code for directories and fields need not ask for
// it. It holds `read` by reference and must not outlive it.
struct TiffReader {
    const ReadBytesAt& read;
    bool little;

    std::uint64_t Number(std::string_view bytes, std::size_t at, std::size_t width) const {
        return little ? Little(bytes, at, width) : Big(bytes, at, width);
    }
};

// One field of the first directory: its values, read from the entry or from where it points.
struct TiffField {
    std::vector<std::uint64_t> values;
    bool outside = false;  // its values lie beyond the end of the file
};

// A directory entry is 12 bytes: tag at 0, type at 2, count at 4, and at 8 either the values or
// their offset in the file.
TiffField ReadTiffField(const TiffReader& tiff, std::string_view entry, std::uint64_t fileSize) {
    TiffField field;
    const std::uint64_t type = tiff.Number(entry, 2, 2);
    const std::uint64_t count = std::min(tiff.Number(entry, 4, 4), MaxTiffArray);
    // Types other than SHORT and LONG give no values and are not tested for lying outside the
    // file.
    const std::size_t width = type == TypeShort ? 2 : type == TypeLong ? 4 : 0;
    if (width == 0 || count == 0) {
        return field;
    }
    std::string values(entry.substr(8, 4));
    // Up to 4 bytes of values sit in the entry itself: two SHORTs or one LONG. Three SHORTs take 6
    // bytes, so the same 4 bytes are then an offset.
    if (count * width > 4) {
        const std::uint64_t at = tiff.Number(entry, 8, 4);
        // Tested before reading, so that a false count does not allocate for data the file cannot
        // have. The sum cannot overflow: the offset has 32 bits and the clipped size is at most
        // 2^24.
        if (at + count * width > fileSize) {
            field.outside = true;
            return field;
        }
        values = tiff.read(at, static_cast<std::size_t>(count * width));
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        field.values.push_back(tiff.Number(values, static_cast<std::size_t>(i * width), width));
    }
    return field;
}

// Divides the promised bytes by the ratio rather than multiplying the file size; rounding down
// favours the file. With LZW, 40960000 promised bytes give 10000, which a file of 10000 bytes
// passes and one of 9999 does not.
bool PixelsBeyondRatio(std::uint64_t bytesPromised, std::uint64_t compression,
                       std::uint64_t fileSize) {
    constexpr std::uint64_t None = 1;
    constexpr std::uint64_t Lzw = 5;
    constexpr std::uint64_t Deflate = 8;
    constexpr std::uint64_t OldDeflate = 32946;
    constexpr std::uint64_t PackBits = 32773;
    constexpr std::uint64_t PackBitsRatio = 64;  // 2 bytes for a run of 128
    switch (compression) {
        case None:
            return bytesPromised > fileSize;
        case Lzw:
            return bytesPromised / LzwRatio > fileSize;
        case Deflate:
        case OldDeflate:
            return bytesPromised / DeflateRatio > fileSize + FramingBytes;
        case PackBits:
            return bytesPromised / PackBitsRatio > fileSize;
        default:
            return false;  // fax and JPEG codes may shrink a page further
    }
}

bool TiffPromisesMore(const ReadBytesAt& read, std::uint64_t fileSize) {
    const std::string header = read(0, 8);
    // Anything but "II" is read as big-endian, which suffices after the sniffing has matched "II"
    // or "MM".
    const TiffReader tiff{read, header.substr(0, 2) == "II"};
    const std::uint64_t directory = tiff.Number(header, 4, 4);
    const std::string countBytes = read(directory, 2);
    const std::uint64_t entries = tiff.Number(countBytes, 0, 2);
    // Comes after the reads because a short header or count merely reads as 0. The directory must
    // fit whole before its table is read: a 2-byte count and 12 bytes for each entry.
    if (header.size() < 8 || countBytes.size() < 2 || directory + 2 + entries * 12 > fileSize) {
        return true;
    }
    const std::string table = read(directory + 2, static_cast<std::size_t>(entries * 12));
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // The starting values of these three are what TIFF assumes when the tag is absent: one bit,
    // one sample, no compression. Width and height have no default and start at 0, so a directory
    // without them is refused.
    std::uint64_t bitsPerSample = 1;
    std::uint64_t samples = 1;
    std::uint64_t compression = 1;
    std::vector<std::uint64_t> offsets;
    std::vector<std::uint64_t> counts;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::string_view entry = std::string_view(table).substr(i * 12, 12);
        const std::uint64_t tag = tiff.Number(entry, 0, 2);
        const TiffField field = ReadTiffField(tiff, entry, fileSize);
        if (field.outside) {
            return true;
        }
        // Scalar tags use the first value only; the depth of the first sample stands for all
        // samples.
        const std::uint64_t first = field.values.empty() ? 0 : field.values.front();
        switch (tag) {
            case TagWidth:
                width = first;
                break;
            case TagLength:
                height = first;
                break;
            case TagBitsPerSample:
                bitsPerSample = first;
                break;
            case TagSamplesPerPixel:
                samples = first;
                break;
            case TagCompression:
                compression = first;
                break;
            // Strips and tiles differ in tags only, so both fill the same two lists, where entry i
            // of `offsets` belongs to entry i of `counts`.
            case TagStripOffsets:
            case TagTileOffsets:
                offsets = field.values;
                break;
            case TagStripByteCounts:
            case TagTileByteCounts:
                counts = field.values;
                break;
            default:
                break;
        }
    }
    if (width == 0 || height == 0 || width > MaxDimension || height > MaxDimension) {
        return true;
    }
    for (std::size_t i = 0; i < std::min(offsets.size(), counts.size()); ++i) {
        // The offset is tested first so that the subtraction cannot wrap. In a file of 1000 bytes,
        // a strip at 900 with 200 bytes is refused, as only 100 remain.
        if (offsets[i] > fileSize || counts[i] > fileSize - offsets[i]) {
            return true;  // a strip or tile cut off by the end of the file
        }
    }
    // Rows of whole bytes; at most 2^31 x 2^31 pixels of 2^16 bits pass 64 bits only when
    // divided late, so the row is divided first.
    const std::uint64_t rowBytes =
        (width * std::min<std::uint64_t>(bitsPerSample * samples, 256) + 7) / 8;
    if (height > (std::numeric_limits<std::uint64_t>::max() / 2) / rowBytes) {
        return true;
    }
    return PixelsBeyondRatio(height * rowBytes, compression, fileSize);
}

bool GifPromisesMore(const ReadBytesAt& read, std::uint64_t fileSize) {
    const std::string head = read(0, 10);
    // The 6-byte signature is followed by the screen's width and height, two bytes each and
    // little-endian.
    if (head.size() < 10 || Little(head, 6, 2) == 0 || Little(head, 8, 2) == 0) {
        return true;
    }
    // The length test above also keeps `fileSize - 1` from wrapping on an empty file. The trailer
    // must be the very last byte here, whereas the PNG and JPEG checks search the whole tail for
    // their marks.
    const std::string last = read(fileSize - 1, 1);
    return last != ";";
}

bool WebPPromisesMore(const ReadBytesAt& read, std::uint64_t fileSize) {
    const std::string head = read(0, 12);
    // The RIFF size leaves out the 8 bytes of the tag and the size itself: a file of 1000 bytes
    // states 992. Extra bytes after the stated end are accepted.
    return head.size() < 12 || Little(head, 4, 4) + 8 > fileSize;
}

}  // namespace

// Picks the check by the sniffed format, not by the file name. BMP needs only its head; the other
// checks fetch what they need through `read`. Unknown has no check and gives false.
bool PromisesMoreThanItHolds(MapFormat format, const ReadBytesAt& read, std::uint64_t fileSize) {
    switch (format) {
        case MapFormat::Bmp:
            return BmpPromisesMoreThanItHolds(read(0, BmpHeadBytes), fileSize);
        case MapFormat::Png:
            return PngPromisesMore(read, fileSize);
        case MapFormat::Jpeg:
            return JpegPromisesMore(read, fileSize);
        case MapFormat::Tiff:
            return TiffPromisesMore(read, fileSize);
        case MapFormat::Gif:
            return GifPromisesMore(read, fileSize);
        case MapFormat::WebP:
            return WebPPromisesMore(read, fileSize);
        case MapFormat::Unknown:
            break;
    }
    return false;
}
