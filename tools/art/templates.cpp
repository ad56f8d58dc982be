#include "templates.h"

#include <cmath>

#include "hud_fonts.h"
#include "imaging/picture_files.h"

namespace art {

namespace {

constexpr uint32_t kGhost = 0x50FFFFFF;  // glyphs and shapes to paint over

// A one-pixel rule, exactly on the texels.
void Column(Canvas& canvas, int x, int top, int bottom, uint32_t colour) {
  for (int y = top; y < bottom; ++y) canvas.Blend(x, y, Colour(colour), 1);
}
void Row(Canvas& canvas, int y, int left, int right, uint32_t colour) {
  for (int x = left; x < right; ++x) canvas.Blend(x, y, Colour(colour), 1);
}
void Frame(Canvas& canvas, int left, int top, int right, int bottom, uint32_t colour) {
  Row(canvas, top, left, right, colour);
  Row(canvas, bottom - 1, left, right, colour);
  Column(canvas, left, top, bottom, colour);
  Column(canvas, right - 1, top, bottom, colour);
}

// The texels whose centres lie within half a texel of the circle of
// `radius` about `centre`, in the mark's colour, every one whole.
void MarkCircle(Canvas& canvas, Point centre, float radius, uint32_t colour) {
  const int reach = static_cast<int>(std::ceil(radius + 1));
  for (int y = static_cast<int>(centre.y) - reach; y <= static_cast<int>(centre.y) + reach; ++y)
    for (int x = static_cast<int>(centre.x) - reach; x <= static_cast<int>(centre.x) + reach; ++x)
      if (std::abs(Length(x + 0.5f - centre.x, y + 0.5f - centre.y) - radius) <= 0.5f)
        canvas.Blend(x, y, Colour(colour), 1);
}

// Words on a template are marks too: drawn whole texels of one mark
// colour, so that deleting the marks by colour deletes them.
void MarkText(Canvas& canvas, const Font& font, const std::string& text, float left, float baseline,
              float capHeight, uint32_t colour) {
  const float width = font.Width(text, capHeight);
  const unsigned w = static_cast<unsigned>(std::ceil(left + width)) + 2;
  const unsigned h = static_cast<unsigned>(std::ceil(baseline + capHeight)) + 2;
  Canvas words(w, h);
  font.Draw(words, text, left, baseline, capHeight, Colour(0xFFFFFFFF));
  const Picture drawn = words.Finish();
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      if (drawn.At(x, y) >> 24 >= 0x80)
        canvas.Blend(static_cast<int>(x), static_cast<int>(y), Colour(colour), 1);
}

// 1020 × 128: cells of 85 × 128, as the guide's examples use, each with a
// margin of 6 texels that the glyph keeps clear of (a cell's edge may move
// by a texel when the plug-in cuts the strip).
Picture DigitStrip(const HudFonts& fonts) {
  constexpr int kWidth = 1020, kHeight = 128, kMargin = 6;
  Canvas canvas(kWidth, kHeight);
  static const char* const kCells[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "N", "R"};
  for (int cell = 0; cell < 12; ++cell) {
    const int left = cell * kWidth / 12, right = (cell + 1) * kWidth / 12;
    fonts.bold.DrawCentred(canvas, kCells[cell], {(left + right) / 2.0f, kHeight / 2.0f}, 80,
                           Colour(kGhost));
    Frame(canvas, left + kMargin, kMargin, right - kMargin, kHeight - kMargin, kTemplateMargin);
  }
  for (int cell = 0; cell <= 12; ++cell)
    Column(canvas, std::min(cell * kWidth / 12, kWidth - 1), 0, kHeight, kTemplateGrid);
  Row(canvas, 0, 0, kWidth, kTemplateGrid);
  Row(canvas, kHeight - 1, 0, kWidth, kTemplateGrid);
  return canvas.Finish();
}

// 256 × 128, pointing left: the tip at the left edge on the axis along the
// middle of the height, the pivot 22 % of the length from the right end
// (the default ArrowCenterOffset), where the gauge's centre will be.
Picture Needle(const HudFonts& fonts) {
  constexpr int kWidth = 256, kHeight = 128, kAxis = kHeight / 2;
  constexpr int kPivot = 200;  // 256 × (1 − 0.22), to the texel
  Canvas canvas(kWidth, kHeight);
  // The shaft and the hub as one faint shape, not one faint shape over
  // another.
  Canvas shape(kWidth, kHeight);
  shape.Polygon({{0, kAxis}, {kPivot, kAxis - 7.0f}, {kPivot, kAxis + 7.0f}}, Colour(0xFFFFFFFF));
  shape.Disc({kPivot + 0.5f, kAxis + 0.5f}, 14, Colour(0xFFFFFFFF));
  const Picture drawn = shape.Finish();
  for (unsigned y = 0; y < kHeight; ++y)
    for (unsigned x = 0; x < kWidth; ++x)
      canvas.Blend(static_cast<int>(x), static_cast<int>(y), Colour(kGhost),
                   static_cast<float>(drawn.At(x, y) >> 24) / 255);
  Frame(canvas, 0, 0, kWidth, kHeight, kTemplateGrid);
  Row(canvas, kAxis, 0, kWidth, kTemplateMargin);
  Column(canvas, kPivot, 0, kHeight, kTemplatePivot);
  MarkCircle(canvas, {kPivot + 0.5f, kAxis + 0.5f}, 18, kTemplatePivot);
  Column(canvas, 0, kAxis - 12, kAxis + 13, kTemplatePivot);
  MarkText(canvas, fonts.bold, "< points left", 8, 30, 12, kTemplatePivot);
  MarkText(canvas, fonts.bold, "tip", 6, kHeight - 14, 12, kTemplatePivot);
  MarkText(canvas, fonts.bold, "pivot", kPivot - 18, kHeight - 14, 12, kTemplatePivot);
  return canvas.Finish();
}

// 256 × 64: the left half is shown for miles per hour, the right half for
// km/h, each drawn 2 × Size wide and Size high.
Picture Units(const HudFonts& fonts) {
  constexpr int kWidth = 256, kHeight = 64;
  Canvas canvas(kWidth, kHeight);
  fonts.bold.DrawCentred(canvas, "MPH", {kWidth / 4.0f, kHeight / 2.0f}, 26, Colour(kGhost));
  fonts.bold.DrawCentred(canvas, "KM/H", {kWidth * 3 / 4.0f, kHeight / 2.0f}, 26, Colour(kGhost));
  Frame(canvas, 0, 0, kWidth / 2, kHeight, kTemplateGrid);
  Frame(canvas, kWidth / 2, 0, kWidth, kHeight, kTemplateGrid);
  return canvas.Finish();
}

// 512 × 512: the masked arc's texture, a ring that the plug-in's circle
// mask uncovers from the needle's starting angle; its band lies between
// 0.78 and 0.96 of the half side, inside the square like every layer.
Picture MaskRing() {
  constexpr int kSide = 512;
  constexpr float kCentre = kSide / 2.0f, kInner = 200, kOuter = 246;
  Canvas canvas(kSide, kSide);
  canvas.Ring({kCentre, kCentre}, kInner, kOuter, Colour(kGhost));
  MarkCircle(canvas, {kCentre, kCentre}, kInner - 0.5f, kTemplateMargin);
  MarkCircle(canvas, {kCentre, kCentre}, kOuter + 0.5f, kTemplateMargin);
  Row(canvas, kSide / 2, kSide / 2 - 12, kSide / 2 + 12, kTemplateGrid);
  Column(canvas, kSide / 2, kSide / 2 - 12, kSide / 2 + 12, kTemplateGrid);
  Frame(canvas, 0, 0, kSide, kSide, kTemplateGrid);
  return canvas.Finish();
}

constexpr char kReadme[] =
    "Texture templates for Dashwright HUDs. Paint over them in any editor that\r\n"
    "keeps transparency, then delete the marks:\r\n"
    "\r\n"
    "  magenta  the edges of the picture, of a strip's 12 cells and of the\r\n"
    "           units label's two halves\r\n"
    "  cyan     safe margins inside each cell, the needle's axis, the band\r\n"
    "           of the masked ring\r\n"
    "  yellow   the needle's tip (left edge) and pivot, and the words\r\n"
    "\r\n"
    "digit-strip.png  1020 x 128, cells 85 x 128: 0 to 9, then N and R\r\n"
    "needle.png       256 x 128, pointing left; the pivot at 78 % of the\r\n"
    "                 length, for the default ArrowCenterOffset=0.22\r\n"
    "units.png        256 x 64: the left half for mph, the right for km/h\r\n"
    "mask-ring.png    512 x 512: the ring a masked sweep or red zone is\r\n"
    "                 drawn in\r\n"
    "\r\n"
    "The guide, authoring.html, says how each is drawn.\r\n";

}  // namespace

std::vector<HudFile> DrawTemplates() {
  const HudFonts* fonts = LoadHudFonts();
  if (!fonts) return {};
  const std::string readme = kReadme;
  return {{"README.txt", {readme.begin(), readme.end()}},
          {"digit-strip.png", imaging::EncodePng(DigitStrip(*fonts))},
          {"needle.png", imaging::EncodePng(Needle(*fonts))},
          {"units.png", imaging::EncodePng(Units(*fonts))},
          {"mask-ring.png", imaging::EncodePng(MaskRing())}};
}

}  // namespace art
