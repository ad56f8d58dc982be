// The shipped plug-in from the loader's call to its drawn frames, on a
// simulated host executable: the image is mapped (at its preferred base or
// relocated) and attached, its start-up thread waits until the host
// publishes its device, the host passes its HUD-flags call site, and the
// host's frames, drawn through the device's method table (Dogwood: through
// its own patched call sites), show the HUD fed by the host's telemetry.
// A second module then uses the three exports. Patches, hooks and the image
// stay for the life of the process, so each story needs the fresh process
// ctest gives.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plugin_file_x86.h"
#include "plugin_host_x86.h"
#include "sample_hud.h"
#include "standin/control.h"
#include "support/cedar_host_x86.h"
#include "support/hazel_host_x86.h"
#include "support/host_frames_x86.h"
#include "support/host_sim_x86.h"
#include "support/temp_folder.h"
#include "thread_block_x86.h"

namespace {

using hostsim::Differing;
using hostsim::HostSim;
using hostsim::NotBlack;
using hostsim::Registers;

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kFrame = 16'000'000;
constexpr unsigned kWidth = 160;
constexpr unsigned kHeight = 90;
constexpr float kRedline = 7500.0f;
constexpr int kHotReloadKey = 0x74;  // F5
// Another base than the preferred one, so that every base relocation of
// the image has to be applied.
constexpr uint32_t kRelocatedBase = 0x71230000;

constexpr uint64_t Bit(unsigned n) { return uint64_t{1} << n; }

// One edition's host, laid out before the plug-in is loaded.
struct Host {
  uint32_t devicePointer = 0;
  std::function<uint64_t()> passHudFlags;
  uint64_t expectedBack = 0;
  std::function<void(float)> setRpm;
  // Dogwood's own EndScene and Reset call sites; empty where the host calls
  // through the method table directly.
  hostsim::DeviceSite endScene = {}, reset = {};
};

Host Hazel(HostSim& sim, float rpm) {
  auto host = std::make_shared<hostsim::HazelHost>(sim);
  host->MakeReady();
  host->rpm.Answer(rpm);
  host->redline.Answer(kRedline);
  host->gear.Answer(3);
  const uint32_t sent = 0x80000004 | Bit(1) | Bit(11) | Bit(18);
  return {hostsim::HazelHost::kDevicePointer,
          [host, sent] { return uint64_t{host->PassHudFlags(sent).eax}; }, 0x80000004,
          [host](float value) { host->rpm.Answer(value); }};
}

Host CedarFamily(HostSim& sim, float rpm, bool ownSites) {
  using hostsim::CedarHost;
  auto host = std::make_shared<CedarHost>(sim);
  host->MakeReady();
  host->Set(CedarHost::kRpm, rpm);
  host->Set(CedarHost::kRedline, kRedline);
  const uint64_t sent = Bit(40) | Bit(2) | Bit(1) | Bit(11) | Bit(17);
  Host result{CedarHost::kDevicePointer,
              [host, sent] {
                const Registers out = host->PassHudFlags(sent);
                return uint64_t{out.edx} << 32 | out.eax;
              },
              Bit(40) | Bit(2), [host](float value) { host->Set(CedarHost::kRpm, value); }};
  if (ownSites) {
    result.endScene = [host](uint32_t device) { host->PassEndScene(device); };
    result.reset = [host](uint32_t device) { host->PassReset(device); };
  }
  return result;
}

Host Cedar(HostSim& sim, float rpm) { return CedarFamily(sim, rpm, false); }
Host Dogwood(HostSim& sim, float rpm) { return CedarFamily(sim, rpm, true); }

struct Edition {
  const char* name;
  bool dogwoodMarker;
  uint32_t base;  // 0: the preferred one
  float rpm;
  std::function<Host(HostSim&, float rpm)> layOut;
};

void PrintTo(const Edition& edition, std::ostream* out) { *out << edition.name; }

// Where the five-byte jump at `at` leads; 0 when there is none.
uint32_t JumpTarget(uint32_t at) {
  if (hostsim::Peek<uint8_t>(at) != 0xE9) return 0;
  return at + 5 + hostsim::Peek<uint32_t>(at + 1);
}

std::atomic<int> gameWindowMessages{0};
LRESULT CALLBACK GameWindowProc(HWND, UINT, WPARAM, LPARAM) {
  ++gameWindowMessages;
  return 0;
}

// The host's process with the plug-in loaded into it.
class ShippedPlugin : public testing::Test {
 protected:
  void SetUp() override {
    file = pehost::PluginFile();
    if (file.empty()) {
      if (pehost::PluginRequired()) FAIL() << pehost::MissingPluginLine();
      GTEST_SKIP() << pehost::MissingPluginLine();
    }
    ASSERT_TRUE(WriteSampleGame(folder.path()));
    folder.Write("scripts/Dashwright.ini",
                 "[GENERAL]\r\nHUDpath=Dashwright\\\r\nIniName=hud.ini\r\nScale=1.0\r\n"
                 "ShowDebugInfo=1\r\nCustomCarHUDs=0\r\nHotReloadKey=116\r\n");
    standin::SetGameFolder(folder.path());
    standin::SetModuleLoaded("d3d9.dll", true);
    standin::UseManualClock(true);
    window = standin::CreateTestWindow(&GameWindowProc);
  }
  void TearDown() override { standin::JoinThreads(); }

