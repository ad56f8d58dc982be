// The author kit's texture templates, held to the shapes the plug-in draws
// each kind of texture in: twelve equal cells with margins a glyph keeps
// clear of, a needle twice as wide as high pointing left with its pivot
// where the default ArrowCenterOffset of 0.22 puts it, a units label four
// times as wide as high in two halves, and a square ring.
#include "templates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

#include "standin/src/d3d9/image_decode.h"

namespace {

using art::kTemplateGrid;
using art::kTemplateMargin;
using art::kTemplatePivot;

std::map<std::string, imaging::Picture> Templates() {
  std::map<std::string, imaging::Picture> pictures;
  for (const art::HudFile& file : art::DrawTemplates()) {
    if (!file.name.ends_with(".png")) continue;
    std::optional<standin::Image> picture = standin::DecodeImage(file.bytes);
    EXPECT_TRUE(picture) << file.name;
    if (picture) pictures[file.name] = std::move(*picture);
  }
  return pictures;
}

struct Mark {
  const char* what;
  unsigned x, y;
  uint32_t colour;  // 0: a texel to paint, marked by none of the three
};

bool IsMark(uint32_t colour) {
  return colour == kTemplateGrid || colour == kTemplateMargin || colour == kTemplatePivot;
}

TEST(Templates, EachHasTheShapeItsTextureIsDrawnIn) {
  const std::map<std::string, imaging::Picture> pictures = Templates();
  const struct {
    const char* name;
    unsigned width, height;
  } shapes[] = {{"digit-strip.png", 1020, 128},
                {"needle.png", 256, 128},
                {"units.png", 256, 64},
                {"mask-ring.png", 512, 512}};
  ASSERT_EQ(pictures.size(), std::size(shapes));
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    ASSERT_TRUE(pictures.count(shape.name));
    EXPECT_EQ(pictures.at(shape.name).width, shape.width);
    EXPECT_EQ(pictures.at(shape.name).height, shape.height);
  }
}

// An author deletes the marks by their colour: every texel is one of the
// three mark colours exactly, clear, or the faint white to paint over, so
// that nothing of a mark is left behind once they are gone.
TEST(Templates, EveryTexelIsAMarkOrFaintWhite) {
  for (const auto& [name, picture] : Templates()) {
    SCOPED_TRACE(name);
    size_t marks = 0, stray = 0;
    for (uint32_t texel : picture.argb) {
      if (IsMark(texel)) {
        ++marks;
      } else if (texel >> 24 != 0 && ((texel & 0xFFFFFF) != 0xFFFFFF || texel >> 24 > 0x50)) {
        ++stray;
      }
    }
    EXPECT_GT(marks, 100u);
    EXPECT_EQ(stray, 0u) << "of " << picture.argb.size() << " texels";
  }
}

TEST(Templates, TheDigitStripMarksTwelveCellsAndTheirMargins) {
  const imaging::Picture strip = Templates().at("digit-strip.png");
  // Twelve cells of 1020 / 12 = 85 texels, from edge to edge of the strip.
  for (unsigned edge = 0; edge <= 12; ++edge) {
    const unsigned x = std::min(edge * 85, 1019u);
    for (unsigned y = 0; y < 128; ++y)
      ASSERT_EQ(strip.At(x, y), kTemplateGrid) << "cell edge " << edge << " at row " << y;
  }
  for (unsigned cell = 0; cell < 12; ++cell) {
    SCOPED_TRACE(cell);
    const unsigned left = cell * 85, right = left + 85;
    // The safe margin six texels in from each side, nothing marked
    // between it and the cell's edge.
    EXPECT_EQ(strip.At(left + 6, 64), kTemplateMargin);
    EXPECT_EQ(strip.At(right - 7, 64), kTemplateMargin);
    EXPECT_EQ(strip.At(left + 40, 6), kTemplateMargin);
    EXPECT_EQ(strip.At(left + 40, 121), kTemplateMargin);
    for (unsigned x = left + 1; x < left + 6; ++x) EXPECT_FALSE(IsMark(strip.At(x, 64))) << x;
    // A faint glyph to paint over inside the margins, and nothing of it
    // outside them.
    int glyph = 0;
    for (unsigned y = 7; y < 121; ++y)
      for (unsigned x = left + 7; x < right - 7; ++x)
        glyph += !IsMark(strip.At(x, y)) && strip.At(x, y) >> 24 != 0;
    EXPECT_GT(glyph, 300);
    for (unsigned x = left + 1; x < left + 6; ++x) EXPECT_EQ(strip.At(x, 64) >> 24, 0u) << x;
  }
}

TEST(Templates, TheNeedlePointsLeftAndMarksItsPivot) {
  const imaging::Picture needle = Templates().at("needle.png");
  const unsigned axis = 64;
  // The pivot 22 % of the length from the right end: 256 × 0.78 = 199.7.
  const unsigned pivot = static_cast<unsigned>(std::lround(256 * (1 - 0.22)));
  const Mark marks[] = {
      {"the axis, near the tip", 20, axis, kTemplateMargin},
      {"the axis, behind the pivot", 230, axis, kTemplateMargin},
      {"the pivot's line, above the axis", pivot, 5, kTemplatePivot},
      {"the pivot's line, below the axis", pivot, 120, kTemplatePivot},
      {"the tip at the left edge", 0, axis + 5, kTemplatePivot},
      {"the ring around the pivot", pivot + 18, axis - 1, kTemplatePivot},
      {"the picture's edge", 100, 0, kTemplateGrid},
  };
  for (const Mark& mark : marks) EXPECT_EQ(needle.At(mark.x, mark.y), mark.colour) << mark.what;
  // The needle's shape runs from the tip to the pivot: wide at the hub,
  // a point at the tip.
  EXPECT_NE(needle.At(pivot - 10, axis + 5) >> 24, 0u);
  EXPECT_EQ(needle.At(10, axis + 5) >> 24, 0u);
}

TEST(Templates, TheUnitsLabelIsTwoHalves) {
  const imaging::Picture units = Templates().at("units.png");
  for (unsigned y = 0; y < 64; ++y) {
    EXPECT_EQ(units.At(127, y), kTemplateGrid) << y;
    EXPECT_EQ(units.At(128, y), kTemplateGrid) << y;
  }
  // A label to paint over in each half, 2 × Size wide as drawn.
  for (unsigned half = 0; half < 2; ++half) {
    int ink = 0;
    for (unsigned y = 1; y < 63; ++y)
      for (unsigned x = half * 128 + 1; x < half * 128 + 127; ++x)
        ink += !IsMark(units.At(x, y)) && units.At(x, y) >> 24 != 0;
    EXPECT_GT(ink, 200) << half;
  }
}

TEST(Templates, TheMaskRingIsCentredInItsSquare) {
  const imaging::Picture ring = Templates().at("mask-ring.png");
  // Its inner and outer edges the same distance from the centre on each
  // side, the band between them to paint over.
  for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    SCOPED_TRACE(testing::Message() << dx << "," << dy);
    auto at = [&](int r) { return ring.At(256 + dx * r - (dx < 0), 256 + dy * r - (dy < 0)); };
    EXPECT_EQ(at(199), kTemplateMargin);
    EXPECT_EQ(at(246), kTemplateMargin);
    EXPECT_FALSE(IsMark(at(223)));
    EXPECT_NE(at(223) >> 24, 0u);
    EXPECT_EQ(at(150) >> 24, 0u);
  }
  EXPECT_EQ(ring.At(256, 256), kTemplateGrid);
}

}  // namespace
