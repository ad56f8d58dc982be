// Textures with their mip levels in system memory, and the surfaces that
// stand for single levels.
#include <algorithm>
#include <mutex>
#include <utility>

#include "standin/src/objects.h"

namespace standin {

namespace {

// Changing this leaves existing textures alone, because each level stores the pitch it was built
// with.
unsigned pitchPadding = 0;

// Every access to DefaultPool() in this file happens under this mutex. It is not recursive, so a
// function that holds it must not call CountDefaultPool or the other functions that lock it.
std::mutex& PoolMutex() {
  static std::mutex mutex;
  return mutex;
}
// Maps a device serial to its count of live default-pool textures. The map is never deleted, so a
// texture that dies during static destruction still finds it.
std::map<uint64_t, int>& DefaultPool() {
  static auto* counts = new std::map<uint64_t, int>;
  return *counts;
}

// Uses find instead of operator[], so a texture that dies after ForgetDefaultPoolTextures does not
// bring its device's entry back with a count of -1.
void CountDefaultPool(uint64_t serial, int delta) {
  std::lock_guard<std::mutex> lock(PoolMutex());
  auto it = DefaultPool().find(serial);
  if (it != DefaultPool().end()) it->second += delta;
}

// A view of one level that owns no texels: description, locking and device lookup are forwarded to
// the texture. It has its own reference count, and holds one reference on the texture from
// construction until that count reaches zero. Two surfaces of the same level are separate objects
// but share that level's lock flag.
class Surface final : public IDirect3DSurface9, public Counted {
 public:
  Surface(Texture* container, UINT level)
      : Counted(Kind::Surface), container_(container), level_(level) {
    container_->AddReference();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    LogCall("IDirect3DSurface9::QueryInterface");
    if (!object) return D3DERR_INVALIDCALL;
    if (IsIid(riid, IID_IUnknown) || IsIid(riid, IID_IDirect3DResource9) ||
        IsIid(riid, IID_IDirect3DSurface9)) {
      AddReference();
      *object = static_cast<IDirect3DSurface9*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    LogCall("IDirect3DSurface9::AddRef");
    return AddReference();
  }
  ULONG STDMETHODCALLTYPE Release() override {
    LogCall("IDirect3DSurface9::Release");
    return DropReference();
  }
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override {
    LogCall("IDirect3DSurface9::GetDevice");
    // Declared after LogCall, so the surface call itself is logged while the texture's GetDevice
    // beneath it is not.
    QuietCalls quiet;
    return container_->GetDevice(device);
  }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFIID, const void*, DWORD, DWORD) override {
    LogCall("IDirect3DSurface9::SetPrivateData");
    return D3DERR_INVALIDCALL;
  }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFIID, void*, DWORD*) override {
    LogCall("IDirect3DSurface9::GetPrivateData");
    return D3DERR_INVALIDCALL;
  }
  HRESULT STDMETHODCALLTYPE FreePrivateData(REFIID) override {
    LogCall("IDirect3DSurface9::FreePrivateData");
    return D3DERR_INVALIDCALL;
  }
  DWORD STDMETHODCALLTYPE SetPriority(DWORD) override {
    LogCall("IDirect3DSurface9::SetPriority");
    return 0;
  }
  DWORD STDMETHODCALLTYPE GetPriority() override {
    LogCall("IDirect3DSurface9::GetPriority");
    return 0;
  }
  void STDMETHODCALLTYPE PreLoad() override { LogCall("IDirect3DSurface9::PreLoad"); }
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override {
    LogCall("IDirect3DSurface9::GetType");
    return D3DRTYPE_SURFACE;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** container) override {
    LogCall("IDirect3DSurface9::GetContainer");
    QuietCalls quiet;
    // The texture's QueryInterface decides which interfaces are accepted and adds the reference
    // that the caller must release.
    return container_->QueryInterface(riid, container);
  }
  HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override {
    LogCall("IDirect3DSurface9::GetDesc");
    // A dead surface has already given up its reference on the container, so the container must
    // not be reached through it.
    if (!desc || Dead()) return D3DERR_INVALIDCALL;
    *desc = container_->Desc(level_);
    // Texture::Desc describes the level as a texture, so the type is replaced here.
    desc->Type = D3DRTYPE_SURFACE;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect,
                                     DWORD flags) override {
    LogCall("IDirect3DSurface9::LockRect", {flags});
    if (Dead()) return D3DERR_INVALIDCALL;
    // The flags are only logged. This goes straight to Lock, so neither the discard rule nor a
    // failure planted for "LockRect" in Texture::LockRect applies to surface locks.
    return container_->Lock(level_, lockedRect, rect);
  }
  HRESULT STDMETHODCALLTYPE UnlockRect() override {
    LogCall("IDirect3DSurface9::UnlockRect");
    if (Dead()) return D3DERR_INVALIDCALL;
    return container_->Unlock(level_);
  }
  HRESULT STDMETHODCALLTYPE GetDC(HDC*) override {
    LogCall("IDirect3DSurface9::GetDC");
    return D3DERR_INVALIDCALL;
  }
  HRESULT STDMETHODCALLTYPE ReleaseDC(HDC) override {
    LogCall("IDirect3DSurface9::ReleaseDC");
    return D3DERR_INVALIDCALL;
  }

