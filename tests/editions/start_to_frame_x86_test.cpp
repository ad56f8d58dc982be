// Each edition from the loader's call to its drawn frames, on a simulated
// host executable: DllMain finds the edition and constructs its adapter,
// which patches the host; the start-up thread's Init waits until the host
// publishes its device; the host passes its HUD-flags call site with the
// bits that make the car ready; and the host's frames, drawn through the
// device's method table (Dogwood: through its own patched call sites),
// show the HUD fed by the host's telemetry. Patches and hooks stay for the
// life of the process, so each edition needs the fresh process ctest gives.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/frame_driver.h"
#include "core/startup_x86.h"
#include "game/api.h"
#include "sample_hud.h"
#include "scripted_game.h"
#include "standin/control.h"
#include "support/cedar_host_x86.h"
#include "support/hazel_host_x86.h"
#include "support/host_frames_x86.h"
#include "support/host_sim_calls_x86.h"
#include "support/host_sim_x86.h"
#include "support/temp_folder.h"

namespace {

using hostsim::Convention;
using hostsim::Differing;
using hostsim::HostFunction;
using hostsim::HostSim;
using hostsim::NotBlack;
using hostsim::Poke;
using hostsim::Registers;

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kFrame = 16'000'000;
constexpr unsigned kWidth = 160;
constexpr unsigned kHeight = 90;
constexpr float kRedline = 7500.0f;
HINSTANCE const kModule = reinterpret_cast<HINSTANCE>(0x10000000);

constexpr uint64_t Bit(unsigned n) { return uint64_t{1} << n; }

uint64_t BitSet(const Registers& out) { return uint64_t{out.edx} << 32 | out.eax; }

// The host's path through its HUD-flags call site, written before the
// adapter patches the site: the HUD-flags function answers `sent`, the host
// pushes its arguments, calls from `site` with its object in ECX and goes
// on with the bit set that came back.
std::function<uint64_t()> HudFlagsPath(HostSim& sim, HostFunction hudFlags, uint64_t sent,
                                       uint32_t site, std::initializer_list<uint32_t> arguments,
                                       uint32_t object) {
  hostsim::CodeWriter code = sim.Code(site - 5 * static_cast<uint32_t>(arguments.size()));
  for (uint32_t argument : arguments) code.Push(argument);
  code.Call(hudFlags.Address());
  sim.ReturnToTest(code);
  Registers in;
  in.ecx = object;
  in.ebx = 0x0B0B0B0B;
  in.esi = 0x05050505;
  in.edi = 0x0D0D0D0D;
  in.ebp = 0x0E0E0E0E;
  return [&sim, hudFlags, sent, path = code.Start(), in] {
    hudFlags.Answer(sent);
    return BitSet(sim.RunHostCode(path, in));
  };
}

// One edition's host, laid out before DllMain runs.
struct Host {
  uint32_t devicePointer = 0;  // where the host publishes its device
  // The host's pass through its HUD-flags call site; the bit set it got back.
  std::function<uint64_t()> passHudFlags;
  uint64_t sent = 0, expectedBack = 0;
  // Dogwood's own EndScene and Reset call sites; empty where the host calls
  // through the method table directly.
  hostsim::DeviceSite endScene = {}, reset = {};
};

struct Edition {
  const char* name;
  bool dogwoodMarker;
  float rpm;
  std::function<Host(HostSim&, float rpm)> layOut;
};

void PrintTo(const Edition& edition, std::ostream* out) { *out << edition.name; }

Host Hazel(HostSim& sim, float rpm) {
  auto host = std::make_shared<hostsim::HazelHost>(sim);
  host->MakeReady();
  host->rpm.Answer(rpm);
  host->redline.Answer(kRedline);
  host->gear.Answer(3);
  const uint32_t sent = 0x80000004 | Bit(1) | Bit(11) | Bit(18);
  return {hostsim::HazelHost::kDevicePointer,
          [host, sent] { return uint64_t{host->PassHudFlags(sent).eax}; }, sent, 0x80000004};
}

Host CedarFamily(HostSim& sim, float rpm, bool ownSites) {
  using hostsim::CedarHost;
  auto host = std::make_shared<CedarHost>(sim);
  host->MakeReady();
  host->Set(CedarHost::kRpm, rpm);
  host->Set(CedarHost::kRedline, kRedline);
  const uint64_t sent = Bit(40) | Bit(2) | Bit(1) | Bit(11) | Bit(17);
  Host result{CedarHost::kDevicePointer, [host, sent] { return BitSet(host->PassHudFlags(sent)); },
              sent, Bit(40) | Bit(2)};
  if (ownSites) {
    result.endScene = [host](uint32_t device) { host->PassEndScene(device); };
    result.reset = [host](uint32_t device) { host->PassReset(device); };
  }
  return result;
}

Host Cedar(HostSim& sim, float rpm) { return CedarFamily(sim, rpm, false); }
Host Dogwood(HostSim& sim, float rpm) { return CedarFamily(sim, rpm, true); }

Host Juniper(HostSim& sim, float rpm) {
  sim.PlaceImage(0x828C25);
  const HostFunction hudFlags = sim.Function(0x61C0B0, Convention::MemberEax, 4);
  for (uint32_t check : {0x55B7F0u, 0x5514F0u}) sim.Function(check, Convention::OutCall).Answer(1);
  sim.Function(0x55AFD0, Convention::OutCall).Answer(rpm);
  sim.Function(0x55B080, Convention::OutCall).Answer(kRedline);
  sim.Function(0x55B380, Convention::OutCall).Answer(3);
  for (uint32_t other : {0x55B2A0u, 0x55AED0u, 0x55B670u}) sim.Function(other, Convention::OutCall);
  const uint32_t pointerCell = sim.Allocate(4);
  Poke<uint32_t>(0xAC6ED4, pointerCell);
  const uint32_t object = sim.Allocate(64);
  const uint32_t sent = 0x80000012 | Bit(0) | Bit(9) | Bit(10);
  // The host's function answers in EAX alone: EDX comes back as junk.
  const auto pass = HudFlagsPath(sim, hudFlags, sent, 0x61DDC3, {0x1234}, object);
  return {pointerCell, [pass] { return pass() & 0xFFFFFFFF; }, sent, 0x80000012};
}

Host Larch(HostSim& sim, float rpm) {
  sim.PlaceImage(0x8AEC55);
  const HostFunction hudFlags = sim.Function(0x5CA090, Convention::MemberEdxEax, 4);
  const uint32_t car = sim.Chain({0xDE93E0, 0x3C, 0x0});
  Poke<float>(car + 0xEC, rpm);
  Poke<int32_t>(car + 0x38, 3);
  Poke<float>(sim.Chain({0xDE93E0, 0x3C, 0xE0, 0xADC}), kRedline);
  Poke<int32_t>(0xDA57B8, 6);
  Poke<int32_t>(0x1278FF8, 1);
  const uint32_t object = sim.Allocate(0x300);
  Poke<uint32_t>(object + 0x2A4, 1);
  const uint64_t sent = Bit(40) | Bit(4) | 0b1101;
  return {0xEA0110, HudFlagsPath(sim, hudFlags, sent, 0x5D5113, {0x77}, object), sent,
          Bit(40) | Bit(4)};
}

Host Alder(HostSim& sim, float rpm) {
  sim.PlaceImage(0x670CB5);
  const HostFunction hudFlags = sim.Function(0x42E620, Convention::PlainEdxEax, 4);
  sim.Function(0x42A6B0, Convention::RegisterTurbo);
  const uint32_t car = sim.Chain({0x7361BC, 0x4, 0x0});
  Poke<float>(car + 0x3E0, rpm);
  Poke<int32_t>(car + 0x3D8, 3);
  Poke<float>(0x77C9F4, kRedline);
  const uint64_t sent = Bit(63) | Bit(7) | Bit(6) | Bit(31) | Bit(50);
  // The host's function takes no object; ECX holds whatever the host had.
  return {0x73636C, HudFlagsPath(sim, hudFlags, sent, 0x430DBD, {0x55}, 0x00C0FFEE), sent,
          Bit(63) | Bit(7)};
}

Host Birch(HostSim& sim, float rpm) {
  sim.PlaceImage(0x75BCC7);
  const HostFunction hudFlags = sim.Function(0x600090, Convention::MemberEdxEax);
  hostsim::MemberX87WithByteArgument(sim, 0x5ECEC0);
  sim.Function(0x5925B0, Convention::MemberX87);
  const uint32_t car = sim.Chain({0x8900AC, 0x4, 0x0});
  Poke<int32_t>(car + 0x434, 3);
  Poke<float>(sim.Chain({0x8900AC, 0x4, 0x968, 0x58}), rpm);
  Poke<float>(0x8373E4, kRedline);
  const uint32_t object = sim.Allocate(64);
  const uint64_t sent = Bit(62) | Bit(5) | Bit(6) | Bit(31) | Bit(50);
  return {0x870974, HudFlagsPath(sim, hudFlags, sent, 0x600595, {}, object), sent,
          Bit(62) | Bit(5)};
}

// Every slot's answer at one moment, to draw the same frame without the host.
void CopySlots(Game::Api& from, ScriptedGame& to) {
  to.rpm = from.GetRpm();
  to.redline = from.GetRedline();
  to.speed = from.GetSpeed();
  to.boost = from.GetBoost();
  to.nos = from.GetNos();
  to.speedbreaker = from.GetSpeedbreaker();
  to.shake = from.GetShakeFactor();
  to.gear = from.GetGear();
  to.nosCount = from.GetNosCount();
  to.metric = from.IsMetric();
  to.perfect = from.IsInPerfectZone();
  to.hasBoost = from.HasBoost();
  to.hasNos = from.HasNos();
  to.hasNosCount = from.HasNosCount();
  to.hasSpeedbreaker = from.HasSpeedbreaker();
  to.ready = from.IsCarReady();
  to.car = from.GetCarName();
}

class StartToFrame : public testing::TestWithParam<Edition> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteSampleGame(folder.path()));
    if (GetParam().dogwoodMarker) folder.Write("scripts/Dogwood.asi", "");
    standin::SetGameFolder(folder.path());
    standin::SetModuleLoaded("d3d9.dll", true);
    standin::UseManualClock(true);
    CurrentGame = nullptr;
  }
  void TearDown() override { standin::JoinThreads(); }

  void RenderFrame() { hostsim::RenderHostFrame(device, host.endScene, kFrame); }
  // The first frame of a freshly built HUD, so that frames compare alike.
  std::vector<uint32_t> FrameAfterReset() {
    hostsim::ResetHostDevice(device, host.reset, kWidth, kHeight);
    EXPECT_EQ(hud, nullptr) << "released before the device's reset";
    RenderFrame();
    return hostsim::BackBuffer(device);
  }
  uint32_t DeviceAddress() const { return hostsim::DeviceAddress(device); }

  TempFolder folder;
  HostSim sim;
  Host host;
  IDirect3DDevice9* device = nullptr;
};

