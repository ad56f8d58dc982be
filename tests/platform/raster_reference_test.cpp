// The device's rasteriser, with its spans and fast paths, against a plain
// pixel-by-pixel one written apart from it (support/reference_rasterizer):
// a table of quads of every kind a HUD draws, and whole frames of the
// default HUD over the preview's backdrop.
//
// What may differ, and why: where a quad maps pixels one to one onto texels
// (unscaled, unrotated, on whole pixels) the device copies the texel under
// each pixel centre. The reference interpolates the texture coordinate in
// single precision, lands a few units of the last place beside the texel
// centre and blends in that sliver of the neighbouring texel: a change far
// below one step of eight bits, which shows only where a blend result falls
// within it of a rounding boundary, as one step in one channel. Every
// other path does the reference's arithmetic in the same order and is
// exact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backdrop_sprite.h"
#include "config/hud_config.h"
#include "config/load_config.h"
#include "core/frame_driver.h"
#include "game/api.h"
#include "sample_hud.h"
#include "scripted_game.h"
#include "standin/control.h"
#include "standin/src/d3d9/rasterizer.h"
#include "standin/src/objects.h"
#include "support/reference_rasterizer.h"
#include "support/temp_folder.h"

namespace {

// How two pictures differ.
struct Difference {
  int pixels = 0;
  int largest = 0;  // in one channel, in steps of 8 bits
};

Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  Difference d;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    ++d.pixels;
    for (int shift = 0; shift < 32; shift += 8) {
      const int ca = static_cast<int>(a[i] >> shift & 0xff),
                cb = static_cast<int>(b[i] >> shift & 0xff);
      d.largest = std::max(d.largest, std::abs(ca - cb));
    }
  }
  return d;
}

// Texels that differ from their neighbours in every channel, with alpha
// from clear to opaque, so that any misplaced texel or weight shows.
uint32_t Pattern(unsigned x, unsigned y, unsigned level) {
  uint32_t h = x * 73856093u ^ y * 19349663u ^ (level + 1) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  const uint32_t alpha = (x + y) % 5 == 0 ? 0 : (h >> 24) | 0x20;
  return alpha << 24 | (h & 0x00ffffff);
}

enum class Mask { None, Stretched };

// One quad: where it goes on a 96 × 72 target, the texture it samples and
// the states it is drawn with. Angles in degrees about the quad's centre.
struct QuadCase {
  const char* name;
  float x = 20, y = 12;  // top-left corner before rotation
  float width = 40, height = 30;
  float angle = 0;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  unsigned texWidth = 40, texHeight = 30;  // level 0; each further level halves
  unsigned levels = 1;
  D3DFORMAT format = D3DFMT_A8R8G8B8;
  DWORD magFilter = D3DTEXF_LINEAR, minFilter = D3DTEXF_LINEAR, mipFilter = D3DTEXF_LINEAR;
  DWORD maxMipLevel = 0;
  DWORD address = D3DTADDRESS_CLAMP;
  D3DCOLOR border = 0;
  D3DCOLOR diffuse = 0xFFFFFFFF;
  D3DCOLOR diffuseFar = 0;  // the far corners' colour when not 0
  bool blend = true;
  DWORD srcBlend = D3DBLEND_SRCALPHA, destBlend = D3DBLEND_INVSRCALPHA;
  bool separateAlpha = false;
  bool alphaTest = true;
  DWORD alphaFunc = D3DCMP_GREATER, alphaRef = 0;
  DWORD colorWrite = 0xF;
  Mask mask = Mask::None;
  // Texels outside the ellipse inscribed in each level (the sprite's and
  // the mask's) get alpha 0 and keep their colour, as a dial's corners do.
  bool clearCorners = false;
  bool someAlpha = false;  // no texel of the sprite fully clear
  float farRhw = 1;        // 1/w of the right-hand corners
  D3DVIEWPORT9 viewport{0, 0, 96, 72, 0, 1};
  int allowed = 0;      // largest difference allowed in a channel
  bool opaque = false;  // the background never shows through the quad
};

class RasterReference : public testing::Test {
 protected:
  static constexpr int kWidth = 96, kHeight = 72;

  void SetUp() override {
    device = standin::CreateDevice(kWidth, kHeight);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
  }
  void TearDown() override {
    device->EndScene();
    standin::DestroyDevice(device);
  }

