// Stand-in for the part of Direct3D 9 that Dashwright uses. Interfaces keep
// the COM layout (method table first, IUnknown's three methods, then the
// published method order, stdcall, no virtual destructor), so a device's
// method table can be read and patched exactly as in the game.
#pragma once

#include "win32.h"

#define MAKEFOURCC(a, b, c, d) \
  ((DWORD)(BYTE)(a) | ((DWORD)(BYTE)(b) << 8) | ((DWORD)(BYTE)(c) << 16) | ((DWORD)(BYTE)(d) << 24))

#define _FACD3D 0x876
#define MAKE_D3DHRESULT(code) ((HRESULT)((1u << 31) | (_FACD3D << 16) | (code)))
#define D3D_OK S_OK
#define D3DERR_INVALIDCALL MAKE_D3DHRESULT(2156)
#define D3DERR_NOTAVAILABLE MAKE_D3DHRESULT(2154)
#define D3DERR_OUTOFVIDEOMEMORY MAKE_D3DHRESULT(380)
#define D3DERR_DEVICELOST MAKE_D3DHRESULT(2152)

using D3DCOLOR = DWORD;
#define D3DCOLOR_ARGB(a, r, g, b) \
  ((D3DCOLOR)((((a)&0xff) << 24) | (((r)&0xff) << 16) | (((g)&0xff) << 8) | ((b)&0xff)))
#define D3DCOLOR_XRGB(r, g, b) D3DCOLOR_ARGB(0xff, r, g, b)

enum D3DFORMAT : uint32_t {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_D24S8 = 75,
  D3DFMT_DXT1 = MAKEFOURCC('D', 'X', 'T', '1'),
  D3DFMT_DXT3 = MAKEFOURCC('D', 'X', 'T', '3'),
  D3DFMT_DXT5 = MAKEFOURCC('D', 'X', 'T', '5'),
  D3DFMT_FORCE_DWORD = 0x7fffffff
};

enum D3DPOOL : uint32_t {
  D3DPOOL_DEFAULT = 0,
  D3DPOOL_MANAGED = 1,
  D3DPOOL_SYSTEMMEM = 2,
  D3DPOOL_SCRATCH = 3,
  D3DPOOL_FORCE_DWORD = 0x7fffffff
};

enum D3DRESOURCETYPE : uint32_t {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_VOLUME = 2,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_FORCE_DWORD = 0x7fffffff
};

enum D3DMULTISAMPLE_TYPE : uint32_t {
  D3DMULTISAMPLE_NONE = 0,
  D3DMULTISAMPLE_FORCE_DWORD = 0x7fffffff
};
enum D3DSWAPEFFECT : uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FORCE_DWORD = 0x7fffffff };
enum D3DDEVTYPE : uint32_t {
  D3DDEVTYPE_HAL = 1,
  D3DDEVTYPE_REF = 2,
  D3DDEVTYPE_FORCE_DWORD = 0x7fffffff
};

#define D3DLOCK_READONLY 0x00000010L
#define D3DLOCK_DISCARD 0x00002000L
#define D3DLOCK_NOOVERWRITE 0x00001000L
#define D3DLOCK_NOSYSLOCK 0x00000800L

#define D3DUSAGE_RENDERTARGET 0x00000001L
#define D3DUSAGE_DYNAMIC 0x00000200L

#define D3DCLEAR_TARGET 0x00000001L
#define D3DCLEAR_ZBUFFER 0x00000002L
#define D3DCLEAR_STENCIL 0x00000004L

