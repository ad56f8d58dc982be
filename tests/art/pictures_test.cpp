// The art library's files and pictures as the game's loader and the digit
// elements see them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "canvas.h"
#include "hud_fonts.h"
#include "imaging/dds.h"
#include "imaging/halve.h"
#include "readout_art.h"
#include "standin/control.h"
#include "support/image_files.h"
#include "support/temp_folder.h"
#include "system.h"

namespace {

// A picture with every alpha and a colour ramp, so that both formats have
// something to get wrong.
art::Picture Ramp(unsigned width, unsigned height) {
  art::Picture picture{width, height, std::vector<uint32_t>(size_t{width} * height)};
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const uint32_t alpha = 255 * x / (width - 1), red = 255 * y / (height - 1);
      picture.argb[size_t{y} * width + x] = alpha << 24 | red << 16 | 0x40 << 8 | 0xC0;
    }
  }
  return picture;
}

int Channel(uint32_t texel, int shift) { return static_cast<int>(texel >> shift & 0xFF); }

TEST(DdsWriter, BothFormatsLoadAsThePictureWithItsSizeAndFormat) {
  standin::ResetProcess();
  TempFolder folder;
  standin::SetGameFolder(folder.path());
  IDirect3DDevice9* device = standin::CreateDevice(16, 16);
  const art::Picture picture = Ramp(32, 16);
  const struct {
    imaging::DdsFormat format;
    D3DFORMAT expected;
    int tolerance;  // DXT5 keeps eight alpha steps a block, four colours
  } cases[] = {{imaging::DdsFormat::kArgb, D3DFMT_A8R8G8B8, 0},
               {imaging::DdsFormat::kDxt5, D3DFMT_DXT5, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string name = "ramp" + std::to_string(c.expected) + ".dds";
    ASSERT_TRUE(
        imagefiles::WriteFile(folder.path() + "/" + name, imaging::EncodeDds(picture, c.format)));
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileA(name.c_str(), &info), D3D_OK);
    EXPECT_EQ(info.Width, 32u);
    EXPECT_EQ(info.Height, 16u);
    EXPECT_EQ(info.Format, c.expected);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device, name.c_str(), &texture), D3D_OK);
    int worst = 0;
    for (unsigned y = 0; y < 16; ++y) {
      for (unsigned x = 0; x < 32; ++x) {
        const uint32_t want = picture.argb[y * 32 + x], got = standin::TexturePixel(texture, x, y);
        for (int shift : {24, 16, 8, 0})
          worst = std::max(worst, std::abs(Channel(want, shift) - Channel(got, shift)));
      }
    }
    EXPECT_LE(worst, c.tolerance);
    texture->Release();
  }
  standin::DestroyDevice(device);
}

// Transparent texels lend no colour to a smaller level: a red texel among
// three clear white ones stays red, a quarter as opaque.
TEST(DdsWriter, SmallerLevelsWeighColoursByAlpha) {
  const art::Picture picture{2, 2, {0xFFFF0000, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF}};
  const art::Picture half = imaging::Halve(picture, imaging::AlphaWeightedMean);
  ASSERT_EQ(half.width, 1u);
  ASSERT_EQ(half.height, 1u);
  EXPECT_EQ(half.argb[0], 0x40FF0000u);
  const art::Picture clear = imaging::Halve(
      art::Picture{2, 2, std::vector<uint32_t>(4, 0x00ABCDEF)}, imaging::AlphaWeightedMean);
  EXPECT_EQ(clear.argb[0], 0x00ABCDEFu) << "the matte colour stays";
}

// A digit element draws one twelfth of the strip, its edges truncated to
// whole texels: no glyph may reach within two texels of a cell's edge, or a
// sliver of it shows beside its neighbour.
TEST(DigitStrip, EveryGlyphKeepsClearOfItsCellsEdges) {
  const art::HudFonts* fonts = art::LoadHudFonts();
  ASSERT_NE(fonts, nullptr);
  const unsigned width = 1024, height = 64;
  const art::Picture strip = art::DigitStrip(width, height, *fonts);
  const float cell = width / 12.0f;
  for (int k = 0; k <= 12; ++k) {
    const int edge = static_cast<int>(k * cell);
    for (int x = edge - 2; x <= edge + 2; ++x) {
      if (x < 0 || x >= static_cast<int>(width)) continue;
      for (unsigned y = 0; y < height; ++y)
        ASSERT_EQ(strip.argb[y * width + x] >> 24, 0u) << "cell edge " << k << ", x " << x;
    }
  }
  // Each cell holds a glyph.
  for (int k = 0; k < 12; ++k) {
    int inked = 0;
    for (int x = static_cast<int>(k * cell); x < static_cast<int>((k + 1) * cell); ++x)
      for (unsigned y = 0; y < height; ++y) inked += strip.argb[y * width + x] >> 24 > 0x80;
    EXPECT_GT(inked, 60) << "cell " << k + 1;
  }
}

}  // namespace
