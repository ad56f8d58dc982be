// ID3DXFont on the stand-in device: glyphs at the requested height, the
// rectangle, clipping, colour and the text height returned.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "graphics_fixture.h"
#include "standin/src/d3d9/glyphs.h"

namespace {

// Text is drawn inside a scene, as the game's frame does, on a device wide
// enough for a line of glyphs at twice their cell height.
class Fonts : public graphics::GraphicsOfSize<160, 64> {
 protected:
  void TearDown() override {
    // The font goes before the base TearDown destroys its device. The pointer is still null if
    // creation failed, and then there is nothing to release.
    if (font) font->Release();
    GraphicsOfSize::TearDown();
  }

  void Create(int height) {
    ASSERT_EQ(
        D3DXCreateFontA(device, height, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        ANTIALIASED_QUALITY, DEFAULT_PITCH, "Arial", &font),
        D3D_OK);
  }

  INT Draw(const char* text, RECT rect, DWORD format = 0, D3DCOLOR color = 0xffffffff,
           INT count = -1) {
    // The rectangle is this helper's own copy, so anything DrawTextA writes back to it is lost.
    // The DT_CALCRECT test calls the font directly for that reason.
    return font->DrawTextA(nullptr, text, count, &rect, format, color);
  }

  // The bounding box of the pixels that are no longer black.
  struct Box {
    // Starts inside out, so the first inked pixel sets all four edges and a box that met no ink
    // stays empty. A single pixel at (5, 7) gives left 5, top 7, right 6, bottom 8.
    int left = static_cast<int>(Width), top = static_cast<int>(Height), right = 0, bottom = 0;
    bool empty() const { return right <= left; }
  };
  Box Inked() const {
    Box box;
    for (int y = 0; y < static_cast<int>(Height); ++y)
      for (int x = 0; x < static_cast<int>(Width); ++x)
        if (At(x, y) != 0xff000000u) {
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          // One past the pixel, so right and bottom are exclusive like those of a RECT and can be
          // compared with one directly.
          box.right = std::max(box.right, x + 1);
          box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
  }

  // Owned by the fixture and released in TearDown. A test that makes another font keeps it in its
  // own pointer and releases it itself.
  ID3DXFont* font = nullptr;
};

TEST_F(Fonts, AtTwiceTheCellHeightEachGlyphCellIsTwoByTwoPixels) {
  const int height = 2 * standin::GlyphHeight;
  Create(height);
  EXPECT_EQ(Draw("Hg", RECT{3, 4, 150, 60}), height);
  for (int i = 0; i < 2; ++i) {
    const standin::Glyph& glyph = *standin::FindGlyph("Hg"[i]);
    // The second glyph starts one doubled advance to the right of the first.
    const int left = 3 + i * 2 * standin::GlyphAdvance;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 2 * standin::GlyphWidth; ++x) {
        // Integer division maps pixels 0 and 1 to cell column 0, 2 and 3 to column 1, and likewise
        // for rows.
        const bool ink = standin::GlyphPixel(glyph, x / 2, y / 2);
        // At this whole-number scale a pixel is either full ink or untouched background, with no
        // smoothed edge between.
        EXPECT_EQ(standin::Pixel(device, left + x, 4 + y), ink ? 0xffffffffu : 0xff000000u)
            << "glyph " << i << " at " << x << "," << y;
      }
  }
  const Box box = Inked();
  EXPECT_GE(box.left, 3);
  EXPECT_GE(box.top, 4);
  // The last glyph starts at 3 + 2 * GlyphAdvance and its cell is 2 * GlyphWidth wide.
  EXPECT_LE(box.right, 3 + 2 * (standin::GlyphAdvance + standin::GlyphWidth));
  EXPECT_LE(box.bottom, 4 + height);
}

TEST_F(Fonts, TheOverlayLineRunsPastItsRectangleWithNoClip) {
  // As the debug overlay draws: height 22, rectangle 90 pixels wide.
  Create(22);
  const RECT line{10, 30, 100, 60};
  EXPECT_EQ(Draw("RPM=3000.000000", line, DT_NOCLIP), 22);
  const Box box = Inked();
  ASSERT_FALSE(box.empty());
  EXPECT_GE(box.left, 10);
  EXPECT_GE(box.top, 30);
  EXPECT_LE(box.bottom, 30 + 22);
  EXPECT_GT(box.right, 100) << "the text is longer than the rectangle";
  EXPECT_LT(box.right, 10 + 15 * 22) << "and no longer than fifteen characters";
}

TEST_F(Fonts, WithoutNoClipTextStaysInsideItsRectangle) {
  Create(22);
  const RECT small{20, 10, 60, 25};
  // Format 0 leaves clipping on. The rectangle is 40 by 15 pixels, so text of height 22 has to be
  // cut at the bottom as well as at the right.
  Draw("WWWWWW", small);
  const Box box = Inked();
  ASSERT_FALSE(box.empty());
  EXPECT_GE(box.left, 20);
  EXPECT_GE(box.top, 10);
  EXPECT_LE(box.right, 60);
  EXPECT_LE(box.bottom, 25);
  EXPECT_GT(box.right, 55) << "the text reaches the clipped edge";
}

TEST_F(Fonts, ColourAndAlphaBlendOverThePicture) {
  Create(2 * standin::GlyphHeight);
  Draw("I", RECT{0, 0, 40, 40}, 0, 0x80ff0000);
  // The middle stroke of the I is fully covered: half red over black.
  const standin::Glyph& glyph = *standin::FindGlyph('I');
  int covered = 0;
  for (int y = 0; y < 2 * standin::GlyphHeight; ++y)
    for (int x = 0; x < 2 * standin::GlyphWidth; ++x)
      if (standin::GlyphPixel(glyph, x / 2, y / 2)) {
        // Source alpha 0x80 is 128/255. Red becomes 255 * 128/255 = 128 (0x80). Alpha is blended
        // with the same factors: 128 * 128/255 + 255 * 127/255 is about 191 (0xbf).
        EXPECT_EQ(standin::Pixel(device, x, y), 0xbf800000u);
        ++covered;
      }
  // Without this, a glyph with no ink would pass the loop unchecked.
  EXPECT_GT(covered, 0);
}

TEST_F(Fonts, CountLinesAndTheReturnedHeight) {
  Create(2 * standin::GlyphHeight);
  const int advance = 2 * standin::GlyphAdvance;
  EXPECT_EQ(Draw("HH", RECT{0, 0, 100, 40}, 0, 0xffffffff, 1), 2 * standin::GlyphHeight);
  Box box = Inked();
  EXPECT_LE(box.right, advance) << "only the first character";

  // Back to opaque black, the colour Inked treats as background; otherwise the first draw's ink
  // would count in the next box.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1, 0);
  EXPECT_EQ(Draw("H\nH", RECT{0, 0, 100, 60}), 4 * standin::GlyphHeight);
  box = Inked();
  // The second line covers rows from 2 to 4 times GlyphHeight, so ink below 3 times can only come
  // from its lower half.
  EXPECT_GT(box.bottom, 3 * standin::GlyphHeight) << "the second line is below the first";
  // The newline takes the pen back to the left edge, so both letters share one column.
  EXPECT_LE(box.right, advance);

  EXPECT_EQ(Draw("", RECT{0, 0, 100, 60}), 0);
}

TEST_F(Fonts, CreationAndDrawingAreLogged) {
  Create(22);
  standin::ClearCallLog();
  Draw("Speed=12", RECT{10, 60, 100, 90}, DT_NOCLIP, 0xffffffff);
  const auto created = standin::CallsNamed("D3DXCreateFontA");
  const auto drawn = standin::CallsNamed("ID3DXFont::DrawTextA");
  ASSERT_TRUE(created.empty()) << "the log was cleared after creation";
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, "Speed=12");
  // The log puts the rectangle first, then format, colour and count, which is not the order of the
  // call's parameters. The colour is logged unsigned, the count as the -1 passed in.
  EXPECT_EQ(drawn[0].args, (std::vector<int64_t>{10, 60, 100, 90, DT_NOCLIP, 0xffffffff, -1, 0}));

