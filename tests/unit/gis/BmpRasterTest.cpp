// The BMP decoder against pictures of known pixels, written as map tools write them.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "gis/BmpRaster.h"
#include "support/BmpFiles.h"

namespace {
// A picture whose every pixel differs from its neighbours: a pattern that catches a swapped
// channel, a row read from the wrong end and a lost nibble.
std::uint32_t Pattern(std::int32_t x, std::int32_t y, std::uint16_t bits) {
    const std::uint32_t v = static_cast<std::uint32_t>(x * 7 + y * 13);
    if (bits == 24) {
        return ((v * 3) & 0xFF) << 16 | ((v * 5) & 0xFF) << 8 | (v & 0xFF);
    }
    return v % (1u << bits);
}

bmp::Picture PatternPicture(std::uint16_t bits, bmp::Compression compression) {
    return bmp::Picture{13, 5, bits, compression, [bits](std::int32_t y, auto& pixels) {
                            for (std::size_t x = 0; x < pixels.size(); ++x) {
                                pixels[x] = Pattern(static_cast<std::int32_t>(x), y, bits);
                            }
                        }};
}

struct Case {
    std::uint16_t bits;
    bmp::Compression compression;
};
class Decodes : public ::testing::TestWithParam<Case> {};

// Little-endian field of `width` bytes.
void Put(std::string& out, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// A 2 x 2 file of `bits` (16 or 32) pixels with the given masks after a 40-byte header, rows
// stored top-down: `pixels` in reading order.
std::string MaskedFile(std::uint16_t bits, std::array<std::uint32_t, 3> masks,
                       const std::vector<std::uint32_t>& pixels) {
    const std::size_t rowBytes = (2 * bits / 8 + 3) / 4 * 4;
    std::string out(14 + 40 + 12 + 2 * rowBytes, '\0');
    out[0] = 'B';
    out[1] = 'M';
    Put(out, 2, static_cast<std::uint32_t>(out.size()), 4);
    Put(out, 10, 14 + 40 + 12, 4);
    Put(out, 14, 40, 4);
    Put(out, 18, 2, 4);
    Put(out, 22, static_cast<std::uint32_t>(-2), 4);
    Put(out, 26, 1, 2);
    Put(out, 28, bits, 2);
    Put(out, 30, 3, 4);  // bit fields
    for (std::size_t i = 0; i < 3; ++i) {
        Put(out, 54 + 4 * i, masks[i], 4);
    }
    for (std::size_t k = 0; k < 4; ++k) {
        Put(out, 66 + (k / 2) * rowBytes + (k % 2) * (bits / 8), pixels[k], bits / 8);
    }
    return out;
}
}  // namespace

TEST_P(Decodes, EveryPixelAsWritten) {
    const auto [bits, compression] = GetParam();
    const bmp::Picture picture = PatternPicture(bits, compression);
    const RasterImage image = DecodeBmp(bmp::Bytes(picture), "test.bmp");
    ASSERT_EQ(image.Width, 13u);
    ASSERT_EQ(image.Height, 5u);
    EXPECT_EQ(image.Indexed, bits != 24);
    if (image.Indexed) {
        ASSERT_EQ(image.Palette.size(), 1u << bits);
        // The writer's grey ramp.
        const std::uint32_t last = (1u << bits) - 1;
        EXPECT_EQ(image.Palette[last][0], 255);
        EXPECT_EQ(image.Palette[last][2], 255);
        EXPECT_EQ(image.Palette[0][1], 0);
    }
    for (std::int32_t y = 0; y < 5; ++y) {
        for (std::int32_t x = 0; x < 13; ++x) {
            const std::uint32_t want = Pattern(x, y, bits);
            const std::size_t at = (static_cast<std::size_t>(y) * 13 + x) * image.BytesPerPixel();
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            if (image.Indexed) {
                EXPECT_EQ(image.Samples[at], want);
            } else {
                EXPECT_EQ(image.Samples[at], want >> 16);
                EXPECT_EQ(image.Samples[at + 1], (want >> 8) & 0xFF);
                EXPECT_EQ(image.Samples[at + 2], want & 0xFF);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Depths, Decodes,
    ::testing::Values(Case{1, bmp::Compression::None}, Case{4, bmp::Compression::None},
                      Case{8, bmp::Compression::None}, Case{24, bmp::Compression::None},
                      Case{8, bmp::Compression::Rle8}, Case{4, bmp::Compression::Rle4}));

// Bit-field pixels, top-down rows: 5-6-5 and 8-8-8 in 32 bits, each field scaled to 0..255.
TEST(BmpRaster, BitFieldPixelsScaleEachField) {
    const RasterImage wide =
        DecodeBmp(MaskedFile(16, {0xF800, 0x07E0, 0x001F}, {0xF800, 0x07E0, 0x001F, 0x8410}), "a");
    const std::vector<std::uint8_t> wantWide = {255, 0, 0, 0, 255, 0, 0, 0, 255, 132, 130, 132};
    EXPECT_EQ(wide.Samples, wantWide);
    const RasterImage deep = DecodeBmp(
        MaskedFile(32, {0x00FF0000, 0x0000FF00, 0x000000FF}, {0x123456, 0xFF000000, 0xABCDEF, 1}),
        "b");
    const std::vector<std::uint8_t> wantDeep = {0x12, 0x34, 0x56, 0, 0, 0,
                                                0xAB, 0xCD, 0xEF, 0, 0, 1};
    EXPECT_EQ(deep.Samples, wantDeep);
}

// What cannot be decoded is refused with a message that names the file.
TEST(BmpRaster, RefusesWhatItCannotRead) {
    const std::string good = bmp::Bytes(PatternPicture(24, bmp::Compression::None));
    std::string oddHeader = good;
    Put(oddHeader, 14, 20, 4);
    std::string unknownHeader = good;  // a header size no decoder knows
    Put(unknownHeader, 14, 44, 4);
    std::string compressed = good;
    Put(compressed, 30, 4, 4);  // JPEG
    std::string noPixels = good;
    Put(noPixels, 18, 0, 4);
    const std::pair<std::string, std::string> cases[] = {
        {"PNG-ish", "it is not a BMP file"},
        {good.substr(0, good.size() - 40), "damaged or truncated"},
        {oddHeader, "damaged or truncated"},
        {unknownHeader, "damaged or truncated"},  // refused by the header check first
        {compressed, "not supported"},
        {noPixels, "no pixels"},
    };
    for (const auto& [bytes, why] : cases) {
        try {
            DecodeBmp(bytes, "odd.bmp");
            ADD_FAILURE() << why;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("odd.bmp"), std::string::npos);
            EXPECT_NE(std::string(error.what()).find(why), std::string::npos) << error.what();
        }
    }
}
