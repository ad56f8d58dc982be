#include "raster_quads.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace raster_quads {
namespace {

// One quad: its texture's size and format, the filter, where the texture's
// top-left corner lands, its scale and turn about its centre, the tint.
struct Quad {
  const char* name;
  unsigned texWidth, texHeight;
  D3DFORMAT format;
  DWORD filter;
  float x, y;
  float scaleX, scaleY;
  float degrees;
  D3DCOLOR tint;
};

// One cell each, left to right.
constexpr Quad kQuads[] = {
    {"point-sampled, unscaled", 32, 24, D3DFMT_A8R8G8B8, D3DTEXF_POINT, 24, 28, 1, 1, 0,
     0xFFFFFFFF},
    {"linear, scaled", 32, 24, D3DFMT_A8R8G8B8, D3DTEXF_LINEAR, 84, 19, 1.75f, 1.75f, 0,
     0xFFFFFFFF},
    {"linear, turned and blended", 32, 24, D3DFMT_A8R8G8B8, D3DTEXF_LINEAR, 184, 28, 1.5f, 1.5f, 30,
     0xFFFFFFFF},
    {"linear, tinted", 32, 24, D3DFMT_A8R8G8B8, D3DTEXF_LINEAR, 256, 22, 1.5f, 1.5f, 0, 0xC0FF8040},
    {"X8R8G8B8, linear, scaled", 32, 24, D3DFMT_X8R8G8B8, D3DTEXF_LINEAR, 328, 22, 1.25f, 1.5f, 0,
     0xFFFFFFFF},
    {"point-sampled, doubled", 32, 24, D3DFMT_A8R8G8B8, D3DTEXF_POINT, 424, 28, 2, 2, 0,
     0xFFFFFFFF},
};

// Texels that differ from their neighbours in every channel, none fully
// clear, so that a misplaced texel or filter weight shows and the alpha
// test never cuts a pixel of its own.
uint32_t Texel(unsigned x, unsigned y) {
  uint32_t h = x * 73856093u ^ y * 19349663u ^ 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return ((h >> 24) | 0x40) << 24 | (h & 0x00ffffff);
}

IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, const Quad& quad) {
  IDirect3DTexture9* texture = nullptr;
  if (FAILED(device->CreateTexture(quad.texWidth, quad.texHeight, 1, 0, quad.format,
                                   D3DPOOL_MANAGED, &texture, nullptr)))
    return nullptr;
  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
    texture->Release();
    return nullptr;
  }
  for (unsigned y = 0; y < quad.texHeight; ++y)
    for (unsigned x = 0; x < quad.texWidth; ++x) {
      const uint32_t texel = Texel(x, y);
      std::memcpy(static_cast<char*>(locked.pBits) + size_t{y} * locked.Pitch + 4 * x, &texel, 4);
    }
  texture->UnlockRect(0);
  return texture;
}

// Scale and turn about the texture's centre, then move its corner to (x, y).
D3DXMATRIX Placement(const Quad& quad) {
  const float cx = quad.texWidth / 2.0f, cy = quad.texHeight / 2.0f;
  const float radians = quad.degrees * 3.14159265f / 180, c = std::cos(radians),
              s = std::sin(radians);
  // Every element set: the Windows headers' D3DXMATRIX has a constructor
  // that leaves them as they were.
  D3DXMATRIX m;
  m._11 = quad.scaleX * c, m._12 = quad.scaleX * s, m._13 = 0, m._14 = 0;
  m._21 = -quad.scaleY * s, m._22 = quad.scaleY * c, m._23 = 0, m._24 = 0;
  m._31 = 0, m._32 = 0, m._33 = 1, m._34 = 0;
  m._43 = 0, m._44 = 1;
  // The centre stays where the unscaled texture's centre would be.
  m._41 = quad.x + cx - (m._11 * cx + m._21 * cy);
  m._42 = quad.y + cy - (m._12 * cx + m._22 * cy);
  return m;
}

}  // namespace

int Count() { return static_cast<int>(std::size(kQuads)); }
const char* Name(int quad) { return kQuads[quad].name; }

bool Draw(IDirect3DDevice9* device) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
  ID3DXSprite* sprite = nullptr;
  if (FAILED(D3DXCreateSprite(device, &sprite))) return false;
  bool ok = true;
  for (const Quad& quad : kQuads) {
    IDirect3DTexture9* texture = MakeTexture(device, quad);
    if (!texture) {
      ok = false;
      continue;
    }
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    // The sprite's Begin sets linear filtering; its quads are drawn with
    // the states in force at End.
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, quad.filter);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, quad.filter);
    const D3DXMATRIX placement = Placement(quad);
    sprite->SetTransform(&placement);
    sprite->Draw(texture, nullptr, nullptr, nullptr, quad.tint);
    sprite->End();
    texture->Release();
  }
  sprite->Release();
  return ok;
}

}  // namespace raster_quads
