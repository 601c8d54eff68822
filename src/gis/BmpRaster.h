#pragma once
// A map's pixels without Qt, for writing them into other raster formats: a BMP decoder for what
// maps are saved as (1, 4 and 8 bits with a palette, uncompressed or RLE; 16, 24 and 32 bits,
// plain or with bit fields). An indexed bitmap keeps its palette and its indices, so a GeoTIFF
// of it is as small and as exact as the bitmap.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RasterImage {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    // Indexed: one palette index a pixel, and the palette (red, green, blue). Otherwise three
    // bytes a pixel, red, green, blue. Rows run from the top.
    bool Indexed = false;
    std::vector<std::array<std::uint8_t, 3>> Palette;
    std::vector<std::uint8_t> Samples;

    std::size_t BytesPerPixel() const { return Indexed ? 1 : 3; }
};

// What GDAL's own BMP reader makes of the file, for a VRT over it: the size, and whether it is
// one palette band or three colour bands. Reads the headers only.
struct BmpLayout {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    bool Indexed = false;
    std::vector<std::array<std::uint8_t, 3>> Palette;
};

// Decodes a whole BMP file's bytes. Throws std::runtime_error with a message that names `name`
// (the file, for the user) when the bytes are no BMP this decoder reads or promise more than
// they hold.
RasterImage DecodeBmp(std::string_view bytes, const std::string& name);
BmpLayout ReadBmpLayout(std::string_view bytes, const std::string& name);

// The same for the file at `path`; a file that cannot be read throws too.
RasterImage ReadBmpFile(const std::string& path);
BmpLayout ReadBmpFileLayout(const std::string& path);
