// ID3DXSprite on the stand-in device: placement under a transform, the
// state a batch sets, uses and restores, and the masked two-stage path.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "graphics_fixture.h"

namespace {

using graphics::Graphics;

D3DXMATRIX ScaleThenMove(float sx, float sy, float x, float y) {
  const D3DXVECTOR2 scaling(sx, sy), translation(x, y);
  D3DXMATRIX m;
  D3DXMatrixTransformation2D(&m, nullptr, 0, &scaling, nullptr, 0, &translation);
  return m;
}

class Sprites : public Graphics {
 protected:
  void SetUp() override {
    Graphics::SetUp();
    ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
  }
  void TearDown() override {
    sprite->Release();
    Graphics::TearDown();
  }

  // Draws the whole of `texture` under `transform` in one batch; `between`
  // runs after Begin.
  template <typename Between>
  void DrawOne(IDirect3DTexture9* texture, const D3DXMATRIX& transform, D3DCOLOR color,
               Between between) {
    ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
    between();
    sprite->SetTransform(&transform);
    ASSERT_EQ(sprite->Draw(texture, nullptr, nullptr, nullptr, color), D3D_OK);
    ASSERT_EQ(sprite->End(), D3D_OK);
  }
  void DrawOne(IDirect3DTexture9* texture, const D3DXMATRIX& transform, D3DCOLOR color) {
    DrawOne(texture, transform, color, [] {});
  }

  void PointSampling() {
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  }

  ID3DXSprite* sprite = nullptr;
};

TEST_F(Sprites, ScaleAndTranslationPutEachTexelOnItsPixels) {
  const uint32_t a = 0xffff0000, b = 0xff00ff00, c = 0xff0000ff, d = 0xffffff00;
  IDirect3DTexture9* texture = MakeTexture(2, 2, {a, b, c, d});
  Fill(0xff000000);
  DrawOne(texture, ScaleThenMove(2, 3, 5, 4), 0xffffffff, [&] { PointSampling(); });
  EXPECT_EQ(Where(a), Rect(5, 4, 7, 7));
  EXPECT_EQ(Where(b), Rect(7, 4, 9, 7));
  EXPECT_EQ(Where(c), Rect(5, 7, 7, 10));
  EXPECT_EQ(Where(d), Rect(7, 7, 9, 10));
  texture->Release();
}

TEST_F(Sprites, UnscaledTexelsLandExactlyEvenWithLinearFiltering) {
  const std::vector<uint32_t> texels = {0xff102030, 0xff405060, 0xff708090, 0xffa0b0c0};
  IDirect3DTexture9* texture = MakeTexture(4, 1, texels);
  Fill(0xff000000);
  DrawOne(texture, ScaleThenMove(1, 1, 3, 2), 0xffffffff);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(At(3 + x, 2), texels[x]) << "texel " << x;
  EXPECT_EQ(At(2, 2), 0xff000000u);
  EXPECT_EQ(At(7, 2), 0xff000000u);
  texture->Release();
}

TEST_F(Sprites, EdgesOnPixelCentresFollowTheTopLeftRule) {
  // A 4 × 4 quad whose corner moves by quarter pixels: the first pixel it
  // covers is the one whose centre lies inside or on its top-left edge.
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0xffffffff});
  const std::pair<float, int> cases[] = {{5, 5}, {5.25f, 5}, {5.5f, 5}, {5.75f, 6}, {6, 6}};
  for (auto [position, first] : cases) {
    Fill(0xff000000);
    DrawOne(texture, ScaleThenMove(4, 4, position, position), 0xffffffff);
    EXPECT_EQ(Where(0xffffffff), Rect(first, first, first + 4, first + 4))
        << "position " << position;
  }
  texture->Release();
}

