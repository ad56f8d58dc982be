// The device hook sharing the device's methods with another program's hooks
// (support/overlay_sim_x86): whichever hooked first, each call of Reset,
// BeginScene and EndScene runs the other detour once, ours once and the
// device's method once, through resets and through our moves to another
// device's methods. The hooks are process-wide: each case runs in a fresh
// process.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "hook/d3d9_extender.h"
#include "hook/device_hook.h"
#include "standin/control.h"
#include "standin/src/objects.h"
#include "support/host_memory_x86.h"
#include "support/joined_thread.h"
#include "support/overlay_sim_x86.h"

namespace PeriscopeInternals {
namespace {

namespace D3D9 = D3D9Extender;
using hostsim::Overlay;

std::vector<std::string> events;

constexpr uint32_t kTables = 0x00500000;   // one method table per device, 0x400 bytes each
constexpr uint32_t kMethods = 0x00510000;  // their three methods' code, 0x100 bytes per device
constexpr uint32_t kTrampolines = 0x00520000;

// Each of its methods notes its class, "A", and that of B below, "B", so a
// call that reaches the other device's method shows.
class NamedDevice : public standin::Device {
 public:
  explicit NamedDevice(HWND focusWindow) : standin::Device(16, 16, focusWindow) {}

  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS*) override {
    events.push_back("A Reset");
    if (inside) inside("Reset");
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE BeginScene() override {
    events.push_back("A BeginScene");
    if (inside) inside("BeginScene");
    return 0x100;
  }
  HRESULT STDMETHODCALLTYPE EndScene() override {
    events.push_back("A EndScene");
    if (inside) inside("EndScene");
    if (watched) seenAtWatched.push_back(hostsim::ReadBytes(watched, 5));
    return 0x200;
  }

  // Run inside each of A's methods, with the method's name.
  std::function<void(const std::string&)> inside;
  // The first five bytes at `watched`, as each EndScene of A found them.
  uint32_t watched = 0;
  std::vector<std::vector<uint8_t>> seenAtWatched;
};

class OtherNamedDevice : public NamedDevice {
 public:
  using NamedDevice::NamedDevice;

  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS*) override {
    events.push_back("B Reset");
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE BeginScene() override {
    events.push_back("B BeginScene");
    return 0x100;
  }
  HRESULT STDMETHODCALLTYPE EndScene() override {
    events.push_back("B EndScene");
    return 0x200;
  }
};

void WINAPI OurBeginScene(IDirect3DDevice9*) { events.push_back("ours BeginScene"); }
void WINAPI OurEndScene(IDirect3DDevice9*) { events.push_back("ours EndScene"); }
void WINAPI OurReset(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*) { events.push_back("ours Reset"); }

LRESULT CALLBACK GameWndProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

using Counts = std::map<std::string, int>;

// What a frame and a reset of the game ran, by name, and whether each
// method gave the game its own result.
Counts FrameAndReset(IDirect3DDevice9* game) {
  events.clear();
  D3DPRESENT_PARAMETERS params{};
  EXPECT_EQ(game->BeginScene(), 0x100);
  EXPECT_EQ(game->EndScene(), 0x200);
  EXPECT_EQ(game->Reset(&params), D3D_OK);
  Counts counts;
  for (const std::string& event : events) ++counts[event];
  return counts;
}

// Each method of `device` once, and ours and the overlay's detours once
// each where they are in the calls.
Counts Expected(const std::string& device, bool overlay, bool ours = true) {
  Counts counts;
  for (const char* method : {"BeginScene", "EndScene", "Reset"}) {
    counts[device + " " + method] = 1;
    if (ours) counts[std::string("ours ") + method] = 1;
    if (overlay) counts[std::string("overlay ") + method] = 1;
  }
  return counts;
}

class OverlayTest : public testing::Test {
 protected:
  void SetUp() override {
    hostsim::ResetHostMemory();
    standin::SetModuleLoaded("d3d9.dll", true);
    window = standin::CreateTestWindow(&GameWndProc);
    a = std::make_unique<NamedDevice>(window);
    b = std::make_unique<OtherNamedDevice>(window);
    hostsim::GivePrologues(a.get(), kTables, kMethods);
    hostsim::GivePrologues(b.get(), kTables + 0x400, kMethods + 0x100);
    gameA = a.get();
    gameB = b.get();
    D3D9::AddExtension(BeginScene, reinterpret_cast<void*>(&OurBeginScene));
    D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&OurEndScene));
    D3D9::AddExtension(BeforeReset, reinterpret_cast<void*>(&OurReset));
  }

