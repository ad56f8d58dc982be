// The stand-in device as an object: scenes, Reset, textures and their
// locks, reference counts and live counts, state blocks, failure injection,
// the call log and PNG output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "graphics_fixture.h"
#include "imaging/picture_files.h"
#include "standin/src/d3d9/image_decode.h"
#include "standin/src/objects.h"

namespace {

using graphics::Graphics;

class Devices : public Graphics {};

TEST_F(Devices, ReportsItsCreationParametersViewportAndScenes) {
  HWND window = reinterpret_cast<HWND>(uintptr_t{0x5150});
  IDirect3DDevice9* windowed = standin::CreateDevice(40, 30, window);
  D3DDEVICE_CREATION_PARAMETERS parameters{};
  ASSERT_EQ(windowed->GetCreationParameters(&parameters), D3D_OK);
  EXPECT_EQ(parameters.hFocusWindow, window);
  D3DVIEWPORT9 viewport{};
  ASSERT_EQ(windowed->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.X, 0u);
  EXPECT_EQ(viewport.Y, 0u);
  EXPECT_EQ(viewport.Width, 40u);
  EXPECT_EQ(viewport.Height, 30u);
  EXPECT_EQ(standin::Pixel(windowed, 39, 29), 0xff000000u) << "cleared to opaque black";

  auto* counted = static_cast<standin::Device*>(windowed);
  EXPECT_EQ(windowed->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(windowed->BeginScene(), D3D_OK);
  EXPECT_EQ(windowed->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(windowed->EndScene(), D3D_OK);
  EXPECT_EQ(windowed->BeginScene(), D3D_OK);
  EXPECT_EQ(windowed->EndScene(), D3D_OK);
  EXPECT_EQ(counted->BeginSceneCount(), 2);
  EXPECT_EQ(counted->EndSceneCount(), 2);
  standin::DestroyDevice(windowed);
}

// The method table in the published order: each entry, called through the
// table as the game's code and hooks call it, reaches the method of its
// name. Three call shapes serve the entries chosen: no argument, one 32-bit
// argument given as 0, and a shader's register, data and count (2, null, 1).
// Inside a scene, as every test here runs.
TEST_F(Devices, MethodTableKeepsThePublishedOrder) {
  enum class Shape { kNone, kPointer, kRegisters };
  using None = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*);
  using Pointer = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, void*);
  using Registers = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, void*, UINT);
  const struct {
    int slot;
    const char* name;
    Shape shape;
    HRESULT result;
  } entries[] = {
      {3, "TestCooperativeLevel", Shape::kNone, D3D_OK},
      {5, "EvictManagedResources", Shape::kNone, D3D_OK},
      {6, "GetDirect3D", Shape::kPointer, D3DERR_INVALIDCALL},
      {7, "GetDeviceCaps", Shape::kPointer, D3DERR_INVALIDCALL},
      {9, "GetCreationParameters", Shape::kPointer, D3DERR_INVALIDCALL},
      {16, "Reset", Shape::kPointer, D3DERR_INVALIDCALL},
      {20, "SetDialogBoxMode", Shape::kPointer, D3DERR_INVALIDCALL},
      {39, "SetDepthStencilSurface", Shape::kPointer, D3DERR_INVALIDCALL},
      {40, "GetDepthStencilSurface", Shape::kPointer, D3DERR_INVALIDCALL},
      {41, "BeginScene", Shape::kNone, D3DERR_INVALIDCALL},
      {48, "GetViewport", Shape::kPointer, D3DERR_INVALIDCALL},
      {49, "SetMaterial", Shape::kPointer, D3DERR_INVALIDCALL},
      {50, "GetMaterial", Shape::kPointer, D3DERR_INVALIDCALL},
      {62, "SetClipStatus", Shape::kPointer, D3DERR_INVALIDCALL},
      {63, "GetClipStatus", Shape::kPointer, D3DERR_INVALIDCALL},
      {73, "SetCurrentTexturePalette", Shape::kPointer, D3DERR_INVALIDCALL},
      {74, "GetCurrentTexturePalette", Shape::kPointer, D3DERR_INVALIDCALL},
      {75, "SetScissorRect", Shape::kPointer, D3DERR_INVALIDCALL},
      {76, "GetScissorRect", Shape::kPointer, D3DERR_INVALIDCALL},
      {77, "SetSoftwareVertexProcessing", Shape::kPointer, D3DERR_INVALIDCALL},
      {87, "SetVertexDeclaration", Shape::kPointer, D3DERR_INVALIDCALL},
      {88, "GetVertexDeclaration", Shape::kPointer, D3DERR_INVALIDCALL},
      {89, "SetFVF", Shape::kPointer, D3D_OK},
      {90, "GetFVF", Shape::kPointer, D3DERR_INVALIDCALL},
      {92, "SetVertexShader", Shape::kPointer, D3D_OK},  // null: the fixed pipeline
      {93, "GetVertexShader", Shape::kPointer, D3DERR_INVALIDCALL},
      {94, "SetVertexShaderConstantF", Shape::kRegisters, D3DERR_INVALIDCALL},
      {95, "GetVertexShaderConstantF", Shape::kRegisters, D3DERR_INVALIDCALL},
      {96, "SetVertexShaderConstantI", Shape::kRegisters, D3DERR_INVALIDCALL},
      {97, "GetVertexShaderConstantI", Shape::kRegisters, D3DERR_INVALIDCALL},
      {98, "SetVertexShaderConstantB", Shape::kRegisters, D3DERR_INVALIDCALL},
      {99, "GetVertexShaderConstantB", Shape::kRegisters, D3DERR_INVALIDCALL},
      {104, "SetIndices", Shape::kPointer, D3DERR_INVALIDCALL},
      {105, "GetIndices", Shape::kPointer, D3DERR_INVALIDCALL},
      {107, "SetPixelShader", Shape::kPointer, D3D_OK},
      {108, "GetPixelShader", Shape::kPointer, D3DERR_INVALIDCALL},
      {109, "SetPixelShaderConstantF", Shape::kRegisters, D3DERR_INVALIDCALL},
      {110, "GetPixelShaderConstantF", Shape::kRegisters, D3DERR_INVALIDCALL},
      {111, "SetPixelShaderConstantI", Shape::kRegisters, D3DERR_INVALIDCALL},
      {112, "GetPixelShaderConstantI", Shape::kRegisters, D3DERR_INVALIDCALL},
      {113, "SetPixelShaderConstantB", Shape::kRegisters, D3DERR_INVALIDCALL},
      {114, "GetPixelShaderConstantB", Shape::kRegisters, D3DERR_INVALIDCALL},
      {117, "DeletePatch", Shape::kPointer, D3DERR_INVALIDCALL},
      {42, "EndScene", Shape::kNone, D3D_OK},
  };
  void* const* table = *reinterpret_cast<void* const* const*>(device);
  for (const auto& e : entries) {
    SCOPED_TRACE(e.name);
    standin::ClearCallLog();
    HRESULT result = E_FAIL;
    switch (e.shape) {
      case Shape::kNone:
        result = reinterpret_cast<None>(table[e.slot])(device);
        break;
      case Shape::kPointer:
        result = reinterpret_cast<Pointer>(table[e.slot])(device, nullptr);
        break;
      case Shape::kRegisters:
        result = reinterpret_cast<Registers>(table[e.slot])(device, 2, nullptr, 1);
        break;
    }
    EXPECT_EQ(result, e.result);
    ASSERT_EQ(standin::CallLog().size(), 1u);
    EXPECT_EQ(standin::CallLog()[0].name, e.name) << "entry " << e.slot;
  }
}

