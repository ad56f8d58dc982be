// The stand-in Direct3D 9 device: state, back buffer, resources and the
// methods of IDirect3DDevice9. Drawing itself is the rasteriser's.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "rasterizer.h"
#include "standin/src/objects.h"

namespace standin {

namespace {

constexpr DWORD FvfPositionMask = 0x400e;
constexpr DWORD FvfNormal = 0x010;
constexpr DWORD FvfPointSize = 0x020;
constexpr DWORD FvfSpecular = 0x080;
constexpr DWORD FvfTexCountShift = 8;
constexpr DWORD FvfTexCountMask = 0xf00;
constexpr DWORD CreateHardwareVertexProcessing = 0x40;
constexpr UINT MaxTextureSize = 8192;
constexpr UINT TextureMemory = 512u << 20;

std::atomic<uint64_t> nextSerial{1};

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

bool ValidTransform(uint32_t type) {
  return type == D3DTS_VIEW || type == D3DTS_PROJECTION ||
         (type >= D3DTS_TEXTURE0 && type < D3DTS_TEXTURE0 + 8) ||
         (type >= D3DTS_WORLD && type < D3DTS_WORLD + 256);
}

void Hold(Texture* texture) {
  if (texture) texture->AddReference();
}
void Drop(Texture* texture) {
  if (texture) texture->DropReference();
}

// This device makes no shaders: the fixed pipeline (null) is the only
// vertex or pixel shader that can be set, and the one always in place.
template <typename Shader>
HRESULT SetFixedPipeline(Shader* shader) {
  return shader ? D3DERR_INVALIDCALL : D3D_OK;
}
template <typename Shader>
HRESULT GetFixedPipeline(Shader** shader) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = nullptr;
  return D3D_OK;
}

// Where the parts of a vertex lie, from its FVF code.
struct VertexLayout {
  size_t size = 16;  // x, y, z, rhw
  int diffuse = -1;
  int texCount = 0;
  std::array<int, MaxTexCoordSets> tex{};
  std::array<int, MaxTexCoordSets> texFloats{};
};

bool Layout(DWORD fvf, VertexLayout& layout) {
  if ((fvf & FvfPositionMask) != D3DFVF_XYZRHW) return false;
  if (fvf & FvfNormal) layout.size += 12;
  if (fvf & FvfPointSize) layout.size += 4;
  if (fvf & D3DFVF_DIFFUSE) {
    layout.diffuse = static_cast<int>(layout.size);
    layout.size += 4;
  }
  if (fvf & FvfSpecular) layout.size += 4;
  layout.texCount = static_cast<int>((fvf & FvfTexCountMask) >> FvfTexCountShift);
  if (layout.texCount > MaxTexCoordSets) return false;
  static constexpr int floatsOfFormat[4] = {2, 3, 4, 1};
  for (int i = 0; i < layout.texCount; ++i) {
    layout.tex[i] = static_cast<int>(layout.size);
    layout.texFloats[i] = floatsOfFormat[(fvf >> (16 + 2 * i)) & 3];
    layout.size += 4 * static_cast<size_t>(layout.texFloats[i]);
  }
  return true;
}

RasterVertex ReadVertex(const uint8_t* bytes, const VertexLayout& layout) {
  float position[4];
  std::memcpy(position, bytes, sizeof position);
  RasterVertex v{position[0], position[1], position[3], {1, 1, 1, 1}, {}};
  if (layout.diffuse >= 0) {
    DWORD color;
    std::memcpy(&color, bytes + layout.diffuse, 4);
    v.diffuse = Unpack(color);
  }
  for (int i = 0; i < layout.texCount; ++i) {
    std::memcpy(v.tex[i].data(), bytes + layout.tex[i], layout.texFloats[i] == 1 ? 4 : 8);
  }
  return v;
}

}  // namespace