  ID3DXFont* second = nullptr;
  // The same font as Create makes, with the constants written as the numbers expected in the log.
  D3DXCreateFontA(device, 22, 0, 400, 1, FALSE, 1, 0, 4, 0, "Arial", &second);
  const auto call = standin::CallsNamed("D3DXCreateFontA");
  // The log was last cleared after the fixture's own font was made, so only this creation is in
  // it.
  ASSERT_EQ(call.size(), 1u);
  EXPECT_EQ(call[0].text, "Arial");
  EXPECT_EQ(call[0].args, (std::vector<int64_t>{22, 0, 400, 1, 0, 1, 0, 4, 0}));
  second->Release();
}

// There is no GDI behind the font: what would come from it is refused (a
// glyph texture asked for comes back null), and preloading and the device's
// loss and reset have nothing to do. Each call is logged by its own name.
TEST_F(Fonts, CallsWithNothingBehindThemAreLoggedAndAnsweredAtOnce) {
  Create(22);
  IDirect3DTexture9* held = MakeTexture(1, 1, {0});
  // Starts non-null so that the null check after the loop proves GetGlyphData wrote to it. The
  // texture stays reachable through held, which is what gets released.
  IDirect3DTexture9* glyphs = held;
  const struct {
    const char* name;
    // Wrapped so that each call runs inside the loop, after the log is cleared, and not while the
    // table is built.
    std::function<int64_t()> call;
    int64_t result;
  } cases[] = {
      {"ID3DXFont::GetDescA", [&] { return font->GetDescA(nullptr); }, D3DERR_INVALIDCALL},
      {"ID3DXFont::GetDescW", [&] { return font->GetDescW(nullptr); }, D3DERR_INVALIDCALL},
      {"ID3DXFont::GetTextMetricsA", [&] { return font->GetTextMetricsA(nullptr); }, FALSE},
      {"ID3DXFont::GetTextMetricsW", [&] { return font->GetTextMetricsW(nullptr); }, FALSE},
      {"ID3DXFont::GetDC", [&] { return reinterpret_cast<intptr_t>(font->GetDC()); }, 0},
      {"ID3DXFont::GetGlyphData",
       [&] { return font->GetGlyphData('8', &glyphs, nullptr, nullptr); }, D3DERR_INVALIDCALL},
      {"ID3DXFont::PreloadCharacters", [&] { return font->PreloadCharacters('0', '9'); }, D3D_OK},
      {"ID3DXFont::PreloadGlyphs", [&] { return font->PreloadGlyphs(0, 95); }, D3D_OK},
      {"ID3DXFont::PreloadTextA", [&] { return font->PreloadTextA("0123456789", -1); }, D3D_OK},
      {"ID3DXFont::PreloadTextW", [&] { return font->PreloadTextW(L"km/h", 4); }, D3D_OK},
      {"ID3DXFont::OnLostDevice", [&] { return font->OnLostDevice(); }, D3D_OK},
      {"ID3DXFont::OnResetDevice", [&] { return font->OnResetDevice(); }, D3D_OK},
  };
  for (const auto& c : cases) {
    standin::ClearCallLog();
    EXPECT_EQ(c.call(), c.result) << c.name;
    // Counts the whole log, so a call that logged a second entry under another name would fail
    // too. It also guards the index below.
    ASSERT_EQ(standin::CallLog().size(), 1u) << c.name;
    EXPECT_EQ(standin::CallLog()[0].name, c.name);
  }
  EXPECT_EQ(glyphs, nullptr);
  held->Release();
}

