// ID3DXSprite on the stand-in device: placement under a transform, the
// state a batch sets, uses and saves, and the masked two-stage path.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "graphics_fixture.h"
#include "standin/src/objects.h"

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

// Render, stage and sampler states, as Get* reports.
struct Snapshot {
  std::map<DWORD, DWORD> render;
  std::map<std::pair<DWORD, DWORD>, DWORD> stage;
  std::map<std::pair<DWORD, DWORD>, DWORD> sampler;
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
  for (DWORD type : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER,
                     D3DSAMP_MIPFILTER}) {
    device->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(type), &s.sampler[{0, type}]);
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
  EXPECT_EQ((s.sampler.at({0, D3DSAMP_MIPFILTER})), D3DTEXF_LINEAR);
}

TEST_F(Sprites, StateSetDuringTheBatchAppliesToItsDraws) {
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0xffff8000});
  Fill(0xff204080);
  ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
  const D3DXMATRIX at = ScaleThenMove(1, 1, 2, 2);
  sprite->SetTransform(&at);
  sprite->Draw(texture, nullptr, nullptr, nullptr, 0xffffffff);
  EXPECT_EQ(At(2, 2), 0xff204080u) << "a Draw only queues";
  // Set after the Draw but before End: the queued draw uses it.
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  ASSERT_EQ(sprite->End(), D3D_OK);
  EXPECT_EQ(At(2, 2), 0xffffa080u) << "screen blend over the background";
  device->SetTexture(0, nullptr);
  texture->Release();
}

// The states a saving batch puts back, as the documentation of
// ID3DXSprite::Begin lists them; every other state is left as the batch
// left it.
const D3DRENDERSTATETYPE kSavedRenderStates[] = {
    D3DRS_ALPHABLENDENABLE,
    D3DRS_ALPHAFUNC,
    D3DRS_ALPHAREF,
    D3DRS_ALPHATESTENABLE,
    D3DRS_BLENDOP,
    D3DRS_CLIPPING,
    D3DRS_CLIPPLANEENABLE,
    D3DRS_COLORWRITEENABLE,
    D3DRS_CULLMODE,
    D3DRS_DESTBLEND,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_ENABLEADAPTIVETESSELLATION,
    D3DRS_FILLMODE,
    D3DRS_FOGENABLE,
    D3DRS_INDEXEDVERTEXBLENDENABLE,
    D3DRS_LIGHTING,
    D3DRS_RANGEFOGENABLE,
    D3DRS_SEPARATEALPHABLENDENABLE,
    D3DRS_SHADEMODE,
    D3DRS_SPECULARENABLE,
    D3DRS_SRCBLEND,
    D3DRS_SRGBWRITEENABLE,
    D3DRS_STENCILENABLE,
    D3DRS_VERTEXBLEND,
    D3DRS_WRAP0,
};
const std::pair<DWORD, D3DTEXTURESTAGESTATETYPE> kSavedStageStates[] = {
    {0, D3DTSS_COLOROP},       {0, D3DTSS_COLORARG1},
    {0, D3DTSS_COLORARG2},     {0, D3DTSS_ALPHAOP},
    {0, D3DTSS_ALPHAARG1},     {0, D3DTSS_ALPHAARG2},
    {0, D3DTSS_TEXCOORDINDEX}, {0, D3DTSS_TEXTURETRANSFORMFLAGS},
    {1, D3DTSS_COLOROP},       {1, D3DTSS_ALPHAOP},
};
const D3DSAMPLERSTATETYPE kSavedSamplerStates[] = {
    // of sampler 0
    D3DSAMP_ADDRESSU,  D3DSAMP_ADDRESSV,      D3DSAMP_MAGFILTER,   D3DSAMP_MINFILTER,
    D3DSAMP_MIPFILTER, D3DSAMP_MIPMAPLODBIAS, D3DSAMP_MAXMIPLEVEL, D3DSAMP_SRGBTEXTURE,
};

template <class Table, class Key>
bool Listed(const Table& table, const Key& key) {
  return std::find(std::begin(table), std::end(table), key) != std::end(table);
}