  // Both devices' methods begin with `prologue`.
  void GiveBoth(hostsim::Prologue prologue) {
    hostsim::GivePrologues(a.get(), kTables + 0x800, kMethods + 0x200, prologue);
    hostsim::GivePrologues(b.get(), kTables + 0xC00, kMethods + 0x300, prologue);
  }

  void Install(IDirect3DDevice9* device) {
    IDirect3DDevice9* gameDevice = device;
    ASSERT_TRUE(InstallDeviceHook(&gameDevice));
  }

  HWND window = nullptr;
  std::unique_ptr<NamedDevice> a;
  std::unique_ptr<NamedDevice> b;
  // Through pointers the optimiser cannot see through, as the game's calls
  // are: a call it devirtualised would skip every hook.
  IDirect3DDevice9* volatile gameA = nullptr;
  IDirect3DDevice9* volatile gameB = nullptr;
  Overlay overlay{kTrampolines, events};
};

enum class Order { OverlayFirst, OverlayAfterUs, OverlayAfterUsThenUnhooks };
using hostsim::Prologue;

class OverlayOrderTest : public OverlayTest,
                         public testing::WithParamInterface<std::tuple<Order, Prologue>> {};

// Frames on A, then on B after the game begins a state block on B (which
// moves our hooks there), then on A again after it begins one on A. The
// overlay hooks each device's methods before or after us; in the last order
// it takes its hooks out again after the first frames, writing back the
// bytes it saved (our jump). Where our copy of a prologue cannot run it,
// the overlay's hook is taken out for our call and put back after it.
TEST_P(OverlayOrderTest, EachCallRunsTheOverlayOursAndTheMethodOnce) {
  const auto [order, prologue] = GetParam();
  GiveBoth(prologue);
  const bool first = order == Order::OverlayFirst;
  if (first) overlay.Hook(gameA);
  Install(gameA);
  if (!first) overlay.Hook(gameA);
  for (int frame = 0; frame < 3; ++frame)
    EXPECT_EQ(FrameAndReset(gameA), Expected("A", true)) << "frame " << frame;

  bool overlayStays = true;
  if (order == Order::OverlayAfterUsThenUnhooks) {
    overlay.Unhook();
    overlayStays = false;
    EXPECT_EQ(FrameAndReset(gameA), Expected("A", false));
  }

  if (first && overlayStays) overlay.Hook(gameB);
  EXPECT_EQ(gameB->BeginStateBlock(), D3D_OK);
  if (!first && overlayStays) overlay.Hook(gameB);
  for (int frame = 0; frame < 3; ++frame)
    EXPECT_EQ(FrameAndReset(gameB), Expected("B", overlayStays)) << "frame " << frame;
  // A's methods meanwhile: our hooks have left them, but an overlay hook
  // written over ours still leads to our detours, which reach A's own.
  for (int frame = 0; frame < 2; ++frame)
    EXPECT_EQ(FrameAndReset(gameA), Expected("A", overlayStays, overlayStays && !first))
        << "frame " << frame;

  EXPECT_EQ(gameA->BeginStateBlock(), D3D_OK);
  for (int frame = 0; frame < 3; ++frame)
    EXPECT_EQ(FrameAndReset(gameA), Expected("A", overlayStays)) << "frame " << frame;
}