  // Lays out the host, loads the plug-in and lets its start-up thread find
  // the device the host publishes some seconds later.
  void Start(const Edition& edition) {
    if (edition.dogwoodMarker) folder.Write("scripts/Dogwood.asi", "");
    host = edition.layOut(sim, edition.rpm);
    std::string error;
    ASSERT_TRUE(pehost::LoadPlugin(file, edition.base, error)) << error;
    const pehost::PeImage& plugin = *pehost::Plugin();
    EXPECT_EQ(plugin.Base(), edition.base ? edition.base : plugin.PreferredBase());
    device = standin::CreateDevice(kWidth, kHeight, window);
    if (!host.endScene) standin::WaitForClock(3 * kSecond);
    std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(host.devicePointer))
        .store(DeviceAddress());
    standin::JoinThreads();
    ASSERT_TRUE(standin::MessageBoxes().empty()) << standin::MessageBoxes()[0].text;
  }

  void RenderFrame() { hostsim::RenderHostFrame(device, host.endScene, kFrame); }
  // The first frame of a freshly built HUD, so that frames compare alike.
  std::vector<uint32_t> FrameAfterReset() {
    hostsim::ResetHostDevice(device, host.reset, kWidth, kHeight);
    EXPECT_EQ(standin::Live().textures, 0) << "the HUD is released before the device's reset";
    RenderFrame();
    return hostsim::BackBuffer(device);
  }
  uint32_t DeviceAddress() const { return hostsim::DeviceAddress(device); }

  std::vector<uint8_t> file;
  TempFolder folder;
  HostSim sim;
  Host host;
  HWND window = nullptr;
  IDirect3DDevice9* device = nullptr;
};

class Editions : public ShippedPlugin, public testing::WithParamInterface<Edition> {};

TEST_P(Editions, HostsFramesShowTheHudWithItsTelemetryThroughResetsAndReloads) {
  const Edition& edition = GetParam();
  Start(edition);
  EXPECT_EQ(host.passHudFlags(), host.expectedBack);
  // The game's EndScene (the device's method, or Dogwood's own call site)
  // now leads into the shipped code.
  const uint32_t endScene = host.endScene ? hostsim::CedarHost::kEndSceneSite
                                          : (*reinterpret_cast<uint32_t* const*>(device))[42];
  EXPECT_TRUE(pehost::Plugin()->Contains(JumpTarget(endScene))) << std::hex << endScene;

  const std::vector<uint32_t> shown = FrameAfterReset();
  EXPECT_GT(NotBlack(shown), kWidth * kHeight / 8) << "the sample HUD covers much of the screen";
  EXPECT_EQ(Differing(FrameAfterReset(), shown), 0u) << "the same answers draw the same frame";

  // The host's RPM is what the HUD shows.
  host.setRpm(edition.rpm + 2000);
  EXPECT_GT(Differing(FrameAfterReset(), shown), 0u);
  host.setRpm(edition.rpm);

  // A hot reload reads the configuration and loads the textures again.
  EXPECT_EQ(Differing(FrameAfterReset(), shown), 0u);
  const size_t loadsBefore = standin::CallsNamed("D3DXCreateTextureFromFileA").size();
  standin::PressKey(kHotReloadKey);
  RenderFrame();
  EXPECT_GT(standin::CallsNamed("D3DXCreateTextureFromFileA").size(), loadsBefore);
  EXPECT_GT(NotBlack(hostsim::BackBuffer(device)), kWidth * kHeight / 8);

  EXPECT_TRUE(standin::MessageBoxes().empty());
  EXPECT_EQ(standin::OverReleases(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, Editions,
    testing::Values(Edition{"Hazel", false, 0, 3100.0f, Hazel},
                    Edition{"CedarRelocated", false, kRelocatedBase, 4200.0f, Cedar},
                    Edition{"DogwoodRelocated", true, kRelocatedBase, 5300.0f, Dogwood}),
    [](const testing::TestParamInfo<Edition>& info) { return std::string(info.param.name); });

// ---- A second module's code, through the exports ---------------------------

std::atomic<int> beginScenes{0}, endScenes{0}, beforeResets{0}, afterResets{0}, windowMessages{0};
std::atomic<int> texturesAtBeforeReset{-1};
std::atomic<uint32_t> beforeResetParams{0};

void WINAPI CountBeginScene(IDirect3DDevice9*) { ++beginScenes; }
void WINAPI CountEndScene(IDirect3DDevice9*) { ++endScenes; }
void WINAPI SeeBeforeReset(IDirect3DDevice9*, D3DPRESENT_PARAMETERS* params) {
  ++beforeResets;
  texturesAtBeforeReset = standin::Live().textures;
  beforeResetParams = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(params));
}
void WINAPI CountAfterReset(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*) { ++afterResets; }
LRESULT CALLBACK SeeWindowMessage(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_KEYDOWN) ++windowMessages;
  return -1;  // let it pass to the game
}

