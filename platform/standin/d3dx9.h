// Stand-in for the part of D3DX 9 that Dashwright uses: texture files,
// sprite batches, fonts and 2-D matrices.
#pragma once

#include "d3d9.h"

#define D3DXERR_INVALIDDATA MAKE_D3DHRESULT(2905)

struct D3DXVECTOR2 {
  D3DXVECTOR2() = default;
  D3DXVECTOR2(float x_, float y_) : x(x_), y(y_) {}
  float x;
  float y;
};

struct D3DXVECTOR3 {
  D3DXVECTOR3() = default;
  D3DXVECTOR3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  float x;
  float y;
  float z;
};

struct D3DXMATRIX : D3DMATRIX {
  D3DXMATRIX() = default;
};

enum D3DXIMAGE_FILEFORMAT : uint32_t {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_FORCE_DWORD = 0x7fffffff
};

struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

#define D3DXSPRITE_DONOTSAVESTATE (1 << 0)
#define D3DXSPRITE_DONOTMODIFY_RENDERSTATE (1 << 1)
#define D3DXSPRITE_OBJECTSPACE (1 << 2)
#define D3DXSPRITE_BILLBOARD (1 << 3)
#define D3DXSPRITE_ALPHABLEND (1 << 4)
#define D3DXSPRITE_SORT_TEXTURE (1 << 5)

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_SINGLELINE 0x00000020
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400

#define FW_NORMAL 400
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0

struct ID3DXSprite : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTransform(D3DXMATRIX* transform) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTransform(const D3DXMATRIX* transform) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetWorldViewRH(const D3DXMATRIX* world,
                                                   const D3DXMATRIX* view) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetWorldViewLH(const D3DXMATRIX* world,
                                                   const D3DXMATRIX* view) = 0;
  virtual HRESULT STDMETHODCALLTYPE Begin(DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Draw(IDirect3DTexture9* texture, const RECT* srcRect,
                                         const D3DXVECTOR3* center, const D3DXVECTOR3* position,
                                         D3DCOLOR color) = 0;
  virtual HRESULT STDMETHODCALLTYPE Flush() = 0;
  virtual HRESULT STDMETHODCALLTYPE End() = 0;
  virtual HRESULT STDMETHODCALLTYPE OnLostDevice() = 0;
  virtual HRESULT STDMETHODCALLTYPE OnResetDevice() = 0;
};
using LPD3DXSPRITE = ID3DXSprite*;

struct D3DXFONT_DESCA;
struct D3DXFONT_DESCW;
struct TEXTMETRICA;
struct TEXTMETRICW;

struct ID3DXFont : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDescA(D3DXFONT_DESCA* desc) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDescW(D3DXFONT_DESCW* desc) = 0;
  virtual BOOL STDMETHODCALLTYPE GetTextMetricsA(TEXTMETRICA* metrics) = 0;
  virtual BOOL STDMETHODCALLTYPE GetTextMetricsW(TEXTMETRICW* metrics) = 0;
  virtual HDC STDMETHODCALLTYPE GetDC() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGlyphData(UINT glyph, IDirect3DTexture9** texture,
                                                 RECT* blackBox, POINT* cellInc) = 0;
  virtual HRESULT STDMETHODCALLTYPE PreloadCharacters(UINT first, UINT last) = 0;
  virtual HRESULT STDMETHODCALLTYPE PreloadGlyphs(UINT first, UINT last) = 0;
  virtual HRESULT STDMETHODCALLTYPE PreloadTextA(LPCSTR text, INT count) = 0;
  virtual HRESULT STDMETHODCALLTYPE PreloadTextW(const wchar_t* text, INT count) = 0;
  virtual INT STDMETHODCALLTYPE DrawTextA(ID3DXSprite* sprite, LPCSTR text, INT count, RECT* rect,
                                          DWORD format, D3DCOLOR color) = 0;
  virtual INT STDMETHODCALLTYPE DrawTextW(ID3DXSprite* sprite, const wchar_t* text, INT count,
                                          RECT* rect, DWORD format, D3DCOLOR color) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnLostDevice() = 0;
  virtual HRESULT STDMETHODCALLTYPE OnResetDevice() = 0;
};
using LPD3DXFONT = ID3DXFont*;

HRESULT WINAPI D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR file,
                                          IDirect3DTexture9** texture);
HRESULT WINAPI D3DXGetImageInfoFromFileA(LPCSTR file, D3DXIMAGE_INFO* info);
HRESULT WINAPI D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);
D3DXMATRIX* WINAPI D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCenter,
                                              float scalingRotation, const D3DXVECTOR2* scaling,
                                              const D3DXVECTOR2* rotationCenter, float rotation,
                                              const D3DXVECTOR2* translation);
HRESULT WINAPI D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight,
                               UINT mipLevels, BOOL italic, DWORD charSet, DWORD outputPrecision,
                               DWORD quality, DWORD pitchAndFamily, LPCSTR faceName,
                               ID3DXFont** font);
