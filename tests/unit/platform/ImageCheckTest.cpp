// What a map file is, from its first bytes, and the refusal of files that are no map picture,
// are named for another format, lack their reader, or promise more than they hold. The files
// here are built byte by byte: just the headers and markers the check reads.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/ImageCheck.h"
#include "support/TempFolder.h"

namespace {

// Most significant byte first, as PNG and JPEG store numbers: Be(16, 2) gives 00 10. Bits above
// the requested bytes are dropped.
std::string Be(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
    return out;
}

// Least significant byte first, as in GIF, RIFF and Intel-order TIFF: Le(8, 4) gives 08 00 00 00.
std::string Le(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
    return out;
}

// The length field counts the data alone, not the type or the checksum. The four letters at the
// end fill the checksum's place without matching the data, so the whole PNG rows pass only while
// the check does not verify checksums.
std::string PngChunk(const std::string& type, const std::string& data) {
    return Be(data.size(), 4) + type + data + "CRC!";
}

// A PNG of `width` x `height` 8-bit RGB pixels whose image data is `idatBytes` long.
std::string Png(std::uint32_t width, std::uint32_t height, std::size_t idatBytes, bool end = true) {
    // After the size come depth 8, colour type 2 (RGB) and three zero bytes, 13 bytes in all. The
    // explicit length keeps those zeros, at which a plain literal would end.
    std::string ihdr = Be(width, 4) + Be(height, 4) + std::string("\x08\x02\x00\x00\x00", 5);
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) +
                      PngChunk("IDAT", std::string(idatBytes, 'x'));
    // Without IEND the file still stops exactly at a chunk boundary, so only the absence of the
    // end chunk shows that it was cut.
    return end ? png + PngChunk("IEND", "") : png;
}

// A JPEG with a frame header of `width` x `height` (SOF `frame`) and `scanBytes` of scan data.
std::string Jpeg(std::uint16_t width, std::uint16_t height, std::size_t scanBytes, bool end = true,
                 unsigned char frame = 0xc0) {
    std::string jpeg = std::string("\xff\xd8", 2);
    jpeg += std::string("\xff\xe0", 2) + Be(16, 2) + std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14);
    // Height comes before width here. The segment length includes its own two bytes: 2 + 1 for the
    // precision + 2 + 2 + 4 for the single component makes 11.
    jpeg += std::string("\xff", 1) + static_cast<char>(frame) + Be(11, 2) + "\x08" + Be(height, 2) +
            Be(width, 2) + std::string("\x01\x01\x11\x00", 4);
    jpeg += std::string("\xff\xda", 2) + Be(8, 2) + std::string("\x01\x01\x00\x00\x3f\x00", 6);
    // The filler must not contain 0xff, which introduces a marker and could end the scan early.
    jpeg += std::string(scanBytes, '\x55');
    return end ? jpeg + std::string("\xff\xd9", 2) : jpeg;
}

// A little-endian TIFF of one strip: 8-bit grey, `width` x `height`, compression `compression`,
// the strip `stripBytes` long right after the header, the directory after it.
std::string Tiff(std::uint32_t width, std::uint32_t height, std::uint32_t stripBytes,
                 std::uint16_t compression = 1, std::uint32_t claimedStripBytes = 0) {
    // The header takes 8 bytes, so a strip of 100 bytes puts the directory at offset 108.
    const std::uint32_t directory = 8 + stripBytes;
    std::string tiff = std::string("II*\0", 4) + Le(directory, 4) + std::string(stripBytes, '\0');
    // A directory entry of 12 bytes holding one value. Type 3 is a 16-bit number and type 4 a
    // 32-bit one; in little-endian order a small value written as four bytes reads correctly as
    // either.
    const auto entry = [](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
        return Le(tag, 2) + Le(type, 2) + Le(1, 4) + Le(value, 4);
    };
    // This count must match the entries added below, which TIFF wants in ascending order of tag.
    tiff += Le(7, 2);
    // Tag 273 places the strip at offset 8 and tag 279 gives its length. A nonzero
    // claimedStripBytes replaces only that stated length, so the strip can claim 5000 bytes while
    // 100 are there.
    tiff += entry(256, 4, width) + entry(257, 4, height) + entry(258, 3, 8) +
            entry(259, 3, compression) + entry(273, 4, 8) + entry(277, 3, 1) +
            entry(279, 4, claimedStripBytes ? claimedStripBytes : stripBytes);
    // An offset of zero ends the chain of directories.
    return tiff + Le(0, 4);
}

