// The BMP header check: every damaged or over-promising file in tests/data/bmp is refused, and
// every real file (each depth and compression, top-down, a last row without its padding)
// passes, also at 100 megapixels.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/BmpCheck.h"
#include "support/BmpFiles.h"
#include "support/TempFolder.h"

namespace {

const std::string DataFolder = std::string(QUILLMAP_TEST_DATA) + "/bmp/";

class DamagedBmp : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedBmp, IsRefusedFromItsHeadersAlone) {
    const std::string path = DataFolder + GetParam();
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    EXPECT_TRUE(BmpFilePromisesMoreThanItHolds(path));
}

INSTANTIATE_TEST_SUITE_P(FuzzFindings, DamagedBmp,
                         ::testing::Values("gigapixel-promise-143-bytes.bmp",
                                           "rle8-promises-too-much.bmp",
                                           "rle4-promises-too-much.bmp", "top-down-truncated.bmp",
                                           "rows-overflow-64-bits.bmp", "short-header.bmp",
                                           "core-header-truncated.bmp", "truncated-rows.bmp",
                                           "header-9-bytes-43-bytes.bmp",
                                           "header-52-bytes-64-bytes.bmp"));

// Every file in the folder is one of the cases above: a new finding cannot be left untested.
TEST(DamagedBmp, EveryFindingIsACase) {
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder)) {
        ++files;
        EXPECT_TRUE(BmpFilePromisesMoreThanItHolds(entry.path().string())) << entry.path();
    }
    EXPECT_EQ(files, 10u);
}

struct GoodRow {
    const char* what;
    std::int32_t width, height;
    std::uint16_t bits;
    bmp::Compression compression;
};

const GoodRow GoodRows[] = {
    {"1 bit", 37, 21, 1, bmp::Compression::None},
    {"4 bits", 37, 21, 4, bmp::Compression::None},
    {"8 bits", 37, 21, 8, bmp::Compression::None},
    {"24 bits", 37, 21, 24, bmp::Compression::None},
    {"RLE8", 1000, 700, 8, bmp::Compression::Rle8},
    {"RLE4", 1000, 700, 4, bmp::Compression::Rle4},
    {"one pixel", 1, 1, 24, bmp::Compression::None},
};

TEST(RealBmp, EveryDepthAndCompressionPasses) {
    for (const GoodRow& row : GoodRows) {
        const std::string bytes =
            bmp::Bytes(bmp::MapPicture(row.width, row.height, row.bits, row.compression));
        EXPECT_FALSE(BmpPromisesMoreThanItHolds(bytes, bytes.size())) << row.what;
        if (row.compression == bmp::Compression::None) {
            // One byte short of the last row's pixels is damaged.
            const std::size_t padding = (4 - (row.width * row.bits + 7) / 8 % 4) % 4;
            EXPECT_FALSE(BmpPromisesMoreThanItHolds(bytes, bytes.size() - padding)) << row.what;
            EXPECT_TRUE(BmpPromisesMoreThanItHolds(bytes, bytes.size() - padding - 1)) << row.what;
        }
    }
}

TEST(RealBmp, TopDownRowsCountAsRows) {
    std::string bytes = bmp::Bytes(bmp::MapPicture(40, 30, 24));
    const std::int32_t topDown = -30;
    bytes.replace(22, 4, reinterpret_cast<const char*>(&topDown), 4);  // little-endian here
    EXPECT_FALSE(BmpPromisesMoreThanItHolds(bytes, bytes.size()));
    EXPECT_TRUE(BmpPromisesMoreThanItHolds(bytes, bytes.size() - 121));
}

TEST(RealBmp, HundredMegapixelMapsPass) {
    const struct {
        std::uint16_t bits;
        bmp::Compression compression;
    } depths[] = {{1, bmp::Compression::None}, {4, bmp::Compression::None},
                  {8, bmp::Compression::None}, {24, bmp::Compression::None},
                  {8, bmp::Compression::Rle8}, {4, bmp::Compression::Rle4}};
    TempFolder folder;
    for (const auto& depth : depths) {
        const std::string path = folder.File("map.bmp");
        bmp::Write(path, bmp::MapPicture(10000, 10000, depth.bits, depth.compression));
        EXPECT_FALSE(BmpFilePromisesMoreThanItHolds(path)) << depth.bits;
    }
}

// A 24-bit picture whose info header is `size` bytes long: the 40-byte header of bmp::Bytes,
// followed by zeros, with the pixel offset moved on accordingly.
std::string WithInfoHeaderSize(std::uint32_t size) {
    std::string bytes = bmp::Bytes(bmp::MapPicture(40, 30, 24));
    const std::uint32_t extra = size - 40;
    bytes.insert(54, extra, '\0');
    const auto patch = [&bytes](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
        }
    };
    patch(2, static_cast<std::uint32_t>(bytes.size()));
    patch(10, 54 + extra);
    patch(14, size);
    return bytes;
}

// The decoder reads 40, 64, 108 and 124 bytes by the Windows layout and every other size by the
// 12-byte one: a size of neither kind is refused, the others are checked by their own layout.
TEST(RealBmp, InfoHeaderSizesByTheDecodersLayout) {
    for (const std::uint32_t size : {40u, 64u, 108u, 124u}) {
        const std::string bytes = WithInfoHeaderSize(size);
        EXPECT_FALSE(BmpPromisesMoreThanItHolds(bytes, bytes.size())) << size;
        EXPECT_TRUE(BmpPromisesMoreThanItHolds(bytes, bytes.size() - 200)) << size;
    }
    for (const std::uint32_t size : {41u, 52u, 56u, 60u, 100u, 200u}) {
        const std::string bytes = WithInfoHeaderSize(size);
        EXPECT_TRUE(BmpPromisesMoreThanItHolds(bytes, bytes.size())) << size;
    }
}

TEST(RealBmp, SizeIsWhatTheDecoderReads) {
    TempFolder folder;
    const std::string path = folder.File("map.bmp");
    bmp::Write(path, bmp::MapPicture(37, 21, 8));
    const std::optional<BmpSize> size = BmpFileSize(path);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->Width, 37);
    EXPECT_EQ(size->Height, 21);
    EXPECT_FALSE(BmpFileSize(DataFolder + "header-52-bytes-64-bytes.bmp").has_value());
    EXPECT_FALSE(BmpFileSize("/nonexistent/map.bmp").has_value());
}

TEST(RealBmp, WhatIsNoBmpIsLeftToTheDecoder) {
    EXPECT_FALSE(BmpPromisesMoreThanItHolds("not a picture\n", 14));
    EXPECT_FALSE(BmpPromisesMoreThanItHolds("", 0));
    EXPECT_FALSE(BmpFilePromisesMoreThanItHolds("/nonexistent/map.bmp"));
}

}  // namespace