TEST_F(Sprites, SourceRectangleCentreAndPositionChooseWhatGoesWhere) {
  const std::vector<uint32_t> texels = {0xff111111, 0xff222222, 0xff333333, 0xff444444};
  IDirect3DTexture9* texture = MakeTexture(4, 1, texels);
  Fill(0xff000000);
  const RECT middle{1, 0, 3, 1};
  const D3DXVECTOR3 center(1, 0, 0), position(10, 6, 0);
  sprite->Begin(D3DXSPRITE_ALPHABLEND);
  PointSampling();
  sprite->Draw(texture, &middle, &center, &position, 0xffffffff);
  sprite->End();
  // The centre of the rectangle's sprite space goes to `position`.
  EXPECT_EQ(At(9, 6), texels[1]);
  EXPECT_EQ(At(10, 6), texels[2]);
  EXPECT_EQ(At(8, 6), 0xff000000u);
  EXPECT_EQ(At(11, 6), 0xff000000u);
  texture->Release();
}

TEST_F(Sprites, TheColourTintsAndFadesTheTexture) {
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0xffffffff});
  Fill(0xff000000);
  DrawOne(texture, ScaleThenMove(1, 1, 0, 0), 0xff00ff00);
  EXPECT_EQ(At(0, 0), 0xff00ff00u);
  Fill(0xff000000);
  DrawOne(texture, ScaleThenMove(1, 1, 0, 0), 0x80ffffff);
  EXPECT_EQ(At(0, 0), 0xbf808080u);
  // Fully transparent: the alpha test (alpha > 0) drops it, the destination
  // alpha included.
  Fill(0x00000000);
  DrawOne(texture, ScaleThenMove(1, 1, 0, 0), 0x00ffffff);
  EXPECT_EQ(At(0, 0), 0x00000000u);
  texture->Release();
}

// Render, stage and sampler states and the bound textures, as Get* reports.
struct Snapshot {
  std::map<DWORD, DWORD> render;
  std::map<std::pair<DWORD, DWORD>, DWORD> stage;
  std::map<std::pair<DWORD, DWORD>, DWORD> sampler;
  IDirect3DBaseTexture9* textures[2];

  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(IDirect3DDevice9* device) {
  Snapshot s{};
  for (DWORD state :
       {D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_ALPHATESTENABLE,
        D3DRS_ALPHAFUNC, D3DRS_ALPHAREF, D3DRS_CULLMODE, D3DRS_LIGHTING, D3DRS_FOGENABLE}) {
    device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &s.render[state]);
  }
  for (DWORD stage : {0u, 1u}) {
    for (DWORD type :
         {D3DTSS_COLOROP, D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP,
          D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_TEXCOORDINDEX}) {
      device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type),
                                   &s.stage[{stage, type}]);
    }
  }
  for (DWORD type : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER}) {
    device->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(type), &s.sampler[{0, type}]);
  }
  for (DWORD stage : {0u, 1u}) {
    device->GetTexture(stage, &s.textures[stage]);
    if (s.textures[stage]) s.textures[stage]->Release();
  }
  return s;
}