TEST_F(Devices, ResetResizesTheBufferRestoresDefaultsAndKeepsManagedTextures) {
  IDirect3DTexture9* texture = MakeTexture(2, 1, {0x11223344, 0x55667788});
  device->SetTexture(0, texture);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  const ULONG bound = CountOf(texture);

  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = 32;
  params.BackBufferHeight = 24;
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(standin::BackBufferWidth(device), 32u);
  EXPECT_EQ(standin::BackBufferHeight(device), 24u);
  D3DVIEWPORT9 viewport{};
  device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 32u);
  EXPECT_EQ(viewport.Height, 24u);
  DWORD blending = TRUE;
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
  EXPECT_EQ(blending, FALSE);
  IDirect3DBaseTexture9* stage0 = texture;
  device->GetTexture(0, &stage0);
  EXPECT_EQ(stage0, nullptr);
  EXPECT_EQ(CountOf(texture), bound - 1) << "the device let go of its binding";

  D3DSURFACE_DESC desc{};
  ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 2u);
  EXPECT_EQ(standin::TexturePixel(texture, 1, 0), 0x55667788u);

  // Zero sizes keep the current size.
  D3DPRESENT_PARAMETERS keep{};
  ASSERT_EQ(device->Reset(&keep), D3D_OK);
  EXPECT_EQ(keep.BackBufferWidth, 32u);
  EXPECT_EQ(standin::BackBufferHeight(device), 24u);
  texture->Release();
}

