// The default HUD's frames as the device sees them: the game's states are
// saved and given back once per frame, a steady frame locks no mask, and a
// needle moving a little rewrites only a small part of its mask.
#include <gtest/gtest.h>

#include <memory>

#include "config/hud_config.h"
#include "config/load_config.h"
#include "hud/hud.h"
#include "sample_hud.h"
#include "standin/control.h"
#include "support/render_fixture.h"

namespace {

class HudTraffic : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    ASSERT_TRUE(WriteSampleGame(folder));
    UseDevice(640, 360);
    // The calls are what is looked at, not the pixels.
    standin::SetRasterization(false);
    game.ShowShowcase();
    LoadConfig();
    hud = std::make_unique<HUD>(device);
    ASSERT_TRUE(standin::MessageBoxes().empty());
    // The game's own textures on the stages we draw with, and a stage 2 of
    // its own.
    for (DWORD stage = 0; stage < 3; ++stage) {
      ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                      &gameTextures[stage], nullptr),
                D3D_OK);
      device->SetTexture(stage, gameTextures[stage]);
    }
    device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    Frame();  // computes every mask
  }
  void TearDown() override {
    hud.reset();
    for (DWORD stage = 0; stage < 3; ++stage) {
      device->SetTexture(stage, nullptr);
      gameTextures[stage]->Release();
    }
    RenderFixture::TearDown();
  }

  void Frame() {
    standin::ClearCallLog();
    const Scene scene(device);
    hud->Draw();
  }

  // What the game set before our frames, as it reads it back.
  void ExpectTheGamesStates() {
    for (DWORD stage = 0; stage < 3; ++stage) {
      IDirect3DBaseTexture9* bound = nullptr;
      device->GetTexture(stage, &bound);
      EXPECT_EQ(bound, gameTextures[stage]) << "stage " << stage;
      if (bound) bound->Release();
      // Its own reference and the binding's.
      gameTextures[stage]->AddRef();
      EXPECT_EQ(gameTextures[stage]->Release(), 2u) << "stage " << stage;
    }
    DWORD value = 0;
    device->GetTextureStageState(2, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
    device->GetSamplerState(1, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_MIRROR));
  }

  std::unique_ptr<HUD> hud;
  IDirect3DTexture9* gameTextures[3] = {};
};

TEST_F(HudTraffic, ASteadyFrameSavesOnceAndLocksNothing) {
  Frame();
  EXPECT_GT(standin::CallsNamed("ID3DXSprite::Draw").size(), 30u);
  EXPECT_EQ(standin::CallsNamed("IDirect3DStateBlock9::Capture").size(), 1u);
  EXPECT_EQ(standin::CallsNamed("IDirect3DStateBlock9::Apply").size(), 1u);
  EXPECT_TRUE(standin::CallsNamed("LockRect").empty());
  ExpectTheGamesStates();
}

// 100 rpm, a frame of a quick climb: the tachometer's sweep alone changes,
// by a wedge of a few degrees, locked as a rectangle of a part of the mask.
TEST_F(HudTraffic, AMovingNeedleLocksPartOfItsMask) {
  game.rpm = 7250;
  Frame();
  const auto locks = standin::CallsNamed("LockRect");
  ASSERT_EQ(locks.size(), 1u);
  ASSERT_EQ(locks[0].args.size(), 6u) << "a rectangle";
  const int64_t side = static_cast<int64_t>(hudConfig.tachometerGauge.ArrowMaskedSize);
  const int64_t area =
      (locks[0].args[4] - locks[0].args[2]) * (locks[0].args[5] - locks[0].args[3]);
  EXPECT_GT(area, 0);
  EXPECT_LE(area, side * side / 4);
  EXPECT_EQ(standin::CallsNamed("IDirect3DStateBlock9::Capture").size(), 1u);
  ExpectTheGamesStates();
}

}  // namespace