// DT_CALCRECT measures from the rectangle's top-left corner, each glyph a
// whole advance, and draws nothing: the size a caller backs text with.
TEST_F(Fonts, CalcRectMeasuresTheTextWithoutDrawingIt) {
  const int height = 2 * standin::GlyphHeight;
  Create(height);
  const int advance = 2 * standin::GlyphAdvance;
  // Width is that of the longest line: RPM over BOOST gives 5 advances. With DT_SINGLELINE the
  // newline takes an advance of its own, 3 + 1 + 5 = 9. A carriage return before a newline adds
  // nothing.
  const struct {
    const char* text;
    DWORD format;
    LONG width, height;
  } cases[] = {
      {"GEAR", DT_CALCRECT, 4 * advance, height},
      {"SPEEDOMETER_DIGITAL", DT_CALCRECT | DT_SINGLELINE, 19 * advance, height},
      {"RPM\nBOOST", DT_CALCRECT, 5 * advance, 2 * height},
      {"RPM\nBOOST", DT_CALCRECT | DT_SINGLELINE, 9 * advance, height},
      {"GEAR\r\nN", DT_CALCRECT, 4 * advance, 2 * height},  // a line ended as on Windows
      {"", DT_CALCRECT, 0, 0},
  };
  for (const auto& c : cases) {
    // The corner is off the origin to show that the size is added to it, and the 1 by 1 extent
    // must be replaced: empty text shrinks it to nothing, with right 7 and bottom 5.
    RECT rect{7, 5, 8, 6};
    EXPECT_EQ(font->DrawTextA(nullptr, c.text, -1, &rect, c.format, 0xffffffff), c.height)
        << c.text;
    EXPECT_EQ(rect.left, 7);
    EXPECT_EQ(rect.top, 5);
    EXPECT_EQ(rect.right, 7 + c.width) << c.text;
    EXPECT_EQ(rect.bottom, 5 + c.height) << c.text;
  }
  EXPECT_TRUE(Inked().empty());
}

}  // namespace