DeviceState DefaultState(unsigned width, unsigned height) {
  DeviceState s;
  auto& r = s.render;
  r[D3DRS_FILLMODE] = D3DFILL_SOLID;
  r[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  r[D3DRS_ZWRITEENABLE] = TRUE;
  r[D3DRS_LASTPIXEL] = TRUE;
  r[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  r[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  r[D3DRS_CULLMODE] = D3DCULL_CCW;
  r[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  r[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  r[D3DRS_TEXTUREFACTOR] = 0xffffffff;
  r[D3DRS_CLIPPING] = TRUE;
  r[D3DRS_LIGHTING] = TRUE;
  r[D3DRS_COLORWRITEENABLE] = 0xf;
  r[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  r[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  r[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  r[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
  for (int i = 0; i < StageCount; ++i) {
    auto& t = s.stage[i];
    t[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    t[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    t[D3DTSS_COLORARG1] = t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    t[D3DTSS_COLORARG2] = t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    t[D3DTSS_COLORARG0] = t[D3DTSS_ALPHAARG0] = t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    t[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(i);
    t[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
  }
  for (auto& sampler : s.sampler) {
    sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] =
        D3DTADDRESS_WRAP;
    sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    sampler[D3DSAMP_MAXANISOTROPY] = 1;
  }
  s.viewport = D3DVIEWPORT9{0, 0, width, height, 0.0f, 1.0f};
  return s;
}

StateMask EverythingOf(const DeviceState& state) {
  StateMask mask;
  mask.render.fill(true);
  for (auto& stage : mask.stage) stage.fill(true);
  for (auto& sampler : mask.sampler) sampler.fill(true);
  mask.textures.fill(true);
  for (const auto& [type, matrix] : state.transforms) mask.transforms.insert(type);
  mask.fvf = mask.viewport = true;
  mask.streams.fill(true);
  return mask;
}

void ReleaseTextures(DeviceState& state) {
  for (Texture*& texture : state.textures) Drop(std::exchange(texture, nullptr));
}

// ---- Construction and the stand-in's side --------------------------------

Device::Device(unsigned width, unsigned height, HWND focusWindow)
    : serial_(nextSerial++),
      width_(width),
      height_(height),
      focusWindow_(focusWindow),
      pixels_(size_t{width} * height, 0xff000000u),
      state_(DefaultState(width, height)) {}

Device::~Device() {
  ReleaseTextures(state_);
  ReleaseTextures(recorded_);
  ForgetDefaultPoolTextures(serial_);
  ForgetStateBlocks(serial_);
}

HRESULT Device::NotAvailable(const char* name) {
  LogCall(name);
  return D3DERR_INVALIDCALL;
}

// The methods of the device's table that the stand-in never carries out.
#define STANDIN_SKIP_IMPLEMENTED(type, name, parameters)
#define STANDIN_DEFINE_UNAVAILABLE(name, parameters) \
  HRESULT STDMETHODCALLTYPE Device::name parameters { return NotAvailable(#name); }
D3D9_DEVICE_METHODS(STANDIN_SKIP_IMPLEMENTED, STANDIN_DEFINE_UNAVAILABLE)
#undef STANDIN_DEFINE_UNAVAILABLE
#undef STANDIN_SKIP_IMPLEMENTED

void Device::ApplyRenderState(DWORD state, DWORD value) {
  Target().render[state] = value;
  if (recording_) recordedMask_.render[state] = true;
}

void Device::ApplyStageState(DWORD stage, DWORD type, DWORD value) {
  Target().stage[stage][type] = value;
  if (recording_) recordedMask_.stage[stage][type] = true;
}

void Device::ApplySamplerState(DWORD sampler, DWORD type, DWORD value) {
  Target().sampler[sampler][type] = value;
  if (recording_) recordedMask_.sampler[sampler][type] = true;
}

void Device::BindTexture(DWORD stage, Texture* texture) {
  Hold(texture);
  Drop(std::exchange(Target().textures[stage], texture));
  if (recording_) recordedMask_.textures[stage] = true;
}

void Device::ApplyFvf(DWORD fvf) {
  Target().fvf = fvf;
  if (recording_) recordedMask_.fvf = true;
}

void Device::ApplyViewport(const D3DVIEWPORT9& viewport) {
  Target().viewport = viewport;
  if (recording_) recordedMask_.viewport = true;
}

void Device::ApplyTransform(uint32_t type, const D3DMATRIX& matrix) {
  Target().transforms[type] = matrix;
  if (recording_) recordedMask_.transforms.insert(type);
}

void Device::ApplyStream(UINT stream, const StreamSource& source) {
  Target().streams[stream] = source;
  if (recording_) recordedMask_.streams[stream] = true;
}

DeviceState Device::CaptureState() const {
  DeviceState copy = state_;
  for (Texture* texture : copy.textures) Hold(texture);
  return copy;
}

// Drawing happens only inside a scene.
HRESULT Device::DrawUserPrimitives(D3DPRIMITIVETYPE type, UINT count, const void* data,
                                   UINT stride) {
  VertexLayout layout;
  if (!inScene_ || !data || count == 0 || !Layout(state_.fvf, layout) || stride < layout.size)
    return D3DERR_INVALIDCALL;
  size_t vertices;
  switch (type) {
    case D3DPT_TRIANGLELIST:
      vertices = size_t{count} * 3;
      break;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      vertices = size_t{count} + 2;
      break;
    default:  // points and lines are not drawn by this device
      return D3DERR_INVALIDCALL;
  }
  // Wireframe and point fill, fog, sRGB writes, the stencil test (against
  // the game's stencil buffer) and blend operations other than ADD change
  // what Direct3D 9 draws in ways this device does not work out: with any
  // of them on it leaves the target as it was, so that code which forgets
  // to turn them off for its own drawing is seen, never forgiven.
  const auto& r = state_.render;
  const bool addsBlends =
      !r[D3DRS_ALPHABLENDENABLE] ||
      (r[D3DRS_BLENDOP] == D3DBLENDOP_ADD &&
       (!r[D3DRS_SEPARATEALPHABLENDENABLE] || r[D3DRS_BLENDOPALPHA] == D3DBLENDOP_ADD));
  if (r[D3DRS_FILLMODE] != D3DFILL_SOLID || r[D3DRS_FOGENABLE] || r[D3DRS_SRGBWRITEENABLE] ||
      r[D3DRS_STENCILENABLE] || !addsBlends)
    return D3D_OK;
  if (!RasterizationOn()) return D3D_OK;
  // Kept from draw to draw: a steady frame of the game allocates nothing,
  // and tests that count its allocations count only the plug-in's.
  static thread_local std::vector<RasterVertex> v;
  v.clear();
  v.reserve(vertices);
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < vertices; ++i) v.push_back(ReadVertex(bytes + i * stride, layout));

  const RenderTarget target{pixels_.data(), static_cast<int>(width_), static_cast<int>(height_)};
  for (UINT i = 0; i < count; ++i) {
    switch (type) {
      case D3DPT_TRIANGLELIST:
        DrawTriangle(state_, target, layout.texCount, v[3 * i], v[3 * i + 1], v[3 * i + 2]);
        break;
      case D3DPT_TRIANGLESTRIP:
        // Every second triangle of a strip is turned back to the strip's winding.
        if (i % 2 == 0) {
          DrawTriangle(state_, target, layout.texCount, v[i], v[i + 1], v[i + 2]);
        } else {
          DrawTriangle(state_, target, layout.texCount, v[i + 1], v[i], v[i + 2]);
        }
        break;
      default:
        DrawTriangle(state_, target, layout.texCount, v[0], v[i + 1], v[i + 2]);
        break;
    }
  }
  return D3D_OK;
}

// ---- IUnknown -------------------------------------------------------------

HRESULT STDMETHODCALLTYPE Device::QueryInterface(REFIID riid, void** object) {
  LogCall("IDirect3DDevice9::QueryInterface");
  if (!object) return D3DERR_INVALIDCALL;
  if (IsIid(riid, IID_IUnknown) || IsIid(riid, IID_IDirect3DDevice9)) {
    ++references_;
    *object = static_cast<IDirect3DDevice9*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Device::AddRef() {
  LogCall("IDirect3DDevice9::AddRef");
  return ++references_;
}

// The game owns the device and DestroyDevice ends it; a count that reaches
// zero frees nothing, and going below zero is an over-release.
ULONG STDMETHODCALLTYPE Device::Release() {
  LogCall("IDirect3DDevice9::Release");
  if (references_ == 0) {
    CountOverRelease();
    return 0;
  }
  return --references_;
}

// ---- Device and swap chain ------------------------------------------------

HRESULT STDMETHODCALLTYPE Device::TestCooperativeLevel() {
  LogCall("TestCooperativeLevel");
  return D3D_OK;  // this device is never lost
}

UINT STDMETHODCALLTYPE Device::GetAvailableTextureMem() {
  LogCall("GetAvailableTextureMem");
  return TextureMemory;
}

HRESULT STDMETHODCALLTYPE Device::EvictManagedResources() {
  LogCall("EvictManagedResources");
  return D3D_OK;  // managed textures live in system memory only
}

HRESULT STDMETHODCALLTYPE Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) {
  LogCall("GetCreationParameters");
  if (!parameters) return D3DERR_INVALIDCALL;
  *parameters = D3DDEVICE_CREATION_PARAMETERS{0, D3DDEVTYPE_HAL, focusWindow_,
                                              CreateHardwareVertexProcessing};
  return D3D_OK;
}

void STDMETHODCALLTYPE Device::SetCursorPosition(int x, int y, DWORD flags) {
  LogCall("SetCursorPosition", {x, y, flags});
}

BOOL STDMETHODCALLTYPE Device::ShowCursor(BOOL show) {
  LogCall("ShowCursor", {show});
  return FALSE;  // no cursor was shown before
}

UINT STDMETHODCALLTYPE Device::GetNumberOfSwapChains() {
  LogCall("GetNumberOfSwapChains");
  return 1;
}

// Resizes the back buffer and returns the device to its default state.
// Managed textures survive; live default-pool textures or state blocks make
// it fail, as they do on Direct3D 9.
HRESULT STDMETHODCALLTYPE Device::Reset(D3DPRESENT_PARAMETERS* params) {
  if (!params) {
    LogCall("Reset");
    return D3DERR_INVALIDCALL;
  }
  LogCall("Reset", {params->BackBufferWidth, params->BackBufferHeight});
  if (DefaultPoolTextures(serial_) > 0 || LiveStateBlocks(serial_) > 0) return D3DERR_INVALIDCALL;
  if (params->BackBufferWidth > 0) width_ = params->BackBufferWidth;
  if (params->BackBufferHeight > 0) height_ = params->BackBufferHeight;
  params->BackBufferWidth = width_;
  params->BackBufferHeight = height_;
  pixels_.assign(size_t{width_} * height_, 0xff000000u);
  ReleaseTextures(state_);
  ReleaseTextures(recorded_);
  state_ = DefaultState(width_, height_);
  recorded_ = DeviceState{};
  recording_ = false;
  inScene_ = false;
  ++resets_;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::Present(const RECT*, const RECT*, HWND, const void*) {
  LogCall("Present");
  return inScene_ ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE,
                                                IDirect3DSurface9** surface) {
  if (surface) *surface = nullptr;
  return NotAvailable("GetBackBuffer");
}

void STDMETHODCALLTYPE Device::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP*) {
  LogCall("SetGammaRamp");
}

void STDMETHODCALLTYPE Device::GetGammaRamp(UINT, D3DGAMMARAMP*) { LogCall("GetGammaRamp"); }

// ---- Resources ------------------------------------------------------------

HRESULT STDMETHODCALLTYPE Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                                D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DTexture9** texture, HANDLE* sharedHandle) {
  LogCall("CreateTexture", {width, height, levels, usage, format, pool});
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (width == 0 || height == 0 || width > MaxTextureSize || height > MaxTextureSize ||
      (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) || pool > D3DPOOL_SCRATCH ||
      sharedHandle)
    return D3DERR_INVALIDCALL;
  if (InjectedFailure("CreateTexture")) return D3DERR_OUTOFVIDEOMEMORY;
  *texture = new Texture(this, width, height, levels, usage, format, pool, TexturePitchPadding());
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetRenderTarget(DWORD, IDirect3DSurface9** target) {
  if (target) *target = nullptr;
  return NotAvailable("GetRenderTarget");
}

HRESULT STDMETHODCALLTYPE Device::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (surface) *surface = nullptr;
  return NotAvailable("GetDepthStencilSurface");
}

// ---- Scenes and clearing --------------------------------------------------

HRESULT STDMETHODCALLTYPE Device::BeginScene() {
  LogCall("BeginScene");
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  ++beginScenes_;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::EndScene() {
  LogCall("EndScene");
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  ++endScenes_;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags,
                                        D3DCOLOR color, float z, DWORD stencil) {
  LogCall("Clear", {count, flags, color});
  if (count > 0 && !rects) return D3DERR_INVALIDCALL;
  if (!(flags & D3DCLEAR_TARGET)) return D3D_OK;  // there is no depth or stencil buffer
  const D3DVIEWPORT9& vp = state_.viewport;
  const D3DRECT whole{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y),
                      static_cast<LONG>(vp.X + vp.Width), static_cast<LONG>(vp.Y + vp.Height)};
  auto fill = [&](const D3DRECT& r) {
    const LONG x1 = std::max(r.x1, whole.x1), y1 = std::max(r.y1, whole.y1);
    const LONG x2 = std::min(r.x2, whole.x2), y2 = std::min(r.y2, whole.y2);
    if (x1 >= x2) return;
    for (LONG y = y1; y < y2; ++y)
      std::fill(pixels_.begin() + y * static_cast<LONG>(width_) + x1,
                pixels_.begin() + y * static_cast<LONG>(width_) + x2, color);
  };
  if (count == 0) {
    fill(whole);
  } else {
    for (DWORD i = 0; i < count; ++i) fill(rects[i]);
  }
  return D3D_OK;
}

// ---- Transforms and viewport ----------------------------------------------

HRESULT STDMETHODCALLTYPE Device::SetTransform(D3DTRANSFORMSTATETYPE state,
                                               const D3DMATRIX* matrix) {
  LogCall("SetTransform", {state});
  if (!matrix || !ValidTransform(state)) return D3DERR_INVALIDCALL;
  ApplyTransform(state, *matrix);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  LogCall("GetTransform", {state});
  if (!matrix || !ValidTransform(state)) return D3DERR_INVALIDCALL;
  auto it = state_.transforms.find(state);
  *matrix = it == state_.transforms.end() ? Identity() : it->second;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::MultiplyTransform(D3DTRANSFORMSTATETYPE state,
                                                    const D3DMATRIX* matrix) {
  LogCall("MultiplyTransform", {state});
  if (!matrix || !ValidTransform(state)) return D3DERR_INVALIDCALL;
  auto it = state_.transforms.find(state);
  ApplyTransform(state, Multiply(*matrix, it == state_.transforms.end() ? Identity() : it->second));
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetViewport(const D3DVIEWPORT9* viewport) {
  if (!viewport) {
    LogCall("SetViewport");
    return D3DERR_INVALIDCALL;
  }
  LogCall("SetViewport", {viewport->X, viewport->Y, viewport->Width, viewport->Height});
  if (uint64_t{viewport->X} + viewport->Width > width_ ||
      uint64_t{viewport->Y} + viewport->Height > height_)
    return D3DERR_INVALIDCALL;
  ApplyViewport(*viewport);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetViewport(D3DVIEWPORT9* viewport) {
  LogCall("GetViewport");
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = state_.viewport;
  return D3D_OK;
}

// ---- Render, stage and sampler states; state blocks -----------------------

HRESULT STDMETHODCALLTYPE Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  LogCall("SetRenderState", {state, value});
  if (state >= RenderStateCount) return D3DERR_INVALIDCALL;
  ApplyRenderState(state, value);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  LogCall("GetRenderState", {state});
  if (!value || state >= RenderStateCount) return D3DERR_INVALIDCALL;
  *value = state_.render[state];
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::CreateStateBlock(D3DSTATEBLOCKTYPE type,
                                                   IDirect3DStateBlock9** block) {
  LogCall("CreateStateBlock", {type});
  if (!block) return D3DERR_INVALIDCALL;
  *block = nullptr;
  if (type != D3DSBT_ALL || recording_) return D3DERR_INVALIDCALL;
  *block = MakeStateBlock(this, CaptureState(), EverythingOf(state_));
  return D3D_OK;
}

// From here until EndStateBlock, state changes are recorded instead of
// applied.
HRESULT STDMETHODCALLTYPE Device::BeginStateBlock() {
  LogCall("BeginStateBlock");
  if (recording_) return D3DERR_INVALIDCALL;
  // Only what is set while recording goes into the block, textures included.
  ReleaseTextures(recorded_);
  recorded_ = DeviceState{};
  recordedMask_ = StateMask{};
  recording_ = true;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::EndStateBlock(IDirect3DStateBlock9** block) {
  LogCall("EndStateBlock");
  if (!block || !recording_) return D3DERR_INVALIDCALL;
  recording_ = false;
  *block = MakeStateBlock(this, std::exchange(recorded_, DeviceState{}), recordedMask_);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
  LogCall("GetTexture", {stage});
  if (!texture || stage >= SamplerCount) return D3DERR_INVALIDCALL;
  Texture* bound = state_.textures[stage];
  Hold(bound);
  *texture = bound;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  LogCall("SetTexture", {stage, Address(texture)});
  if (stage >= SamplerCount) return D3DERR_INVALIDCALL;
  // Every texture this device can be given is one of its own.
  BindTexture(stage, static_cast<Texture*>(texture));
  return D3D_OK;
}

template <size_t Units, size_t States>
HRESULT Device::GetUnitState(UnitStates<Units, States> table, DWORD unit, DWORD type,
                             DWORD* value) const {
  if (!value || unit >= Units || type >= States) return D3DERR_INVALIDCALL;
  *value = (state_.*table)[unit][type];
  return D3D_OK;
}

template <size_t Units, size_t States>
HRESULT Device::SetUnitState(UnitStates<Units, States> table,
                             void (Device::*apply)(DWORD, DWORD, DWORD), DWORD unit, DWORD type,
                             DWORD value) {
  if (unit >= Units || type >= States) return D3DERR_INVALIDCALL;
  (this->*apply)(unit, type, value);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                       DWORD* value) {
  LogCall("GetTextureStageState", {stage, type});
  return GetUnitState(&DeviceState::stage, stage, type, value);
}

HRESULT STDMETHODCALLTYPE Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                       DWORD value) {
  LogCall("SetTextureStageState", {stage, type, value});
  return SetUnitState(&DeviceState::stage, &Device::ApplyStageState, stage, type, value);
}

HRESULT STDMETHODCALLTYPE Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type,
                                                  DWORD* value) {
  LogCall("GetSamplerState", {sampler, type});
  return GetUnitState(&DeviceState::sampler, sampler, type, value);
}

HRESULT STDMETHODCALLTYPE Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type,
                                                  DWORD value) {
  LogCall("SetSamplerState", {sampler, type, value});
  return SetUnitState(&DeviceState::sampler, &Device::ApplySamplerState, sampler, type, value);
}

HRESULT STDMETHODCALLTYPE Device::ValidateDevice(DWORD* passes) {
  LogCall("ValidateDevice");
  if (!passes) return D3DERR_INVALIDCALL;
  *passes = 1;
  return D3D_OK;
}

BOOL STDMETHODCALLTYPE Device::GetSoftwareVertexProcessing() {
  LogCall("GetSoftwareVertexProcessing");
  return FALSE;
}

float STDMETHODCALLTYPE Device::GetNPatchMode() {
  LogCall("GetNPatchMode");
  return 0.0f;
}

// ---- Drawing --------------------------------------------------------------

// Stream 0 is left unset afterwards, as Direct3D 9 leaves it: code that
// draws from memory amid a caller's drawing from buffers must put it back.
HRESULT STDMETHODCALLTYPE Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count,
                                                  const void* data, UINT stride) {
  LogCall("DrawPrimitiveUP", {type, count, stride});
  const HRESULT result = DrawUserPrimitives(type, count, data, stride);
  if (result == D3D_OK) state_.streams[0] = StreamSource{};
  return result;
}

// No vertex buffer is ever one of this device's: only null binds.
HRESULT STDMETHODCALLTYPE Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* data,
                                                  UINT offset, UINT stride) {
  LogCall("SetStreamSource", {stream, Address(data), offset, stride});
  if (stream >= StreamCount || data) return D3DERR_INVALIDCALL;
  ApplyStream(stream, StreamSource{offset, stride});
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** data,
                                                  UINT* offset, UINT* stride) {
  LogCall("GetStreamSource", {stream});
  if (stream >= StreamCount || !data || !offset || !stride) return D3DERR_INVALIDCALL;
  *data = nullptr;
  *offset = state_.streams[stream].offset;
  *stride = state_.streams[stream].stride;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetVertexShader(IDirect3DVertexShader9* shader) {
  LogCall("SetVertexShader", {Address(shader)});
  return SetFixedPipeline(shader);
}

HRESULT STDMETHODCALLTYPE Device::GetVertexShader(IDirect3DVertexShader9** shader) {
  LogCall("GetVertexShader");
  return GetFixedPipeline(shader);
}

HRESULT STDMETHODCALLTYPE Device::SetPixelShader(IDirect3DPixelShader9* shader) {
  LogCall("SetPixelShader", {Address(shader)});
  return SetFixedPipeline(shader);
}

HRESULT STDMETHODCALLTYPE Device::GetPixelShader(IDirect3DPixelShader9** shader) {
  LogCall("GetPixelShader");
  return GetFixedPipeline(shader);
}

HRESULT STDMETHODCALLTYPE Device::SetFVF(DWORD fvf) {
  LogCall("SetFVF", {fvf});
  ApplyFvf(fvf);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetFVF(DWORD* fvf) {
  LogCall("GetFVF");
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = state_.fvf;
  return D3D_OK;
}

// ---- Test and tool access -------------------------------------------------

IDirect3DDevice9* CreateDevice(unsigned width, unsigned height, HWND focusWindow) {
  return new Device(width, height, focusWindow);
}

void DestroyDevice(IDirect3DDevice9* device) { delete static_cast<Device*>(device); }

uint32_t Pixel(IDirect3DDevice9* device, int x, int y) {
  const Device* d = static_cast<const Device*>(device);
  if (x < 0 || y < 0 || static_cast<unsigned>(x) >= d->Width() ||
      static_cast<unsigned>(y) >= d->Height())
    return 0;
  return d->Pixels()[static_cast<size_t>(y) * d->Width() + static_cast<size_t>(x)];
}

const uint32_t* BackBufferPixels(IDirect3DDevice9* device) {
  return static_cast<const Device*>(device)->Pixels();
}

unsigned BackBufferWidth(IDirect3DDevice9* device) {
  return static_cast<const Device*>(device)->Width();
}

unsigned BackBufferHeight(IDirect3DDevice9* device) {
  return static_cast<const Device*>(device)->Height();
}

}  // namespace standin