enum D3DRENDERSTATETYPE : uint32_t {
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_SHADEMODE = 9,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_LASTPIXEL = 16,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_DITHERENABLE = 26,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_FOGENABLE = 28,
  D3DRS_SPECULARENABLE = 29,
  D3DRS_RANGEFOGENABLE = 48,
  D3DRS_STENCILENABLE = 52,
  D3DRS_TEXTUREFACTOR = 60,
  D3DRS_WRAP0 = 128,
  D3DRS_CLIPPING = 136,
  D3DRS_LIGHTING = 137,
  D3DRS_DIFFUSEMATERIALSOURCE = 145,
  D3DRS_VERTEXBLEND = 151,
  D3DRS_CLIPPLANEENABLE = 152,
  D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
  D3DRS_COLORWRITEENABLE = 168,
  D3DRS_BLENDOP = 171,
  D3DRS_SCISSORTESTENABLE = 174,
  D3DRS_ENABLEADAPTIVETESSELLATION = 184,
  D3DRS_SRGBWRITEENABLE = 194,
  D3DRS_SEPARATEALPHABLENDENABLE = 206,
  D3DRS_SRCBLENDALPHA = 207,
  D3DRS_DESTBLENDALPHA = 208,
  D3DRS_BLENDOPALPHA = 209,
  D3DRS_FORCE_DWORD = 0x7fffffff
};

enum D3DBLEND : uint32_t {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
  D3DBLEND_SRCALPHASAT = 11,
  D3DBLEND_FORCE_DWORD = 0x7fffffff
};

enum D3DBLENDOP : uint32_t {
  D3DBLENDOP_ADD = 1,
  D3DBLENDOP_SUBTRACT = 2,
  D3DBLENDOP_REVSUBTRACT = 3,
  D3DBLENDOP_MIN = 4,
  D3DBLENDOP_MAX = 5,
  D3DBLENDOP_FORCE_DWORD = 0x7fffffff
};

enum D3DCMPFUNC : uint32_t {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
  D3DCMP_FORCE_DWORD = 0x7fffffff
};

enum D3DFILLMODE : uint32_t {
  D3DFILL_POINT = 1,
  D3DFILL_WIREFRAME = 2,
  D3DFILL_SOLID = 3,
  D3DFILL_FORCE_DWORD = 0x7fffffff
};

enum D3DSHADEMODE : uint32_t { D3DSHADE_GOURAUD = 2, D3DSHADE_FORCE_DWORD = 0x7fffffff };

enum D3DCULL : uint32_t {
  D3DCULL_NONE = 1,
  D3DCULL_CW = 2,
  D3DCULL_CCW = 3,
  D3DCULL_FORCE_DWORD = 0x7fffffff
};

enum D3DTEXTURESTAGESTATETYPE : uint32_t {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  D3DTSS_TEXCOORDINDEX = 11,
  D3DTSS_TEXTURETRANSFORMFLAGS = 24,
  D3DTSS_COLORARG0 = 26,
  D3DTSS_ALPHAARG0 = 27,
  D3DTSS_RESULTARG = 28,
  D3DTSS_CONSTANT = 32,
  D3DTSS_FORCE_DWORD = 0x7fffffff
};

enum D3DTEXTUREOP : uint32_t {
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
  D3DTOP_MODULATE2X = 5,
  D3DTOP_MODULATE4X = 6,
  D3DTOP_ADD = 7,
  D3DTOP_FORCE_DWORD = 0x7fffffff
};

#define D3DTA_SELECTMASK 0x0000000f
#define D3DTA_DIFFUSE 0x00000000
#define D3DTA_CURRENT 0x00000001
#define D3DTA_TEXTURE 0x00000002
#define D3DTA_TFACTOR 0x00000003
#define D3DTA_SPECULAR 0x00000004
#define D3DTA_TEMP 0x00000005
#define D3DTA_CONSTANT 0x00000006
#define D3DTA_COMPLEMENT 0x00000010
#define D3DTA_ALPHAREPLICATE 0x00000020

enum D3DTEXTURETRANSFORMFLAGS : uint32_t { D3DTTFF_DISABLE = 0, D3DTTFF_FORCE_DWORD = 0x7fffffff };

enum D3DSAMPLERSTATETYPE : uint32_t {
  D3DSAMP_ADDRESSU = 1,
  D3DSAMP_ADDRESSV = 2,
  D3DSAMP_ADDRESSW = 3,
  D3DSAMP_BORDERCOLOR = 4,
  D3DSAMP_MAGFILTER = 5,
  D3DSAMP_MINFILTER = 6,
  D3DSAMP_MIPFILTER = 7,
  D3DSAMP_MIPMAPLODBIAS = 8,
  D3DSAMP_MAXMIPLEVEL = 9,
  D3DSAMP_MAXANISOTROPY = 10,
  D3DSAMP_SRGBTEXTURE = 11,
  D3DSAMP_FORCE_DWORD = 0x7fffffff
};