TEST_F(Devices, ResetFailsWhileDefaultPoolTexturesLive) {
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0}, D3DPOOL_DEFAULT);
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = 8;
  params.BackBufferHeight = 8;
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  EXPECT_EQ(standin::BackBufferWidth(device), Width);
  texture->Release();
  EXPECT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(standin::BackBufferWidth(device), 8u);
}

TEST_F(Devices, ObjectsCountAsLiveUntilTheirLastRelease) {
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0});
  ID3DXSprite* sprite = nullptr;
  ID3DXFont* font = nullptr;
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
  ASSERT_EQ(D3DXCreateFontA(device, 22, 0, 400, 1, FALSE, 1, 0, 4, 0, "Arial", &font), D3D_OK);
  ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
  standin::LiveObjects live = standin::Live();
  EXPECT_EQ(live.textures, 1);
  EXPECT_EQ(live.sprites, 1);
  EXPECT_EQ(live.fonts, 1);
  EXPECT_EQ(live.surfaces, 1);

  device->SetTexture(0, texture);
  EXPECT_EQ(texture->Release(), 2u) << "held by the device and the surface";
  surface->Release();
  device->SetTexture(0, nullptr);
  EXPECT_EQ(sprite->Release(), 0u);
  EXPECT_EQ(font->Release(), 0u);
  live = standin::Live();
  EXPECT_EQ(live.textures, 0);
  EXPECT_EQ(live.sprites, 0);
  EXPECT_EQ(live.fonts, 0);
  EXPECT_EQ(live.surfaces, 0);
  EXPECT_EQ(standin::OverReleases(), 0);

  // A second release is caught, not a use of freed memory.
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(sprite->Release(), 0u);
  EXPECT_EQ(standin::OverReleases(), 2);
  EXPECT_EQ(standin::Live().textures, 0);
}

TEST_F(Devices, TheGameOwnsTheDeviceSoReleaseNeverEndsIt) {
  EXPECT_EQ(device->AddRef(), 2u);
  EXPECT_EQ(device->Release(), 1u);
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(standin::OverReleases(), 0);
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(standin::OverReleases(), 1);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff123456, 1, 0), D3D_OK);
}

TEST_F(Devices, ResettingTheProcessForgetsCountsButKeepsLiveObjectsUsable) {
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0x01020304});
  IDirect3DTexture9* released = MakeTexture(1, 1, {0});
  released->Release();
  released->Release();
  ASSERT_EQ(standin::OverReleases(), 1);
  standin::ResetProcess();
  EXPECT_EQ(standin::Live().textures, 0);
  EXPECT_EQ(standin::OverReleases(), 0);
  EXPECT_TRUE(standin::CallLog().empty());
  EXPECT_EQ(standin::TexturePixel(texture, 0, 0), 0x01020304u);
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(standin::Live().textures, 0);
}

TEST_F(Devices, LockPitchIncludesThePaddingAndEveryLevelCanBeLocked) {
  standin::SetTexturePitchPadding(12);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
  ASSERT_EQ(texture->GetLevelCount(), 4u) << "8×4, 4×2, 2×1, 1×1";
  const unsigned widths[] = {8, 4, 2, 1}, heights[] = {4, 2, 1, 1};
  for (UINT level = 0; level < 4; ++level) {
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, widths[level]);
    EXPECT_EQ(desc.Height, heights[level]);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_DISCARD), D3DERR_INVALIDCALL)
        << "discarding is for dynamic textures";
    ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, static_cast<INT>(4 * widths[level] + 12));
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3DERR_INVALIDCALL)
        << "already locked";
    EXPECT_EQ(texture->UnlockRect(level), D3D_OK);
  }
  EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
  D3DSURFACE_DESC desc{};
  EXPECT_EQ(texture->GetLevelDesc(4, &desc), D3DERR_INVALIDCALL);

  // Rows lie a pitch apart; a locked rectangle starts at its own corner.
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t value = 0xff000000u | static_cast<uint32_t>(y * 16 + x);
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + 4 * x, &value, 4);
    }
  texture->UnlockRect(0);
  EXPECT_EQ(standin::TexturePixel(texture, 5, 3), 0xff000035u);
  const RECT corner{3, 2, 5, 4};
  ASSERT_EQ(texture->LockRect(0, &locked, &corner, 0), D3D_OK);
  uint32_t first;
  std::memcpy(&first, locked.pBits, 4);
  EXPECT_EQ(first, 0xff000023u);
  texture->UnlockRect(0);
  const RECT outside{6, 0, 9, 1};
  EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
  texture->Release();
}

