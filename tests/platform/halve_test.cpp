// Halving a picture for the next mip level: which texels make a block at
// one-texel sides and odd sides, and the two ways of combining them.
#include "imaging/halve.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs small ARGB pictures through imaging::Halve and compares the size and the texels of the
// result with values worked out by hand. A row of the table gives a picture, the function that
// combines a block and the expected half. One loop takes the rows in turn, and a mismatch does not
// stop the later ones.
struct HalveCase {
  const char* name;
  imaging::CombineBlock combine;
  unsigned width, height;
  // Row by row from the top, width times height texels: in a 4 x 2 picture the left block is
  // texels 0, 1, 4 and 5.
  std::vector<uint32_t> argb;
  unsigned halfWidth, halfHeight;
  std::vector<uint32_t> half;
};

TEST(Halve, BlocksAndTheirCombinations) {
  // Means round to nearest, halves up: alphas 0x80 and 0x81 give 128.5, so 0x81. Weighted colours
  // divide by the sum of alphas, not by the texel count: green 0x80 at alpha 255 with 0xFF at
  // alpha 128 gives 65280 / 383, about 170, or 0xAA.
  const HalveCase cases[] = {
      {"a faded needle's 2 x 2, each channel rounded",
       imaging::BoxMean,
       2,
       2,
       {0xFFE03020, 0x80E03020, 0x00000000, 0x40FFFFFF},
       1,
       1,
       {0x70B05850}},
      {"one texel tall: blocks of 2 x 1",
       imaging::BoxMean,
       4,
       1,
       {0xFF000000, 0xFFFFFFFF, 0x80102030, 0x81102031},
       2,
       1,
       {0xFF808080, 0x81102031}},
      {"one texel wide: blocks of 1 x 2",
       imaging::BoxMean,
       1,
       4,
       {0xFFFFFFFF, 0x80000000, 0x20406080, 0x21416181},
       1,
       2,
       {0xC0808080, 0x21416181}},
      {"odd sides: the last row and column fall out",
       imaging::BoxMean,
       3,
       3,
       {0xFF202020, 0xFF404040, 0x00FFFFFF, 0xFF606060, 0xFF808080, 0x00FFFFFF, 0x00FFFFFF,
        0x00FFFFFF, 0x00FFFFFF},
       1,
       1,
       {0xFF505050}},
      {"box: clear texels darken and fade the block",
       imaging::BoxMean,
       4,
       2,
       {0xFFFF0000, 0x00FFFFFF, 0x00203040, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00000000,
        0xC00080FF},
       2,
       1,
       {0x40FFBFBF, 0x30486C90}},
      {"alpha-weighted: clear texels lend no colour",
       imaging::AlphaWeightedMean,
       4,
       2,
       {0xFFFF0000, 0x00FFFFFF, 0x00203040, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00000000,
        0xC00080FF},
       2,
       1,
       {0x40FF0000, 0x300080FF}},
      {"alpha-weighted: colours meet by their alphas",
       imaging::AlphaWeightedMean,
       2,
       2,
       {0xFFFF8000, 0x80FFFFFF, 0x00FFFFFF, 0x00000000},
       1,
       1,
       {0x60FFAA55}},
      {"alpha-weighted, one texel wide",
       imaging::AlphaWeightedMean,
       1,
       2,
       {0xFF0000FF, 0x40FF0000},
       1,
       1,
       {0xA03300CC}},
      {"alpha-weighted: a clear block keeps its top-left matte",
       imaging::AlphaWeightedMean,
       2,
       2,
       {0x00203040, 0x00FFFFFF, 0x00000000, 0x00808080},
       1,
       1,
       {0x00203040}},
  };
  for (const HalveCase& c : cases) {
    // Puts the row's name into its failure messages, since the rows share the same checks.
    SCOPED_TRACE(c.name);
    const imaging::Picture half = imaging::Halve({c.width, c.height, c.argb}, c.combine);
    EXPECT_EQ(half.width, c.halfWidth);
    EXPECT_EQ(half.height, c.halfHeight);
    EXPECT_EQ(half.argb, c.half);
  }
}

}  // namespace