  IDirect3DTexture9* MakeTexture(unsigned width, unsigned height, unsigned levels, D3DFORMAT format,
                                 unsigned seed, bool clearCorners, bool someAlpha = false) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(
        device->CreateTexture(width, height, levels, 0, format, D3DPOOL_MANAGED, &texture, nullptr),
        D3D_OK);
    Fill(texture, seed, clearCorners, someAlpha);
    return texture;
  }

  static void Fill(IDirect3DTexture9* texture, unsigned seed, bool clearCorners,
                   bool someAlpha = false) {
    for (unsigned level = 0; level < texture->GetLevelCount(); ++level) {
      D3DSURFACE_DESC desc{};
      texture->GetLevelDesc(level, &desc);
      D3DLOCKED_RECT locked{};
      EXPECT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
      for (unsigned y = 0; y < desc.Height; ++y)
        for (unsigned x = 0; x < desc.Width; ++x) {
          const double ex = (x + 0.5) / desc.Width - 0.5, ey = (y + 0.5) / desc.Height - 0.5;
          const bool corner = clearCorners && ex * ex + ey * ey > 0.25;
          const uint32_t texel = (Pattern(x, y, level + seed) | (someAlpha ? 0x20000000u : 0)) &
                                 (corner ? 0x00ffffffu : ~0u);
          std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch + 4 * x,
                      &texel, 4);
        }
      texture->UnlockRect(level);
    }
  }

  void SetStates(const QuadCase& c) {
    IDirect3DTexture9* texture =
        MakeTexture(c.texWidth, c.texHeight, c.levels, c.format, 0, c.clearCorners, c.someAlpha);
    device->SetTexture(0, texture);
    texture->Release();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, c.magFilter);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, c.minFilter);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, c.mipFilter);
    device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, c.maxMipLevel);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
    device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, c.border);
    if (c.mask == Mask::Stretched) {
      // The HUD's masked draw: the mask's alpha times the sprite's, the
      // mask stretched over the quad by the sprite's own coordinates.
      IDirect3DTexture9* mask = MakeTexture(16, 16, 1, D3DFMT_A8R8G8B8, 7, c.clearCorners);
      device->SetTexture(1, mask);
      mask->Release();
      device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
      device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
      device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
      device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
      device->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
      device->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
      device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
      device->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
    device->SetRenderState(D3DRS_SRCBLEND, c.srcBlend);
    device->SetRenderState(D3DRS_DESTBLEND, c.destBlend);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, c.separateAlpha);
    device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest);
    device->SetRenderState(D3DRS_ALPHAFUNC, c.alphaFunc);
    device->SetRenderState(D3DRS_ALPHAREF, c.alphaRef);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, c.colorWrite);
    device->SetViewport(&c.viewport);
  }

  // The quad's two triangles, as a fan from its top-left corner.
  static std::vector<standin::RasterVertex> Corners(const QuadCase& c) {
    const double radians = c.angle * 3.14159265358979 / 180;
    const float cx = c.x + c.width / 2, cy = c.y + c.height / 2;
    const float cs = static_cast<float>(std::cos(radians)),
                sn = static_cast<float>(std::sin(radians));
    const float xs[4] = {c.x, c.x + c.width, c.x + c.width, c.x};
    const float ys[4] = {c.y, c.y, c.y + c.height, c.y + c.height};
    const float us[4] = {c.u0, c.u1, c.u1, c.u0};
    const float vs[4] = {c.v0, c.v0, c.v1, c.v1};
    std::vector<standin::RasterVertex> corners;
    for (int i = 0; i < 4; ++i) {
      const float dx = xs[i] - cx, dy = ys[i] - cy;
      const bool far = i == 1 || i == 2;
      standin::RasterVertex v{cx + dx * cs - dy * sn - 0.5f,
                              cy + dx * sn + dy * cs - 0.5f,
                              far ? c.farRhw : 1.0f,
                              standin::Unpack(far && c.diffuseFar ? c.diffuseFar : c.diffuse),
                              {}};
      v.tex[0] = {us[i], vs[i]};
      corners.push_back(v);
    }
    return corners;
  }

  // A background that every blend factor reads differently.
  static std::vector<uint32_t> Background() {
    std::vector<uint32_t> pixels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = Pattern(x, y, 11) | 0x40000000;
    return pixels;
  }

  // The background with every bit turned over.
  static std::vector<uint32_t> Inverse(std::vector<uint32_t> pixels) {
    for (uint32_t& pixel : pixels) pixel = ~pixel;
    return pixels;
  }

  template <typename Draw>
  std::vector<uint32_t> Picture(const QuadCase& c, Draw draw,
                                std::vector<uint32_t> pixels = Background()) const {
    const standin::RenderTarget target{pixels.data(), kWidth, kHeight};
    const auto& state = static_cast<standin::Device*>(device)->State();
    const std::vector<standin::RasterVertex> v = Corners(c);
    draw(state, target, 1, v[0], v[1], v[2]);
    draw(state, target, 1, v[0], v[2], v[3]);
    return pixels;
  }

  IDirect3DDevice9* device = nullptr;
};