TEST_F(Devices, PaddedTexturesDrawTheirOwnTexels) {
  standin::SetTexturePitchPadding(20);
  const std::vector<uint32_t> texels = {0xff0000ff, 0xff00ff00, 0xffff0000,
                                        0xffffffff, 0xff808080, 0xff404040};
  IDirect3DTexture9* texture = MakeTexture(3, 2, texels);
  device->SetTexture(0, texture);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  Fill(0xff000000);
  DrawQuad(-0.5f, -0.5f, 2.5f, 1.5f, 0xffffffff);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(x, y), texels[y * 3 + x]) << x << "," << y;
  texture->Release();
}

TEST_F(Devices, TexturesAreCreatedOnlyInTheFormatsItDraws) {
  IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(uintptr_t{8});
  EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
  EXPECT_EQ(standin::TexturePixel(texture, 0, 0), 0xff000000u) << "X8 reads as opaque";
  texture->Release();
  EXPECT_EQ(standin::Live().textures, 0);
}

TEST_F(Devices, PlantedFailuresHitTheNextCallOnly) {
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0});
  struct Attempt {
    const char* function;
    std::function<bool()> succeeds;  // also checks that a failure leaves no object
  };
  std::vector<IUnknown*> made;
  const Attempt attempts[] = {
      {"CreateTexture",
       [&] {
         IDirect3DTexture9* t = texture;
         HRESULT hr =
             device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
         EXPECT_EQ(SUCCEEDED(hr), t != nullptr);
         if (t) made.push_back(t);
         return SUCCEEDED(hr);
       }},
      {"LockRect",
       [&] {
         D3DLOCKED_RECT locked{4, texture};
         HRESULT hr = texture->LockRect(0, &locked, nullptr, 0);
         EXPECT_EQ(SUCCEEDED(hr), locked.pBits != nullptr);
         if (SUCCEEDED(hr)) texture->UnlockRect(0);
         return SUCCEEDED(hr);
       }},
      {"D3DXCreateSprite",
       [&] {
         ID3DXSprite* s = reinterpret_cast<ID3DXSprite*>(texture);
         HRESULT hr = D3DXCreateSprite(device, &s);
         EXPECT_EQ(SUCCEEDED(hr), s != nullptr);
         if (s) made.push_back(s);
         return SUCCEEDED(hr);
       }},
      {"D3DXCreateFontA",
       [&] {
         ID3DXFont* f = reinterpret_cast<ID3DXFont*>(texture);
         HRESULT hr = D3DXCreateFontA(device, 22, 0, 400, 1, FALSE, 1, 0, 4, 0, "Arial", &f);
         EXPECT_EQ(SUCCEEDED(hr), f != nullptr);
         if (f) made.push_back(f);
         return SUCCEEDED(hr);
       }},
  };
  for (const Attempt& attempt : attempts) {
    standin::FailNext(attempt.function, 2);
    EXPECT_FALSE(attempt.succeeds()) << attempt.function;
    EXPECT_FALSE(attempt.succeeds()) << attempt.function;
    EXPECT_TRUE(attempt.succeeds()) << attempt.function;
  }
  for (IUnknown* object : made) object->Release();
  texture->Release();
  const standin::LiveObjects live = standin::Live();
  EXPECT_EQ(live.textures + live.sprites + live.fonts, 0);
}

