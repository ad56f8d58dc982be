// The SDK's example plug-in, FrameMeter.asi, in the host's process beside
// the shipped Dashwright.asi, loaded in either order as the game's loader
// may load them: it finds Dashwright from its own thread, draws the frame
// times over the HUD's frame without touching the HUD's pixels or the
// game's device states, lets resets through and answers its key.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "pe/host/plugin_file_x86.h"
#include "pe/host/plugin_host_x86.h"
#include "standin/control.h"
#include "support/host_sim/host_story_x86.h"
#include "support/joined_thread.h"

namespace {

using hostsim::BackBuffer;

constexpr int kMeterKey = 0x76;  // F7
constexpr int64_t kMs = 1'000'000;
// Where the meter draws: 10 pixels from the viewport's corner, a 2-pixel
// shade around 120 bars of 2 pixels, 60 pixels for 40 ms.
constexpr int kLeft = 10, kTop = 10, kBorder = 2, kBars = 120, kBarWidth = 2, kTall = 60;
constexpr int kRight = kLeft + 2 * kBorder + kBars * kBarWidth;  // exclusive
constexpr int kBase = kTop + kBorder + kTall;                    // below the bars
constexpr int kBottom = kBase + kBorder;                         // exclusive
constexpr uint32_t kGreen = 0xff40d040, kYellow = 0xffe0c020, kRed = 0xffe04040;

std::atomic<int> gameKeys{0};
LRESULT CALLBACK GameWindowProc(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_KEYDOWN) ++gameKeys;
  return 0;
}

bool InMeter(int x, int y) { return x >= kLeft && x < kRight && y >= kTop && y < kBottom; }

// Every state the stand-in device keeps that a getter reads, with each
// getter's answer: what the game finds when its frame goes on.
struct DeviceStates {
  std::vector<DWORD> values;
  std::vector<HRESULT> results;
  friend bool operator==(const DeviceStates&, const DeviceStates&) = default;
};

DeviceStates ReadStates(IDirect3DDevice9* device) {
  DeviceStates s;
  auto keep = [&](HRESULT result, DWORD value) {
    s.results.push_back(result);
    s.values.push_back(result == D3D_OK ? value : 0);
  };
  DWORD value = 0;
  for (DWORD state = 0; state < 256; ++state)
    keep(device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value), value);
  for (DWORD stage = 0; stage < 8; ++stage)
    for (DWORD type = 0; type < 33; ++type)
      keep(device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &value),
           value);
  for (DWORD sampler = 0; sampler < 16; ++sampler)
    for (DWORD type = 0; type < 14; ++type)
      keep(device->GetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(type), &value), value);
  for (DWORD stage = 0; stage < 8; ++stage) {
    IDirect3DBaseTexture9* texture = nullptr;
    keep(device->GetTexture(stage, &texture),
         static_cast<DWORD>(reinterpret_cast<uintptr_t>(texture)));
    if (texture) texture->Release();
  }
  for (UINT stream = 0; stream < 16; ++stream) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    UINT offset = 0, stride = 0;
    keep(device->GetStreamSource(stream, &buffer, &offset, &stride), offset << 16 | stride);
    keep(buffer != nullptr, 0);
  }
  IDirect3DVertexShader9* vertexShader = nullptr;
  IDirect3DPixelShader9* pixelShader = nullptr;
  keep(device->GetVertexShader(&vertexShader), vertexShader != nullptr);
  keep(device->GetPixelShader(&pixelShader), pixelShader != nullptr);
  keep(device->GetFVF(&value), value);
  D3DVIEWPORT9 viewport{};
  keep(device->GetViewport(&viewport),
       viewport.X ^ viewport.Y << 8 ^ viewport.Width << 16 ^ viewport.Height << 24);
  return s;
}

// The game's own states, other than the meter's in every one the meter
// draws with, as a game leaves them after drawing its world.
void SetGameStates(IDirect3DDevice9* device) {
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAREF, 0x80);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0x7);
  device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0x3);
  device->SetRenderState(D3DRS_SRGBWRITEENABLE, TRUE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_ADD);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_SPECULAR);
  device->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
  device->SetStreamSource(0, nullptr, 64, 32);
}