std::string CaseName(const testing::TestParamInfo<std::tuple<Order, Prologue>>& info) {
  const char* const orders[] = {"OverlayFirst", "OverlayAfterUs", "OverlayAfterUsThenUnhooks"};
  const char* const prologues[] = {
      "HotPatch",     "FrameWithLocals",           "FrameSavingRegisters",
      "AlignedStack", "SavedRegistersAndArgument", "AbsoluteLoad"};
  return std::string(orders[static_cast<int>(std::get<0>(info.param))]) + "_" +
         prologues[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    Orders, OverlayOrderTest,
    testing::Combine(testing::Values(Order::OverlayFirst, Order::OverlayAfterUs,
                                     Order::OverlayAfterUsThenUnhooks),
                     testing::Values(Prologue::kHotPatch, Prologue::kFrameWithLocals,
                                     Prologue::kFrameSavingRegisters, Prologue::kAlignedStack,
                                     Prologue::kSavedRegistersAndArgument,
                                     Prologue::kAbsoluteLoad)),
    &CaseName);

// The overlay hooks after us while the game renders and our jump comes and
// goes: no call ever runs into a half-written jump, each runs ours and the
// device's method once, the overlay's detour at most once, and from the
// frame after its hooks are in, once in every call.
TEST_F(OverlayTest, OverlayHookingWhileTheGameRendersNeverDoublesOrBreaksACall) {
  Install(gameA);
  std::atomic<int> framesDone{0};
  std::atomic<bool> hooked{false};
  std::atomic<bool> stop{false};
  int frames = 0;
  int withOverlay = 0;
  {
    testsupport::JoinedThread other("the overlay's", [&] {
      while (framesDone < 20 && !stop) std::this_thread::yield();
      if (stop) return;
      overlay.Hook(gameA);
      hooked = true;
    });
    // Set on every way out, before the thread is joined.
    struct StopOnExit {
      std::atomic<bool>& stop;
      ~StopOnExit() { stop = true; }
    } stopOnExit{stop};
    testsupport::WaitUntil(
        [&] {
          if (frames >= 200 && hooked) return true;
          const bool hookedBefore = hooked;
          Counts counts = FrameAndReset(gameA);
          framesDone = ++frames;
          withOverlay += counts.count("overlay EndScene") != 0;
          for (const char* method : {"BeginScene", "EndScene", "Reset"}) {
            const int overlayRuns = counts[std::string("overlay ") + method];
            if (hookedBefore)
              EXPECT_EQ(overlayRuns, 1) << method << ", frame " << frames;
            else
              EXPECT_LE(overlayRuns, 1) << method << ", frame " << frames;
          }
          std::erase_if(counts,
                        [](const auto& entry) { return entry.first.starts_with("overlay"); });
          EXPECT_EQ(counts, Expected("A", false)) << "frame " << frames;
          return testing::Test::HasFailure();
        },
        "200 frames and the overlay's hooks");
  }
  EXPECT_EQ(FrameAndReset(gameA), Expected("A", true));
  RecordProperty("frames", frames);
  RecordProperty("framesWithOverlay", withOverlay);
}

struct HookDuring {
  const char* method;
  bool fromThread;
};

class OverlayHookingDuringOurCallTest : public OverlayTest,
                                        public testing::WithParamInterface<HookDuring> {};

// The overlay hooks all three methods while our jump at one of them is out
// for the game's call: from inside that method's own code, or from a thread
// that runs meanwhile. Putting our jump back keeps the overlay's hook in
// the method's calls: in that frame its detour runs in the calls after the
// hooking, and in every later frame in each call once.
TEST_P(OverlayHookingDuringOurCallTest, OverlayRunsInEveryLaterFrame) {
  const HookDuring during = GetParam();
  Install(gameA);
  EXPECT_EQ(FrameAndReset(gameA), Expected("A", false));
  int hooks = 0;
  a->inside = [&](const std::string& method) {
    if (method != during.method || hooks++ > 0) return;
    if (during.fromThread)
      testsupport::JoinedThread("the overlay's", [&] { overlay.Hook(gameA); });
    else
      overlay.Hook(gameA);
  };
  Counts hookingFrame = Expected("A", false);
  bool after = false;
  for (const char* method : {"BeginScene", "EndScene", "Reset"}) {
    if (after) hookingFrame[std::string("overlay ") + method] = 1;
    after = after || std::string(method) == during.method;
  }
  EXPECT_EQ(FrameAndReset(gameA), hookingFrame);
  EXPECT_EQ(hooks, 1);
  for (int frame = 0; frame < 5; ++frame)
    EXPECT_EQ(FrameAndReset(gameA), Expected("A", true)) << "frame " << frame;
}

std::string HookDuringName(const testing::TestParamInfo<HookDuring>& info) {
  return std::string(info.param.method) + (info.param.fromThread ? "_FromAThread" : "_FromItsCode");
}

INSTANTIATE_TEST_SUITE_P(Methods, OverlayHookingDuringOurCallTest,
                         testing::Values(HookDuring{"BeginScene", false},
                                         HookDuring{"BeginScene", true},
                                         HookDuring{"EndScene", false},
                                         HookDuring{"EndScene", true}, HookDuring{"Reset", false},
                                         HookDuring{"Reset", true}),
                         &HookDuringName);

// A method hooked by the overlay after us, its prologue one that our copy
// runs (the overlay's jump stays in place through our call) or one that it
// cannot (the jump is taken out for our call: the method runs its own first
// bytes). Either way exactly the overlay's jump is there after each call,
// so the overlay's detour runs in every frame and the device's method once.
TEST_F(OverlayTest, OverlayOverAPrologueStaysInPlaceOrIsTakenOutForOurCallOnly) {
  struct Case {
    Prologue prologue;
    bool overlayOutDuringTheCall;
  };
  const Case cases[] = {{Prologue::kAbsoluteLoad, true},
                        {Prologue::kAlignedStack, false},
                        {Prologue::kHotPatch, false}};
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(static_cast<int>(cases[i].prologue));
    hostsim::GivePrologues(a.get(), kTables + 0x800 + 0x400 * i, kMethods + 0x200 + 0x100 * i,
                           cases[i].prologue);
    const uint32_t endScene = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(
        (*reinterpret_cast<void* const* const*>(&*a))[kEndSceneMethod]));
    const std::vector<uint8_t> own = hostsim::ReadBytes(endScene, 5);
    Install(gameA);
    overlay.Hook(gameA);
    const std::vector<uint8_t> overlayJump = hostsim::ReadBytes(endScene, 5);
    ASSERT_NE(overlayJump, own);

    a->watched = endScene;
    a->seenAtWatched.clear();
    for (int frame = 0; frame < 3; ++frame) {
      events.clear();
      EXPECT_EQ(gameA->EndScene(), 0x200);
      EXPECT_EQ(events,
                (std::vector<std::string>{"overlay EndScene", "ours EndScene", "A EndScene"}))
          << "frame " << frame;
      EXPECT_EQ(hostsim::ReadBytes(endScene, 5), overlayJump) << "frame " << frame;
      EXPECT_EQ(FrameAndReset(gameA), Expected("A", true)) << "frame " << frame;
    }
    EXPECT_EQ(a->seenAtWatched, std::vector<std::vector<uint8_t>>(
                                    6, cases[i].overlayOutDuringTheCall ? own : overlayJump));
    a->watched = 0;
    overlay.Unhook();
    EXPECT_EQ(FrameAndReset(gameA), Expected("A", false));
  }
}