// Every render, stage and sampler state, the transforms, the vertex format
// and the textures of stages 0 and 1 get a value of their own before the
// batch and another inside it: End brings back the first exactly where the
// batch saves, and leaves the second everywhere else.
TEST_F(Sprites, EndPutsBackExactlyTheStatesBeginSet) {
  constexpr DWORD kBefore = 0x1000, kDuring = 0x2000;
  auto setAll = [&](DWORD base) {
    for (DWORD r = 0; r < standin::RenderStateCount; ++r)
      device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(r), base + r);
    for (DWORD stage = 0; stage < standin::StageCount; ++stage)
      for (DWORD t = 0; t < standin::StageStateCount; ++t)
        device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(t),
                                     base + 64 * stage + t);
    for (DWORD sampler = 0; sampler < standin::SamplerCount; ++sampler)
      for (DWORD t = 0; t < standin::SamplerStateCount; ++t)
        device->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(t),
                                base + 64 * sampler + t);
    D3DXMATRIX world = ScaleThenMove(1, 1, static_cast<float>(base), 0);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetFVF(base);
  };
  IDirect3DTexture9* drawn = MakeTexture(1, 1, {0xffffffff});
  IDirect3DTexture9* gameTextures[2] = {MakeTexture(1, 1, {0}), MakeTexture(1, 1, {0})};
  IDirect3DTexture9* batchTexture = MakeTexture(1, 1, {0});
  setAll(kBefore);
  device->SetTexture(0, gameTextures[0]);
  device->SetTexture(1, gameTextures[1]);

  ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
  setAll(kDuring);
  device->SetTexture(1, batchTexture);
  sprite->Draw(drawn, nullptr, nullptr, nullptr, 0xffffffff);
  ASSERT_EQ(sprite->End(), D3D_OK);

  DWORD value = 0;
  for (DWORD r = 0; r < standin::RenderStateCount; ++r) {
    device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(r), &value);
    const bool saved = Listed(kSavedRenderStates, static_cast<D3DRENDERSTATETYPE>(r));
    EXPECT_EQ(value, (saved ? kBefore : kDuring) + r) << "render state " << r;
  }
  for (DWORD stage = 0; stage < standin::StageCount; ++stage) {
    for (DWORD t = 0; t < standin::StageStateCount; ++t) {
      const auto type = static_cast<D3DTEXTURESTAGESTATETYPE>(t);
      device->GetTextureStageState(stage, type, &value);
      const bool saved = Listed(kSavedStageStates, std::make_pair(stage, type));
      EXPECT_EQ(value, (saved ? kBefore : kDuring) + 64 * stage + t)
          << "stage " << stage << " state " << t;
    }
  }
  for (DWORD sampler = 0; sampler < standin::SamplerCount; ++sampler) {
    for (DWORD t = 0; t < standin::SamplerStateCount; ++t) {
      const auto type = static_cast<D3DSAMPLERSTATETYPE>(t);
      device->GetSamplerState(sampler, type, &value);
      const bool saved = sampler == 0 && Listed(kSavedSamplerStates, type);
      EXPECT_EQ(value, (saved ? kBefore : kDuring) + 64 * sampler + t)
          << "sampler " << sampler << " state " << t;
    }
  }
  D3DMATRIX world{};
  device->GetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(world._41, static_cast<float>(kBefore));
  device->GetFVF(&value);
  EXPECT_EQ(value, kBefore);
  // The texture the batch drew stays bound on stage 0; stage 1 is the
  // caller's business.
  const IDirect3DTexture9* expectedTextures[2] = {drawn, batchTexture};
  for (DWORD stage : {0u, 1u}) {
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(stage, &bound);
    EXPECT_EQ(bound, expectedTextures[stage]) << "stage " << stage;
    if (bound) bound->Release();
    device->SetTexture(stage, nullptr);
  }
  for (IDirect3DTexture9* texture : {drawn, gameTextures[0], gameTextures[1], batchTexture})
    texture->Release();
  EXPECT_EQ(standin::Live().textures, 0);
}

// A device whose own BeginStateBlock and EndStateBlock count the calls that
// reach them through its method table.
class CountingDevice : public standin::Device {
 public:
  CountingDevice() : Device(8, 8, nullptr) {}
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override {
    ++begun;
    return Device::BeginStateBlock();
  }
  HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9** block) override {
    ++ended;
    return Device::EndStateBlock(block);
  }
  int begun = 0;
  int ended = 0;
};

// The saved states are one state block, recorded through the device's
// methods on the first saving Begin and again after OnLostDevice, which
// frees it so that the device can be reset.
TEST(SpriteStateBlock, IsRecordedOnceOnTheFirstSavingBeginThroughTheDevice) {
  constexpr DWORD kSave = D3DXSPRITE_ALPHABLEND, kNoSave = D3DXSPRITE_DONOTSAVESTATE;
  struct Case {
    const char* name;
    std::vector<DWORD> batches;
    int recorded;
  } cases[] = {
      {"never saving", {kNoSave, kNoSave}, 0},
      {"saving three times", {kSave, kSave, kSave}, 1},
      {"saving after not saving", {kNoSave, kSave, kSave}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingDevice device;
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(&device, &sprite), D3D_OK);
    for (DWORD flags : c.batches) {
      ASSERT_EQ(sprite->Begin(flags), D3D_OK);
      ASSERT_EQ(sprite->End(), D3D_OK);
    }
    EXPECT_EQ(device.begun, c.recorded);
    EXPECT_EQ(device.ended, c.recorded);
    D3DPRESENT_PARAMETERS params{};
    EXPECT_EQ(device.Reset(&params), c.recorded ? D3DERR_INVALIDCALL : D3D_OK)
        << "a live state block holds the reset off";
    sprite->OnLostDevice();
    EXPECT_EQ(device.Reset(&params), D3D_OK);
    ASSERT_EQ(sprite->Begin(kSave), D3D_OK);
    ASSERT_EQ(sprite->End(), D3D_OK);
    EXPECT_EQ(device.begun, c.recorded + 1) << "recorded again after OnLostDevice";
    sprite->Release();
  }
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
  MaskOnStageOne();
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
  EXPECT_EQ(standin::Live().textures, 1) << "still bound on stage 0";
  device->SetTexture(0, nullptr);
  EXPECT_EQ(standin::Live().textures, 0);
  EXPECT_EQ(standin::OverReleases(), 0);
}

}  // namespace