using AddDeviceExtension = bool(WINAPI*)(uint32_t type, void* callback);
using AddWindowExtension = void(WINAPI*)(WNDPROC callback);
using GetWindowHandle = HWND(WINAPI*)();

template <typename Function>
Function ExportAt(uint32_t address) {
  return reinterpret_cast<Function>(static_cast<uintptr_t>(address));
}

TEST_F(ShippedPlugin, ASecondModuleRunsItsCodeAroundFramesResetsAndWindowMessages) {
  Start(Edition{"Hazel", false, 0, 3100.0f, Hazel});
  const pehost::PeImage& plugin = *pehost::Plugin();
  const auto addDevice = ExportAt<AddDeviceExtension>(plugin.Export(uint32_t{1}));
  const auto addWindow = ExportAt<AddWindowExtension>(
      plugin.Export("PeriscopeInternals::WndProcExtender::AddExtension"));
  const auto windowHandle = ExportAt<GetWindowHandle>(
      plugin.Export("PeriscopeInternals::WndProcExtender::GetWindowHandle"));
  ASSERT_TRUE(addDevice && addWindow && windowHandle);

  EXPECT_FALSE(addDevice(4, reinterpret_cast<void*>(&CountEndScene)));
  EXPECT_FALSE(addDevice(1, nullptr));
  EXPECT_TRUE(addDevice(0, reinterpret_cast<void*>(&CountBeginScene)));
  EXPECT_TRUE(addDevice(1, reinterpret_cast<void*>(&CountEndScene)));
  EXPECT_TRUE(addDevice(2, reinterpret_cast<void*>(&SeeBeforeReset)));
  EXPECT_TRUE(addDevice(3, reinterpret_cast<void*>(&CountAfterReset)));
  addWindow(&SeeWindowMessage);
  EXPECT_EQ(windowHandle(), window);

  host.passHudFlags();
  for (int i = 0; i < 3; ++i) RenderFrame();
  EXPECT_EQ(beginScenes, 3);
  EXPECT_EQ(endScenes, 3);
  EXPECT_GT(standin::Live().textures, 0) << "the plug-in's HUD was built in those frames";

  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = kWidth;
  params.BackBufferHeight = kHeight;
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(beforeResets, 1);
  EXPECT_EQ(afterResets, 1);
  EXPECT_EQ(texturesAtBeforeReset, 0) << "the plug-in released its HUD first";
  EXPECT_EQ(beforeResetParams, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&params)));

  const int gameBefore = gameWindowMessages;
  standin::SendTestMessage(window, WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(windowMessages, 1);
  EXPECT_EQ(gameWindowMessages, gameBefore + 1);

  // A thread of the second module registers too: it needs its own block.
  std::thread other([&] {
    pehost::EnterThread();
    EXPECT_TRUE(addDevice(1, reinterpret_cast<void*>(&CountEndScene)));
    pehost::LeaveThread();
  });
  other.join();
  RenderFrame();
  EXPECT_EQ(endScenes, 5) << "registered twice, it runs twice a frame";
  EXPECT_TRUE(standin::MessageBoxes().empty());
}

}  // namespace
