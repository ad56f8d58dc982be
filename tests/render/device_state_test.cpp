// A frame of HUD sprites, masked and unmasked, leaves the game's device as
// the game set it, and releasing the sprites lets go of everything they
// bound or recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "render/circle_sprite.h"
#include "render/draw_state.h"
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

  // A 32 × 32 device as the game sets it, and the white picture our
  // sprites draw on it.
  std::string GameFrame() {
    UseDevice(32, 32);
    SetLikeAGame();
    return Texture("dial.png", Filled(16, 16, 0xFFFFFFFF));
  }

  // The game lets go of its textures: unbound, then released.
  void DropGameTextures() {
    for (DWORD stage = 0; stage < gameTextures.size(); ++stage) device->SetTexture(stage, nullptr);
    for (IDirect3DTexture9* texture : gameTextures) texture->Release();
    gameTextures.clear();
  }

  void TearDown() override {
    DropGameTextures();
    RenderFixture::TearDown();
  }

  std::vector<IDirect3DTexture9*> gameTextures;
};

ULONG CountOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Drawn on their own, or in one run per frame as the HUD draws them.
TEST_F(GameDevice, AFrameOfSpritesLeavesTheGamesStateAndReleasesEverything) {
  for (bool oneRun : {false, true}) {
    SCOPED_TRACE(oneRun ? "one run per frame" : "each draw on its own");
    const std::string picture = GameFrame();
    auto plain = std::make_unique<Sprite>(device, picture, false, D3DXVECTOR2(0, 0));
    auto screen = std::make_unique<Sprite>(device, picture, true, D3DXVECTOR2(0, 0));
    auto sweep = std::make_unique<CircleSprite>(device, picture, false, D3DXVECTOR2(16, 16));
    auto zone = std::make_unique<CircleSprite>(device, picture, true, D3DXVECTOR2(8, 8));
    const GameState before = Read(device);
    standin::ClearCallLog();

    for (float end : {90.0f, 200.0f}) {  // two frames, the mask rewritten in each
      const Scene scene(device);
      {
        std::optional<DrawRun> run;
        if (oneRun) run.emplace();
        plain->Draw(nullptr, 0xFFFFFFFF);
        sweep->SetArc(D3DXVECTOR2(0.5f, 0.5f), 0, end, 0x00FFFFFF, 0xFF000000);
        sweep->Draw(nullptr, 0xFFFFFFFF);
        screen->Draw(nullptr, 0x80FFFFFF);
        zone->SetArc(D3DXVECTOR2(0.5f, 0.5f), 30, end, 0x00FFFFFF, 0xFF000000);
        zone->Draw(nullptr, 0xFFFFFFFF);
      }
      EXPECT_EQ(Read(device), before) << "frame ending at " << end;
    }
    EXPECT_EQ(standin::CallsNamed("ID3DXSprite::Draw").size(), 8u);
    EXPECT_EQ(standin::CallsNamed("UnlockRect").size(), 4u) << "each mask written in each frame";
    EXPECT_EQ(standin::CallsNamed("IDirect3DStateBlock9::Capture").size(), oneRun ? 2u : 8u);
    EXPECT_EQ(standin::CallsNamed("IDirect3DStateBlock9::Apply").size(), oneRun ? 2u : 8u);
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
    DropGameTextures();
  }
}

