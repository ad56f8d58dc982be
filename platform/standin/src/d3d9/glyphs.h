// The stand-in font's bitmap glyphs: one 5 × 9 cell per printable ASCII
// character (0x20..0x7E). Capitals and digits fill rows 0..6 and sit on the
// baseline under row 6; rows 7 and 8 hold descenders (g, j, p, q, y, ',' ...).
// A line of text is GlyphHeight cells tall and advances GlyphAdvance columns
// per character, so the column after each glyph is the gap to the next one.
#pragma once

#include <cstdint>

namespace standin {

constexpr int GlyphWidth = 5;
constexpr int GlyphHeight = 9;
constexpr int GlyphBaseline = 7;  // rows above the baseline
constexpr int GlyphAdvance = 6;

struct Glyph {
  // Row y, top first; column x is bit (GlyphWidth - 1 - x), so 0b10000 is
  // the leftmost column.
  uint8_t rows[GlyphHeight];
};

// The glyph of a printable ASCII character; null for anything else, which
// the font leaves blank.
const Glyph* FindGlyph(char c);

inline bool GlyphPixel(const Glyph& glyph, int x, int y) {
  return x >= 0 && x < GlyphWidth && y >= 0 && y < GlyphHeight &&
         ((glyph.rows[y] >> (GlyphWidth - 1 - x)) & 1) != 0;
}

}  // namespace standin