// With an overlay's jump over ours at a prologue our copy runs, a call
// reaches the method without making any code writable: our jump is not
// there to take out, which reading the code tells.
TEST_F(OverlayTest, CallsPastAnOverlaysJumpMakeNoCodeWritable) {
  hostsim::GivePrologues(a.get(), kTables + 0x800, kMethods + 0x200, Prologue::kHotPatch);
  Install(gameA);
  overlay.Hook(gameA);
  EXPECT_EQ(FrameAndReset(gameA), Expected("A", true));
  standin::FailNext("VirtualProtect");
  for (int frame = 0; frame < 3; ++frame)
    EXPECT_EQ(FrameAndReset(gameA), Expected("A", true)) << "frame " << frame;
  DWORD previous;
  EXPECT_FALSE(VirtualProtect(reinterpret_cast<void*>(uintptr_t{kMethods}), 1,
                              PAGE_EXECUTE_READWRITE, &previous))
      << "a frame made code writable";
}

// A second overlay hooks while the first one's jump is taken out for our
// call: it finds the method's own bytes, copies them and leads to the
// method. Putting the first one's jump back would cut the second one off
// and leave its trampoline copying bytes no longer there, so its jump
// stays, and from the next call on the method runs after its detour.
TEST_F(OverlayTest, HookWrittenWhileTheOverlaysIsOutForOurCallStays) {
  hostsim::GivePrologues(a.get(), kTables + 0x800, kMethods + 0x200, Prologue::kAbsoluteLoad);
  const uint32_t endScene = static_cast<uint32_t>(
      reinterpret_cast<uintptr_t>((*reinterpret_cast<void* const* const*>(&*a))[kEndSceneMethod]));
  Install(gameA);
  overlay.Hook(gameA);
  Overlay second{kTrampolines + 0x1000, events, "second"};
  std::vector<uint8_t> secondJump;
  a->inside = [&](const std::string& method) {
    if (method != "EndScene" || !secondJump.empty()) return;
    second.Hook(gameA);
    secondJump = hostsim::ReadBytes(endScene, 5);
  };
  events.clear();
  EXPECT_EQ(gameA->EndScene(), 0x200);
  EXPECT_EQ(events, (std::vector<std::string>{"overlay EndScene", "ours EndScene", "A EndScene"}));
  ASSERT_FALSE(secondJump.empty());
  EXPECT_EQ(hostsim::ReadBytes(endScene, 5), secondJump);
  events.clear();
  EXPECT_EQ(gameA->EndScene(), 0x200);
  EXPECT_EQ(events, (std::vector<std::string>{"second EndScene", "A EndScene"}));
}

// Two overlays, one hooked before us and one after: the one after us copied
// our jump, and the bytes we saved are the first one's jump, which we reach
// at its own destination. Each call runs all three detours and the method
// once.
TEST_F(OverlayTest, OverlaysBeforeAndAfterUsBothRunOnce) {
  Overlay capture{kTrampolines + 0x1000, events, "capture"};
  overlay.Hook(gameA);
  Install(gameA);
  capture.Hook(gameA);
  for (int frame = 0; frame < 3; ++frame) {
    Counts expected = Expected("A", true);
    for (const char* method : {"BeginScene", "EndScene", "Reset"})
      expected[std::string("capture ") + method] = 1;
    EXPECT_EQ(FrameAndReset(gameA), expected) << "frame " << frame;
  }
}

}  // namespace
}  // namespace PeriscopeInternals
