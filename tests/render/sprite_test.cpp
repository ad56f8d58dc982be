#include "render/sprite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

#include "render/draw_state.h"
#include "standin/control.h"
#include "support/render_fixture.h"

namespace {

using imagefiles::Filled;

const D3DXVECTOR2 kNoMask(0, 0);

// The calls that make up one draw of a sprite, in order.
std::vector<standin::Call> DrawCalls() {
  static const std::set<std::string> names = {
      "ID3DXSprite::Begin", "SetRenderState", "SetTexture",        "SetTextureStageState",
      "LockRect",           "UnlockRect",     "ID3DXSprite::Draw", "ID3DXSprite::End"};
  std::vector<standin::Call> calls;
  for (const standin::Call& call : CallsOutsideRecording()) {
    if (names.count(call.name)) calls.push_back(call);
  }
  return calls;
}

struct Expected {
  std::string name;
  std::vector<int64_t> args;
};

void ExpectCalls(const std::vector<Expected>& expected) {
  const std::vector<standin::Call> calls = DrawCalls();
  ASSERT_EQ(calls.size(), expected.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].name, expected[i].name) << "call " << i;
    EXPECT_EQ(calls[i].args, expected[i].args) << "call " << i << " " << calls[i].name;
  }
}

int64_t Address(const void* pointer) {
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(pointer));
}

// The calls of one unmasked sprite draw; `drawArgs` follow the texture in
// the log of ID3DXSprite::Draw (source rectangle given, its corners, colour).
// The batcher's Begin sets stage 0 as the draw needs it and binds the
// texture when it draws.
std::vector<Expected> UnmaskedDraw(int64_t texture, int64_t destBlend,
                                   std::vector<int64_t> drawArgs) {
  drawArgs.insert(drawArgs.begin(), texture);
  return {
      {"ID3DXSprite::Begin", {D3DXSPRITE_ALPHABLEND}},
      {"SetRenderState", {D3DRS_DESTBLEND, destBlend}},
      {"ID3DXSprite::Draw", drawArgs},
      {"ID3DXSprite::End", {}},
  };
}

// The end of a run: the game's textures (none here) bound again.
const std::vector<Expected> kRunEnd = {{"SetTexture", {0, 0}}, {"SetTexture", {1, 0}}};

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

class SpriteTest : public RenderFixture {
 protected:
  std::unique_ptr<Sprite> Make(const std::string& path, bool blendMode = false) {
    return std::make_unique<Sprite>(device, path, blendMode, kNoMask);
  }
};

// Drawn on their own, each draw saves and gives back the game's states;
// inside one run, as the HUD draws, that happens once for all of them.
TEST_F(SpriteTest, DrawsThroughItsBatcherWithItsOwnBlendSavingOncePerRun) {
  auto screen = Make(Texture("screen.png", Filled(8, 8, 0xFF808080)), true);
  auto plain = Make(Texture("plain.png", Filled(8, 8, 0xFF404040)));
  const RECT part{1, 2, 5, 6};
  const int64_t s = Address(screen->texture), p = Address(plain->texture);
  const std::vector<Expected> first =
      UnmaskedDraw(s, D3DBLEND_INVSRCCOLOR, {1, 1, 2, 5, 6, 0x80FF0000});
  const std::vector<Expected> second =
      UnmaskedDraw(p, D3DBLEND_INVSRCALPHA, {0, 0, 0, 0, 0, 0xFFFFFFFF});
  for (bool oneRun : {false, true}) {
    SCOPED_TRACE(oneRun ? "one run" : "on their own");
    standin::ClearCallLog();
    {
      const Scene scene(device);
      std::optional<DrawRun> run;
      if (oneRun) run.emplace();
      screen->Draw(&part, 0x80FF0000);
      plain->Draw(nullptr, 0xFFFFFFFF);
    }
    std::vector<Expected> expected = first;
    if (!oneRun) expected.insert(expected.end(), kRunEnd.begin(), kRunEnd.end());
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), kRunEnd.begin(), kRunEnd.end());
    ExpectCalls(expected);
    EXPECT_EQ(standin::CallsNamed("IDirect3DStateBlock9::Capture").size(), oneRun ? 1u : 2u);
    EXPECT_EQ(standin::CallsNamed("IDirect3DStateBlock9::Apply").size(), oneRun ? 1u : 2u);
  }
}

