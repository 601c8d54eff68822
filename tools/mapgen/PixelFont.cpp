/*
 * Holds the label font as a small table of drawn characters, which GlyphOf searches in order and
 * TextWidth measures one glyph at a time.
 */
#include "PixelFont.h"

#include <stdexcept>

namespace {

const std::vector<PixelGlyph>& Glyphs() {
    // Static, so the references GlyphOf hands out stay valid. Keep a glyph's rows equally long:
    // TextWidth measures only the first.
    static const std::vector<PixelGlyph> glyphs = {
        {'0', {"###", "#.#", "#.#", "#.#", "###"}},
        {'1', {".#.", "##.", ".#.", ".#.", "###"}},
        {'2', {"###", "..#", "###", "#..", "###"}},
        {'3', {"###", "..#", ".##", "..#", "###"}},
        {'4', {"#.#", "#.#", "###", "..#", "..#"}},
        {'5', {"###", "#..", "###", "..#", "###"}},
        {'6', {"###", "#..", "###", "#.#", "###"}},
        {'7', {"###", "..#", ".#.", ".#.", ".#."}},
        {'8', {"###", "#.#", "###", "#.#", "###"}},
        {'9', {"###", "#.#", "###", "..#", "###"}},
        {'^', {"###", "#.#", "###", "...", "..."}},
        {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
        {'S', {".##", "#..", ".#.", "..#", "##."}},
        {'E', {"###", "#..", "##.", "#..", "###"}},
        {'W', {"#...#", "#...#", "#.#.#", "##.##", "#...#"}},
    };
    return glyphs;
}

}  // namespace

const PixelGlyph& GlyphOf(char c) {
    for (const PixelGlyph& glyph : Glyphs()) {
        if (glyph.Character == c) {
            return glyph;
        }
    }
    // TextWidth passes this on, so text with an undrawn character cannot be measured either.
    throw std::invalid_argument(std::string("the label font has no glyph for '") + c + "'");
}

int TextWidth(const std::string& text) {
    int width = 0;
    for (const char c : text) {
        width += static_cast<int>(GlyphOf(c).Rows.front().size());
    }
    // Spacing goes only between glyphs: "115^W" takes 3+3+3+3+5 = 17 columns plus four spacings.
    // Empty text is handled apart because its unsigned size() - 1 would wrap around.
    return text.empty() ? 0 : width + GlyphSpacing * static_cast<int>(text.size() - 1);
}