 protected:
  // Balances the AddReference in the constructor. It may be the texture's last reference, in which
  // case the texture dies here too.
  void OnDead() override { container_->DropReference(); }

 private:
  Texture* container_;
  UINT level_;
};

}  // namespace

int DefaultPoolTextures(uint64_t deviceSerial) {
  std::lock_guard<std::mutex> lock(PoolMutex());
  auto it = DefaultPool().find(deviceSerial);
  return it == DefaultPool().end() ? 0 : it->second;
}

void ForgetDefaultPoolTextures(uint64_t deviceSerial) {
  std::lock_guard<std::mutex> lock(PoolMutex());
  DefaultPool().erase(deviceSerial);
}

// Builds the mip chain by halving both sides, neither going below 1. A level count of 0 never
// equals levels_.size(), so the chain then runs down to 1 × 1: 8 × 2 gives 8 × 2, 4 × 1, 2 × 1 and
// 1 × 1, while a count of 2 stops after 4 × 1. The device's serial is copied so that the pool
// count can be corrected later without touching the device.
Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                 D3DFORMAT format, D3DPOOL pool, unsigned padding)
    : Counted(Kind::Texture),
      device_(device),
      ownerSerial_(device->Serial()),
      usage_(usage),
      format_(format),
      pool_(pool) {
  UINT w = width, h = height;
  while (true) {
    // The values follow the field order of Level, so a field added or moved there must be matched
    // here. Texels take 4 bytes: a width of 8 with 16 bytes of padding gives a pitch of 48.
    levels_.push_back(Level{w, h, 4 * w + padding, {}, false, {}, {}, false, false});
    levels_.back().bytes.assign(size_t{levels_.back().pitch} * h, 0);
    if ((w == 1 && h == 1) || levels_.size() == levels) break;
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  if (pool_ == D3DPOOL_DEFAULT) {
    std::lock_guard<std::mutex> lock(PoolMutex());
    // operator[] starts a device's entry at zero when this is its first default-pool texture.
    ++DefaultPool()[ownerSerial_];
  }
}

// The object outlives its last reference, so its large buffers are released here. Swapping with an
// empty vector gives the storage back, which clear() need not do. The levels themselves stay, with
// their sizes, so code that reads texels must allow for empty bytes.
void Texture::OnDead() {
  for (Level& level : levels_) {
    std::vector<uint8_t>().swap(level.bytes);
    std::vector<uint8_t>().swap(level.clearAround);
    std::vector<float>().swap(level.unpacked);
    level.clearAroundFresh = level.unpackedFresh = false;
  }
  if (pool_ == D3DPOOL_DEFAULT) CountDefaultPool(ownerSerial_, -1);
}

HRESULT STDMETHODCALLTYPE Texture::QueryInterface(REFIID riid, void** object) {
  LogCall("IDirect3DTexture9::QueryInterface");
  if (!object) return D3DERR_INVALIDCALL;
  if (IsIid(riid, IID_IUnknown) || IsIid(riid, IID_IDirect3DResource9) ||
      IsIid(riid, IID_IDirect3DBaseTexture9) || IsIid(riid, IID_IDirect3DTexture9)) {
    AddReference();
    *object = static_cast<IDirect3DTexture9*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Texture::AddRef() {
  LogCall("IDirect3DTexture9::AddRef");
  return AddReference();
}

ULONG STDMETHODCALLTYPE Texture::Release() {
  LogCall("IDirect3DTexture9::Release");
  return DropReference();
}

HRESULT STDMETHODCALLTYPE Texture::GetDevice(IDirect3DDevice9** device) {
  LogCall("GetDevice");
  if (!device) return D3DERR_INVALIDCALL;
  // Keeps the device's own AddRef out of the log; the caller owns the reference it adds.
  QuietCalls quiet;
  device_->AddRef();
  *device = device_;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Texture::SetPrivateData(REFIID, const void*, DWORD, DWORD) {
  LogCall("SetPrivateData");
  return D3DERR_INVALIDCALL;
}

HRESULT STDMETHODCALLTYPE Texture::GetPrivateData(REFIID, void*, DWORD*) {
  LogCall("GetPrivateData");
  return D3DERR_INVALIDCALL;
}

HRESULT STDMETHODCALLTYPE Texture::FreePrivateData(REFIID) {
  LogCall("FreePrivateData");
  return D3DERR_INVALIDCALL;
}

DWORD STDMETHODCALLTYPE Texture::SetPriority(DWORD priority) {
  LogCall("SetPriority", {priority});
  return std::exchange(priority_, priority);
}

DWORD STDMETHODCALLTYPE Texture::GetPriority() {
  LogCall("GetPriority");
  return priority_;
}

void STDMETHODCALLTYPE Texture::PreLoad() { LogCall("PreLoad"); }

D3DRESOURCETYPE STDMETHODCALLTYPE Texture::GetType() {
  LogCall("GetType");
  return D3DRTYPE_TEXTURE;
}

DWORD STDMETHODCALLTYPE Texture::SetLOD(DWORD lod) {
  LogCall("SetLOD", {lod});
  // Returns the previous value and clamps the new one to the last level: with 4 levels, SetLOD(9)
  // stores 3. The constructor always makes at least one level, so the subtraction cannot wrap.
  return std::exchange(lod_, std::min<DWORD>(lod, static_cast<DWORD>(levels_.size() - 1)));
}

DWORD STDMETHODCALLTYPE Texture::GetLOD() {
  LogCall("GetLOD");
  return lod_;
}

DWORD STDMETHODCALLTYPE Texture::GetLevelCount() {
  LogCall("GetLevelCount");
  return static_cast<DWORD>(levels_.size());
}

HRESULT STDMETHODCALLTYPE Texture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) {
  LogCall("SetAutoGenFilterType", {filter});
  return D3DERR_INVALIDCALL;  // no texture here generates its own mip levels
}

D3DTEXTUREFILTERTYPE STDMETHODCALLTYPE Texture::GetAutoGenFilterType() {
  LogCall("GetAutoGenFilterType");
  return D3DTEXF_LINEAR;
}

void STDMETHODCALLTYPE Texture::GenerateMipSubLevels() { LogCall("GenerateMipSubLevels"); }

// Does not check the level; callers must pass a valid one. GetLevelDesc tests it first, and a
// Surface is only created for a level that GetSurfaceLevel has tested.
D3DSURFACE_DESC Texture::Desc(UINT level) const {
  const Level& l = levels_[level];
  return D3DSURFACE_DESC{format_, D3DRTYPE_TEXTURE, usage_,  pool_, D3DMULTISAMPLE_NONE,
                         0,       l.width,          l.height};
}

HRESULT STDMETHODCALLTYPE Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  LogCall("GetLevelDesc", {level});
  // InjectedFailure comes last, so a call that is invalid anyway does not use up a planted
  // failure.
  if (!desc || level >= levels_.size() || Dead() || InjectedFailure("GetLevelDesc"))
    return D3DERR_INVALIDCALL;
  *desc = Desc(level);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  LogCall("GetSurfaceLevel", {level});
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (level >= levels_.size() || Dead()) return D3DERR_INVALIDCALL;
  *surface = new Surface(this, level);
  return D3D_OK;
}

// Shared by Texture::LockRect and Surface::LockRect, and does no logging. Once the first check has
// passed, any later refusal leaves the caller with a null pointer and a zero pitch.
HRESULT Texture::Lock(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect) {
  if (!lockedRect || level >= levels_.size() || Dead()) return D3DERR_INVALIDCALL;
  lockedRect->pBits = nullptr;
  lockedRect->Pitch = 0;
  Level& l = levels_[level];
  // A level can be locked only once at a time, even for rectangles that do not overlap. Other
  // levels are independent.
  if (l.locked) return D3DERR_INVALIDCALL;
  l.clearAroundFresh = l.unpackedFresh = false;
  RECT area{0, 0, static_cast<LONG>(l.width), static_cast<LONG>(l.height)};
  if (rect) {
    // Empty or inverted rectangles are refused, as are those reaching outside the level. Right and
    // bottom are exclusive, so 64 is the largest right edge for a width of 64.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        rect->right > area.right || rect->bottom > area.bottom)
      return D3DERR_INVALIDCALL;
    area = *rect;
  }
  l.locked = true;
  lockedRect->Pitch = static_cast<INT>(l.pitch);
  // Points at the rectangle's first texel, while the pitch remains that of the whole level. With a
  // pitch of 272, left 3 and top 2 give an offset of 272 * 2 + 4 * 3 = 556 bytes.
  lockedRect->pBits = l.bytes.data() + size_t{l.pitch} * area.top + size_t{4} * area.left;
  return D3D_OK;
}

HRESULT Texture::Unlock(UINT level) {
  // Unlocking a level that is not locked fails, so a second unlock in a row is an error.
  if (level >= levels_.size() || !levels_[level].locked) return D3DERR_INVALIDCALL;
  levels_[level].locked = false;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Texture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect,
                                            const RECT* rect, DWORD flags) {
  if (rect) {
    LogCall("LockRect", {level, flags, rect->left, rect->top, rect->right, rect->bottom});
  } else {
    LogCall("LockRect", {level, flags});
  }
  // Discarding is for dynamic textures only, and always of the whole level.
  const bool badDiscard = (flags & D3DLOCK_DISCARD) && (!(usage_ & D3DUSAGE_DYNAMIC) || rect);
  // A bad discard is refused before InjectedFailure is asked, so it leaves a planted failure in
  // place. Level and rectangle are checked later, in Lock, so a call with a bad level does consume
  // one.
  if (badDiscard || InjectedFailure("LockRect")) {
    if (lockedRect) *lockedRect = D3DLOCKED_RECT{0, nullptr};
    return D3DERR_INVALIDCALL;
  }
  return Lock(level, lockedRect, rect);
}

HRESULT STDMETHODCALLTYPE Texture::UnlockRect(UINT level) {
  LogCall("UnlockRect", {level});
  return Unlock(level);
}

HRESULT STDMETHODCALLTYPE Texture::AddDirtyRect(const RECT* dirtyRect) {
  LogCall("AddDirtyRect");
  return D3D_OK;  // the one copy of the texels is the one the device samples
}

uint32_t Texture::Texel(unsigned x, unsigned y) const {
  const Level& l = levels_[0];
  // The bytes are empty once the texture is dead, although the level still has its size.
  if (x >= l.width || y >= l.height || l.bytes.empty()) return 0;
  uint32_t texel;
  // Copied with memcpy because the padding may be any number of bytes, so a row need not start on
  // a 4-byte boundary.
  std::memcpy(&texel, l.bytes.data() + size_t{l.pitch} * y + size_t{4} * x, 4);
  // The top byte of X8R8G8B8 carries no alpha, so it is forced to full: 0x00123456 reads as
  // 0xff123456.
  return format_ == D3DFMT_X8R8G8B8 ? texel | 0xff000000u : texel;
}

void SetTextureSourceFile(IDirect3DTexture9* texture, const std::string& path) {
  // The cast is unchecked, so the pointer must be to a Texture of this library; the same holds for
  // the two readers below.
  static_cast<Texture*>(texture)->sourceFile = path;
}

void SetTexturePitchPadding(unsigned bytes) { pitchPadding = bytes; }

unsigned TexturePitchPadding() { return pitchPadding; }

uint32_t TexturePixel(IDirect3DTexture9* texture, unsigned x, unsigned y) {
  return static_cast<const Texture*>(texture)->Texel(x, y);
}

std::string TextureSourceFile(IDirect3DTexture9* texture) {
  return static_cast<const Texture*>(texture)->sourceFile;
}

}  // namespace standin