// After our frame each of the game's textures carries exactly the
// references the game gave it: one it lets go of right after our frame is
// freed at once, not at our next frame.
TEST_F(GameDevice, TheGamesTexturesAreItsOwnAfterOurFrame) {
  for (bool oneRun : {false, true}) {
    SCOPED_TRACE(oneRun ? "one run per frame" : "each draw on its own");
    const std::string picture = GameFrame();
    auto plain = std::make_unique<Sprite>(device, picture, false, D3DXVECTOR2(0, 0));
    auto sweep = std::make_unique<CircleSprite>(device, picture, false, D3DXVECTOR2(16, 16));
    std::vector<ULONG> given;
    for (IDirect3DTexture9* texture : gameTextures) given.push_back(CountOf(texture));
    {
      const Scene scene(device);
      std::optional<DrawRun> run;
      if (oneRun) run.emplace();
      plain->Draw(nullptr, 0xFFFFFFFF);
      sweep->SetArc(D3DXVECTOR2(0.5f, 0.5f), 0, 90, 0x00FFFFFF, 0xFF000000);
      sweep->Draw(nullptr, 0xFFFFFFFF);
    }
    for (size_t i = 0; i < gameTextures.size(); ++i)
      EXPECT_EQ(CountOf(gameTextures[i]), given[i]) << "stage " << i;

    const int live = standin::Live().textures;
    const int dropped = static_cast<int>(gameTextures.size());
    DropGameTextures();
    EXPECT_EQ(standin::Live().textures, live - dropped);
    EXPECT_EQ(standin::OverReleases(), 0);
  }
}

// The masked draw enables stage 1 and samples the mask through sampler 1: a
// stage 2 the game left enabled, or the game's sampler 1, must not change
// our pixels, and the game gets all of it back.
TEST_F(GameDevice, StatesTheGameLeavesDoNotChangeTheMaskedPixels) {
  struct Case {
    const char* name;
    bool stage2;    // modulating with a half-transparent red texture
    DWORD filter;   // sampler 1's minification and magnification
    DWORD address;  // sampler 1's addressing, both axes
  } cases[] = {
      {"a clean device", false, 0, 0},
      {"stage 2 modulating, sampler 1 wrapped and point", true, D3DTEXF_POINT, D3DTADDRESS_WRAP},
      {"stage 2 modulating, sampler 1 mirrored", true, D3DTEXF_LINEAR, D3DTADDRESS_MIRROR},
      {"sampler 1 as the mask needs it", false, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP},
  };
  std::vector<uint32_t> clean;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseDevice(16, 16);
    IDirect3DTexture9* red = nullptr;
    if (c.stage2) {
      ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &red, nullptr),
                D3D_OK);
      D3DLOCKED_RECT lock{};
      ASSERT_EQ(red->LockRect(0, &lock, nullptr, 0), D3D_OK);
      for (int y = 0; y < 4; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(lock.pBits) + y * lock.Pitch);
        for (int x = 0; x < 4; ++x) row[x] = 0x80FF0000;
      }
      red->UnlockRect(0);
      device->SetTexture(2, red);
      device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
      device->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      device->SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_CURRENT);
      device->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      device->SetTextureStageState(2, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      device->SetTextureStageState(2, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    }
    if (c.filter) {
      for (auto type : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER})
        device->SetSamplerState(1, type, c.filter);
      for (auto type : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV})
        device->SetSamplerState(1, type, c.address);
    }
    const GameState before = Read(device);
    // A 6 × 6 mask stretched over the 16 × 16 quad: filtering and
    // addressing show along the arc and at the edges.
    auto sweep = std::make_unique<CircleSprite>(
        device, Texture("dial.png", Filled(16, 16, 0xFFFFFFFF)), false, D3DXVECTOR2(6, 6));
    {
      const Scene scene(device);
      sweep->SetArc(D3DXVECTOR2(0.5f, 0.5f), -20, 130, 0x00FFFFFF, 0xFF000000);
      sweep->Draw(nullptr, 0xFFFFFFFF);
    }
    EXPECT_EQ(Read(device), before);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) pixels.push_back(Pixel(x, y));
    if (clean.empty()) {
      clean = pixels;
      // Linear filtering leaves shades of grey along the arc.
      EXPECT_NE(std::count_if(pixels.begin(), pixels.end(),
                              [](uint32_t p) { return p != 0xFF000000 && p != 0xFFFFFFFF; }),
                0);
    } else {
      EXPECT_EQ(pixels, clean);
    }
    sweep.reset();
    if (red) {
      device->SetTexture(2, nullptr);
      red->Release();
    }
  }
}

}  // namespace
