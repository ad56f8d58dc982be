// Text from a TrueType font, rasterised with stb_truetype onto a Canvas.
// Sizes are given as the height of the digits and capitals in pixels, the
// measure that decides how large a numeral looks on a dial.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "canvas.h"

struct stbtt_fontinfo;

namespace art {

class Font {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Reads the font file; false when it is missing or holds no font.
  bool Load(const std::string& path);

  // Width in pixels of `text` (UTF-8) drawn with capitals `capHeight` high,
  // from the first glyph's origin to the last one's advance.
  float Width(const std::string& text, float capHeight) const;
  // Draws `text` with its baseline at `baseline` and its left end at `left`.
  void Draw(Canvas& canvas, const std::string& text, float left, float baseline, float capHeight,
            Rgba colour) const;
  // Draws `text` centred on `centre`, horizontally on its width and
  // vertically on its capital height.
  void DrawCentred(Canvas& canvas, const std::string& text, Point centre, float capHeight,
                   Rgba colour) const;

 private:
  float ScaleFor(float capHeight) const;

  std::vector<unsigned char> data_;
  std::unique_ptr<stbtt_fontinfo> info_;
  float capUnits_ = 0;  // the capital height in font units
};

}  // namespace art
