// A small stand-in device with helpers to make textures and draw quads, for
// the tests of the device, the sprite batcher and the font. Each test runs
// inside one scene of the device, which it may end to test drawing outside.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "standin/control.h"

namespace graphics {

struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD VertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A device of DeviceWidth × DeviceHeight pixels.
template <unsigned DeviceWidth, unsigned DeviceHeight>
class GraphicsOfSize : public testing::Test {
 protected:
  static constexpr unsigned Width = DeviceWidth;
  static constexpr unsigned Height = DeviceHeight;

  void SetUp() override {
    device = standin::CreateDevice(Width, Height);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    standin::ClearCallLog();  // the log holds the test's own calls
  }
  void TearDown() override {
    device->EndScene();  // already ended by tests of the scene rule
    standin::DestroyDevice(device);
  }

  // A managed A8R8G8B8 texture with one level, filled row by row through
  // LockRect (honouring its pitch).
  IDirect3DTexture9* MakeTexture(unsigned width, unsigned height,
                                 const std::vector<uint32_t>& texels,
                                 D3DPOOL pool = D3DPOOL_MANAGED) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, pool, &texture, nullptr),
              D3D_OK);
    if (!texture) return nullptr;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (unsigned y = 0; y < height; ++y)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch,
                  &texels[size_t{y} * width], size_t{width} * 4);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    return texture;
  }

  void Fill(D3DCOLOR color) { device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0); }

  // Stage 0 passes the vertex colour through; the stages after it are off.
  void DiffuseOnly() {
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }

  // The HUD's masked draw: stage 1 keeps the colour and multiplies the
  // alpha by its own texture's, read with stage 0's coordinates.
  void MaskOnStageOne() {
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  }

  // An axis-aligned quad from (x0, y0) to (x1, y1) in screen pixels,
  // clockwise, with texture coordinates from (u0, v0) to (u1, v1).
  HRESULT DrawQuad(float x0, float y0, float x1, float y1, D3DCOLOR color, float u0 = 0,
                   float v0 = 0, float u1 = 1, float v1 = 1) {
    const Vertex quad[4] = {{x0, y0, 0, 1, color, u0, v0},
                            {x1, y0, 0, 1, color, u1, v0},
                            {x1, y1, 0, 1, color, u1, v1},
                            {x0, y1, 0, 1, color, u0, v1}};
    device->SetFVF(VertexFvf);
    return device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex));
  }

  uint32_t At(int x, int y) const { return standin::Pixel(device, x, y); }

  // The pixels of colour `color`, as a mask over the whole buffer.
  std::vector<bool> Where(uint32_t color) const {
    std::vector<bool> mask(Width * Height);
    for (unsigned y = 0; y < Height; ++y)
      for (unsigned x = 0; x < Width; ++x)
        mask[y * Width + x] = At(static_cast<int>(x), static_cast<int>(y)) == color;
    return mask;
  }

  // A mask that is true exactly on [x0, x1) × [y0, y1).
  static std::vector<bool> Rect(int x0, int y0, int x1, int y1) {
    std::vector<bool> mask(Width * Height);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) mask[static_cast<size_t>(y) * Width + x] = true;
    return mask;
  }

  static ULONG CountOf(IUnknown* object) {
    object->AddRef();
    return object->Release();
  }

  IDirect3DDevice9* device = nullptr;
};

// Small enough that a test can spell out the whole buffer.
using Graphics = GraphicsOfSize<16, 16>;

}  // namespace graphics
