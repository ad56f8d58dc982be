// A frame of HUD sprites, masked and unmasked, leaves the game's device as
// the game set it, and releasing the sprites lets go of everything they
// bound or recorded.
#include <gtest/gtest.h>

#include <vector>

#include "render/circle_sprite.h"
#include "render/sprite.h"
#include "render/texture_cache.h"
#include "standin/control.h"
#include "standin/src/objects.h"
#include "support/render_fixture.h"

namespace {

using imagefiles::Filled;

// Everything of the device's state a game sets, as Get* reports it.
struct GameState {
  std::vector<DWORD> render;
  std::vector<DWORD> stages;
  std::vector<DWORD> samplers;
  std::vector<IDirect3DBaseTexture9*> textures;
  DWORD fvf = 0;
  float worldX = 0;

  bool operator==(const GameState&) const = default;
};

GameState Read(IDirect3DDevice9* device) {
  GameState s;
  DWORD value = 0;
  for (DWORD r = 0; r < standin::RenderStateCount; ++r) {
    device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(r), &value);
    s.render.push_back(value);
  }
  for (DWORD stage = 0; stage < standin::StageCount; ++stage) {
    for (DWORD t = 0; t < standin::StageStateCount; ++t) {
      device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(t), &value);
      s.stages.push_back(value);
    }
  }
  for (DWORD sampler = 0; sampler < standin::SamplerCount; ++sampler) {
    for (DWORD t = 0; t < standin::SamplerStateCount; ++t) {
      device->GetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(t), &value);
      s.samplers.push_back(value);
    }
  }
  for (DWORD stage = 0; stage < standin::SamplerCount; ++stage) {
    IDirect3DBaseTexture9* texture = nullptr;
    device->GetTexture(stage, &texture);
    if (texture) texture->Release();
    s.textures.push_back(texture);
  }
  device->GetFVF(&s.fvf);
  D3DMATRIX world{};
  device->GetTransform(D3DTS_WORLD, &world);
  s.worldX = world._41;
  return s;
}

class GameDevice : public RenderFixture {
 protected:
  // The game's own settings: a value of its own in every state, one of its
  // textures on each of the first four stages.
  void SetLikeAGame() {
    for (DWORD r = 0; r < standin::RenderStateCount; ++r)
      device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(r), 0x5000 + r);
    for (DWORD stage = 0; stage < standin::StageCount; ++stage)
      for (DWORD t = 0; t < standin::StageStateCount; ++t)
        device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(t),
                                     0x6000 + 64 * stage + t);
    for (DWORD sampler = 0; sampler < standin::SamplerCount; ++sampler)
      for (DWORD t = 0; t < standin::SamplerStateCount; ++t)
        device->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(t),
                                0x7000 + 64 * sampler + t);
    for (DWORD stage = 0; stage < 4; ++stage) {
      IDirect3DTexture9* texture = nullptr;
      ASSERT_EQ(
          device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
          D3D_OK);
      device->SetTexture(stage, texture);
      gameTextures.push_back(texture);
    }
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    D3DMATRIX world{};
    world._11 = world._22 = world._33 = world._44 = 1;
    world._41 = 12.5f;
    device->SetTransform(D3DTS_WORLD, &world);
  }

  void TearDown() override {
    for (DWORD stage = 0; stage < gameTextures.size(); ++stage) device->SetTexture(stage, nullptr);
    for (IDirect3DTexture9* texture : gameTextures) texture->Release();
    RenderFixture::TearDown();
  }

  std::vector<IDirect3DTexture9*> gameTextures;
};

ULONG CountOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

TEST_F(GameDevice, AFrameOfSpritesLeavesTheGamesStateAndReleasesEverything) {
  UseDevice(32, 32);
  SetLikeAGame();
  const std::string picture = Texture("dial.png", Filled(16, 16, 0xFFFFFFFF));
  auto plain = std::make_unique<Sprite>(device, picture, false, D3DXVECTOR2(0, 0));
  auto screen = std::make_unique<Sprite>(device, picture, true, D3DXVECTOR2(0, 0));
  auto sweep = std::make_unique<CircleSprite>(device, picture, false, D3DXVECTOR2(16, 16));
  auto zone = std::make_unique<CircleSprite>(device, picture, true, D3DXVECTOR2(8, 8));
  const GameState before = Read(device);
  standin::ClearCallLog();

  for (float end : {90.0f, 200.0f}) {  // two frames, the mask rewritten in each
    const Scene scene(device);
    plain->Draw(nullptr, 0xFFFFFFFF);
    sweep->SetArc(D3DXVECTOR2(0.5f, 0.5f), 0, end, 0x00FFFFFF, 0xFF000000);
    sweep->Draw(nullptr, 0xFFFFFFFF);
    screen->Draw(nullptr, 0x80FFFFFF);
    zone->SetArc(D3DXVECTOR2(0.5f, 0.5f), 30, end, 0x00FFFFFF, 0xFF000000);
    zone->Draw(nullptr, 0xFFFFFFFF);
    EXPECT_EQ(Read(device), before) << "frame ending at " << end;
  }
  EXPECT_EQ(standin::CallsNamed("ID3DXSprite::Draw").size(), 8u);
  EXPECT_EQ(standin::CallsNamed("UnlockRect").size(), 4u) << "each mask written in each frame";
  EXPECT_EQ(standin::CallsNamed("BeginStateBlock").size(), 1u)
      << "the sprites of one device share one block of their own";

  // No binding holds a mask: the sprite's is its only reference.
  EXPECT_EQ(CountOf(sweep->maskTexture), 1u);
  EXPECT_EQ(CountOf(zone->maskTexture), 1u);
  plain.reset();
  screen.reset();
  sweep.reset();
  zone.reset();
  ReleaseAllTextures();
  EXPECT_EQ(standin::Live().textures, static_cast<int>(gameTextures.size()));
  EXPECT_EQ(standin::Live().sprites, 0);
  EXPECT_EQ(standin::OverReleases(), 0);
  D3DPRESENT_PARAMETERS params{};
  EXPECT_EQ(device->Reset(&params), D3D_OK) << "no state block outlives the sprites";
}

}  // namespace