TEST_F(Sprites, BeginSetsTheDocumentedSpriteState) {
  sprite->Begin(D3DXSPRITE_ALPHABLEND);
  const Snapshot s = Take(device);
  sprite->End();
  EXPECT_EQ(s.render.at(D3DRS_ALPHABLENDENABLE), TRUE);
  EXPECT_EQ(s.render.at(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
  EXPECT_EQ(s.render.at(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA);
  EXPECT_EQ(s.render.at(D3DRS_ALPHATESTENABLE), TRUE);
  EXPECT_EQ(s.render.at(D3DRS_ALPHAFUNC), D3DCMP_GREATER);
  EXPECT_EQ(s.render.at(D3DRS_ALPHAREF), 0u);
  EXPECT_EQ(s.render.at(D3DRS_CULLMODE), D3DCULL_NONE);
  EXPECT_EQ(s.render.at(D3DRS_LIGHTING), FALSE);
  EXPECT_EQ(s.render.at(D3DRS_FOGENABLE), FALSE);
  EXPECT_EQ((s.stage.at({0, D3DTSS_COLOROP})), D3DTOP_MODULATE);
  EXPECT_EQ((s.stage.at({0, D3DTSS_COLORARG1})), D3DTA_TEXTURE);
  EXPECT_EQ((s.stage.at({0, D3DTSS_COLORARG2})), D3DTA_DIFFUSE);
  EXPECT_EQ((s.stage.at({0, D3DTSS_ALPHAOP})), D3DTOP_MODULATE);
  EXPECT_EQ((s.stage.at({0, D3DTSS_ALPHAARG1})), D3DTA_TEXTURE);
  EXPECT_EQ((s.stage.at({0, D3DTSS_ALPHAARG2})), D3DTA_DIFFUSE);
  EXPECT_EQ((s.stage.at({0, D3DTSS_TEXCOORDINDEX})), 0u);
  EXPECT_EQ((s.stage.at({1, D3DTSS_COLOROP})), D3DTOP_DISABLE);
  EXPECT_EQ((s.stage.at({1, D3DTSS_ALPHAOP})), D3DTOP_DISABLE);
  EXPECT_EQ((s.sampler.at({0, D3DSAMP_ADDRESSU})), D3DTADDRESS_CLAMP);
  EXPECT_EQ((s.sampler.at({0, D3DSAMP_ADDRESSV})), D3DTADDRESS_CLAMP);
  EXPECT_EQ((s.sampler.at({0, D3DSAMP_MAGFILTER})), D3DTEXF_LINEAR);
  EXPECT_EQ((s.sampler.at({0, D3DSAMP_MINFILTER})), D3DTEXF_LINEAR);
}

TEST_F(Sprites, StateSetDuringTheBatchAppliesToItsDrawsAndEndRestoresAll) {
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0xffff8000});
  IDirect3DTexture9* other = MakeTexture(1, 1, {0xffffffff});
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTexture(1, other);
  const Snapshot before = Take(device);
  const ULONG otherCount = CountOf(other);

  Fill(0xff204080);
  ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
  const D3DXMATRIX at = ScaleThenMove(1, 1, 2, 2);
  sprite->SetTransform(&at);
  sprite->Draw(texture, nullptr, nullptr, nullptr, 0xffffffff);
  EXPECT_EQ(At(2, 2), 0xff204080u) << "a Draw only queues";
  // Set after the Draw but before End: the queued draw uses it.
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG0, D3DTA_TEXTURE);
  ASSERT_EQ(sprite->End(), D3D_OK);

  EXPECT_EQ(At(2, 2), 0xffffa080u) << "screen blend over the background";
  EXPECT_EQ(Take(device), before);
  EXPECT_EQ(CountOf(other), otherCount);
  device->SetTexture(1, nullptr);
  texture->Release();
  other->Release();
  EXPECT_EQ(standin::Live().textures, 0);
}

TEST_F(Sprites, FlushDrawsWithTheStateOfThatMoment) {
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0xffff8000});
  Fill(0xff204080);
  sprite->Begin(D3DXSPRITE_ALPHABLEND);
  const D3DXMATRIX first = ScaleThenMove(1, 1, 0, 0), second = ScaleThenMove(1, 1, 1, 0);
  sprite->SetTransform(&first);
  sprite->Draw(texture, nullptr, nullptr, nullptr, 0xffffffff);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  sprite->Flush();
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  sprite->SetTransform(&second);
  sprite->Draw(texture, nullptr, nullptr, nullptr, 0xffffffff);
  sprite->End();
  EXPECT_EQ(At(0, 0), 0xffffa080u);
  EXPECT_EQ(At(1, 0), 0xffff8000u);
  texture->Release();
}

TEST_F(Sprites, DoNotSaveStateLeavesTheSpriteStateBehind) {
  sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_DONOTSAVESTATE);
  sprite->End();
  DWORD blending = 0;
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
  EXPECT_EQ(blending, TRUE);
}