TEST_P(StartToFrame, HostsFramesShowTheHudWithItsTelemetry) {
  const Edition& edition = GetParam();
  host = edition.layOut(sim, edition.rpm);
  ASSERT_EQ(DllMain(kModule, DLL_PROCESS_ATTACH, nullptr), TRUE);
  Game::Api* const adapter = CurrentGame;
  ASSERT_NE(adapter, nullptr);

  // The host makes its device at once and publishes it some seconds later;
  // Dogwood's Init patches its own call sites at once and waits for nothing.
  device = standin::CreateDevice(kWidth, kHeight);
  if (!host.endScene) standin::WaitForClock(3 * kSecond);
  std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(host.devicePointer))
      .store(DeviceAddress());
  standin::JoinThreads();
  ASSERT_TRUE(standin::MessageBoxes().empty()) << standin::MessageBoxes()[0].text;

  EXPECT_EQ(host.passHudFlags(), host.expectedBack) << std::hex << host.sent;
  ASSERT_TRUE(adapter->IsCarReady());

  const std::vector<uint32_t> shown = FrameAfterReset();
  EXPECT_GT(NotBlack(shown), kWidth * kHeight / 8) << "the sample HUD covers much of the screen";

  // The same frame drawn from the adapter's answers without the host, and
  // one with another RPM: the host's RPM is what the HUD shows.
  ScriptedGame answers;
  CopySlots(*adapter, answers);
  EXPECT_EQ(answers.rpm, edition.rpm);
  EXPECT_EQ(answers.redline, kRedline);
  CurrentGame = &answers;
  EXPECT_EQ(Differing(FrameAfterReset(), shown), 0u);
  answers.rpm = edition.rpm + 2000;
  EXPECT_GT(Differing(FrameAfterReset(), shown), 0u);
  CurrentGame = adapter;

  EXPECT_TRUE(standin::MessageBoxes().empty());
  EXPECT_EQ(standin::OverReleases(), 0);
  ReleaseHud(nullptr, nullptr);
  standin::DestroyDevice(device);
}

INSTANTIATE_TEST_SUITE_P(Editions, StartToFrame,
                         testing::Values(Edition{"Hazel", false, 3100.0f, Hazel},
                                         Edition{"Cedar", false, 4200.0f, Cedar},
                                         Edition{"Dogwood", true, 5300.0f, Dogwood},
                                         Edition{"Juniper", false, 6150.0f, Juniper},
                                         Edition{"Larch", false, 5400.0f, Larch},
                                         Edition{"Alder", false, 3300.0f, Alder},
                                         Edition{"Birch", false, 4100.0f, Birch}),
                         [](const testing::TestParamInfo<Edition>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