// How often each function was called since the call log was cleared.
std::map<std::string, int> CallCounts() {
  std::map<std::string, int> counts;
  for (const standin::Call& call : standin::CallLog()) ++counts[call.name];
  return counts;
}

enum class Order { DashwrightFirst, MeterFirst };
const char* Name(Order order) {
  return order == Order::MeterFirst ? "MeterFirst" : "DashwrightFirst";
}
void PrintTo(Order order, std::ostream* out) { *out << Name(order); }

class FrameMeter : public hostsim::HostStory, public testing::WithParamInterface<Order> {
 protected:
  static constexpr unsigned kScreenWidth = 640, kScreenHeight = 360;

  void SetUp() override {
    pehost::ReadPluginOrSkip(dashwright);
    if (dashwright.empty()) return;
    pehost::ReadPluginOrSkip(meter, pehost::FrameMeterPath());
    if (meter.empty()) return;
    HostStory::SetUp();
    width = kScreenWidth;
    height = kScreenHeight;
    folder.Write("scripts/Dashwright.ini",
                 "[GENERAL]\r\nHUDpath=Dashwright\\\r\nIniName=hud.ini\r\nScale=1.0\r\n"
                 "CustomCarHUDs=0\r\n");
    window = standin::CreateTestWindow(&GameWindowProc);
  }

  void Load(const std::vector<uint8_t>& file, const char* name) {
    std::string error;
    ASSERT_TRUE(pehost::LoadPlugin(file, 0, error, name)) << name << ": " << error;
  }

  // The plug-ins in the story's order, then the game's device.
  void Start() {
    LayOut(hostsim::kEditionStories[0]);  // Hazel
    if (GetParam() == Order::MeterFirst) {
      Load(meter, "FrameMeter.asi");
      // Its thread has looked once, found nothing and is waiting; it looks
      // again after Dashwright's load has finished.
      ASSERT_TRUE(testsupport::WaitUntil([] { return standin::TotalSleptMilliseconds() >= 100; },
                                         "the meter's thread looking for Dashwright"));
      Load(dashwright, pehost::kPluginName);
    } else {
      Load(dashwright, pehost::kPluginName);
      Load(meter, "FrameMeter.asi");
    }
    PublishDevice(window);
    host.passHudFlags();
  }

  void Frame(int64_t ns) { hostsim::RenderHostFrame(device, host.endScene, ns); }

  void PressMeterKey(LPARAM lParam = 1) {
    const int before = gameKeys;
    standin::SendTestMessage(window, WM_KEYDOWN, kMeterKey, lParam);
    EXPECT_EQ(gameKeys, before + 1) << "the key goes on to the game";
  }

  uint32_t At(const std::vector<uint32_t>& picture, int x, int y) const {
    return picture[static_cast<size_t>(y) * width + x];
  }

  std::vector<uint8_t> dashwright, meter;
  HWND window = nullptr;
};

// Frame times a game has, the bars they make and the colours they take.
struct BarCase {
  int64_t ms;
  int height;
  uint32_t color;
};
constexpr BarCase kBarCases[] = {
    {16, 24, kGreen},   // 60 frames a second
    {17, 26, kGreen},   // a little late
    {33, 50, kYellow},  // 30 frames a second
    {25, 38, kYellow},  // 40 frames a second
    {50, 60, kRed},     // 20: the graph's top
    {120, 60, kRed},    // a hitch, cut at the top
    {9, 14, kGreen},    // a fast frame after it
};

