#include "standin/src/d3d9/glyphs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

bool HasInk(const standin::Glyph& glyph, int fromRow, int toRow) {
  for (int y = fromRow; y < toRow; ++y)
    for (int x = 0; x < standin::GlyphWidth; ++x)
      if (standin::GlyphPixel(glyph, x, y)) return true;
  return false;
}

TEST(Glyphs, EveryPrintableCharacterHasOneAndNothingElseDoes) {
  for (int c = 0x20; c <= 0x7E; ++c) {
    const standin::Glyph* glyph = standin::FindGlyph(static_cast<char>(c));
    ASSERT_NE(glyph, nullptr) << "character " << c;
    EXPECT_EQ(HasInk(*glyph, 0, standin::GlyphHeight), c != ' ') << "character " << c;
  }
  for (char c : {'\0', '\n', '\t', '\x1F', '\x7F', '\xC4'}) {
    EXPECT_EQ(standin::FindGlyph(c), nullptr) << "character " << int(c);
  }
}

TEST(Glyphs, LettersAndDigitsAreAllDistinct) {
  std::string alphanumerics;
  for (char c = '0'; c <= '9'; ++c) alphanumerics += c;
  for (char c = 'A'; c <= 'Z'; ++c) alphanumerics += c;
  for (char c = 'a'; c <= 'z'; ++c) alphanumerics += c;
  for (size_t i = 0; i < alphanumerics.size(); ++i) {
    for (size_t j = i + 1; j < alphanumerics.size(); ++j) {
      const standin::Glyph& a = *standin::FindGlyph(alphanumerics[i]);
      const standin::Glyph& b = *standin::FindGlyph(alphanumerics[j]);
      bool same = true;
      for (int y = 0; y < standin::GlyphHeight; ++y) same = same && a.rows[y] == b.rows[y];
      EXPECT_FALSE(same) << alphanumerics[i] << " looks like " << alphanumerics[j];
    }
  }
}

// Text lines up only if capitals and digits stand on the baseline and only
// descending characters reach below it.
TEST(Glyphs, CapitalsAndDigitsStandOnTheBaselineAndOnlyDescendersGoBelow) {
  const std::string descending = "gjpqy,;_|";
  for (int c = 0x21; c <= 0x7E; ++c) {
    const standin::Glyph& glyph = *standin::FindGlyph(static_cast<char>(c));
    if (std::isupper(c) || std::isdigit(c)) {
      EXPECT_TRUE(HasInk(glyph, standin::GlyphBaseline - 1, standin::GlyphBaseline))
          << char(c) << " does not reach the baseline";
    }
    EXPECT_EQ(HasInk(glyph, standin::GlyphBaseline, standin::GlyphHeight),
              descending.find(char(c)) != std::string::npos)
        << char(c);
  }
}

}  // namespace