TEST_F(RasterReference, EveryKindOfQuadDrawsAsTheReferenceDrawsIt) {
  constexpr D3DVIEWPORT9 inset{10, 8, 50, 40, 0, 1};
  const QuadCase cases[] = {
      // Unscaled sprites: copied texel for pixel.
      {.name = "gauge face, unscaled, blended over", .allowed = 1},
      {.name = "faded to half", .diffuse = 0x80FFFFFF, .allowed = 1},
      {.name = "tinted digits, INVSRCCOLOR",
       .diffuse = 0xFFC0A060,
       .destBlend = D3DBLEND_INVSRCCOLOR,
       .allowed = 1},
      {.name = "backdrop: written, no blend, no alpha in the format",
       .x = 0,
       .y = 0,
       .width = 96,
       .height = 72,
       .texWidth = 96,
       .texHeight = 72,
       .format = D3DFMT_X8R8G8B8,
       .blend = false},
      // Without alpha in the format, whatever its fourth byte holds: an
      // opaque texel for every filter.
      {.name = "X8R8G8B8 scaled up 2.5 times, blended over",
       .x = 4,
       .y = 2,
       .width = 85,
       .height = 62,
       .texWidth = 34,
       .texHeight = 25,
       .format = D3DFMT_X8R8G8B8,
       .allowed = 1,
       .opaque = true},
      {.name = "X8R8G8B8 scaled down between mip levels, blended over",
       .width = 30,
       .height = 22,
       .texWidth = 128,
       .texHeight = 64,
       .levels = 0,
       .format = D3DFMT_X8R8G8B8,
       .opaque = true},
      {.name = "X8R8G8B8 at 33 degrees, point sampled, blended over",
       .angle = 33,
       .format = D3DFMT_X8R8G8B8,
       .magFilter = D3DTEXF_POINT,
       .minFilter = D3DTEXF_POINT,
       .opaque = true},
      {.name = "backdrop with a fade",
       .x = 0,
       .y = 0,
       .width = 96,
       .height = 72,
       .texWidth = 96,
       .texHeight = 72,
       .diffuse = 0xC0FFFFFF,
       .blend = false,
       .allowed = 1},
      {.name = "point sampled, unscaled", .magFilter = D3DTEXF_POINT, .minFilter = D3DTEXF_POINT},
      {.name = "unscaled, written unblended, alpha test GREATEREQUAL 0x80",
       .blend = false,
       .alphaFunc = D3DCMP_GREATEREQUAL,
       .alphaRef = 0x80,
       .someAlpha = true},
      {.name = "part of a strip of digits",
       .u0 = 0.25f,
       .v0 = 0.5f,
       .u1 = 0.75f,
       .v1 = 1,
       .texWidth = 80,
       .texHeight = 60,
       .allowed = 1},
      {.name = "unscaled, a pixel partly off the left and top", .x = -7, .y = -5, .allowed = 1},
      // Sampled. Linear filtering reads its coordinates off a plane where
      // the reference divides out each pixel's weights: a rounding tie
      // can then land one step away in a channel.
      {.name = "half a pixel off: every sample between texels",
       .x = 20.5f,
       .y = 12.5f,
       .allowed = 1},
      {.name = "a quarter pixel off", .x = 20.25f, .y = 12.75f, .allowed = 1},
      {.name = "needle at 33 degrees", .angle = 33, .diffuse = 0xF0FFFFFF},
      {.name = "needle at -121.5 degrees, point sampled",
       .angle = -121.5f,
       .magFilter = D3DTEXF_POINT,
       .minFilter = D3DTEXF_POINT},
      {.name = "quarter turn", .angle = 90},
      {.name = "scaled up 2.5 times",
       .x = 4,
       .y = 2,
       .width = 85,
       .height = 62,
       .texWidth = 34,
       .texHeight = 25},
      {.name = "scaled up twice, a column of centres on the last texels' centres",
       .x = 10,
       .y = 4,
       .width = 64,
       .height = 64,
       .u0 = 1.0f / 128,
       .u1 = 1 + 1.0f / 128,
       .texWidth = 32,
       .texHeight = 32},
      {.name = "scaled down, linear between mip levels",
       .width = 30,
       .height = 22,
       .texWidth = 128,
       .texHeight = 64,
       .levels = 0},
      {.name = "scaled down, nearest mip level, point",
       .width = 40,
       .height = 30,
       .texWidth = 128,
       .texHeight = 128,
       .levels = 0,
       .magFilter = D3DTEXF_POINT,
       .minFilter = D3DTEXF_POINT,
       .mipFilter = D3DTEXF_POINT},
      {.name = "scaled down, nearest mip level rounds up, point",
       .width = 40,
       .height = 40,
       .texWidth = 128,
       .texHeight = 128,
       .levels = 0,
       .magFilter = D3DTEXF_POINT,
       .minFilter = D3DTEXF_POINT,
       .mipFilter = D3DTEXF_POINT},
      {.name = "scaled down, no mip filter",
       .width = 25,
       .height = 25,
       .texWidth = 64,
       .texHeight = 64,
       .levels = 0,
       .mipFilter = D3DTEXF_NONE},
      {.name = "unscaled, MAXMIPLEVEL 1 reads the half-size level",
       .texWidth = 80,
       .texHeight = 60,
       .levels = 0,
       .maxMipLevel = 1},
      {.name = "magnified, MAXMIPLEVEL 1 still reads the half-size level",
       .texWidth = 40,
       .texHeight = 30,
       .levels = 0,
       .maxMipLevel = 1},
      {.name = "wrapped two and a half times",
       .u1 = 2.5f,
       .v1 = 2.5f,
       .texWidth = 16,
       .texHeight = 12,
       .address = D3DTADDRESS_WRAP},
      {.name = "mirrored",
       .u0 = -1,
       .v0 = -1,
       .u1 = 2,
       .v1 = 2,
       .texWidth = 16,
       .texHeight = 12,
       .address = D3DTADDRESS_MIRROR},
      {.name = "border colour outside",
       .u0 = -0.5f,
       .v0 = -0.5f,
       .u1 = 1.5f,
       .v1 = 1.5f,
       .texWidth = 16,
       .texHeight = 12,
       .address = D3DTADDRESS_BORDER,
       .border = 0xC0208040},
      {.name = "clamped beyond the edges", .u0 = -0.5f, .u1 = 1.5f, .texWidth = 40, .allowed = 1},
      {.name = "unscaled, clamped, one texel wider than its texture",
       .u1 = 40.0f / 39,
       .texWidth = 39,
       .allowed = 1},
      {.name = "unscaled, clamped, one texel wider and taller than its texture",
       .u1 = 40.0f / 39,
       .v1 = 30.0f / 29,
       .texWidth = 39,
       .texHeight = 29,
       .allowed = 1},
      {.name = "unscaled but wrapped past the texture",
       .u1 = 2,
       .texWidth = 20,
       .address = D3DTADDRESS_WRAP},
      {.name = "masked two-stage draw, unscaled sprite", .mask = Mask::Stretched},
      {.name = "masked two-stage draw, rotated", .angle = 17, .mask = Mask::Stretched},
      // Clear corners: pixels whose samples read alpha 0 only are passed by
      // where the blend leaves the target as it is.
      {.name = "dial with clear corners, scaled down between mip levels",
       .width = 50,
       .height = 40,
       .texWidth = 128,
       .texHeight = 128,
       .levels = 0,
       .clearCorners = true},
      {.name = "needle with clear corners at 33 degrees, faded",
       .angle = 33,
       .texWidth = 64,
       .texHeight = 16,
       .diffuse = 0x80FFFFFF,
       .clearCorners = true},
      {.name = "dial with clear corners scaled up 2.5 times, faded",
       .x = 4,
       .y = 2,
       .width = 85,
       .height = 62,
       .texWidth = 34,
       .texHeight = 25,
       .diffuse = 0xA0FFFFFF,
       .clearCorners = true},
      {.name = "clear corners, point sampled, scaled up",
       .x = 4,
       .y = 2,
       .width = 85,
       .height = 62,
       .texWidth = 34,
       .texHeight = 25,
       .magFilter = D3DTEXF_POINT,
       .clearCorners = true},
      {.name = "clear corners still darken under INVSRCCOLOR",
       .angle = 3,
       .destBlend = D3DBLEND_INVSRCCOLOR,
       .clearCorners = true},
      {.name = "clear corners written unblended, refused by the alpha test",
       .angle = 3,
       .blend = false,
       .clearCorners = true,
       .allowed = 1},
      {.name = "clear corners written unblended without an alpha test",
       .angle = 3,
       .blend = false,
       .alphaTest = false,
       .clearCorners = true,
       .allowed = 1},
      {.name = "clear corners wrapped twice",
       .angle = 3,
       .u1 = 2,
       .v1 = 2,
       .texWidth = 20,
       .texHeight = 20,
       .address = D3DTADDRESS_WRAP,
       .clearCorners = true},
      {.name = "masked, both textures with clear corners, rotated",
       .angle = 17,
       .mask = Mask::Stretched,
       .clearCorners = true},
      {.name = "colour from the vertices", .diffuse = 0xFF204080, .diffuseFar = 0x40FFC000},
      {.name = "perspective: 1/w differs", .farRhw = 0.5f},
      // Alpha test, write mask and every blend.
      {.name = "alpha test GREATEREQUAL 0x80",
       .alphaFunc = D3DCMP_GREATEREQUAL,
       .alphaRef = 0x80,
       .allowed = 1},
      {.name = "alpha test LESS 0x60, rotated",
       .angle = 5,
       .alphaFunc = D3DCMP_LESS,
       .alphaRef = 0x60},
      {.name = "no alpha test", .alphaTest = false, .allowed = 1},
      {.name = "colour channels only", .colorWrite = 0x7, .allowed = 1},
      {.name = "red and alpha only, rotated", .angle = 45, .colorWrite = 0x9},
      {.name = "additive",
       .angle = 3,
       .srcBlend = D3DBLEND_ONE,
       .destBlend = D3DBLEND_ONE,
       .allowed = 1},
      {.name = "multiplied by the destination",
       .angle = 3,
       .srcBlend = D3DBLEND_DESTCOLOR,
       .destBlend = D3DBLEND_ZERO},
      {.name = "destination alpha over inverse source colour",
       .angle = 3,
       .srcBlend = D3DBLEND_DESTALPHA,
       .destBlend = D3DBLEND_INVSRCCOLOR},
      {.name = "saturated source alpha",
       .srcBlend = D3DBLEND_SRCALPHASAT,
       .destBlend = D3DBLEND_INVDESTALPHA},
      {.name = "separate alpha blend", .separateAlpha = true, .allowed = 1},
      {.name = "inverse destination colour",
       .angle = 3,
       .srcBlend = D3DBLEND_INVDESTCOLOR,
       .destBlend = D3DBLEND_SRCCOLOR,
       .allowed = 1},
      // Clipping.
      {.name = "off screen to the right and below", .x = 70, .y = 55, .allowed = 1},
      {.name = "off every side, scaled", .x = -30, .y = -20, .width = 160, .height = 110},
      {.name = "clipped by a viewport",
       .x = 2,
       .y = 2,
       .width = 70,
       .height = 60,
       .texWidth = 70,
       .texHeight = 60,
       .viewport = inset,
       .allowed = 1},
      {.name = "rotated, clipped by a viewport", .angle = 20, .viewport = inset},
  };
  constexpr int kSeldom = 8;  // of the 1,200 pixels of a 40 × 30 quad
  const std::vector<uint32_t> background = Background();
  for (const QuadCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetStates(c);
    const std::vector<uint32_t> drawn = Picture(c, standin::DrawTriangle);
    const std::vector<uint32_t> expected = Picture(c, reference_raster::DrawTriangle);
    const Difference d = Compare(drawn, expected);
    EXPECT_LE(d.largest, c.allowed) << d.pixels << " pixels differ";
    // Where a row may differ, it is a rounding tie here and there.
    EXPECT_LE(d.pixels, kSeldom) << "differing by at most " << d.largest;
    EXPECT_NE(drawn, background) << "the quad drew nothing";
    if (c.opaque) {
      // Over the inverse background every pixel is the same colour where
      // the quad covers it, and the inverse where it does not.
      const std::vector<uint32_t> over = Picture(c, standin::DrawTriangle, Inverse(background));
      int seen = 0;
      for (size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i] == background[i] && over[i] == ~drawn[i]) continue;
        ++seen;
        ASSERT_EQ(over[i], drawn[i])
            << "the background shows through pixel " << i % kWidth << ", " << i / kWidth;
      }
      EXPECT_GT(seen, 500) << "pixels covered";
    }
    device->SetTexture(1, nullptr);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
}