TEST_P(FrameMeter, DrawsTheLastFramesTimesBesideAnUnchangedHud) {
  Start();
  for (int i = 0; i < kBars; ++i) Frame(16 * kMs);
  for (const BarCase& bar : kBarCases) Frame(bar.ms * kMs);
  const std::vector<uint32_t> shown = BackBuffer(device);

  // The newest bar is on the right, the older ones to its left.
  const int count = static_cast<int>(std::size(kBarCases));
  for (int i = 0; i < count; ++i) {
    const BarCase& bar = kBarCases[i];
    const int x = kLeft + kBorder + (kBars - count + i) * kBarWidth;
    SCOPED_TRACE(testing::Message() << bar.ms << " ms, bar at x " << x);
    for (int dx = 0; dx < kBarWidth; ++dx) {
      EXPECT_EQ(At(shown, x + dx, kBase - bar.height), bar.color) << "its top";
      EXPECT_EQ(At(shown, x + dx, kBase - 1), bar.color) << "its foot";
      if (bar.height < kTall) {
        EXPECT_NE(At(shown, x + dx, kBase - bar.height - 1), bar.color) << "above it";
      }
    }
  }
  // The 60-frames line, half white over the shade, above the 16 ms bars.
  const uint32_t line = At(shown, kLeft + kBorder, kBase - 25);
  EXPECT_GE(line & 0xff, 0x7f);
  EXPECT_LE(line & 0xff, 0x80);
  EXPECT_EQ(At(shown, kLeft + kBorder, kBase - 24), kGreen);

  // Hidden: the same frame without it, pixel for pixel everywhere else.
  PressMeterKey();
  for (int i = 0; i < 2; ++i) Frame(16 * kMs);
  const std::vector<uint32_t> hidden = BackBuffer(device);
  size_t hudPixels = 0, meterPixels = 0;
  for (int y = 0; y < static_cast<int>(height); ++y)
    for (int x = 0; x < static_cast<int>(width); ++x) {
      if (InMeter(x, y)) {
        meterPixels += At(shown, x, y) != At(hidden, x, y);
        continue;
      }
      hudPixels += (At(hidden, x, y) & 0xffffff) != 0;
      ASSERT_EQ(At(shown, x, y), At(hidden, x, y)) << "at " << x << ", " << y;
    }
  EXPECT_GT(hudPixels, width * height / 20) << "the HUD is drawn beside the meter";
  EXPECT_GT(meterPixels, size_t{kBars} * kBarWidth * 20) << "the meter is gone when hidden";
  for (int y = kTop; y < kBottom; ++y) EXPECT_EQ(At(hidden, kRight - 3, y), 0xff000000u);

  // Shown again with the next press; a held key's repeats change nothing.
  PressMeterKey();
  PressMeterKey(1 | 1 << 30);
  Frame(16 * kMs);
  EXPECT_EQ(At(BackBuffer(device), kRight - kBorder - 1, kBase - 1), kGreen);
  EXPECT_TRUE(standin::MessageBoxes().empty());
}

