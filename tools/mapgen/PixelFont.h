#pragma once
// A small bitmap font of our own for the graticule labels: digits, the degree sign and the
// letters N, S, E and W, five pixels high. Being defined here, it draws the same pixels on every
// machine, whatever font library is installed, so the maps regenerate byte for byte.

#include <string>
#include <vector>

struct PixelGlyph {
    char Character;
    std::vector<std::string> Rows;  // top to bottom; '#' is ink, anything else paper
};

inline constexpr int GlyphHeight = 5;
inline constexpr int GlyphSpacing = 1;  // blank columns between two glyphs

// The glyph of `c`; throws std::invalid_argument for a character the font does not hold. The
// degree sign is written as '^' in label texts, which stay ASCII.
const PixelGlyph& GlyphOf(char c);

// The width in pixels of `text` drawn with the font: its glyphs and the spacing between them.
int TextWidth(const std::string& text);

// The ink of `text` with its top-left corner at (0, 0): calls plot(x, y) for every ink pixel.
template <typename Plot>
void ForEachInkPixel(const std::string& text, Plot plot) {
    int left = 0;
    for (const char c : text) {
        const PixelGlyph& glyph = GlyphOf(c);
        for (int y = 0; y < GlyphHeight; ++y) {
            const std::string& row = glyph.Rows[static_cast<std::size_t>(y)];
            for (std::size_t x = 0; x < row.size(); ++x) {
                if (row[x] == '#') {
                    plot(left + static_cast<int>(x), y);
                }
            }
        }
        left += static_cast<int>(glyph.Rows.front().size()) + GlyphSpacing;
    }
}