enum D3DTEXTUREADDRESS : uint32_t {
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_MIRROR = 2,
  D3DTADDRESS_CLAMP = 3,
  D3DTADDRESS_BORDER = 4,
  D3DTADDRESS_FORCE_DWORD = 0x7fffffff
};

enum D3DTEXTUREFILTERTYPE : uint32_t {
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
  D3DTEXF_FORCE_DWORD = 0x7fffffff
};

enum D3DTRANSFORMSTATETYPE : uint32_t {
  D3DTS_VIEW = 2,
  D3DTS_PROJECTION = 3,
  D3DTS_TEXTURE0 = 16,
  D3DTS_WORLD = 256,
  D3DTS_FORCE_DWORD = 0x7fffffff
};

enum D3DPRIMITIVETYPE : uint32_t {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
  D3DPT_FORCE_DWORD = 0x7fffffff
};

enum D3DSTATEBLOCKTYPE : uint32_t { D3DSBT_ALL = 1, D3DSBT_FORCE_DWORD = 0x7fffffff };
enum D3DBACKBUFFER_TYPE : uint32_t {
  D3DBACKBUFFER_TYPE_MONO = 0,
  D3DBACKBUFFER_TYPE_FORCE_DWORD = 0x7fffffff
};
enum D3DQUERYTYPE : uint32_t { D3DQUERYTYPE_EVENT = 8, D3DQUERYTYPE_FORCE_DWORD = 0x7fffffff };

#define D3DFVF_XYZRHW 0x004
#define D3DFVF_DIFFUSE 0x040
#define D3DFVF_TEX1 0x100

struct D3DVIEWPORT9 {
  DWORD X;
  DWORD Y;
  DWORD Width;
  DWORD Height;
  float MinZ;
  float MaxZ;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD MultiSampleQuality;
  UINT Width;
  UINT Height;
};

struct D3DLOCKED_RECT {
  INT Pitch;
  void* pBits;
};

struct D3DRECT {
  LONG x1;
  LONG y1;
  LONG x2;
  LONG y2;
};

struct D3DMATRIX {
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
};

struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth;
  UINT BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD MultiSampleQuality;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT PresentationInterval;
};

struct D3DDEVICE_CREATION_PARAMETERS {
  UINT AdapterOrdinal;
  D3DDEVTYPE DeviceType;
  HWND hFocusWindow;
  DWORD BehaviorFlags;
};

// Types that appear only in signatures of methods Dashwright never calls.
struct D3DCAPS9;
struct D3DDISPLAYMODE;
struct D3DRASTER_STATUS;
struct D3DGAMMARAMP;
struct D3DMATERIAL9;
struct D3DLIGHT9;
struct D3DCLIPSTATUS9;
struct PALETTEENTRY;
struct D3DVERTEXELEMENT9;
struct D3DRECTPATCH_INFO;
struct D3DTRIPATCH_INFO;
struct IDirect3D9;
struct IDirect3DSwapChain9;
struct IDirect3DVolumeTexture9;
struct IDirect3DCubeTexture9;
struct IDirect3DVertexBuffer9;
struct IDirect3DIndexBuffer9;
struct IDirect3DVertexDeclaration9;
struct IDirect3DVertexShader9;
struct IDirect3DPixelShader9;
struct IDirect3DQuery9;
struct IDirect3DDevice9;
struct IDirect3DSurface9;

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
};

struct IDirect3DStateBlock9 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) = 0;
  virtual HRESULT STDMETHODCALLTYPE Capture() = 0;
  virtual HRESULT STDMETHODCALLTYPE Apply() = 0;
};

