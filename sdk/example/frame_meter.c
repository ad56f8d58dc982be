/*
 * FrameMeter.asi: the times of the last 120 frames as a bar graph in the top
 * left corner of the game's picture, drawn through Dashwright's extensions.
 * F7 shows and hides it. A bar is green up to a 60-frames-a-second frame,
 * yellow up to a 30-frames one, red beyond; the white line marks 60 frames a
 * second.
 *
 * Built as C89 against dashwright_extensions.h alone (see README.md).
 */
#define COBJMACROS
#include "dashwright_extensions.h"

#define METER_KEY VK_F7
#define METER_FRAMES 120
#define METER_BAR_WIDTH 2
#define METER_HEIGHT 60     /* pixels of the tallest bar */
#define METER_FULL_MS 40.0f /* the frame time of the tallest bar */
#define METER_MARGIN 10     /* from the viewport's top left corner */
#define METER_BORDER 2      /* of the shade around the bars */
#define METER_GOOD_MS 17.5f /* up to here a frame is green */
#define METER_SLOW_MS 34.0f /* up to here a frame is yellow */

#define METER_SHADE 0x99000000u
#define METER_GOOD 0xff40d040u
#define METER_SLOW 0xffe0c020u
#define METER_BAD 0xffe04040u
#define METER_LINE 0x80ffffffu

/* A pretransformed, coloured vertex: screen pixels, no texture. */
typedef struct MeterVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
} MeterVertex;
#define METER_FVF (D3DFVF_XYZRHW | D3DFVF_DIFFUSE)

/* The shade, a bar per frame and the line: two triangles each. */
#define METER_QUADS (METER_FRAMES + 2)

/* Written by the window thread, read by the render thread. */
static volatile LONG meterShown = 1;

/* The render thread's own. */
static float frameMs[METER_FRAMES];
static int newestFrame = METER_FRAMES - 1;
static LARGE_INTEGER lastFrame;
static LARGE_INTEGER ticksPerSecond;
static MeterVertex vertices[METER_QUADS * 6];

/* The device objects, made again after every reset. */
static IDirect3DStateBlock9 *meterStates; /* the states the meter draws with */
static IDirect3DStateBlock9 *gameStates;  /* the same states, as the game had them */
static int statesFailed;                  /* not tried again until the next reset */

/* Every state the meter's drawing depends on, and so every state it
   changes: recorded twice into state blocks, never set on the device. */