TEST_F(Devices, RecordedStateBlocksApplyLater) {
  DWORD value = 0;
  ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
  EXPECT_EQ(device->BeginStateBlock(), D3DERR_INVALIDCALL);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  device->GetRenderState(D3DRS_DESTBLEND, &value);
  EXPECT_EQ(value, D3DBLEND_ZERO) << "recorded, not applied";
  IDirect3DStateBlock9* block = nullptr;
  ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
  ASSERT_NE(block, nullptr);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  ASSERT_EQ(block->Apply(), D3D_OK);
  device->GetRenderState(D3DRS_DESTBLEND, &value);
  EXPECT_EQ(value, D3DBLEND_INVSRCCOLOR);
  device->GetRenderState(D3DRS_SRCBLEND, &value);
  EXPECT_EQ(value, D3DBLEND_SRCALPHA) << "states the block did not record are left alone";
  block->Release();

  // A block of everything puts back what it captured.
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0});
  device->SetTexture(1, texture);
  ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
  device->SetTexture(1, nullptr);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  block->Apply();
  IDirect3DBaseTexture9* bound = nullptr;
  device->GetTexture(1, &bound);
  EXPECT_EQ(bound, texture);
  bound->Release();
  device->GetRenderState(D3DRS_DESTBLEND, &value);
  EXPECT_EQ(value, D3DBLEND_INVSRCCOLOR);
  block->Release();
  device->SetTexture(1, nullptr);
  texture->Release();
  EXPECT_EQ(standin::Live().textures, 0);
}

// One state of a stage or sampler table, and what setting and reading it
// return.
struct StateCase {
  DWORD unit, type, value;
  HRESULT result;
};

// Sets the state and reads it back, then reads it into nowhere; a refused
// read leaves the caller's value alone.
template <typename Type, typename Set, typename Get>
void ExpectState(IDirect3DDevice9* device, Set set, Get get, const StateCase& c) {
  SCOPED_TRACE(testing::Message() << "unit " << c.unit << ", state " << c.type);
  const Type type = static_cast<Type>(c.type);
  EXPECT_EQ((device->*set)(c.unit, type, c.value), c.result);
  DWORD value = 0xDEADBEEF;
  EXPECT_EQ((device->*get)(c.unit, type, &value), c.result);
  EXPECT_EQ(value, c.result == D3D_OK ? c.value : 0xDEADBEEF);
  EXPECT_EQ((device->*get)(c.unit, type, nullptr), D3DERR_INVALIDCALL);
}

// Eight texture stages of 33 states (up to D3DTSS_CONSTANT) and sixteen
// samplers of 14 (up to the displacement-map offset): a state inside its
// table reads back as set; a unit or a type past the table is refused.
TEST_F(Devices, StageAndSamplerStatesStayInsideTheirTables) {
  const StateCase stages[] = {
      {1, D3DTSS_ALPHAOP, D3DTOP_MODULATE, D3D_OK},
      {7, D3DTSS_CONSTANT, 0x80FFFFFF, D3D_OK},
      {8, D3DTSS_COLOROP, D3DTOP_SELECTARG1, D3DERR_INVALIDCALL},
      {0, D3DTSS_CONSTANT + 1, 1, D3DERR_INVALIDCALL},
  };
  SCOPED_TRACE("texture stages");
  for (const StateCase& c : stages)
    ExpectState<D3DTEXTURESTAGESTATETYPE>(device, &IDirect3DDevice9::SetTextureStageState,
                                          &IDirect3DDevice9::GetTextureStageState, c);
  const StateCase samplers[] = {
      {1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR, D3D_OK},
      {15, 13, 4, D3D_OK},
      {16, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP, D3DERR_INVALIDCALL},
      {0, 14, 1, D3DERR_INVALIDCALL},
  };
  SCOPED_TRACE("samplers");
  for (const StateCase& c : samplers)
    ExpectState<D3DSAMPLERSTATETYPE>(device, &IDirect3DDevice9::SetSamplerState,
                                     &IDirect3DDevice9::GetSamplerState, c);
}

