// ID3DXSprite: quads of texels queued between Begin and End and drawn
// through the device's own pipeline with the state in force at Flush.
#include <utility>

#include "standin/src/objects.h"

namespace standin {

namespace {

constexpr DWORD SpriteFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD MaterialFromColor1 = 1;
constexpr DWORD AllChannels = 0xf;

// What a batch sets besides ALPHABLENDENABLE, which follows the flags.
// Where the device can compare alpha, it tests alpha > 0.
constexpr std::pair<D3DRENDERSTATETYPE, DWORD> kRenderStates[] = {
    {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHATESTENABLE, TRUE},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_CLIPPLANEENABLE, FALSE},
    {D3DRS_COLORWRITEENABLE, AllChannels},
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_DIFFUSEMATERIALSOURCE, MaterialFromColor1},
    {D3DRS_ENABLEADAPTIVETESSELLATION, FALSE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {D3DRS_LIGHTING, FALSE},
    {D3DRS_RANGEFOGENABLE, FALSE},
    {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_SRGBWRITEENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_VERTEXBLEND, FALSE},
    {D3DRS_WRAP0, 0},
};

struct StageValue {
  DWORD stage;
  D3DTEXTURESTAGESTATETYPE type;
  DWORD value;
};
constexpr StageValue kStageStates[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_TEXCOORDINDEX, 0},         {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},  {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};

// Sampler 0; this device offers no anisotropic filter.
constexpr std::pair<D3DSAMPLERSTATETYPE, DWORD> kSamplerStates[] = {
    {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
    {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
    {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MIPMAPLODBIAS, 0},
    {D3DSAMP_MAXMIPLEVEL, 0},
    {D3DSAMP_SRGBTEXTURE, 0},
};

struct SpriteVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

D3DXMATRIX Identity() {
  D3DXMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}

std::string MatrixText(const D3DXMATRIX& m) {
  return FloatText({m._11, m._12, m._13, m._14, m._21, m._22, m._23, m._24, m._31, m._32, m._33,
                    m._34, m._41, m._42, m._43, m._44});
}

class Sprite final : public ID3DXSprite, public Counted {
 public:
  explicit Sprite(Device* device) : Counted(Kind::Sprite), device_(device) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    LogCall("ID3DXSprite::QueryInterface");
    if (!object) return D3DERR_INVALIDCALL;
    if (IsIid(riid, IID_IUnknown) || IsIid(riid, IID_ID3DXSprite)) {
      AddReference();
      *object = static_cast<ID3DXSprite*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    LogCall("ID3DXSprite::AddRef");
    return AddReference();
  }
  ULONG STDMETHODCALLTYPE Release() override {
    LogCall("ID3DXSprite::Release");
    return DropReference();
  }
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override {
    LogCall("ID3DXSprite::GetDevice");
    if (!device) return D3DERR_INVALIDCALL;
    QuietCalls quiet;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTransform(D3DXMATRIX* transform) override {
    LogCall("ID3DXSprite::GetTransform");
    if (!transform) return D3DERR_INVALIDCALL;
    *transform = transform_;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE SetTransform(const D3DXMATRIX* transform) override {
    LogCall("ID3DXSprite::SetTransform", {}, transform ? MatrixText(*transform) : "null");
    if (!transform) return D3DERR_INVALIDCALL;
    transform_ = *transform;
    return D3D_OK;
  }
  // Sprites in a 3-D scene are not offered; every sprite is in screen space.
  HRESULT STDMETHODCALLTYPE SetWorldViewRH(const D3DXMATRIX*, const D3DXMATRIX*) override {
    LogCall("ID3DXSprite::SetWorldViewRH");
    return D3DERR_INVALIDCALL;
  }
  HRESULT STDMETHODCALLTYPE SetWorldViewLH(const D3DXMATRIX*, const D3DXMATRIX*) override {
    LogCall("ID3DXSprite::SetWorldViewLH");
    return D3DERR_INVALIDCALL;
  }

  // Saving records a state block of the states the batcher sets, once, on
  // the first Begin that saves: through the device's own methods, as any
  // caller would, so that code watching BeginStateBlock sees it. Each
  // saving Begin captures the caller's values into it and End applies them
  // back; nothing else is saved.
  HRESULT STDMETHODCALLTYPE Begin(DWORD flags) override {
    LogCall("ID3DXSprite::Begin", {flags});
    if (begun_ || Dead()) return D3DERR_INVALIDCALL;
    QuietCalls quiet;
    saving_ = !(flags & D3DXSPRITE_DONOTSAVESTATE);
    if (saving_) {
      if (!saved_) {
        if (HRESULT hr = RecordSavedStates(flags); FAILED(hr)) return hr;
      }
      if (HRESULT hr = saved_->Capture(); FAILED(hr)) return hr;
    }
    if (!(flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE)) SetSpriteState(flags);
    begun_ = true;
    return D3D_OK;
  }

  HRESULT STDMETHODCALLTYPE Draw(IDirect3DTexture9* texture, const RECT* srcRect,
                                 const D3DXVECTOR3* center, const D3DXVECTOR3* position,
                                 D3DCOLOR color) override {
    if (srcRect) {
      LogCall("ID3DXSprite::Draw", {Address(texture), 1, srcRect->left, srcRect->top,
                                    srcRect->right, srcRect->bottom, color});
    } else {
      LogCall("ID3DXSprite::Draw", {Address(texture), 0, 0, 0, 0, 0, color});
    }
    if (!begun_ || !texture) return D3DERR_INVALIDCALL;
    auto* t = static_cast<Texture*>(texture);
    Queued q{t,
             srcRect ? *srcRect
                     : RECT{0, 0, static_cast<LONG>(t->Width()), static_cast<LONG>(t->Height())},
             center ? *center : D3DXVECTOR3(0, 0, 0),
             position ? *position : D3DXVECTOR3(0, 0, 0),
             color,
             transform_};
    t->AddReference();
    queue_.push_back(q);
    return D3D_OK;
  }

  HRESULT STDMETHODCALLTYPE Flush() override {
    LogCall("ID3DXSprite::Flush");
    if (!begun_) return D3DERR_INVALIDCALL;
    return DrawQueue();
  }

  HRESULT STDMETHODCALLTYPE End() override {
    LogCall("ID3DXSprite::End");
    if (!begun_) return D3DERR_INVALIDCALL;
    const HRESULT drawn = DrawQueue();
    if (saving_) {
      QuietCalls quiet;
      saved_->Apply();
    }
    begun_ = false;
    return drawn;
  }

  // The saved states are a state block, which must be gone before the
  // device is reset; the next saving Begin records it again.
  HRESULT STDMETHODCALLTYPE OnLostDevice() override {
    LogCall("ID3DXSprite::OnLostDevice");
    ReleaseSavedStates();
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE OnResetDevice() override {
    LogCall("ID3DXSprite::OnResetDevice");
    return D3D_OK;
  }

 protected:
  void OnDead() override {
    DropQueue();
    ReleaseSavedStates();
  }

 private:
  struct Queued {
    Texture* texture;
    RECT source;
    D3DXVECTOR3 center;
    D3DXVECTOR3 position;
    D3DCOLOR color;
    D3DXMATRIX transform;
  };

  // The documented states of an alpha-blending batch, set through the
  // device's methods (into the device, or into a block being recorded).
  void SetSpriteState(DWORD flags) {
    IDirect3DDevice9* d = device_;
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, (flags & D3DXSPRITE_ALPHABLEND) ? TRUE : FALSE);
    for (const auto& [state, value] : kRenderStates) d->SetRenderState(state, value);
    for (const auto& [stage, type, value] : kStageStates)
      d->SetTextureStageState(stage, type, value);
    for (const auto& [type, value] : kSamplerStates) d->SetSamplerState(0, type, value);
    d->SetFVF(SpriteFvf);
    const D3DMATRIX identity = Identity();
    for (D3DTRANSFORMSTATETYPE type : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
      d->SetTransform(type, &identity);
  }

  HRESULT RecordSavedStates(DWORD flags) {
    IDirect3DDevice9* d = device_;
    if (HRESULT hr = d->BeginStateBlock(); FAILED(hr)) return hr;
    SetSpriteState(flags);
    return d->EndStateBlock(&saved_);
  }

  void ReleaseSavedStates() {
    QuietCalls quiet;
    if (saved_) std::exchange(saved_, nullptr)->Release();
  }

  // Pixel centres lie on integer coordinates, so each corner moves half a
  // pixel up and left: a unit square of sprite space at integer
  // coordinates then covers exactly one pixel, and that pixel's centre
  // samples the middle of its texel.
  static SpriteVertex Corner(const Queued& q, float x, float y, float u, float v) {
    const float sx = x - q.center.x + q.position.x;
    const float sy = y - q.center.y + q.position.y;
    const D3DXMATRIX& m = q.transform;
    return SpriteVertex{sx * m._11 + sy * m._21 + m._41 - 0.5f,
                        sx * m._12 + sy * m._22 + m._42 - 0.5f,
                        0.0f,
                        1.0f,
                        q.color,
                        u,
                        v};
  }

  // Outside a scene the device refuses every draw, so nothing is drawn.
  HRESULT DrawQueue() {
    if (queue_.empty()) return D3D_OK;
    if (!device_->InScene()) {
      DropQueue();
      return D3DERR_INVALIDCALL;
    }
    device_->ApplyFvf(SpriteFvf);
    for (const Queued& q : queue_) {
      if (q.texture->Dead()) continue;
      device_->BindTexture(0, q.texture);
      const float w = static_cast<float>(q.source.right - q.source.left);
      const float h = static_cast<float>(q.source.bottom - q.source.top);
      const float tw = static_cast<float>(q.texture->Width());
      const float th = static_cast<float>(q.texture->Height());
      const float u0 = static_cast<float>(q.source.left) / tw;
      const float v0 = static_cast<float>(q.source.top) / th;
      const float u1 = static_cast<float>(q.source.right) / tw;
      const float v1 = static_cast<float>(q.source.bottom) / th;
      const SpriteVertex quad[4] = {Corner(q, 0, 0, u0, v0), Corner(q, w, 0, u1, v0),
                                    Corner(q, w, h, u1, v1), Corner(q, 0, h, u0, v1)};
      device_->DrawUserPrimitives(D3DPT_TRIANGLEFAN, 2, quad, sizeof(SpriteVertex));
    }
    DropQueue();
    return D3D_OK;
  }

  void DropQueue() {
    for (const Queued& q : queue_) q.texture->DropReference();
    queue_.clear();
  }

  Device* device_;
  D3DXMATRIX transform_ = Identity();
  bool begun_ = false;
  bool saving_ = false;
  IDirect3DStateBlock9* saved_ = nullptr;
  std::vector<Queued> queue_;
};

}  // namespace

}  // namespace standin

HRESULT WINAPI D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
  standin::LogCall("D3DXCreateSprite");
  if (!device || !sprite) return D3DERR_INVALIDCALL;
  *sprite = nullptr;
  if (standin::InjectedFailure("D3DXCreateSprite")) return E_OUTOFMEMORY;
  *sprite = new standin::Sprite(static_cast<standin::Device*>(device));
  return D3D_OK;
}