TEST_F(Sprites, CallsOutsideABatchAreRefused) {
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0xffffffff});
  EXPECT_EQ(sprite->Draw(texture, nullptr, nullptr, nullptr, 0xffffffff), D3DERR_INVALIDCALL);
  EXPECT_EQ(sprite->End(), D3DERR_INVALIDCALL);
  EXPECT_EQ(sprite->Flush(), D3DERR_INVALIDCALL);
  EXPECT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
  EXPECT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3DERR_INVALIDCALL);
  EXPECT_EQ(sprite->Draw(nullptr, nullptr, nullptr, nullptr, 0xffffffff), D3DERR_INVALIDCALL);
  EXPECT_EQ(sprite->End(), D3D_OK);
  texture->Release();
}

// The masked draw as the HUD issues it: a mask whose alpha is multiplied
// into the sprite's, stretched over the quad.
TEST_F(Sprites, AMaskOnStageOneMultipliesTheAlpha) {
  IDirect3DTexture9* texture = MakeTexture(4, 1, std::vector<uint32_t>(4, 0xffff0000));
  IDirect3DTexture9* mask = MakeTexture(4, 1, {0x00ffffff, 0x40000000, 0x80123456, 0xff000000});
  Fill(0xff000000);
  const D3DXMATRIX place = ScaleThenMove(2, 1, 4, 3);
  sprite->SetTransform(&place);
  sprite->Begin(D3DXSPRITE_ALPHABLEND);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTexture(0, texture);
  device->SetTexture(1, mask);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  sprite->Draw(texture, nullptr, nullptr, nullptr, 0xffffffff);
  sprite->End();
  // Two pixels per mask texel; mask alpha 0 fails the alpha test.
  const uint32_t expected[8] = {0xff000000, 0xff000000, 0xcf400000, 0xcf400000,
                                0xbf800000, 0xbf800000, 0xffff0000, 0xffff0000};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(At(4 + x, 3), expected[x]) << "pixel " << x;
  EXPECT_EQ(At(3, 3), 0xff000000u);
  EXPECT_EQ(At(12, 3), 0xff000000u);
  texture->Release();
  mask->Release();
}

TEST_F(Sprites, TheLogShowsTheCallerSCallsOnly) {
  IDirect3DTexture9* texture = MakeTexture(2, 1, {0xffffffff, 0xffffffff});
  standin::ClearCallLog();
  const RECT source{1, 0, 2, 1};
  sprite->Begin(D3DXSPRITE_ALPHABLEND);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  sprite->Draw(texture, &source, nullptr, nullptr, 0x80ffffff);
  sprite->End();
  std::vector<std::string> names;
  for (const standin::Call& call : standin::CallLog()) names.push_back(call.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ID3DXSprite::Begin", "SetRenderState",
                                             "ID3DXSprite::Draw", "ID3DXSprite::End"}));
  const auto draw = standin::CallsNamed("ID3DXSprite::Draw");
  ASSERT_EQ(draw.size(), 1u);
  const int64_t texel = static_cast<int64_t>(reinterpret_cast<intptr_t>(texture));
  EXPECT_EQ(draw[0].args, (std::vector<int64_t>{texel, 1, 1, 0, 2, 1, 0x80ffffff}));
  EXPECT_EQ(standin::CallsNamed("ID3DXSprite::Begin")[0].args,
            (std::vector<int64_t>{D3DXSPRITE_ALPHABLEND}));
  texture->Release();
}

TEST_F(Sprites, ATextureReleasedWhileQueuedIsStillDrawnThenFreed) {
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0xff00ff00});
  Fill(0xff000000);
  sprite->Begin(D3DXSPRITE_ALPHABLEND);
  sprite->Draw(texture, nullptr, nullptr, nullptr, 0xffffffff);
  EXPECT_EQ(texture->Release(), 1u) << "the queue holds the other reference";
  EXPECT_EQ(standin::Live().textures, 1);
  sprite->End();
  EXPECT_EQ(At(0, 0), 0xff00ff00u);
  EXPECT_EQ(standin::Live().textures, 0);
  EXPECT_EQ(standin::OverReleases(), 0);
}

}  // namespace