// Streams keep their offset and stride, unbound (the device makes no vertex
// buffers); drawing from memory leaves stream 0 unset, and a block that
// recorded a stream puts back what it captured. Only the fixed pipeline's
// null shaders can be set.
TEST_F(Devices, StreamsShadersAndDrawingFromMemory) {
  auto stream = [&](UINT index) {
    IDirect3DVertexBuffer9* buffer = reinterpret_cast<IDirect3DVertexBuffer9*>(1);
    UINT offset = 7, stride = 7;
    EXPECT_EQ(device->GetStreamSource(index, &buffer, &offset, &stride), D3D_OK);
    EXPECT_EQ(buffer, nullptr);
    return std::pair{offset, stride};
  };
  EXPECT_EQ(stream(0), (std::pair{0u, 0u}));
  EXPECT_EQ(device->SetStreamSource(0, nullptr, 64, 32), D3D_OK);
  EXPECT_EQ(device->SetStreamSource(3, nullptr, 0, 24), D3D_OK);
  EXPECT_EQ(device->SetStreamSource(16, nullptr, 0, 24), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetStreamSource(1, reinterpret_cast<IDirect3DVertexBuffer9*>(0x1000), 0, 24),
            D3DERR_INVALIDCALL);
  IDirect3DVertexBuffer9* buffer = nullptr;
  UINT offset = 0;
  EXPECT_EQ(device->GetStreamSource(0, &buffer, &offset, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(stream(0), (std::pair{64u, 32u}));

  ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
  device->SetStreamSource(0, nullptr, 0, 20);
  IDirect3DStateBlock9* block = nullptr;
  ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
  EXPECT_EQ(stream(0), (std::pair{64u, 32u})) << "recorded, not set";
  ASSERT_EQ(block->Capture(), D3D_OK);

  DiffuseOnly();
  device->BeginScene();
  ASSERT_EQ(DrawQuad(0, 0, 8, 8, 0xFF40D040), D3D_OK);
  device->EndScene();
  EXPECT_EQ(stream(0), (std::pair{0u, 0u}));
  EXPECT_EQ(stream(3), (std::pair{0u, 24u})) << "only stream 0";
  ASSERT_EQ(block->Apply(), D3D_OK);
  EXPECT_EQ(stream(0), (std::pair{64u, 32u}));
  block->Release();

  EXPECT_EQ(device->SetVertexShader(nullptr), D3D_OK);
  EXPECT_EQ(device->SetPixelShader(nullptr), D3D_OK);
  EXPECT_EQ(device->SetVertexShader(reinterpret_cast<IDirect3DVertexShader9*>(0x1000)),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetPixelShader(reinterpret_cast<IDirect3DPixelShader9*>(0x1000)),
            D3DERR_INVALIDCALL);
  IDirect3DVertexShader9* vertexShader = reinterpret_cast<IDirect3DVertexShader9*>(1);
  IDirect3DPixelShader9* pixelShader = reinterpret_cast<IDirect3DPixelShader9*>(1);
  EXPECT_EQ(device->GetVertexShader(&vertexShader), D3D_OK);
  EXPECT_EQ(device->GetPixelShader(&pixelShader), D3D_OK);
  EXPECT_EQ(vertexShader, nullptr);
  EXPECT_EQ(pixelShader, nullptr);

  D3DPRESENT_PARAMETERS params{};
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(stream(3), (std::pair{0u, 0u})) << "a reset unsets every stream";
}

// A recorded block captures the device's values only outside recording,
// and while any block lives the device cannot be reset.
TEST_F(Devices, StateBlocksCaptureOutsideRecordingAndHoldOffReset) {
  ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
  device->SetRenderState(D3DRS_ALPHAREF, 1);
  IDirect3DStateBlock9* block = nullptr;
  ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
  device->SetRenderState(D3DRS_ALPHAREF, 7);
  ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
  EXPECT_EQ(block->Capture(), D3DERR_INVALIDCALL);
  IDirect3DStateBlock9* other = nullptr;
  ASSERT_EQ(device->EndStateBlock(&other), D3D_OK);
  other->Release();
  ASSERT_EQ(block->Capture(), D3D_OK);
  device->SetRenderState(D3DRS_ALPHAREF, 9);
  block->Apply();
  DWORD value = 0;
  device->GetRenderState(D3DRS_ALPHAREF, &value);
  EXPECT_EQ(value, 7u);

  D3DPRESENT_PARAMETERS params{};
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  block->Release();
  EXPECT_EQ(device->Reset(&params), D3D_OK);
}

// Outside BeginScene / EndScene every way of drawing fails and draws
// nothing; state changes and clearing are still allowed.
TEST_F(Devices, NothingIsDrawnOutsideAScene) {
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0xffffffff});
  ID3DXSprite* sprite = nullptr;
  ID3DXFont* font = nullptr;
  ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
  ASSERT_EQ(D3DXCreateFontA(device, 8, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            ANTIALIASED_QUALITY, DEFAULT_PITCH, "Arial", &font),
            D3D_OK);
  const D3DXMATRIX scale = [] {
    D3DXMATRIX m{};
    m._11 = m._22 = 16;
    m._33 = m._44 = 1;
    return m;
  }();
  struct Case {
    const char* name;
    std::function<bool()> draw;  // true when the call reports success
  };
  const Case cases[] = {
      {"DrawPrimitiveUP",
       [&] {
         DiffuseOnly();
         return SUCCEEDED(DrawQuad(0, 0, 16, 16, 0xffffffff));
       }},
      {"sprite End",
       [&] {
         sprite->Begin(D3DXSPRITE_ALPHABLEND);
         sprite->SetTransform(&scale);
         sprite->Draw(texture, nullptr, nullptr, nullptr, 0xffffffff);
         return SUCCEEDED(sprite->End());
       }},
      {"sprite Flush",
       [&] {
         sprite->Begin(D3DXSPRITE_ALPHABLEND);
         sprite->SetTransform(&scale);
         sprite->Draw(texture, nullptr, nullptr, nullptr, 0xffffffff);
         const bool flushed = SUCCEEDED(sprite->Flush());
         sprite->End();
         return flushed;
       }},
      {"font DrawTextA",
       [&] {
         RECT rect{0, 0, 16, 16};
         return font->DrawTextA(nullptr, "HH", -1, &rect, DT_NOCLIP, 0xffffffff) != 0;
       }},
  };
  ASSERT_EQ(device->EndScene(), D3D_OK);
  for (const Case& c : cases) {
    Fill(0xff000000);
    EXPECT_FALSE(c.draw()) << c.name;
    EXPECT_EQ(Where(0xff000000), Rect(0, 0, Width, Height)) << c.name;
  }
  // The same calls inside a scene draw.
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  for (const Case& c : cases) {
    Fill(0xff000000);
    EXPECT_TRUE(c.draw()) << c.name;
    EXPECT_NE(Where(0xff000000), Rect(0, 0, Width, Height)) << c.name;
  }
  font->Release();
  sprite->Release();
  device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(Devices, TheCallLogRecordsNamesAndArguments) {
  IDirect3DTexture9* texture = nullptr;
  device->CreateTexture(4, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTexture(1, texture);
  D3DVIEWPORT9 viewport;
  device->GetViewport(&viewport);
  texture->Release();

  const std::vector<standin::Call>& log = standin::CallLog();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0].name, "CreateTexture");
  EXPECT_EQ(log[0].args, (std::vector<int64_t>{4, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED}));
  EXPECT_EQ(log[1].name, "SetRenderState");
  EXPECT_EQ(log[1].args, (std::vector<int64_t>{D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR}));
  EXPECT_EQ(log[2].name, "SetTextureStageState");
  EXPECT_EQ(log[2].args, (std::vector<int64_t>{1, D3DTSS_ALPHAOP, D3DTOP_MODULATE}));
  EXPECT_EQ(log[3].name, "SetTexture");
  EXPECT_EQ(log[3].args,
            (std::vector<int64_t>{1, static_cast<int64_t>(reinterpret_cast<intptr_t>(texture))}));
  EXPECT_EQ(log[4].name, "GetViewport");
  EXPECT_EQ(log[5].name, "IDirect3DTexture9::Release");
  EXPECT_EQ(standin::CallsNamed("SetRenderState").size(), 1u);
  device->SetTexture(1, nullptr);
}