// The device keeps what it works out of a texture's texels (their floats,
// where they are clear) until the texture is locked: a texture written
// again draws with its new texels, its once clear corners included.
TEST_F(RasterReference, ATextureWrittenAgainDrawsItsNewTexels) {
  const QuadCase c{.name = "dial, scaled down between mip levels",
                   .width = 50,
                   .height = 40,
                   .texWidth = 128,
                   .texHeight = 128,
                   .levels = 0,
                   .clearCorners = true};
  SetStates(c);
  const std::vector<uint32_t> before = Picture(c, standin::DrawTriangle);
  IDirect3DBaseTexture9* texture = nullptr;
  ASSERT_EQ(device->GetTexture(0, &texture), D3D_OK);
  Fill(static_cast<IDirect3DTexture9*>(texture), 5, false);
  texture->Release();
  const std::vector<uint32_t> drawn = Picture(c, standin::DrawTriangle);
  const std::vector<uint32_t> expected = Picture(c, reference_raster::DrawTriangle);
  EXPECT_NE(drawn, before);
  const Difference d = Compare(drawn, expected);
  EXPECT_LE(d.largest, 1);
  EXPECT_LE(d.pixels, 8);
}

// The preview's picture: the backdrop, then a frame of the default HUD with
// the preview's telemetry.
std::vector<uint32_t> DefaultHudFrame(unsigned width, unsigned height) {
  standin::ResetProcess();
  TempFolder folder;
  EXPECT_TRUE(WriteSampleGame(folder.path()));
  standin::SetGameFolder(folder.path());
  IDirect3DDevice9* device = standin::CreateDevice(width, height);
  ScriptedGame game;
  game.device = device;
  game.ShowShowcase();
  game.rpm = 5000;
  CurrentGame = &game;
  std::vector<uint32_t> pixels;
  {
    const BackdropSprite backdrop(device);
    LoadConfig();
    hudConfig.ShowDebugInfo = false;
    device->BeginScene();
    backdrop.Draw(0xFF2B3440);
    RenderHud(device);
    device->EndScene();
    EXPECT_TRUE(hud) << "the default HUD was not built";
    const uint32_t* frame = static_cast<standin::Device*>(device)->Pixels();
    pixels.assign(frame, frame + size_t{width} * height);
    ReleaseHud(nullptr, nullptr);
  }
  standin::DestroyDevice(device);
  CurrentGame = nullptr;
  return pixels;
}

TEST(RasterReferenceFrames, TheDefaultHudDrawsAsTheReferenceDrawsIt) {
  struct Size {
    unsigned width, height;
  };
  for (const Size size : {Size{1280, 720}, Size{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    const std::vector<uint32_t> drawn = DefaultHudFrame(size.width, size.height);
    standin::UseTriangleRasterizer(reference_raster::DrawTriangle);
    const std::vector<uint32_t> expected = DefaultHudFrame(size.width, size.height);
    standin::UseTriangleRasterizer(nullptr);
    const Difference d = Compare(drawn, expected);
    RecordProperty("differing_pixels_" + std::to_string(size.width), d.pixels);
    EXPECT_LE(d.largest, 1) << d.pixels << " pixels differ";
    // Where they differ, it is seldom: rounding ties of the copied quads and
    // of coordinates read off their planes.
    EXPECT_LE(d.pixels, static_cast<int>(size.width * size.height / 1000)) << d.pixels;
    std::printf("%ux%u: %d pixels differ, by at most %d\n", size.width, size.height, d.pixels,
                d.largest);
  }
}

}  // namespace