std::string Gif(std::uint16_t width, std::uint16_t height, bool end = true) {
    // The three zero bytes after the size declare, among other things, that no global colour table
    // follows.
    std::string gif = "GIF89a" + Le(width, 2) + Le(height, 2) + std::string("\0\0\0", 3);
    // Filler instead of real image blocks: the whole GIF row passes on its header and its final
    // semicolon, the trailer byte.
    gif += std::string(20, '\x01');
    return end ? gif + ";" : gif;
}

// The RIFF size counts everything after the first 8 bytes: the 8 letters of WEBPVP8L plus the
// payload. WebP(24, 16) is therefore whole, while WebP(5000, 16) claims 5008 bytes in a file of
// 32.
std::string WebP(std::uint32_t riffSize, std::size_t bytes) {
    return "RIFF" + Le(riffSize, 4) + "WEBPVP8L" + std::string(bytes, '\0');
}

// Serves a string as if it were a file. The lambda holds its own copy, so the reader may outlive
// the argument. A read at or past the end gives an empty string, where substr would throw for an
// offset beyond the size; a read across the end comes back short.
ReadBytesAt Over(const std::string& file) {
    return [file](std::uint64_t offset, std::size_t count) {
        return offset >= file.size() ? std::string() : file.substr(offset, count);
    };
}

struct SniffRow {
    const char* what;
    std::string head;
    MapFormat format;
    const char* reader;
    const char* description;
};

// Several rows fit more than one description, and the more specific must win: the PDF and the SVG
// also begin with readable text, and the SVG has spaces and an XML declaration before its svg
// element. Bytes above 127 do not by themselves rule out text, as the UTF-8 row shows.
const SniffRow SniffRows[] = {
    {"BMP", "BM\x36\x00", MapFormat::Bmp, "bmp", "a BMP image"},
    {"PNG", Png(2, 2, 10), MapFormat::Png, "png", "a PNG image"},
    {"JPEG", Jpeg(8, 8, 4), MapFormat::Jpeg, "jpeg", "a JPEG image"},
    {"TIFF, Intel order", Tiff(2, 2, 4), MapFormat::Tiff, "tiff", "a TIFF image"},
    {"TIFF, Motorola order", std::string("MM\0*\0\0\0\x08", 8), MapFormat::Tiff, "tiff",
     "a TIFF image"},
    {"GIF", Gif(2, 2), MapFormat::Gif, "gif", "a GIF image"},
    {"WebP", WebP(20, 12), MapFormat::WebP, "webp", "a WebP image"},
    {"RIFF that is no WebP", "RIFF\x10\0\0\0WAVEfmt ", MapFormat::Unknown, "",
     "not an image in any format that can be loaded"},
    {"PDF", "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", MapFormat::Unknown, "", "a PDF document"},
    {"ZIP", std::string("PK\x03\x04\x14\0", 6), MapFormat::Unknown, "", "a ZIP archive"},
    {"text", "Cape Alava; 48 10 N; 124 44 W\r\n\tand more\n", MapFormat::Unknown, "",
     "a text file"},
    {"UTF-8 text", "Z\xc3\xbcrich\n", MapFormat::Unknown, "", "a text file"},
    {"SVG", "  <?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
     MapFormat::Unknown, "", "an SVG drawing"},
    {"JPEG 2000", std::string("\0\0\0\x0cjP  \r\n\x87\n", 12), MapFormat::Unknown, "",
     "a JPEG 2000 image"},
    {"empty", "", MapFormat::Unknown, "", "an empty file"},
    {"binary", std::string("\0\1\2\3\4\5", 6), MapFormat::Unknown, "",
     "not an image in any format that can be loaded"},
};

