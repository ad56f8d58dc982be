// The stand-in's Direct3D 9 objects as the rest of the stand-in sees them:
// the device with its state and back buffer, textures, the bookkeeping that
// every reference-counted object shares, and the call log.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "standin/control.h"

namespace standin {

// ---- Call log -------------------------------------------------------------
//
// Names: device and texture methods log their bare name ("SetRenderState",
// "LockRect"), except the three IUnknown methods, which carry the interface
// ("IDirect3DDevice9::Release", "IDirect3DTexture9::AddRef"); sprite, font,
// surface and state-block methods always carry their interface
// ("ID3DXSprite::Draw"); D3DX functions log their own name. Pointer
// arguments are logged as their address (null as 0).
//
// The log keeps the most recent calls: once it holds CallLogCapacity
// entries the older half is dropped, so long runs stay bounded.
constexpr size_t CallLogCapacity = 1 << 16;

void LogCall(const char* name, std::initializer_list<int64_t> args = {}, std::string text = {});
int64_t Address(const void* pointer);
// Floats as text that reads back to the same values ("%.9g", spaces between).
std::string FloatText(std::initializer_list<float> values);

// While one exists, calls are not logged: the stand-in's own work on behalf
// of a logged call (a texture load's CreateTexture and LockRect, say) stays
// out of the log.
class QuietCalls {
 public:
  QuietCalls();
  ~QuietCalls();
  QuietCalls(const QuietCalls&) = delete;
  QuietCalls& operator=(const QuietCalls&) = delete;
};
bool CallsQuiet();
// The two benchmark switches of control.h.
bool CallLogOn();
bool RasterizationOn();

// A failure that FailNext planted for `function`; only calls that the
// caller makes consume one, not those the stand-in makes quietly.
bool InjectedFailure(const char* function);

// ---- Interface identifiers ------------------------------------------------

inline constexpr GUID IID_IUnknown{0, 0, 0, {0xc0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IDirect3DDevice9{
    0xd0223b96, 0xbf7a, 0x43fd, {0x92, 0xbd, 0xa4, 0x3b, 0x0d, 0x82, 0xb9, 0xeb}};
inline constexpr GUID IID_IDirect3DResource9{
    0x05eec05d, 0x8f7d, 0x4362, {0xb9, 0x99, 0xd1, 0xba, 0xf3, 0x57, 0xc7, 0x04}};
inline constexpr GUID IID_IDirect3DBaseTexture9{
    0x580ca87e, 0x1d3c, 0x4d54, {0x99, 0x1d, 0xb7, 0xd3, 0xe3, 0xc2, 0x98, 0xce}};
inline constexpr GUID IID_IDirect3DTexture9{
    0x85c31227, 0x3de5, 0x4f00, {0x9b, 0x3a, 0xf1, 0x1a, 0xc3, 0x8c, 0x18, 0xb5}};
inline constexpr GUID IID_IDirect3DSurface9{
    0x0cfbaf3a, 0x9ff6, 0x429a, {0x99, 0xb3, 0xa2, 0x79, 0x6a, 0xf8, 0xb8, 0x9b}};
inline constexpr GUID IID_IDirect3DStateBlock9{
    0xb07c4fe5, 0x310d, 0x4ba8, {0xa2, 0x3c, 0x4f, 0x0f, 0x20, 0x6f, 0x21, 0x8b}};
inline constexpr GUID IID_ID3DXSprite{
    0xba0b762d, 0x7d28, 0x43ec, {0xb9, 0xdc, 0x2f, 0x84, 0x44, 0x3b, 0x06, 0x14}};
inline constexpr GUID IID_ID3DXFont{
    0xd79dbb70, 0x5f21, 0x4d36, {0xbb, 0xc2, 0xff, 0x52, 0x5c, 0x21, 0x3c, 0xdc}};

inline bool IsIid(REFIID riid, const GUID& iid) {
  return std::memcmp(&riid, &iid, sizeof(GUID)) == 0;
}

// ---- Reference counting and live counts -----------------------------------

enum class Kind { Texture, Sprite, Font, Surface, StateBlock };

// Shared by every reference-counted object. An object whose count drops to
// zero is not freed but marked dead (it lets go of what it holds at once),
// so a further Release is counted in OverReleases instead of touching freed
// memory. ResetGraphics frees the dead objects; objects still alive then
// stay valid but no longer take part in the live counts.
class Counted {
 public:
  explicit Counted(Kind kind);
  virtual ~Counted();
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

  ULONG AddReference();
  ULONG DropReference();
  bool Dead() const { return dead_; }

 protected:
  // Runs once, when the count reaches zero.
  virtual void OnDead() {}

 private:
  friend void ResetGraphics();
  Kind kind_;
  ULONG references_ = 1;
  bool dead_ = false;
  bool counted_ = true;
};

// A Release of an object that is not a Counted one (the device) after its
// count reached zero.
void CountOverRelease();

// Clears the call log, the live counts and the over-release count, and frees
// dead objects. ResetProcess calls it.
void ResetGraphics();

// ---- Device state ---------------------------------------------------------

constexpr int StageCount = 8;
constexpr int SamplerCount = 16;
constexpr int RenderStateCount = 256;
constexpr int StageStateCount = 33;
constexpr int SamplerStateCount = 14;
constexpr int StreamCount = 16;

// A vertex stream's setting. This device makes no vertex buffers, so a
// stream is bound to none; its offset and stride are kept as set.
struct StreamSource {
  UINT offset = 0;
  UINT stride = 0;
};

class Texture;

// Everything a state block covers. Textures in it hold a reference.
struct DeviceState {
  std::array<DWORD, RenderStateCount> render{};
  std::array<std::array<DWORD, StageStateCount>, StageCount> stage{};
  std::array<std::array<DWORD, SamplerStateCount>, SamplerCount> sampler{};
  std::array<Texture*, SamplerCount> textures{};
  std::map<uint32_t, D3DMATRIX> transforms;
  DWORD fvf = 0;
  D3DVIEWPORT9 viewport{};
  std::array<StreamSource, StreamCount> streams{};
};

// The defaults Direct3D 9 documents for a new or reset device.
DeviceState DefaultState(unsigned width, unsigned height);

// Which parts of a DeviceState a state block covers.
struct StateMask {
  std::array<bool, RenderStateCount> render{};
  std::array<std::array<bool, StageStateCount>, StageCount> stage{};
  std::array<std::array<bool, SamplerStateCount>, SamplerCount> sampler{};
  std::array<bool, SamplerCount> textures{};
  std::set<uint32_t> transforms;
  bool fvf = false;
  bool viewport = false;
  std::array<bool, StreamCount> streams{};
};
StateMask EverythingOf(const DeviceState& state);

class Device;
// A state block over `values` (whose texture references it takes over).
IDirect3DStateBlock9* MakeStateBlock(Device* device, DeviceState&& values, const StateMask& mask);
// Live state blocks per device serial: Reset refuses to run while a device
// has any, as it does with default-pool textures.
int LiveStateBlocks(uint64_t deviceSerial);
void ForgetStateBlocks(uint64_t deviceSerial);

// ---- The device -----------------------------------------------------------

// A software device drawing into an A8R8G8B8 back buffer. Tests may derive
// from it to get a second method table; Reset, BeginScene, EndScene and
// BeginStateBlock are out-of-line functions with real work, so that code
// patching finds distinct bodies.
class Device : public IDirect3DDevice9 {
 public:
  Device(unsigned width, unsigned height, HWND focusWindow);
  virtual ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDirect3DDevice9
#define STANDIN_DEVICE_METHOD(type, name, parameters) \
  type STDMETHODCALLTYPE name parameters override;
#define STANDIN_DEVICE_UNAVAILABLE(name, parameters) \
  STANDIN_DEVICE_METHOD(HRESULT, name, parameters)
  D3D9_DEVICE_METHODS(STANDIN_DEVICE_METHOD, STANDIN_DEVICE_UNAVAILABLE)
#undef STANDIN_DEVICE_UNAVAILABLE
#undef STANDIN_DEVICE_METHOD

  // ---- The stand-in's side: no logging, used by D3DX and the observers.
  unsigned Width() const { return width_; }
  unsigned Height() const { return height_; }
  uint32_t* Pixels() { return pixels_.data(); }
  const uint32_t* Pixels() const { return pixels_.data(); }
  int BeginSceneCount() const { return beginScenes_; }
  int EndSceneCount() const { return endScenes_; }
  int ResetCount() const { return resets_; }
  bool InScene() const { return inScene_; }
  bool RecordingStateBlock() const { return recording_; }
  const DeviceState& State() const { return state_; }
  uint64_t Serial() const { return serial_; }

  // State changes go into the state block being recorded, if any, as
  // Direct3D 9 does; otherwise into the device state.
  void ApplyRenderState(DWORD state, DWORD value);
  void ApplyStageState(DWORD stage, DWORD type, DWORD value);
  void ApplySamplerState(DWORD sampler, DWORD type, DWORD value);
  void BindTexture(DWORD stage, Texture* texture);
  void ApplyFvf(DWORD fvf);
  void ApplyViewport(const D3DVIEWPORT9& viewport);
  void ApplyTransform(uint32_t type, const D3DMATRIX& matrix);
  void ApplyStream(UINT stream, const StreamSource& source);
  // A copy of the whole state (textures referenced).
  DeviceState CaptureState() const;
  HRESULT DrawUserPrimitives(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride);

 private:
  HRESULT NotAvailable(const char* name);
  // The stage and sampler states: a row of states per unit, a unit or a
  // type past the table refused. A set goes through `apply`.
  template <size_t Units, size_t States>
  using UnitStates = std::array<std::array<DWORD, States>, Units> DeviceState::*;
  template <size_t Units, size_t States>
  HRESULT GetUnitState(UnitStates<Units, States> table, DWORD unit, DWORD type, DWORD* value) const;
  template <size_t Units, size_t States>
  HRESULT SetUnitState(UnitStates<Units, States> table, void (Device::*apply)(DWORD, DWORD, DWORD),
                       DWORD unit, DWORD type, DWORD value);
  DeviceState& Target() { return recording_ ? recorded_ : state_; }
  uint64_t serial_;
  unsigned width_;
  unsigned height_;
  HWND focusWindow_;
  std::vector<uint32_t> pixels_;
  DeviceState state_;
  DeviceState recorded_;
  StateMask recordedMask_;
  ULONG references_ = 1;
  bool inScene_ = false;
  bool recording_ = false;
  int beginScenes_ = 0;
  int endScenes_ = 0;
  int resets_ = 0;
};

// Releases the references a DeviceState holds.
void ReleaseTextures(DeviceState& state);

// ---- Textures -------------------------------------------------------------

class Texture final : public IDirect3DTexture9, public Counted {
 public:
  Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
          D3DPOOL pool, unsigned pitchPadding);

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDirect3DResource9
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFIID guid, const void* data, DWORD size,
                                           DWORD flags) override;
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFIID guid, void* data, DWORD* size) override;
  HRESULT STDMETHODCALLTYPE FreePrivateData(REFIID guid) override;
  DWORD STDMETHODCALLTYPE SetPriority(DWORD priority) override;
  DWORD STDMETHODCALLTYPE GetPriority() override;
  void STDMETHODCALLTYPE PreLoad() override;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override;
  // IDirect3DBaseTexture9
  DWORD STDMETHODCALLTYPE SetLOD(DWORD lod) override;
  DWORD STDMETHODCALLTYPE GetLOD() override;
  DWORD STDMETHODCALLTYPE GetLevelCount() override;
  HRESULT STDMETHODCALLTYPE SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override;
  D3DTEXTUREFILTERTYPE STDMETHODCALLTYPE GetAutoGenFilterType() override;
  void STDMETHODCALLTYPE GenerateMipSubLevels() override;
  // IDirect3DTexture9
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
  HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect,
                                     DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override;
  HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT* dirtyRect) override;

  // ---- The stand-in's side.
  struct Level {
    UINT width;
    UINT height;
    UINT pitch;
    std::vector<uint8_t> bytes;
    bool locked = false;
    // What the rasteriser derives from `bytes` when it samples the level
    // (sample_form.h). Every lock makes it stale, since the caller may then
    // write any texel; it is worked out again in the same storage, so that
    // a texture written every frame costs no allocation.
    mutable std::vector<uint8_t> clearAround;
    mutable std::vector<float> unpacked;
    mutable bool clearAroundFresh = false;
    mutable bool unpackedFresh = false;
  };
  const Level& Level0() const { return levels_[0]; }
  const Level& LevelAt(UINT level) const { return levels_[level]; }
  UINT LevelCount() const { return static_cast<UINT>(levels_.size()); }
  // The most detailed level drawn (SetLOD).
  DWORD Lod() const { return lod_; }
  UINT Width() const { return levels_[0].width; }
  UINT Height() const { return levels_[0].height; }
  D3DPOOL Pool() const { return pool_; }
  D3DFORMAT Format() const { return format_; }
  uint64_t OwnerSerial() const { return ownerSerial_; }
  // Level-0 texel as A8R8G8B8 (X8R8G8B8 reads as opaque); 0 outside.
  uint32_t Texel(unsigned x, unsigned y) const;
  HRESULT Lock(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect);
  HRESULT Unlock(UINT level);
  D3DSURFACE_DESC Desc(UINT level) const;
  std::string sourceFile;

 protected:
  void OnDead() override;

 private:
  Device* device_;
  uint64_t ownerSerial_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  DWORD priority_ = 0;
  DWORD lod_ = 0;
  std::vector<Level> levels_;
};

// Extra bytes per row of textures created from now on (SetTexturePitchPadding).
unsigned TexturePitchPadding();

// Live textures of the default pool per device serial: Reset refuses to run
// while a device has any.
int DefaultPoolTextures(uint64_t deviceSerial);
void ForgetDefaultPoolTextures(uint64_t deviceSerial);

// Called by the texture-file loader after filling a texture it created.
void SetTextureSourceFile(IDirect3DTexture9* texture, const std::string& path);

}  // namespace standin