struct IDirect3DResource9 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPrivateData(REFIID guid, const void* data, DWORD size,
                                                   DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPrivateData(REFIID guid, void* data, DWORD* size) = 0;
  virtual HRESULT STDMETHODCALLTYPE FreePrivateData(REFIID guid) = 0;
  virtual DWORD STDMETHODCALLTYPE SetPriority(DWORD priority) = 0;
  virtual DWORD STDMETHODCALLTYPE GetPriority() = 0;
  virtual void STDMETHODCALLTYPE PreLoad() = 0;
  virtual D3DRESOURCETYPE STDMETHODCALLTYPE GetType() = 0;
};

struct IDirect3DSurface9 : IDirect3DResource9 {
  virtual HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** container) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect,
                                             DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockRect() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDC(HDC* dc) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReleaseDC(HDC dc) = 0;
};

struct IDirect3DBaseTexture9 : IDirect3DResource9 {
  virtual DWORD STDMETHODCALLTYPE SetLOD(DWORD lod) = 0;
  virtual DWORD STDMETHODCALLTYPE GetLOD() = 0;
  virtual DWORD STDMETHODCALLTYPE GetLevelCount() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) = 0;
  virtual D3DTEXTUREFILTERTYPE STDMETHODCALLTYPE GetAutoGenFilterType() = 0;
  virtual void STDMETHODCALLTYPE GenerateMipSubLevels() = 0;
};

struct IDirect3DTexture9 : IDirect3DBaseTexture9 {
  virtual HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* lockedRect,
                                             const RECT* rect, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT* dirtyRect) = 0;
};

using LPDIRECT3DTEXTURE9 = IDirect3DTexture9*;
using LPDIRECT3DBASETEXTURE9 = IDirect3DBaseTexture9*;
using LPDIRECT3DSURFACE9 = IDirect3DSurface9*;