TEST(SniffFileKind, NamesEachKindFromItsFirstBytes) {
    for (const SniffRow& row : SniffRows) {
        const FileKind kind = SniffFileKind(row.head);
        EXPECT_EQ(kind.Format, row.format) << row.what;
        EXPECT_EQ(kind.Reader, row.reader) << row.what;
        EXPECT_EQ(kind.Description, row.description) << row.what;
        // IsMap must agree with Format: a described but unloadable kind, such as JPEG 2000, is no
        // map.
        EXPECT_EQ(kind.IsMap(), row.format != MapFormat::Unknown) << row.what;
    }
}

// Extensions come without their dot. An empty or unfamiliar one gives Unknown, which does not
// prevent loading: WhyRows below accepts a PNG named scan or scan.dat.
TEST(FormatOfExtension, KnowsEachMapExtensionInAnyCase) {
    EXPECT_EQ(FormatOfExtension("bmp"), MapFormat::Bmp);
    EXPECT_EQ(FormatOfExtension("PNG"), MapFormat::Png);
    EXPECT_EQ(FormatOfExtension("Jpeg"), MapFormat::Jpeg);
    EXPECT_EQ(FormatOfExtension("jpg"), MapFormat::Jpeg);
    EXPECT_EQ(FormatOfExtension("TIF"), MapFormat::Tiff);
    EXPECT_EQ(FormatOfExtension("tiff"), MapFormat::Tiff);
    EXPECT_EQ(FormatOfExtension("gif"), MapFormat::Gif);
    EXPECT_EQ(FormatOfExtension("webp"), MapFormat::WebP);
    EXPECT_EQ(FormatOfExtension(""), MapFormat::Unknown);
    EXPECT_EQ(FormatOfExtension("xyz"), MapFormat::Unknown);
}

struct PromiseRow {
    const char* what;
    MapFormat format;
    std::string file;
    bool refused;
};

// Sizes are weighed against what the compression can achieve. A 100000 x 100000 RGB PNG needs 30
// GB of pixels, while deflate expands at most about 1032 to 1, so 1000 bytes give roughly 1 MB.
// The LZW TIFF of 1000 x 1000 asks for 1000 to 1 and passes; at 100000 x 100000 it asks for ten
// million to 1. The PNG cut to 20 bytes ends right after its width.
const PromiseRow PromiseRows[] = {
    {"PNG whole", MapFormat::Png, Png(100, 100, 200), false},
    {"PNG without its end", MapFormat::Png, Png(100, 100, 200, false), true},
    {"PNG of 0 rows", MapFormat::Png, Png(100, 0, 200), true},
    {"PNG beyond deflate's ratio", MapFormat::Png, Png(100000, 100000, 1000), true},
    {"PNG cut inside its header", MapFormat::Png, Png(10, 10, 5).substr(0, 20), true},
    {"JPEG whole", MapFormat::Jpeg, Jpeg(640, 480, 2000), false},
    {"JPEG cut off in its scan", MapFormat::Jpeg, Jpeg(640, 480, 2000, false), true},
    {"JPEG of 0 columns", MapFormat::Jpeg, Jpeg(0, 480, 2000), true},
    {"sequential JPEG beyond its code's ratio", MapFormat::Jpeg, Jpeg(65000, 65000, 100), true},
    // Progressive scans code runs of empty blocks in a few bits: no ratio bounds them.
    {"progressive JPEG of few bytes", MapFormat::Jpeg, Jpeg(65000, 65000, 100, true, 0xc2), false},
    {"JPEG with a scan before its frame", MapFormat::Jpeg,
     std::string("\xff\xd8\xff\xda\0\x08", 6) + std::string(20, 'x'), true},
    {"TIFF whole", MapFormat::Tiff, Tiff(10, 10, 100), false},
    {"TIFF claiming 100000 x 100000", MapFormat::Tiff, Tiff(100000, 100000, 100), true},
    {"TIFF whose strip runs past the end", MapFormat::Tiff, Tiff(10, 10, 100, 1, 5000), true},
    {"LZW TIFF within its ratio", MapFormat::Tiff, Tiff(1000, 1000, 1000, 5), false},
    {"LZW TIFF beyond its ratio", MapFormat::Tiff, Tiff(100000, 100000, 1000, 5), true},
    {"TIFF whose directory lies past the end", MapFormat::Tiff,
     std::string("II*\0\xff\xff\0\0", 8) + std::string(16, '\0'), true},
    {"TIFF of 0 columns", MapFormat::Tiff, Tiff(0, 10, 100), true},
    {"GIF whole", MapFormat::Gif, Gif(10, 10), false},
    {"GIF without its trailer", MapFormat::Gif, Gif(10, 10, false), true},
    {"GIF of 0 rows", MapFormat::Gif, Gif(10, 0), true},
    {"WebP whole", MapFormat::WebP, WebP(24, 16), false},
    {"WebP cut off", MapFormat::WebP, WebP(5000, 16), true},
};