TEST_F(Devices, TheCallLogKeepsTheLatestCallsWithinItsCapacity) {
  for (size_t i = 0; i <= standin::CallLogCapacity; ++i)
    device->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(i & 0xff));
  device->SetRenderState(D3DRS_ALPHAREF, 0x1234);
  const std::vector<standin::Call>& log = standin::CallLog();
  EXPECT_LE(log.size(), standin::CallLogCapacity);
  EXPECT_GE(log.size(), standin::CallLogCapacity / 2);
  EXPECT_EQ(log.back().args[1], 0x1234);
}

// States whose drawing the device does not work out draw nothing at all:
// a caller that leaves them on is seen rather than forgiven. A blend
// operation matters only while blending, and the alpha one only with
// alpha blended by its own states; the blend itself, ONE and ZERO, writes
// the quad's colour as it is.
TEST_F(Devices, WireframePointsFogSrgbStencilAndOtherBlendOperationsDrawNothing) {
  enum class Blend { kOff, kOn, kSeparateAlpha };
  const struct {
    D3DRENDERSTATETYPE state;
    DWORD value;
    Blend blend;
    bool draws;
  } cases[] = {
      {D3DRS_FILLMODE, D3DFILL_SOLID, Blend::kOff, true},
      {D3DRS_FILLMODE, D3DFILL_WIREFRAME, Blend::kOff, false},
      {D3DRS_FILLMODE, D3DFILL_POINT, Blend::kOff, false},
      {D3DRS_FOGENABLE, TRUE, Blend::kOff, false},  // the frame fogged out
      {D3DRS_FOGENABLE, FALSE, Blend::kOff, true},  // and not
      {D3DRS_SRGBWRITEENABLE, TRUE, Blend::kOff, false},
      {D3DRS_STENCILENABLE, TRUE, Blend::kOff, false},  // against the game's stencil
      {D3DRS_BLENDOP, D3DBLENDOP_ADD, Blend::kOn, true},
      {D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT, Blend::kOff, true},
      {D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT, Blend::kOn, false},
      {D3DRS_BLENDOP, D3DBLENDOP_MAX, Blend::kOn, false},
      {D3DRS_BLENDOPALPHA, D3DBLENDOP_MIN, Blend::kOn, true},
      {D3DRS_BLENDOPALPHA, D3DBLENDOP_MIN, Blend::kSeparateAlpha, false},
      {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD, Blend::kSeparateAlpha, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " = " << c.value << ", blend "
                                    << static_cast<int>(c.blend));
    DiffuseOnly();
    DWORD before = 0;
    ASSERT_EQ(device->GetRenderState(c.state, &before), D3D_OK);
    device->SetRenderState(c.state, c.value);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend != Blend::kOff);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, c.blend == Blend::kSeparateAlpha);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO);
    Fill(0xFF000000);
    device->BeginScene();
    EXPECT_EQ(DrawQuad(0, 0, 8, 8, 0xFF40D040), D3D_OK);
    device->EndScene();
    EXPECT_EQ(At(4, 4), c.draws ? 0xFF40D040u : 0xFF000000u);
    device->SetRenderState(c.state, before);
  }
}