// The six constant methods of a kind of shader: float, int and BOOL registers,
// each set and read.
// clang-format off
#define D3D9_SHADER_CONSTANT_METHODS(UNAVAILABLE, kind)                                            \
  UNAVAILABLE(Set##kind##ShaderConstantF, (UINT reg, const float* data, UINT count))               \
  UNAVAILABLE(Get##kind##ShaderConstantF, (UINT reg, float* data, UINT count))                     \
  UNAVAILABLE(Set##kind##ShaderConstantI, (UINT reg, const int* data, UINT count))                 \
  UNAVAILABLE(Get##kind##ShaderConstantI, (UINT reg, int* data, UINT count))                       \
  UNAVAILABLE(Set##kind##ShaderConstantB, (UINT reg, const BOOL* data, UINT count))                \
  UNAVAILABLE(Get##kind##ShaderConstantB, (UINT reg, BOOL* data, UINT count))
// clang-format on

// The device's 116 methods after IUnknown's three, in the published table
// order (Reset is entry 16, BeginScene 41, EndScene 42, BeginStateBlock 60).
// IMPLEMENTED(type, name, parameters) are the methods the stand-in device
// carries out; UNAVAILABLE(name, parameters) return an HRESULT and are never
// carried out: the device answers them D3DERR_INVALIDCALL.
// clang-format off
#define D3D9_DEVICE_METHODS(IMPLEMENTED, UNAVAILABLE)                                              \
  IMPLEMENTED(HRESULT, TestCooperativeLevel, ())                                                   \
  IMPLEMENTED(UINT, GetAvailableTextureMem, ())                                                    \
  IMPLEMENTED(HRESULT, EvictManagedResources, ())                                                  \
  UNAVAILABLE(GetDirect3D, (IDirect3D9** d3d))                                                     \
  UNAVAILABLE(GetDeviceCaps, (D3DCAPS9* caps))                                                     \
  UNAVAILABLE(GetDisplayMode, (UINT swapChain, D3DDISPLAYMODE* mode))                              \
  IMPLEMENTED(HRESULT, GetCreationParameters, (D3DDEVICE_CREATION_PARAMETERS* parameters))         \
  UNAVAILABLE(SetCursorProperties, (UINT x, UINT y, IDirect3DSurface9* bitmap))                    \
  IMPLEMENTED(void, SetCursorPosition, (int x, int y, DWORD flags))                                \
  IMPLEMENTED(BOOL, ShowCursor, (BOOL show))                                                       \
  UNAVAILABLE(CreateAdditionalSwapChain,                                                           \
              (D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain9** chain))                        \
  UNAVAILABLE(GetSwapChain, (UINT index, IDirect3DSwapChain9** chain))                             \
  IMPLEMENTED(UINT, GetNumberOfSwapChains, ())                                                     \
  IMPLEMENTED(HRESULT, Reset, (D3DPRESENT_PARAMETERS* params))                                     \
  IMPLEMENTED(HRESULT, Present,                                                                    \
              (const RECT* src, const RECT* dst, HWND window, const void* dirtyRegion))            \
  IMPLEMENTED(HRESULT, GetBackBuffer,                                                              \
              (UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface))  \
  UNAVAILABLE(GetRasterStatus, (UINT swapChain, D3DRASTER_STATUS* status))                         \
  UNAVAILABLE(SetDialogBoxMode, (BOOL enable))                                                     \
  IMPLEMENTED(void, SetGammaRamp, (UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp))         \
  IMPLEMENTED(void, GetGammaRamp, (UINT swapChain, D3DGAMMARAMP* ramp))                            \
  IMPLEMENTED(HRESULT, CreateTexture,                                                              \
              (UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,  \
               IDirect3DTexture9** texture, HANDLE* sharedHandle))                                 \
  UNAVAILABLE(CreateVolumeTexture,                                                                 \
              (UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,    \
               D3DPOOL pool, IDirect3DVolumeTexture9** texture, HANDLE* sharedHandle))             \
  UNAVAILABLE(CreateCubeTexture,                                                                   \
              (UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,                \
               IDirect3DCubeTexture9** texture, HANDLE* sharedHandle))                             \
  UNAVAILABLE(CreateVertexBuffer,                                                                  \
              (UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer, \
               HANDLE* sharedHandle))                                                              \
  UNAVAILABLE(CreateIndexBuffer,                                                                   \
              (UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,                           \
               IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle))                              \
  UNAVAILABLE(CreateRenderTarget,                                                                  \
              (UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,         \
               DWORD quality, BOOL lockable, IDirect3DSurface9** surface, HANDLE* sharedHandle))   \
  UNAVAILABLE(CreateDepthStencilSurface,                                                           \
              (UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,         \
               DWORD quality, BOOL discard, IDirect3DSurface9** surface, HANDLE* sharedHandle))    \
  UNAVAILABLE(UpdateSurface,                                                                       \
              (IDirect3DSurface9* src, const RECT* srcRect, IDirect3DSurface9* dst,                \
               const POINT* dstPoint))                                                             \
  UNAVAILABLE(UpdateTexture, (IDirect3DBaseTexture9* src, IDirect3DBaseTexture9* dst))             \
  UNAVAILABLE(GetRenderTargetData, (IDirect3DSurface9* target, IDirect3DSurface9* dst))            \
  UNAVAILABLE(GetFrontBufferData, (UINT swapChain, IDirect3DSurface9* dst))                        \
  UNAVAILABLE(StretchRect,                                                                         \
              (IDirect3DSurface9* src, const RECT* srcRect, IDirect3DSurface9* dst,                \
               const RECT* dstRect, D3DTEXTUREFILTERTYPE filter))                                  \
  UNAVAILABLE(ColorFill, (IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color))           \
  UNAVAILABLE(CreateOffscreenPlainSurface,                                                         \
              (UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,                            \
               IDirect3DSurface9** surface, HANDLE* sharedHandle))                                 \
  UNAVAILABLE(SetRenderTarget, (DWORD index, IDirect3DSurface9* target))                           \
  IMPLEMENTED(HRESULT, GetRenderTarget, (DWORD index, IDirect3DSurface9** target))                 \
  UNAVAILABLE(SetDepthStencilSurface, (IDirect3DSurface9* surface))                                \
  IMPLEMENTED(HRESULT, GetDepthStencilSurface, (IDirect3DSurface9** surface))                      \
  IMPLEMENTED(HRESULT, BeginScene, ())                                                             \
  IMPLEMENTED(HRESULT, EndScene, ())                                                               \
  IMPLEMENTED(HRESULT, Clear,                                                                      \
              (DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,            \
               DWORD stencil))                                                                     \
  IMPLEMENTED(HRESULT, SetTransform, (D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix))       \
  IMPLEMENTED(HRESULT, GetTransform, (D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix))             \
  IMPLEMENTED(HRESULT, MultiplyTransform, (D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix))  \
  IMPLEMENTED(HRESULT, SetViewport, (const D3DVIEWPORT9* viewport))                                \
  IMPLEMENTED(HRESULT, GetViewport, (D3DVIEWPORT9* viewport))                                      \
  UNAVAILABLE(SetMaterial, (const D3DMATERIAL9* material))                                         \
  UNAVAILABLE(GetMaterial, (D3DMATERIAL9* material))                                               \
  UNAVAILABLE(SetLight, (DWORD index, const D3DLIGHT9* light))                                     \
  UNAVAILABLE(GetLight, (DWORD index, D3DLIGHT9* light))                                           \
  UNAVAILABLE(LightEnable, (DWORD index, BOOL enable))                                             \
  UNAVAILABLE(GetLightEnable, (DWORD index, BOOL* enable))                                         \
  UNAVAILABLE(SetClipPlane, (DWORD index, const float* plane))                                     \
  UNAVAILABLE(GetClipPlane, (DWORD index, float* plane))                                           \
  IMPLEMENTED(HRESULT, SetRenderState, (D3DRENDERSTATETYPE state, DWORD value))                    \
  IMPLEMENTED(HRESULT, GetRenderState, (D3DRENDERSTATETYPE state, DWORD* value))                   \
  IMPLEMENTED(HRESULT, CreateStateBlock, (D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block))   \
  IMPLEMENTED(HRESULT, BeginStateBlock, ())                                                        \
  IMPLEMENTED(HRESULT, EndStateBlock, (IDirect3DStateBlock9** block))                              \
  UNAVAILABLE(SetClipStatus, (const D3DCLIPSTATUS9* status))                                       \
  UNAVAILABLE(GetClipStatus, (D3DCLIPSTATUS9* status))                                             \
  IMPLEMENTED(HRESULT, GetTexture, (DWORD stage, IDirect3DBaseTexture9** texture))                 \
  IMPLEMENTED(HRESULT, SetTexture, (DWORD stage, IDirect3DBaseTexture9* texture))                  \
  IMPLEMENTED(HRESULT, GetTextureStageState,                                                       \
              (DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value))                          \
  IMPLEMENTED(HRESULT, SetTextureStageState,                                                       \
              (DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value))                           \
  IMPLEMENTED(HRESULT, GetSamplerState, (DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value))   \
  IMPLEMENTED(HRESULT, SetSamplerState, (DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value))    \
  IMPLEMENTED(HRESULT, ValidateDevice, (DWORD* passes))                                            \
  UNAVAILABLE(SetPaletteEntries, (UINT palette, const PALETTEENTRY* entries))                      \
  UNAVAILABLE(GetPaletteEntries, (UINT palette, PALETTEENTRY* entries))                            \
  UNAVAILABLE(SetCurrentTexturePalette, (UINT palette))                                            \
  UNAVAILABLE(GetCurrentTexturePalette, (UINT* palette))                                           \
  UNAVAILABLE(SetScissorRect, (const RECT* rect))                                                  \
  UNAVAILABLE(GetScissorRect, (RECT* rect))                                                        \
  UNAVAILABLE(SetSoftwareVertexProcessing, (BOOL software))                                        \
  IMPLEMENTED(BOOL, GetSoftwareVertexProcessing, ())                                               \
  UNAVAILABLE(SetNPatchMode, (float segments))                                                     \
  IMPLEMENTED(float, GetNPatchMode, ())                                                            \
  UNAVAILABLE(DrawPrimitive, (D3DPRIMITIVETYPE type, UINT start, UINT count))                      \
  UNAVAILABLE(DrawIndexedPrimitive,                                                                \
              (D3DPRIMITIVETYPE type, INT base, UINT minIndex, UINT vertices, UINT start,          \
               UINT count))                                                                        \
  IMPLEMENTED(HRESULT, DrawPrimitiveUP,                                                            \
              (D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride))                  \
  UNAVAILABLE(DrawIndexedPrimitiveUP,                                                              \
              (D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices, UINT count,                    \
               const void* indices, D3DFORMAT indexFormat, const void* data, UINT stride))         \
  UNAVAILABLE(ProcessVertices,                                                                     \
              (UINT srcStart, UINT dstIndex, UINT count, IDirect3DVertexBuffer9* dst,              \
               IDirect3DVertexDeclaration9* decl, DWORD flags))                                    \
  UNAVAILABLE(CreateVertexDeclaration,                                                             \
              (const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** decl))             \
  UNAVAILABLE(SetVertexDeclaration, (IDirect3DVertexDeclaration9* decl))                           \
  UNAVAILABLE(GetVertexDeclaration, (IDirect3DVertexDeclaration9** decl))                          \
  IMPLEMENTED(HRESULT, SetFVF, (DWORD fvf))                                                        \
  IMPLEMENTED(HRESULT, GetFVF, (DWORD* fvf))                                                       \
  UNAVAILABLE(CreateVertexShader, (const DWORD* code, IDirect3DVertexShader9** shader))            \
  IMPLEMENTED(HRESULT, SetVertexShader, (IDirect3DVertexShader9* shader))                          \
  IMPLEMENTED(HRESULT, GetVertexShader, (IDirect3DVertexShader9** shader))                         \
  D3D9_SHADER_CONSTANT_METHODS(UNAVAILABLE, Vertex)                                                \
  IMPLEMENTED(HRESULT, SetStreamSource,                                                            \
              (UINT stream, IDirect3DVertexBuffer9* data, UINT offset, UINT stride))               \
  IMPLEMENTED(HRESULT, GetStreamSource,                                                            \
              (UINT stream, IDirect3DVertexBuffer9** data, UINT* offset, UINT* stride))            \
  UNAVAILABLE(SetStreamSourceFreq, (UINT stream, UINT divider))                                    \
  UNAVAILABLE(GetStreamSourceFreq, (UINT stream, UINT* divider))                                   \
  UNAVAILABLE(SetIndices, (IDirect3DIndexBuffer9* indices))                                        \
  UNAVAILABLE(GetIndices, (IDirect3DIndexBuffer9** indices))                                       \
  UNAVAILABLE(CreatePixelShader, (const DWORD* code, IDirect3DPixelShader9** shader))              \
  IMPLEMENTED(HRESULT, SetPixelShader, (IDirect3DPixelShader9* shader))                            \
  IMPLEMENTED(HRESULT, GetPixelShader, (IDirect3DPixelShader9** shader))                           \
  D3D9_SHADER_CONSTANT_METHODS(UNAVAILABLE, Pixel)                                                 \
  UNAVAILABLE(DrawRectPatch, (UINT handle, const float* segments, const D3DRECTPATCH_INFO* info))  \
  UNAVAILABLE(DrawTriPatch, (UINT handle, const float* segments, const D3DTRIPATCH_INFO* info))    \
  UNAVAILABLE(DeletePatch, (UINT handle))                                                          \
  UNAVAILABLE(CreateQuery, (D3DQUERYTYPE type, IDirect3DQuery9** query))
// clang-format on

#define D3D9_PURE_METHOD(type, name, parameters) virtual type STDMETHODCALLTYPE name parameters = 0;
#define D3D9_PURE_UNAVAILABLE(name, parameters) D3D9_PURE_METHOD(HRESULT, name, parameters)
struct IDirect3DDevice9 : IUnknown {
  D3D9_DEVICE_METHODS(D3D9_PURE_METHOD, D3D9_PURE_UNAVAILABLE)
};
#undef D3D9_PURE_UNAVAILABLE
#undef D3D9_PURE_METHOD

using LPDIRECT3DDEVICE9 = IDirect3DDevice9*;
