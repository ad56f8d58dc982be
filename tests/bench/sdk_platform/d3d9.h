// What the SDK's example plug-in takes from <d3d9.h>, on the stand-in
// device: the C interface's method macros for the methods it calls.
#pragma once

#include "standin/d3d9.h"

#define D3DZB_FALSE 0

#define IDirect3DDevice9_SetVertexShader(p, a) (p)->SetVertexShader(a)
#define IDirect3DDevice9_SetPixelShader(p, a) (p)->SetPixelShader(a)
#define IDirect3DDevice9_SetFVF(p, a) (p)->SetFVF(a)
#define IDirect3DDevice9_SetStreamSource(p, a, b, c, d) (p)->SetStreamSource(a, b, c, d)
#define IDirect3DDevice9_SetRenderState(p, a, b) (p)->SetRenderState(a, b)
#define IDirect3DDevice9_SetTextureStageState(p, a, b, c) (p)->SetTextureStageState(a, b, c)
#define IDirect3DDevice9_BeginStateBlock(p) (p)->BeginStateBlock()
#define IDirect3DDevice9_EndStateBlock(p, a) (p)->EndStateBlock(a)
#define IDirect3DDevice9_GetViewport(p, a) (p)->GetViewport(a)
#define IDirect3DDevice9_DrawPrimitiveUP(p, a, b, c, d) (p)->DrawPrimitiveUP(a, b, c, d)
#define IDirect3DStateBlock9_Capture(p) (p)->Capture()
#define IDirect3DStateBlock9_Apply(p) (p)->Apply()
#define IDirect3DStateBlock9_Release(p) (p)->Release()