static void SetMeterStates(IDirect3DDevice9 *device) {
  IDirect3DDevice9_SetVertexShader(device, NULL);
  IDirect3DDevice9_SetPixelShader(device, NULL);
  IDirect3DDevice9_SetFVF(device, METER_FVF);
  /* DrawPrimitiveUP leaves stream 0 unset: the block puts the game's back. */
  IDirect3DDevice9_SetStreamSource(device, 0, NULL, 0, 0);
  IDirect3DDevice9_SetRenderState(device, D3DRS_ZENABLE, D3DZB_FALSE);
  IDirect3DDevice9_SetRenderState(device, D3DRS_FILLMODE, D3DFILL_SOLID);
  IDirect3DDevice9_SetRenderState(device, D3DRS_CULLMODE, D3DCULL_NONE);
  IDirect3DDevice9_SetRenderState(device, D3DRS_ALPHATESTENABLE, FALSE);
  IDirect3DDevice9_SetRenderState(device, D3DRS_ALPHABLENDENABLE, TRUE);
  IDirect3DDevice9_SetRenderState(device, D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
  IDirect3DDevice9_SetRenderState(device, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  IDirect3DDevice9_SetRenderState(device, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  IDirect3DDevice9_SetRenderState(device, D3DRS_BLENDOP, D3DBLENDOP_ADD);
  IDirect3DDevice9_SetRenderState(device, D3DRS_COLORWRITEENABLE, 0xf);
  IDirect3DDevice9_SetRenderState(device, D3DRS_STENCILENABLE, FALSE);
  IDirect3DDevice9_SetRenderState(device, D3DRS_FOGENABLE, FALSE);
  IDirect3DDevice9_SetRenderState(device, D3DRS_SCISSORTESTENABLE, FALSE);
  IDirect3DDevice9_SetRenderState(device, D3DRS_CLIPPLANEENABLE, 0);
  IDirect3DDevice9_SetRenderState(device, D3DRS_SRGBWRITEENABLE, FALSE);
  IDirect3DDevice9_SetTextureStageState(device, 0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  IDirect3DDevice9_SetTextureStageState(device, 0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  IDirect3DDevice9_SetTextureStageState(device, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  IDirect3DDevice9_SetTextureStageState(device, 0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  IDirect3DDevice9_SetTextureStageState(device, 0, D3DTSS_RESULTARG, D3DTA_CURRENT);
  /* Stage 1 ends the cascade, so later stages' states do not matter. */
  IDirect3DDevice9_SetTextureStageState(device, 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  IDirect3DDevice9_SetTextureStageState(device, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

static IDirect3DStateBlock9 *RecordMeterStates(IDirect3DDevice9 *device) {
  IDirect3DStateBlock9 *block = NULL;
  if (FAILED(IDirect3DDevice9_BeginStateBlock(device))) return NULL;
  SetMeterStates(device);
  if (FAILED(IDirect3DDevice9_EndStateBlock(device, &block))) return NULL;
  return block;
}

static void ReleaseStates(void) {
  if (meterStates) IDirect3DStateBlock9_Release(meterStates);
  if (gameStates) IDirect3DStateBlock9_Release(gameStates);
  meterStates = NULL;
  gameStates = NULL;
}

static void MakeStates(IDirect3DDevice9 *device) {
  meterStates = RecordMeterStates(device);
  gameStates = RecordMeterStates(device);
  if (!meterStates || !gameStates) {
    ReleaseStates();
    statesFailed = 1;
  }
}

static void PutQuad(MeterVertex *v, float left, float top, float right, float bottom,
                    D3DCOLOR color) {
  int i;
  for (i = 0; i < 6; ++i) {
    v[i].x = (i == 1 || i == 2 || i == 4) ? right : left;
    v[i].y = (i == 2 || i == 4 || i == 5) ? bottom : top;
    v[i].z = 0.0f;
    v[i].rhw = 1.0f;
    v[i].color = color;
  }
}

static D3DCOLOR BarColor(float ms) {
  if (ms <= METER_GOOD_MS) return METER_GOOD;
  if (ms <= METER_SLOW_MS) return METER_SLOW;
  return METER_BAD;
}

/* Fills `vertices` for the graph at (left, top); the number of triangles. */
static UINT LayOutGraph(float left, float top) {
  const float base = top + METER_BORDER + METER_HEIGHT;
  const float pixelsPerMs = METER_HEIGHT / METER_FULL_MS;
  MeterVertex *v = vertices;
  int i;
  PutQuad(v, left, top, left + 2 * METER_BORDER + METER_FRAMES * METER_BAR_WIDTH,
          base + METER_BORDER, METER_SHADE);
  v += 6;
  for (i = 0; i < METER_FRAMES; ++i) {
    /* Oldest on the left, the latest frame on the right. */
    const float ms = frameMs[(newestFrame + 1 + i) % METER_FRAMES];
    float height = (float)(int)(ms * pixelsPerMs + 0.5f);
    const float x = left + METER_BORDER + (float)(i * METER_BAR_WIDTH);
    if (ms <= 0.0f) continue;
    if (height < 1.0f) height = 1.0f;
    if (height > METER_HEIGHT) height = METER_HEIGHT;
    PutQuad(v, x, base - height, x + METER_BAR_WIDTH, base, BarColor(ms));
    v += 6;
  }
  {
    const float line = base - (float)(int)(1000.0f / 60.0f * pixelsPerMs + 0.5f);
    PutQuad(v, left + METER_BORDER, line, left + METER_BORDER + METER_FRAMES * METER_BAR_WIDTH,
            line + 1.0f, METER_LINE);
    v += 6;
  }
  return (UINT)(v - vertices) / 3;
}

static void WINAPI OnEndScene(IDirect3DDevice9 *device) {
  LARGE_INTEGER now;
  D3DVIEWPORT9 viewport;
  UINT triangles;
  QueryPerformanceCounter(&now);
  if (lastFrame.QuadPart != 0 && ticksPerSecond.QuadPart > 0) {
    newestFrame = (newestFrame + 1) % METER_FRAMES;
    frameMs[newestFrame] = (float)((double)(now.QuadPart - lastFrame.QuadPart) * 1000.0 /
                                   (double)ticksPerSecond.QuadPart);
  }
  lastFrame = now;
  if (!meterShown) return;
  if (!meterStates && !statesFailed) MakeStates(device);
  if (!meterStates) return;
  if (FAILED(IDirect3DDevice9_GetViewport(device, &viewport))) return;
  triangles = LayOutGraph((float)(viewport.X + METER_MARGIN), (float)(viewport.Y + METER_MARGIN));
  IDirect3DStateBlock9_Capture(gameStates);
  IDirect3DStateBlock9_Apply(meterStates);
  IDirect3DDevice9_DrawPrimitiveUP(device, D3DPT_TRIANGLELIST, triangles, vertices,
                                   sizeof(MeterVertex));
  IDirect3DStateBlock9_Apply(gameStates);
}

static void WINAPI OnBeforeReset(IDirect3DDevice9 *device, D3DPRESENT_PARAMETERS *params) {
  (void)device;
  (void)params;
  ReleaseStates();
}

static void WINAPI OnAfterReset(IDirect3DDevice9 *device, D3DPRESENT_PARAMETERS *params) {
  (void)params;
  statesFailed = 0;
  if (meterShown && !meterStates) MakeStates(device);
}

static LRESULT CALLBACK OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)window;
  /* A key held down repeats its WM_KEYDOWN with bit 30 set: one toggle. */
  if (message == WM_KEYDOWN && wParam == METER_KEY && !(lParam & 0x40000000L))
    InterlockedExchange(&meterShown, !meterShown);
  return DASHWRIGHT_PASS_MESSAGE;
}

/* Dashwright may load before or after this plug-in: look for it from a
   thread of our own, for a while. */
static DWORD WINAPI Register(LPVOID unused) {
  DashwrightExtensions dw;
  DWORD waited = 0;
  (void)unused;
  while (DashwrightFind(&dw) != DASHWRIGHT_FOUND) {
    if (waited >= DASHWRIGHT_WAIT_MS) return 1;
    Sleep(DASHWRIGHT_RETRY_MS);
    waited += DASHWRIGHT_RETRY_MS;
  }
  QueryPerformanceFrequency(&ticksPerSecond);
  dw.addDeviceExtension(DASHWRIGHT_BEFORE_RESET, (DashwrightCallback)OnBeforeReset);
  dw.addDeviceExtension(DASHWRIGHT_AFTER_RESET, (DashwrightCallback)OnAfterReset);
  dw.addWindowExtension(OnWindowMessage);
  /* Last: from here on the render thread may run OnEndScene. */
  dw.addDeviceExtension(DASHWRIGHT_END_SCENE, (DashwrightCallback)OnEndScene);
  return 0;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  HANDLE thread;
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  DisableThreadLibraryCalls(module);
  thread = CreateThread(NULL, 0, Register, NULL, 0, NULL);
  if (thread) CloseHandle(thread);
  return TRUE;
}