// Blend mode 1 weights the picture below by one minus the source colour:
// for opaque texels a screen blend, so black lets the background through.
TEST_F(SpriteTest, BlendModeOneScreensWhereModeZeroCovers) {
  constexpr D3DCOLOR kBackground = 0xFF204060;
  struct Case {
    D3DCOLOR texel;
    bool blendMode;
    D3DCOLOR tint;
    int red, green, blue;  // expected, ±1
  } cases[] = {
      {0xFF808080, false, 0xFFFFFFFF, 0x80, 0x80, 0x80},
      {0xFF808080, true, 0xFFFFFFFF, 0x80 + 0x20 * 127 / 255, 0x80 + 0x40 * 127 / 255,
       0x80 + 0x60 * 127 / 255},
      {0xFF000000, false, 0xFFFFFFFF, 0, 0, 0},
      {0xFF000000, true, 0xFFFFFFFF, 0x20, 0x40, 0x60},
      {0xFFFFFFFF, true, 0xFFFFFFFF, 0xFF, 0xFF, 0xFF},
      // The tint multiplies the texel: a red tint keeps only red.
      {0xFFFFFFFF, false, 0xFFFF0000, 0xFF, 0, 0},
      // Half alpha from the tint: ordinary alpha blending in mode 0.
      {0xFFFFFFFF, false, 0x80FFFFFF, 0x20 + (0xFF - 0x20) * 128 / 255,
       0x40 + (0xFF - 0x40) * 128 / 255, 0x60 + (0xFF - 0x60) * 128 / 255},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << n);
    UseDevice(16, 16, kBackground);
    auto sprite =
        Make(Texture("t" + std::to_string(n++) + ".png", Filled(8, 8, c.texel)), c.blendMode);
    {
      const Scene scene(device);
      sprite->Draw(nullptr, c.tint);
    }
    const uint32_t inside = Pixel(3, 3);
    EXPECT_NEAR(Channel(inside, 16), c.red, 1);
    EXPECT_NEAR(Channel(inside, 8), c.green, 1);
    EXPECT_NEAR(Channel(inside, 0), c.blue, 1);
    EXPECT_EQ(Pixel(8, 8), kBackground);
  }
}

TEST_F(SpriteTest, KeepsTheFileSizeAndTheDeviceSizeApart) {
  standin::FailNext("D3DXGetImageInfoFromFileA");
  auto unread = Make(Texture("unread.png", Filled(300, 100, 0xFFFFFFFF)));
  EXPECT_EQ(unread->imageInfo.Width, 0u);
  EXPECT_EQ(unread->imageInfo.Height, 0u);

  auto sprite = Make(Texture("wide.png", Filled(300, 100, 0xFFFFFFFF)));
  EXPECT_EQ(sprite->imageInfo.Width, 300u);
  EXPECT_EQ(sprite->imageInfo.Height, 100u);
  EXPECT_EQ(sprite->surfaceDesc.Width, 512u);
  EXPECT_EQ(sprite->surfaceDesc.Height, 128u);
  EXPECT_EQ(sprite->path, "wide.png");
  EXPECT_FALSE(sprite->released);
  EXPECT_FALSE(sprite->hasMask);
  EXPECT_EQ(sprite->maskTexture, nullptr);
}

// Without a batcher, without the file's image information, or without the
// texture's level description (whose size placement divides by), a sprite
// draws nothing and its release skips the missing batcher.
TEST_F(SpriteTest, DrawsNothingWhenItsBatcherOrImageInformationIsMissing) {
  const std::string path = Texture("icon.png", Filled(8, 8, 0xFFFFFFFF));
  for (const char* failing : {"D3DXCreateSprite", "D3DXGetImageInfoFromFileA", "GetLevelDesc"}) {
    SCOPED_TRACE(failing);
    UseDevice(16, 16);
    standin::FailNext(failing);
    auto sprite = Make(path);
    EXPECT_EQ(sprite->sprite, nullptr);
    if (failing == std::string("GetLevelDesc")) {
      EXPECT_EQ(sprite->surfaceDesc.Width, 0u);
      EXPECT_EQ(sprite->surfaceDesc.Height, 0u);
    }
    standin::ClearCallLog();
    D3DXMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1;
    sprite->SetTransform(identity);
    {
      const Scene scene(device);
      sprite->Draw(nullptr, 0xFFFFFFFF);
    }
    EXPECT_TRUE(DrawCalls().empty());
    EXPECT_EQ(Changed(0xFF000000), (RECT{0, 0, 0, 0}));
    sprite.reset();
    EXPECT_EQ(standin::Live().sprites, 0);
    EXPECT_EQ(standin::OverReleases(), 0);
  }
}

TEST_F(SpriteTest, ReleasesItsBatcherOnceAndNeverItsTexture) {
  auto sprite = Make(Texture("icon.png", Filled(8, 8, 0xFFFFFFFF)));
  EXPECT_EQ(standin::Live().sprites, 1);
  sprite->Release();
  sprite->Release();
  EXPECT_TRUE(sprite->released);
  sprite.reset();
  EXPECT_EQ(standin::CallsNamed("ID3DXSprite::Release").size(), 1u);
  EXPECT_EQ(standin::Live().sprites, 0);
  EXPECT_EQ(standin::Live().textures, 1);
  EXPECT_EQ(standin::OverReleases(), 0);
}

}  // namespace