TEST(PromisesMoreThanItHolds, RefusesTruncatedAndOverPromisingHeaders) {
    for (const PromiseRow& row : PromiseRows) {
        // The file size is passed separately from the reader, so a stated length can be compared
        // with it without reading that far.
        EXPECT_EQ(PromisesMoreThanItHolds(row.format, Over(row.file), row.file.size()), row.refused)
            << row.what;
    }
}

// An empty reason means that the file can be loaded.
struct WhyRow {
    const char* what;
    const char* name;
    std::string content;
    bool readerInstalled;
    const char* reason;
};

// A wrong name is quoted as the user spelled it, .TIF included, while the advice gives one usual
// spelling, .jpg. Each refused row has a single thing wrong with it; the TIFF lacking its reader,
// for instance, is whole and rightly named.
const WhyRow WhyRows[] = {
    {"a PNG map", "map.png", Png(10, 10, 50), true, ""},
    {"a PNG without extension", "scan", Png(10, 10, 50), true, ""},
    {"a PNG with an unknown extension", "scan.dat", Png(10, 10, 50), true, ""},
    {"a PDF", "atlas.pdf", "%PDF-1.4\n", true, "this is a PDF document, not an image"},
    {"a text file named .png", "notes.png", "Four Corners; 36 59 56 N\n", true,
     "this is a text file, not an image"},
    {"a PNG named .bmp", "USA.bmp", Png(10, 10, 50), true,
     "this is a PNG image, but its name ends in \".bmp\"; rename it to end in \".png\""},
    {"a JPEG named .TIF", "scan.TIF", Jpeg(8, 8, 10), true,
     "this is a JPEG image, but its name ends in \".TIF\"; rename it to end in \".jpg\""},
    {"a TIFF without its reader", "scan.tif", Tiff(10, 10, 100), false,
     "a TIFF image, but the TIFF reader is not installed"},
    {"a truncated JPEG", "scan.jpg", Jpeg(640, 480, 2000, false), true,
     "the file is damaged or truncated"},
    {"a TIFF claiming 100000 x 100000", "big.tiff", Tiff(100000, 100000, 100), true,
     "the file is damaged or truncated"},
    {"a JPEG 2000 image", "scan.jp2", std::string("\0\0\0\x0cjP  \r\n\x87\n", 12), true,
     "this is a JPEG 2000 image, which cannot be loaded as a map"},
    {"an empty file", "empty.png", "", true, "this is an empty file, not an image"},
    {"an unknown binary", "data.bin", std::string("\0\1\2", 3), true,
     "this is not an image in any format that can be loaded"},
};

TEST(WhyMapFileCannotLoad, NamesWhatTheFileIs) {
    TempFolder folder;
    for (const WhyRow& row : WhyRows) {
        // Written just before its check, so scan.TIF and scan.tif do not disturb each other even
        // where file names ignore case.
        folder.Write(row.name, row.content);
        const std::string path = folder.File(row.name);
        const std::string name = row.name;
        // The case without a dot needs its own branch: npos + 1 wraps to 0, and substr would
        // return the whole name, making scan its own extension.
        const std::string extension =
            name.find('.') == std::string::npos ? "" : name.substr(name.rfind('.') + 1);
        EXPECT_EQ(
            WhyMapFileCannotLoad(path, extension, SniffFileKind(row.content), row.readerInstalled),
            row.reason)
            << row.what;
    }
    // The blank FileKind has nothing to describe, yet the answer must be about the absent file and
    // not about an unknown format.
    EXPECT_EQ(WhyMapFileCannotLoad(folder.File("absent.png"), "png", FileKind{}, true),
              "the file does not exist or cannot be read");
}

}  // namespace
