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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pe/host/plugin_file_x86.h"
#include "pe/host/plugin_host_x86.h"
#include "pe/host/thread_block_x86.h"
#include "standin/control.h"
#include "support/host_sim/host_story_x86.h"
#include "support/joined_thread.h"

namespace {

using hostsim::Differing;
using hostsim::Edition;
using hostsim::EditionStory;
using hostsim::NotBlack;

constexpr int kHotReloadKey = 0x74;  // F5
constexpr int kRecordKey = 0x77;     // F8
// Another base than the preferred one, so that every base relocation of
// the image has to be applied.
constexpr uint32_t kRelocatedBase = 0x71230000;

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
class ShippedPlugin : public hostsim::HostStory {
 protected:
  void SetUp() override {
    pehost::ReadPluginOrSkip(file);
    if (file.empty()) return;
    HostStory::SetUp();
    folder.Write("scripts/Dashwright.ini",
                 "[GENERAL]\r\nHUDpath=Dashwright\\\r\nIniName=hud.ini\r\nScale=1.0\r\n"
                 "ShowDebugInfo=1\r\nCustomCarHUDs=0\r\nHotReloadKey=116\r\n");
    window = standin::CreateTestWindow(&GameWindowProc);
  }

  // Lays out the host, loads the plug-in at `base` (0: the preferred one)
  // and lets its start-up thread find the device the host publishes.
  void Start(const EditionStory& story, uint32_t base) {
    LayOut(story);
    std::string error;
    ASSERT_TRUE(pehost::LoadPlugin(file, base, error)) << error;
    const pehost::PeImage& plugin = *pehost::Plugin();
    EXPECT_EQ(plugin.Base(), base ? base : plugin.PreferredBase());
    PublishDevice(window);
  }

  std::vector<uint8_t> file;
  HWND window = nullptr;
};

// Every edition; Hazel, Larch and Birch with the image at its preferred
// base, the others relocated.
struct ShippedEdition {
  EditionStory story;
  uint32_t base;  // 0: the preferred one
};

void PrintTo(const ShippedEdition& edition, std::ostream* out) { *out << edition.story.name; }

std::vector<ShippedEdition> ShippedEditions() {
  std::vector<ShippedEdition> editions;
  for (const EditionStory& story : hostsim::kEditionStories)
    editions.push_back({story, story.edition == Edition::Hazel || story.edition == Edition::Larch ||
                                       story.edition == Edition::Birch
                                   ? 0
                                   : kRelocatedBase});
  return editions;
}

class Editions : public ShippedPlugin, public testing::WithParamInterface<ShippedEdition> {};

TEST_P(Editions, HostsFramesShowTheHudWithItsTelemetryThroughResetsAndReloads) {
  const EditionStory& story = GetParam().story;
  Start(story, GetParam().base);
  EXPECT_EQ(host.passHudFlags(), host.expectedBack);
  // The game's EndScene (the device's method, or Dogwood's own call site)
  // now leads into the shipped code.
  const uint32_t endScene =
      host.endSceneSite ? host.endSceneSite : (*reinterpret_cast<uint32_t* const*>(device))[42];
  EXPECT_TRUE(pehost::Plugin()->Contains(JumpTarget(endScene))) << std::hex << endScene;

  const std::vector<uint32_t> shown = FrameAfterReset();
  EXPECT_GT(NotBlack(shown), kWidth * kHeight / 8) << "the sample HUD covers much of the screen";
  EXPECT_EQ(Differing(FrameAfterReset(), shown), 0u) << "the same answers draw the same frame";

  // The host's RPM is what the HUD shows.
  host.setRpm(story.rpm + 2000);
  EXPECT_GT(Differing(FrameAfterReset(), shown), 0u);
  host.setRpm(story.rpm);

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

INSTANTIATE_TEST_SUITE_P(Shipped, Editions, testing::ValuesIn(ShippedEditions()),
                         [](const testing::TestParamInfo<ShippedEdition>& info) {
                           return std::string(info.param.story.name) +
                                  (info.param.base ? "Relocated" : "");
                         });

// ---- A recording ---------------------------------------------------------

// The shipped writer thread puts the recorded frames in their file, named
// by the local time: the preview's script with each frame's telemetry as
// the host gave it, and the frame's milliseconds.
TEST_F(ShippedPlugin, RecordsAFewFramesOfTheHostsTelemetry) {
  folder.Write("scripts/Dashwright.ini",
               "[GENERAL]\r\nHUDpath=Dashwright\\\r\nIniName=hud.ini\r\nScale=1.0\r\n"
               "ShowDebugInfo=1\r\nCustomCarHUDs=0\r\nHotReloadKey=116\r\nRecordKey=119\r\n");
  standin::SetLocalTime(SYSTEMTIME{2026, 7, 3, 9, 18, 42, 7, 0});
  Start(hostsim::kEditionStories[0], 0);  // Hazel, at the preferred base
  host.passHudFlags();
  RenderFrame();
  const float rpms[] = {7150, 5230.5f, 3100.25f};
  standin::PressKey(kRecordKey);
  for (float rpm : rpms) {
    host.setRpm(rpm);
    RenderFrame();
  }
  standin::PressKey(kRecordKey);
  RenderFrame();
  standin::SetLocalTime(std::nullopt);

  // The writer closes the file on its own time: the frames never wait.
  const std::string path = folder.path() + "/scripts/Dashwright-recordings/20260709-184207.csv";
  std::string text;
  for (int tries = 0; tries < 600 && std::count(text.begin(), text.end(), '\n') < 4; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u) << text;
  EXPECT_EQ(lines[0],
            "rpm,redline,speed,gear,boost,nos,noscount,speedbreaker,shake,metric,perfect,"
            "hasboost,hasnos,hasnoscount,hasspeedbreaker,ready,car,dt\r");
  for (size_t i = 0; i < std::size(rpms); ++i) {
    SCOPED_TRACE(lines[i + 1]);
    EXPECT_EQ(std::strtof(lines[i + 1].c_str(), nullptr), rpms[i]);
    EXPECT_EQ(std::count(lines[i + 1].begin(), lines[i + 1].end(), ','), 17);
    EXPECT_NE(lines[i + 1].find(",16.000\r"), std::string::npos) << "the host's 16 ms frames";
  }
  EXPECT_TRUE(standin::MessageBoxes().empty());
}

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
  Start(hostsim::kEditionStories[0], 0);  // Hazel, at the preferred base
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
  std::atomic<bool> ended{false};
  std::thread other([&] {
    pehost::EnterThread();
    EXPECT_TRUE(addDevice(1, reinterpret_cast<void*>(&CountEndScene)));
    pehost::LeaveThread();
    ended = true;
  });
  testsupport::JoinWithin(other, "the second module's registering thread",
                          [&] { return ended.load(); });
  RenderFrame();
  EXPECT_EQ(endScenes, 5) << "registered twice, it runs twice a frame";
  EXPECT_TRUE(standin::MessageBoxes().empty());
}

}  // namespace
