/*
 * Turns UTF-8 text into glyph coverage and blends it onto a canvas. Load has to succeed before
 * text is measured or drawn: it fills the font bytes and the capital height by which ScaleFor
 * divides. Width and Draw step through the text with the same advances and kerning, which lets
 * DrawCentred place a text by its measured width.
 */
#include "font.h"

#include <cmath>
#include <fstream>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace art {

namespace {

// The code points of a UTF-8 text; the HUD's texts need no more than two
// bytes per character.
std::vector<int> CodePoints(const std::string& text) {
  std::vector<int> points;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The bytes C2 B0 give 2 << 6 | 0x30 = 0xB0, the degree sign. A lead byte at the very end of
    // the text has no partner and is kept as its own value.
    if (c >= 0xC0 && i + 1 < text.size()) {
      points.push_back((c & 0x1F) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
      ++i;
    } else {
      points.push_back(c);
    }
  }
  return points;
}

}  // namespace

// The header only forward-declares stbtt_fontinfo, so the constructor and destructor must stand
// here, where the type is complete.
Font::Font() : info_(std::make_unique<stbtt_fontinfo>()) {}
Font::~Font() = default;

bool Font::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  data_.resize(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(data_.data()), static_cast<std::streamsize>(data_.size()));
  if (!in) data_.clear();
  // stb_truetype keeps a pointer into data_ instead of copying it, so the buffer must stay
  // unchanged for as long as info_ is used.
  if (data_.empty() || !stbtt_InitFont(info_.get(), data_.data(), 0)) {
    data_.clear();
    return false;
  }
  int x0, y0, x1, y1;
  // Font units count upward from the baseline on which H stands, so the top of its box is the
  // capital height.
  if (!stbtt_GetCodepointBox(info_.get(), 'H', &x0, &y0, &x1, &y1)) return false;
  capUnits_ = static_cast<float>(y1);
  return capUnits_ > 0;
}

float Font::ScaleFor(float capHeight) const { return capHeight / capUnits_; }

float Font::Width(const std::string& text, float capHeight) const {
  const float scale = ScaleFor(capHeight);
  const std::vector<int> points = CodePoints(text);
  float width = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    int advance, bearing;
    stbtt_GetCodepointHMetrics(info_.get(), points[i], &advance, &bearing);
    width += advance * scale;
    if (i + 1 < points.size())
      width += stbtt_GetCodepointKernAdvance(info_.get(), points[i], points[i + 1]) * scale;
  }
  return width;
}

void Font::Draw(Canvas& canvas, const std::string& text, float left, float baseline,
                float capHeight, Rgba colour) const {
  const float scale = ScaleFor(capHeight);
  const std::vector<int> points = CodePoints(text);
  float pen = left;
  std::vector<unsigned char> coverage;
  for (size_t i = 0; i < points.size(); ++i) {
    // The bitmap lands on whole pixels and the rest of the position goes into rasterising: pen
    // 10.25 gives origin 10 and shift 0.25.
    const float originX = std::floor(pen), originY = std::floor(baseline);
    const float shiftX = pen - originX, shiftY = baseline - originY;
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBoxSubpixel(info_.get(), points[i], scale, scale, shiftX, shiftY, &x0,
                                        &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    // A space has an empty box: nothing is blended, but the pen still advances below.
    if (w > 0 && h > 0) {
      coverage.assign(size_t(w) * h, 0);
      stbtt_MakeCodepointBitmapSubpixel(info_.get(), coverage.data(), w, h, w, scale, scale, shiftX,
                                        shiftY, points[i]);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const unsigned char c = coverage[size_t(y) * w + x];
          if (c)
            canvas.Blend(static_cast<int>(originX) + x0 + x, static_cast<int>(originY) + y0 + y,
                         colour, c / 255.0f);
        }
      }
    }
    int advance, bearing;
    stbtt_GetCodepointHMetrics(info_.get(), points[i], &advance, &bearing);
    pen += advance * scale;
    if (i + 1 < points.size())
      pen += stbtt_GetCodepointKernAdvance(info_.get(), points[i], points[i + 1]) * scale;
  }
}

void Font::DrawCentred(Canvas& canvas, const std::string& text, Point centre, float capHeight,
                       Rgba colour) const {
  // Canvas y grows downward: centre 50 with capitals 20 high puts the baseline at 60.
  Draw(canvas, text, centre.x - Width(text, capHeight) / 2, centre.y + capHeight / 2, capHeight,
       colour);
}

}  // namespace art