// The benchmark switches take away only what they name, and a reset of the
// process turns both on again.
TEST_F(Devices, BenchmarkSwitchesLeaveOutDrawingOrLogging) {
  const struct { bool raster, log; } cases[] = {{false, true}, {true, false}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "raster " << c.raster << ", log " << c.log);
    standin::SetRasterization(c.raster);
    standin::SetCallLog(c.log);
    standin::ClearCallLog();
    DiffuseOnly();
    Fill(0xFF000000);
    device->BeginScene();
    EXPECT_EQ(DrawQuad(0, 0, 8, 8, 0xFFFF0000), D3D_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, nullptr, sizeof(graphics::Vertex)),
              D3DERR_INVALIDCALL);
    device->EndScene();
    EXPECT_EQ(At(4, 4), c.raster ? 0xFFFF0000u : 0xFF000000u);
    EXPECT_EQ(standin::CallsNamed("DrawPrimitiveUP").size(), c.log ? 2u : 0u);
  }
  standin::ResetProcess();
  Fill(0xFF000000);
  device->BeginScene();
  DrawQuad(0, 0, 8, 8, 0xFFFF0000);
  device->EndScene();
  EXPECT_EQ(At(4, 4), 0xFFFF0000u);
  EXPECT_EQ(standin::CallsNamed("DrawPrimitiveUP").size(), 1u);
}

TEST_F(Devices, SavedPicturesReadBackAsTheBufferShowsThem) {
  DiffuseOnly();
  Fill(0x40102030);  // the alpha of a back buffer is not part of the picture
  DrawQuad(2, 3, 5, 7, 0xffff8000);
  const std::filesystem::path file =
      std::filesystem::path(testing::TempDir()) / "dw-device-picture.png";
  ASSERT_TRUE(standin::SavePng(device, file.string()));
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  const std::optional<standin::Image> image = standin::DecodeImage(bytes);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, Width);
  ASSERT_EQ(image->height, Height);
  for (unsigned y = 0; y < Height; ++y)
    for (unsigned x = 0; x < Width; ++x)
      EXPECT_EQ(image->argb[y * Width + x],
                At(static_cast<int>(x), static_cast<int>(y)) | 0xff000000u);

  ASSERT_TRUE(imaging::WritePng(file.string(), imaging::Picture{2, 1, {0x80ff0000, 0x00000000}}));
  std::ifstream again(file, std::ios::binary);
  const std::vector<uint8_t> written((std::istreambuf_iterator<char>(again)),
                                     std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  const std::optional<standin::Image> pixels = standin::DecodeImage(written);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->argb[0], 0x80ff0000u) << "a picture keeps the alpha it is given";
}

}  // namespace