TEST_P(FrameMeter, LeavesEveryDeviceStateAsTheGameSetIt) {
  Start();
  Frame(16 * kMs);
  SetGameStates(device);
  // What the HUD alone leaves behind (its sprite batcher puts back only
  // what it sets itself), and then with the meter drawn too.
  PressMeterKey();
  standin::ClearCallLog();
  Frame(16 * kMs);
  const std::map<std::string, int> hudCalls = CallCounts();
  const DeviceStates hudAlone = ReadStates(device);
  SetGameStates(device);
  PressMeterKey();
  standin::ClearCallLog();
  Frame(16 * kMs);
  // Its blocks made, a frame of the meter costs the device five calls.
  std::map<std::string, int> meterCalls = CallCounts();
  for (const auto& [name, count] : hudCalls) meterCalls[name] -= count;
  std::erase_if(meterCalls, [](const auto& call) { return call.second == 0; });
  EXPECT_EQ(meterCalls, (std::map<std::string, int>{{"DrawPrimitiveUP", 1},
                                                    {"GetViewport", 1},
                                                    {"IDirect3DStateBlock9::Apply", 2},
                                                    {"IDirect3DStateBlock9::Capture", 1}}));
  ASSERT_EQ(standin::CallsNamed("DrawPrimitiveUP").size(), 1u) << "the meter drew";
  // With its own states, whatever the game left: culling, blending, the
  // stages' operations.
  const std::vector<uint32_t> drawn = BackBuffer(device);
  EXPECT_EQ(At(drawn, kRight - kBorder - 1, kBase - 1), kGreen);
  EXPECT_EQ(At(drawn, kRight - kBorder - 1, kBase - 24), kGreen);
  EXPECT_NE(At(drawn, kRight - kBorder - 1, kBase - 25), kGreen);
  EXPECT_LE(At(drawn, kRight - kBorder - 1, kBase - 25) & 0xff, 0x80u) << "the line, half white";
  EXPECT_TRUE(ReadStates(device) == hudAlone);
  // Those are the game's own in the states the meter draws with.
  const std::pair<D3DRENDERSTATETYPE, DWORD> gameRenderStates[] = {
      {D3DRS_ZENABLE, TRUE},           {D3DRS_CULLMODE, D3DCULL_CW},
      {D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_COLORWRITEENABLE, 0x7},   {D3DRS_SCISSORTESTENABLE, TRUE}};
  for (const auto& [state, value] : gameRenderStates) {
    DWORD now = 0;
    EXPECT_EQ(device->GetRenderState(state, &now), D3D_OK);
    EXPECT_EQ(now, value) << "render state " << state;
  }
  DWORD now = 0;
  EXPECT_EQ(device->GetTextureStageState(1, D3DTSS_COLOROP, &now), D3D_OK);
  EXPECT_EQ(now, DWORD{D3DTOP_MODULATE});
  EXPECT_EQ(device->GetFVF(&now), D3D_OK);
  EXPECT_EQ(now, DWORD{D3DFVF_XYZRHW | D3DFVF_TEX1});
  IDirect3DVertexBuffer9* buffer = nullptr;
  UINT offset = 0, stride = 0;
  EXPECT_EQ(device->GetStreamSource(0, &buffer, &offset, &stride), D3D_OK);
  EXPECT_EQ(stride, 32u) << "drawing from memory unset stream 0; the meter puts it back";
  EXPECT_EQ(offset, 64u);
}

TEST_P(FrameMeter, LetsTheGamesResetThroughAndDrawsAgainAfterIt) {
  Start();
  for (int i = 0; i < 3; ++i) Frame(16 * kMs);
  ASSERT_EQ(At(BackBuffer(device), kRight - kBorder - 1, kBase - 1), kGreen);

  // Its state blocks would make the reset fail: the meter lets go of them.
  for (const auto& [resetWidth, resetHeight] : {std::pair{800u, 450u}, std::pair{640u, 360u}}) {
    SCOPED_TRACE(testing::Message() << resetWidth << "x" << resetHeight);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = resetWidth;
    params.BackBufferHeight = resetHeight;
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    width = resetWidth;
    height = resetHeight;
    Frame(33 * kMs);
    const std::vector<uint32_t> after = BackBuffer(device);
    EXPECT_EQ(At(after, kRight - kBorder - 1, kBase - 50), kYellow) << "the frame across it";
    EXPECT_NE(At(after, kRight - kBorder - 3, kBase - 1), 0xff000000u) << "the bars before it";
  }
  // Hidden through a reset, it shows again on its key.
  PressMeterKey();
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = width;
  params.BackBufferHeight = height;
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  Frame(16 * kMs);
  EXPECT_EQ(At(BackBuffer(device), kRight - kBorder - 1, kBase - 1), 0xff000000u);
  PressMeterKey();
  Frame(16 * kMs);
  EXPECT_EQ(At(BackBuffer(device), kRight - kBorder - 1, kBase - 1), kGreen);
  EXPECT_TRUE(standin::MessageBoxes().empty());
  EXPECT_EQ(standin::OverReleases(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shipped, FrameMeter,
                         testing::Values(Order::DashwrightFirst, Order::MeterFirst),
                         [](const testing::TestParamInfo<Order>& info) {
                           return std::string(Name(info.param));
                         });

}  // namespace
