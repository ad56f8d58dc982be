// The device hook on stand-in devices: jumps written over the real code of
// their methods, reached through their method tables as the game reaches
// them. The hooks and the registries are process-wide and never removed, so
// each test expects the fresh process that ctest gives it.
#include "hook/device_hook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hook/d3d9_extender.h"
#include "hook/patch_manager.h"
#include "hook/wndproc_extender.h"
#include "standin/control.h"
#include "standin/src/objects.h"
#include "support/host_memory_x86.h"
#include "support/joined_thread.h"
#include "support/numbered_callbacks_x86.h"
#include "support/overlay_sim_x86.h"
#include "support/registration_race.h"

namespace PeriscopeInternals {
namespace {

namespace D3D9 = D3D9Extender;

// What ran, in order: extensions and the devices' own methods.
std::vector<std::string> events;

// The test devices log each of the four methods under the class whose code
// ran and the device it ran for, so a method called for the wrong device,
// or the wrong class's method, shows up in the events. They all share this
// one BeginStateBlock: beginning a state block on any of them goes through
// the hook on it.
class BaseDevice : public standin::Device {
 public:
  BaseDevice(const char* name, HWND focusWindow)
      : standin::Device(16, 16, focusWindow), name(name) {}

  HRESULT STDMETHODCALLTYPE BeginStateBlock() override {
    events.push_back("BaseDevice::BeginStateBlock(" + name + ")");
    return 0x300;
  }

  std::string name;
  HRESULT resetResult = D3D_OK;
  D3DPRESENT_PARAMETERS* lastPresentParams = nullptr;
};

// A method table of its own: each class made from this has its own code
// for Reset, BeginScene and EndScene, logged under `kClass`.
template <const char* kClass>
class NamedDevice : public BaseDevice {
 public:
  using BaseDevice::BaseDevice;

  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* params) override {
    Log("Reset");
    lastPresentParams = params;
    return resetResult;
  }
  HRESULT STDMETHODCALLTYPE BeginScene() override {
    Log("BeginScene");
    return 0x100;
  }
  HRESULT STDMETHODCALLTYPE EndScene() override {
    Log("EndScene");
    return 0x200;
  }

 private:
  void Log(const char* method) const {
    events.push_back(std::string(kClass) + "::" + method + "(" + name + ")");
  }
};

constexpr char kTestDevice[] = "TestDevice";
constexpr char kOtherDevice[] = "OtherDevice";
using TestDevice = NamedDevice<kTestDevice>;
using OtherDevice = NamedDevice<kOtherDevice>;

void* Method(IDirect3DDevice9* device, size_t index) {
  return (*reinterpret_cast<void** const*>(device))[index];
}

std::vector<uint8_t> CodeAt(const void* code) {
  const auto* bytes = static_cast<const uint8_t*>(code);
  return std::vector<uint8_t>(bytes, bytes + 5);
}

template <typename Detour>
std::vector<uint8_t> JumpTo(const void* from, Detour detour) {
  uint32_t d = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(detour) -
                                     reinterpret_cast<uintptr_t>(from) - 5);
  return {0xE9, uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)};
}

// Whether all four hooks sit, enabled, on `device`'s methods.
testing::AssertionResult HookedOn(IDirect3DDevice9* device) {
  struct Expected {
    HookSlotIndex slot;
    size_t method;
    void* detour;
  };
  const Expected expected[] = {
      {kBeginSceneSlot, kBeginSceneMethod, reinterpret_cast<void*>(&BeginSceneDetour)},
      {kEndSceneSlot, kEndSceneMethod, reinterpret_cast<void*>(&EndSceneDetour)},
      {kResetSlot, kResetMethod, reinterpret_cast<void*>(&ResetDetour)},
      {kBeginStateBlockSlot, kBeginStateBlockMethod,
       reinterpret_cast<void*>(&BeginStateBlockDetour)},
  };
  for (const Expected& e : expected) {
    void* target = Method(device, e.method);
    InlineHook* hook = hookSlots[e.slot].hook.load();
    if (!hook || !hook->enabled || hook->target != target ||
        hookSlots[e.slot].realMethod.load() != target)
      return testing::AssertionFailure() << "slot " << e.slot << " is not on method " << e.method;
    if (CodeAt(target) != JumpTo(target, e.detour))
      return testing::AssertionFailure() << "no jump at method " << e.method;
  }
  return testing::AssertionSuccess();
}

void WINAPI FirstEndScene(IDirect3DDevice9*) { events.push_back("first"); }
void WINAPI SecondEndScene(IDirect3DDevice9*) { events.push_back("second"); }
void WINAPI BeginSceneExtension(IDirect3DDevice9*) { events.push_back("begin scene"); }

D3DPRESENT_PARAMETERS* seenPresentParams;
void WINAPI BeforeResetExtension(IDirect3DDevice9*, D3DPRESENT_PARAMETERS* params) {
  events.push_back("before reset");
  seenPresentParams = params;
}
void WINAPI AfterResetExtension(IDirect3DDevice9*, D3DPRESENT_PARAMETERS* params) {
  events.push_back(params == seenPresentParams ? "after reset" : "after reset, other params");
}

LRESULT CALLBACK GameWndProc(HWND, UINT message, WPARAM, LPARAM) { return message + 1000; }

class DeviceHookTest : public testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    standin::SetModuleLoaded("d3d9.dll", true);
    window = standin::CreateTestWindow(&GameWndProc);
    a = std::make_unique<TestDevice>("A", window);
    b = std::make_unique<OtherDevice>("B", window);
  }

  void Install(IDirect3DDevice9* device) {
    IDirect3DDevice9* gameDevice = device;
    ASSERT_TRUE(InstallDeviceHook(&gameDevice));
    events.clear();
  }

  HWND window;
  // Held by their base, whose methods more than one class overrides, as the
  // game holds its device: the optimiser cannot tell whose method a call
  // reaches, so it cannot call one directly past its hook.
  std::unique_ptr<BaseDevice> a;
  std::unique_ptr<BaseDevice> b;
};

using Events = std::vector<std::string>;

TEST_F(DeviceHookTest, EndSceneRunsExtensionsInOrderThenTheRealMethodOnce) {
  EXPECT_TRUE(D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&FirstEndScene)));
  Install(a.get());
  EXPECT_TRUE(HookedOn(a.get()));
  EXPECT_TRUE(D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&SecondEndScene)));
  EXPECT_TRUE(D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&FirstEndScene)));

  IDirect3DDevice9* game = a.get();
  EXPECT_EQ(game->EndScene(), 0x200);
  EXPECT_EQ(game->EndScene(), 0x200);
  EXPECT_EQ(events, (Events{"first", "second", "first", "TestDevice::EndScene(A)", "first",
                            "second", "first", "TestDevice::EndScene(A)"}));
  EXPECT_TRUE(HookedOn(a.get()));
}

TEST_F(DeviceHookTest, EachMethodRunsOnlyItsOwnKinds) {
  D3D9::AddExtension(BeginScene, reinterpret_cast<void*>(&BeginSceneExtension));
  D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&FirstEndScene));
  D3D9::AddExtension(BeforeReset, reinterpret_cast<void*>(&BeforeResetExtension));
  D3D9::AddExtension(AfterReset, reinterpret_cast<void*>(&AfterResetExtension));
  Install(a.get());

  IDirect3DDevice9* game = a.get();
  EXPECT_EQ(game->BeginScene(), 0x100);
  EXPECT_EQ(game->EndScene(), 0x200);
  EXPECT_EQ(game->BeginStateBlock(), 0x300);
  EXPECT_EQ(events, (Events{"begin scene", "TestDevice::BeginScene(A)", "first",
                            "TestDevice::EndScene(A)", "BaseDevice::BeginStateBlock(A)"}));
}

// The after-reset extensions run also when Reset fails, and the game gets
// Reset's own result.
TEST_F(DeviceHookTest, ResetRunsExtensionsAroundTheRealResetEvenWhenItFails) {
  D3D9::AddExtension(AfterReset, reinterpret_cast<void*>(&AfterResetExtension));
  D3D9::AddExtension(BeforeReset, reinterpret_cast<void*>(&BeforeResetExtension));
  Install(a.get());

  D3DPRESENT_PARAMETERS params{};
  for (HRESULT result : {D3D_OK, D3DERR_DEVICELOST, D3DERR_INVALIDCALL}) {
    events.clear();
    a->resetResult = result;
    EXPECT_EQ(static_cast<IDirect3DDevice9*>(a.get())->Reset(&params), result);
    EXPECT_EQ(events, (Events{"before reset", "TestDevice::Reset(A)", "after reset"}));
    EXPECT_EQ(seenPresentParams, &params);
    EXPECT_EQ(a->lastPresentParams, &params);
  }
}

TEST_F(DeviceHookTest, AddExtensionAcceptsKindsZeroToThreeAndRefusesTheRest) {
  void* callback = reinterpret_cast<void*>(&FirstEndScene);
  struct Case {
    uint32_t type;
    void* callback;
    bool stored;
  };
  const Case cases[] = {{0, callback, true}, {1, callback, true},  {2, callback, true},
                        {3, callback, true}, {4, callback, false}, {0xFFFFFFFF, callback, false},
                        {1, nullptr, false}, {0, nullptr, false}};
  for (const Case& c : cases)
    EXPECT_EQ(D3D9::AddExtension(static_cast<ExtensionType>(c.type), c.callback), c.stored)
        << "type " << c.type;
  Install(a.get());
  static_cast<IDirect3DDevice9*>(a.get())->EndScene();
  EXPECT_EQ(events, (Events{"first", "TestDevice::EndScene(A)"}));
}

TEST_F(DeviceHookTest, InstallWithoutDirect3DModulePatchesNothing) {
  standin::SetModuleLoaded("d3d9.dll", false);
  D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&FirstEndScene));
  std::vector<std::vector<uint8_t>> before;
  for (size_t method : {kResetMethod, kBeginSceneMethod, kEndSceneMethod, kBeginStateBlockMethod})
    before.push_back(CodeAt(Method(a.get(), method)));
  // Null: a call that waited for the device would never come back.
  IDirect3DDevice9* gameDevice = nullptr;
  EXPECT_FALSE(InstallDeviceHook(&gameDevice));

  std::vector<std::vector<uint8_t>> after;
  for (size_t method : {kResetMethod, kBeginSceneMethod, kEndSceneMethod, kBeginStateBlockMethod})
    after.push_back(CodeAt(Method(a.get(), method)));
  EXPECT_EQ(after, before);
  EXPECT_EQ(WndProcExtender::GetWindowHandle(), nullptr);
  static_cast<IDirect3DDevice9*>(a.get())->EndScene();
  EXPECT_EQ(events, (Events{"TestDevice::EndScene(A)"}));
}

TEST_F(DeviceHookTest, InstallWaitsForTheGameToCreateItsDevice) {
  IDirect3DDevice9* gameDevice = nullptr;
  std::atomic<bool> returned{false};
  bool installed = false;
  std::thread startup([&] {
    installed = InstallDeviceHook(&gameDevice);
    returned = true;
  });
  EXPECT_TRUE(testsupport::Eventually([&] {
    return standin::TotalSleptMilliseconds() >= 300 || returned;
  })) << "InstallDeviceHook neither sleeps nor returns";
  EXPECT_FALSE(returned.load());
  std::atomic_ref<IDirect3DDevice9*>(gameDevice).store(a.get());
  testsupport::JoinWithin(startup, "the thread installing the hook",
                          [&] { return returned.load(); });
  EXPECT_TRUE(installed);
  EXPECT_TRUE(HookedOn(a.get()));
  EXPECT_EQ(WndProcExtender::GetWindowHandle(), window);
}

// The protection of the page holding `code`, as the platform reports it.
DWORD ProtectionOf(void* code) {
  DWORD protection, ignored;
  EXPECT_TRUE(VirtualProtect(code, 1, PAGE_EXECUTE_READWRITE, &protection));
  EXPECT_TRUE(VirtualProtect(code, 1, protection, &ignored));
  return protection;
}

TEST_F(DeviceHookTest, HookedCodeKeepsItsPageProtection) {
  void* endScene = Method(a.get(), kEndSceneMethod);
  ASSERT_EQ(ProtectionOf(endScene), DWORD(PAGE_EXECUTE_READ));
  Install(a.get());
  EXPECT_EQ(ProtectionOf(endScene), DWORD(PAGE_EXECUTE_READ));
  static_cast<IDirect3DDevice9*>(a.get())->EndScene();
  EXPECT_EQ(ProtectionOf(endScene), DWORD(PAGE_EXECUTE_READ));
  EXPECT_TRUE(ThePatchManager().unprotectedRegions.empty());
}

// The code cannot be made writable: nothing is written, the game's calls
// reach the real methods and the caller hears of it; a later attempt can
// still succeed.
TEST_F(DeviceHookTest, UnwritableCodeIsNotPatched) {
  std::vector<uint8_t> endScene = CodeAt(Method(a.get(), kEndSceneMethod));
  D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&FirstEndScene));
  standin::FailNext("VirtualProtect", 1000);
  IDirect3DDevice9* gameDevice = a.get();
  EXPECT_FALSE(InstallDeviceHook(&gameDevice));
  EXPECT_EQ(CodeAt(Method(a.get(), kEndSceneMethod)), endScene);
  EXPECT_EQ(static_cast<IDirect3DDevice9*>(a.get())->EndScene(), 0x200);
  EXPECT_EQ(events, (Events{"TestDevice::EndScene(A)"}));

  // Once the code can be written, installing again puts the jumps in place.
  standin::FailNext("VirtualProtect", 0);
  EXPECT_TRUE(InstallDeviceHook(&gameDevice));
  EXPECT_TRUE(HookedOn(a.get()));
}

// Methods beginning at each of the 64 positions of a cache line, the first
// byte ending the line among them: each installation succeeds, with the
// jumps whole, and the game's call reaches the detour and the method once.
TEST_F(DeviceHookTest, InstallationSucceedsAtEveryPositionOfALine) {
  hostsim::ResetHostMemory();
  D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&FirstEndScene));
  constexpr uint32_t kTables = 0x00500000, kMethods = 0x00600000;
  void* const classTable = *reinterpret_cast<void**>(a.get());
  IDirect3DDevice9* game = a.get();
  for (uint32_t position = 0; position < 64; ++position) {
    SCOPED_TRACE(position);
    // Reset at the position, BeginScene 32 bytes on, EndScene 64.
    *reinterpret_cast<void**>(a.get()) = classTable;
    hostsim::GivePrologues(a.get(), kTables + 0x400 * position,
                           kMethods + 0x100 * position + position);
    Install(a.get());
    EXPECT_TRUE(HookedOn(a.get()));
    EXPECT_EQ(game->EndScene(), 0x200);
    EXPECT_EQ(events, (Events{"first", "TestDevice::EndScene(A)"}));
  }
}

// When the jump cannot be taken out for the real call, calling the method
// would only come back to the detour: the call fails instead, and the hook
// works again as soon as the code can be written.
TEST_F(DeviceHookTest, HookThatCannotBeDisabledFailsTheCallInsteadOfLooping) {
  D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&FirstEndScene));
  Install(a.get());
  standin::FailNext("VirtualProtect");
  IDirect3DDevice9* game = a.get();
  EXPECT_EQ(game->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(events, (Events{"first"}));
  EXPECT_TRUE(HookedOn(a.get()));
  events.clear();
  EXPECT_EQ(game->EndScene(), 0x200);
  EXPECT_EQ(events, (Events{"first", "TestDevice::EndScene(A)"}));
}

IDirect3DDevice9* stateBlockDevice;
void WINAPI BeginsStateBlockOnce(IDirect3DDevice9*) {
  events.push_back("extension");
  if (IDirect3DDevice9* device = std::exchange(stateBlockDevice, nullptr))
    device->BeginStateBlock();
}

TEST_F(DeviceHookTest, StateBlockBegunInsideEndSceneKeepsEveryHookAndCallsRealEndSceneOnce) {
  D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&BeginsStateBlockOnce));
  Install(a.get());
  stateBlockDevice = a.get();
  IDirect3DDevice9* game = a.get();
  EXPECT_EQ(game->EndScene(), 0x200);
  EXPECT_EQ(events,
            (Events{"extension", "BaseDevice::BeginStateBlock(A)", "TestDevice::EndScene(A)"}));
  EXPECT_TRUE(HookedOn(a.get()));
  events.clear();
  game->EndScene();
  EXPECT_EQ(events, (Events{"extension", "TestDevice::EndScene(A)"}));
}

// The hooks follow the device that last began a state block.
TEST_F(DeviceHookTest, HooksMoveToTheMethodsOfTheDeviceBeginningAStateBlock) {
  D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&FirstEndScene));
  D3D9::AddExtension(BeginScene, reinterpret_cast<void*>(&BeginSceneExtension));
  Install(a.get());
  std::vector<uint8_t> bEndScene = CodeAt(Method(b.get(), kEndSceneMethod));
  IDirect3DDevice9* gameA = a.get();
  IDirect3DDevice9* gameB = b.get();

  gameB->EndScene();
  EXPECT_EQ(events, (Events{"OtherDevice::EndScene(B)"}));
  events.clear();
  EXPECT_EQ(gameB->BeginStateBlock(), 0x300);
  EXPECT_TRUE(HookedOn(b.get()));
  gameB->BeginScene();
  gameB->EndScene();
  gameA->EndScene();
  EXPECT_EQ(events,
            (Events{"BaseDevice::BeginStateBlock(B)", "begin scene", "OtherDevice::BeginScene(B)",
                    "first", "OtherDevice::EndScene(B)", "TestDevice::EndScene(A)"}));

  gameA->BeginStateBlock();
  EXPECT_TRUE(HookedOn(a.get()));
  EXPECT_EQ(CodeAt(Method(b.get(), kEndSceneMethod)), bEndScene);
}

// An extension running in A's EndScene moves the hooks to B: A's EndScene
// still ends in A's own real method, once.
TEST_F(DeviceHookTest, EndSceneCallsItsOwnDevicesMethodAfterHooksMovedAway) {
  D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&BeginsStateBlockOnce));
  Install(a.get());
  stateBlockDevice = b.get();
  EXPECT_EQ(static_cast<IDirect3DDevice9*>(a.get())->EndScene(), 0x200);
  EXPECT_EQ(events,
            (Events{"extension", "BaseDevice::BeginStateBlock(B)", "TestDevice::EndScene(A)"}));
  EXPECT_TRUE(HookedOn(b.get()));
}

// The stand-in's own scene handling and state blocks, with the real
// EndScene counted and each state block noting whether it began with its
// own jump taken out, as only the state-block detour leaves it, and the
// other three in place.
class FrameDevice : public standin::Device {
 public:
  explicit FrameDevice(HWND focusWindow) : standin::Device(16, 16, focusWindow) {}

  HRESULT STDMETHODCALLTYPE EndScene() override {
    events.push_back("EndScene");
    return standin::Device::EndScene();
  }
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override {
    std::string jumps;
    for (size_t slot = 0; slot < kHookSlotCount; ++slot)
      jumps += hookSlots[slot].hook.load()->enabled ? " in" : " out";
    events.push_back("state block, jumps" + jumps);
    return standin::Device::BeginStateBlock();
  }
};

// Three sprites, each with a batcher of its own and a one-texel texture of
// its own colour, drawn side by side from the game's EndScene.
constexpr D3DCOLOR kSpriteColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
ID3DXSprite* batchers[3];
IDirect3DTexture9* textures[3];
void WINAPI DrawsSprites(IDirect3DDevice9* device) {
  for (int i = 0; i < 3; ++i) {
    if (!batchers[i]) {
      ASSERT_EQ(D3DXCreateSprite(device, &batchers[i]), D3D_OK);
      ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[i],
                                      nullptr),
                D3D_OK);
      D3DLOCKED_RECT locked{};
      ASSERT_EQ(textures[i]->LockRect(0, &locked, nullptr, 0), D3D_OK);
      *static_cast<D3DCOLOR*>(locked.pBits) = kSpriteColours[i];
      textures[i]->UnlockRect(0);
    }
    const D3DXVECTOR3 position(static_cast<float>(2 * i), 0, 0);
    EXPECT_EQ(batchers[i]->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
    batchers[i]->Draw(textures[i], nullptr, nullptr, &position, 0xFFFFFFFF);
    EXPECT_EQ(batchers[i]->End(), D3D_OK);
  }
}

// Real batchers drawing inside the hooked EndScene record their state blocks
// through the device's methods on their first Begin: each of those calls
// goes through the state-block detour, which moves the hooks, and the
// game's EndScene still ends in the real one exactly once per frame.
TEST_F(DeviceHookTest, SpritesDrawnInsideEndSceneRecordStateBlocksThroughTheHook) {
  FrameDevice device(window);
  D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&DrawsSprites));
  Install(&device);
  // Through a pointer the optimiser cannot see through, as the game's own
  // calls are: a call it devirtualises and inlines would skip the hook.
  IDirect3DDevice9* volatile published = &device;
  IDirect3DDevice9* game = published;
  for (int frame = 0; frame < 3; ++frame) {
    events.clear();
    ASSERT_EQ(game->BeginScene(), D3D_OK);
    EXPECT_EQ(game->EndScene(), D3D_OK);
    // In slot order: BeginScene, EndScene, Reset, BeginStateBlock.
    const Events firstFrame{"state block, jumps in in in out", "state block, jumps in in in out",
                            "state block, jumps in in in out", "EndScene"};
    EXPECT_EQ(events, frame == 0 ? firstFrame : Events{"EndScene"}) << "frame " << frame;
    EXPECT_TRUE(HookedOn(&device)) << "frame " << frame;
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(standin::Pixel(&device, 2 * i, 0), kSpriteColours[i]) << "sprite " << i;
    batchers[i]->Release();
    textures[i]->Release();
  }
}

// Its EndScene begins a state block, as code running inside the real
// method may (or another thread at that moment), and notes its own first
// five bytes before and after.
class StateBlockInsideEndSceneDevice : public TestDevice {
 public:
  using TestDevice::TestDevice;

  HRESULT STDMETHODCALLTYPE EndScene() override {
    IDirect3DDevice9* self = published;
    const void* endScene = Method(self, kEndSceneMethod);
    codeSeen.push_back(CodeAt(endScene));
    self->BeginStateBlock();
    codeSeen.push_back(CodeAt(endScene));
    return 0x200;
  }

  IDirect3DDevice9* volatile published = this;
  std::vector<std::vector<uint8_t>> codeSeen;
};

// A state block begun while the real EndScene runs, its jump out for that
// call, leaves EndScene's code as it is: only that call puts its jump back,
// once it has ended, so no jump is written into code a thread is running.
TEST_F(DeviceHookTest, StateBlockBegunDuringTheRealEndSceneLeavesItsCodeAlone) {
  StateBlockInsideEndSceneDevice device("C", window);
  Install(&device);
  const void* endScene = Method(&device, kEndSceneMethod);
  const std::vector<uint8_t> jump = CodeAt(endScene);
  IDirect3DDevice9* game = device.published;
  for (int frame = 0; frame < 2; ++frame) {
    device.codeSeen.clear();
    EXPECT_EQ(game->EndScene(), 0x200);
    ASSERT_EQ(device.codeSeen.size(), 2u);
    EXPECT_NE(device.codeSeen[0], jump);
    EXPECT_EQ(device.codeSeen[1], device.codeSeen[0]) << "frame " << frame;
    EXPECT_TRUE(HookedOn(&device)) << "frame " << frame;
  }
}

// Two calls of EndScene with its jump out at once: the game's, and one on
// another thread that entered the detour while the jump was still in. The
// first to end leaves the jump out for the other, which puts it back once
// it has ended itself.
std::atomic<bool> mainInside{false}, otherInside{false}, mainDone{false};
std::atomic<int> extensionRuns{0};
std::vector<uint8_t> codeSeenByOther;
std::thread::id mainThread;
std::unique_ptr<testsupport::JoinedThread> otherCall;
IDirect3DDevice9* volatile twoCallsDevice = nullptr;

class TwoCallsDevice : public TestDevice {
 public:
  using TestDevice::TestDevice;

  HRESULT STDMETHODCALLTYPE EndScene() override {
    ++endScenes;
    if (std::this_thread::get_id() == mainThread) {
      mainInside = true;
      testsupport::WaitUntil([] { return otherInside.load(); }, "the other thread's EndScene");
    } else {
      otherInside = true;
      testsupport::WaitUntil([] { return mainDone.load(); }, "the end of the game's EndScene");
      codeSeenByOther = CodeAt(Method(this, kEndSceneMethod));
    }
    return 0x200;
  }

  std::atomic<int> endScenes{0};
};

void WINAPI StartsTheOtherCall(IDirect3DDevice9*) {
  ++extensionRuns;
  if (std::this_thread::get_id() != mainThread) {
    testsupport::WaitUntil([] { return mainInside.load(); }, "the game's EndScene");
    return;
  }
  if (otherCall) return;
  otherCall = std::make_unique<testsupport::JoinedThread>(
      "calling EndScene", [] { EXPECT_EQ(twoCallsDevice->EndScene(), 0x200); });
  // The other call is in the detour before the game's takes the jump out.
  testsupport::WaitUntil([] { return extensionRuns == 2; }, "the other thread's detour");
}

TEST_F(DeviceHookTest, OfTwoCallsWithTheJumpOutTheLastToEndPutsItBack) {
  TwoCallsDevice device("T", window);
  twoCallsDevice = &device;
  mainThread = std::this_thread::get_id();
  D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&StartsTheOtherCall));
  Install(&device);
  const std::vector<uint8_t> jump = CodeAt(Method(&device, kEndSceneMethod));
  IDirect3DDevice9* game = twoCallsDevice;
  EXPECT_EQ(game->EndScene(), 0x200);
  mainDone = true;
  otherCall.reset();
  EXPECT_NE(codeSeenByOther, jump);
  EXPECT_EQ(device.endScenes.load(), 2);
  EXPECT_EQ(extensionRuns.load(), 2);
  EXPECT_TRUE(HookedOn(&device));
}

// Counts its own methods' calls; safe to call from several threads.
class CountingDevice : public standin::Device {
 public:
  explicit CountingDevice(HWND focusWindow) : standin::Device(16, 16, focusWindow) {}

  HRESULT STDMETHODCALLTYPE EndScene() override {
    ++endScenes;
    return 0x200;
  }
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override {
    ++stateBlocks;
    return 0x300;
  }

  std::atomic<int> endScenes{0};
  std::atomic<int> stateBlocks{0};
};

std::atomic<int> countedRuns{0};
void WINAPI CountsRuns(IDirect3DDevice9*) { ++countedRuns; }

// Another thread keeps beginning state blocks while the game renders, moving
// the hooks that the game's detours are using at that moment: the hooks are
// kept, every call of either method reaches its real method exactly once,
// and afterwards the hooks work as before.
TEST_F(DeviceHookTest, StateBlocksBegunOnAnotherThreadKeepTheHooksInUse) {
  CountingDevice device(window);
  D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&CountsRuns));
  Install(&device);
  InlineHook* installed[kHookSlotCount];
  for (size_t slot = 0; slot < kHookSlotCount; ++slot)
    installed[slot] = hookSlots[slot].hook.load();

  IDirect3DDevice9* game = &device;
  std::atomic<bool> rendering{true};
  std::atomic<bool> stopped{false};
  std::atomic<int> stateBlocksBegun{0};
  std::atomic<int> failedStateBlocks{0};
  std::thread other([&] {
    while (rendering) {
      if (game->BeginStateBlock() != 0x300) ++failedStateBlocks;
      ++stateBlocksBegun;
    }
    stopped = true;
  });
  int calls = 0;
  int failedEndScenes = 0;
  EXPECT_TRUE(testsupport::Eventually([&] {
    if (game->EndScene() != 0x200) ++failedEndScenes;
    return ++calls >= 2000 && stateBlocksBegun >= 500;
  })) << stateBlocksBegun
      << " state blocks begun beside " << calls << " frames";
  rendering = false;
  testsupport::JoinWithin(other, "the thread beginning state blocks",
                          [&] { return stopped.load(); });

  EXPECT_EQ(failedEndScenes, 0);
  EXPECT_EQ(failedStateBlocks.load(), 0);
  EXPECT_EQ(device.endScenes.load(), calls);
  EXPECT_EQ(device.stateBlocks.load(), stateBlocksBegun.load());
  for (size_t slot = 0; slot < kHookSlotCount; ++slot)
    EXPECT_EQ(hookSlots[slot].hook.load(), installed[slot]) << "slot " << slot;
  EXPECT_TRUE(HookedOn(&device));
  int runsBefore = countedRuns;
  game->EndScene();
  EXPECT_EQ(countedRuns - runsBefore, 1);
}

// What each kind's dispatch called, by callback number, on the one thread
// that dispatches.
constexpr int kPerKind = 10000;
std::vector<int> dispatched[4];
LRESULT WINAPI RecordKindAndNumber(int number) {
  dispatched[number / kPerKind].push_back(number % kPerKind);
  return 0;
}

// Eight threads register 10,000 distinct extensions of each kind while the
// game's thread keeps calling the hooked methods: no registration is
// refused, every dispatch runs a prefix of its kind's final list, and the
// final lists hold every registration once.
TEST_F(DeviceHookTest, RegistriesTakeTenThousandPerKindRacingDispatch) {
  hostsim::ResetHostMemory();
  std::vector<void*> callbacks[4];
  const ExtensionType kinds[] = {BeginScene, EndScene, BeforeReset, AfterReset};
  for (ExtensionType kind : kinds) {
    uint16_t argumentBytes = kind == BeginScene || kind == EndScene ? 4 : 8;
    callbacks[kind] =
        hostsim::WriteNumberedCallbacks(hostsim::kHostBegin + kind * kPerKind * 16, kind * kPerKind,
                                        kPerKind, argumentBytes, &RecordKindAndNumber);
  }
  Install(a.get());

  constexpr int kThreads = 8;
  std::atomic<int> registering{kThreads};
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = t; i < kPerKind; i += kThreads)
        for (ExtensionType kind : kinds)
          if (!D3D9::AddExtension(kind, callbacks[kind][i])) ++refused;
      --registering;
    });
  }
  IDirect3DDevice9* game = a.get();
  D3DPRESENT_PARAMETERS params{};
  auto dispatchAll = [&] {
    for (std::vector<int>& list : dispatched) list.clear();
    game->BeginScene();
    game->EndScene();
    game->Reset(&params);
  };
  std::vector<std::vector<int>> seen[4];
  int calls = 0;
  EXPECT_TRUE(testsupport::Eventually([&] {
    dispatchAll();
    for (ExtensionType kind : kinds) seen[kind].push_back(dispatched[kind]);
    return ++calls >= 10 && registering == 0;
  })) << registering
      << " threads still registering";
  for (std::thread& t : threads)
    testsupport::JoinWithin(t, "a registering thread", [&] { return registering == 0; });
  dispatchAll();

  EXPECT_EQ(refused.load(), 0);
  for (ExtensionType kind : kinds) {
    SCOPED_TRACE(kind);
    ExpectRaceFreeRegistrations(seen[kind], dispatched[kind], kPerKind);
  }
  EXPECT_EQ(std::count(events.begin(), events.end(), "TestDevice::EndScene(A)"), calls + 1);
}

void WINAPI RegistersSecondOnce(IDirect3DDevice9*) {
  events.push_back("first");
  static bool registered = false;
  if (!std::exchange(registered, true))
    events.push_back(D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&SecondEndScene))
                         ? "registered"
                         : "refused");
}

// An extension registers another from inside its own call without blocking;
// the new one runs from the next call on.
TEST_F(DeviceHookTest, ExtensionRegistersAnotherFromInsideItsCall) {
  D3D9::AddExtension(EndScene, reinterpret_cast<void*>(&RegistersSecondOnce));
  Install(a.get());
  IDirect3DDevice9* game = a.get();
  game->EndScene();
  game->EndScene();
  EXPECT_EQ(events, (Events{"first", "registered", "TestDevice::EndScene(A)", "first", "second",
                            "TestDevice::EndScene(A)"}));
}

LRESULT CALLBACK SwallowsMessages(HWND, UINT, WPARAM, LPARAM) { return 5; }

TEST_F(DeviceHookTest, InstallSubclassesTheDevicesFocusWindow) {
  WndProcExtender::AddExtension(&SwallowsMessages);
  EXPECT_EQ(standin::SendTestMessage(window, WM_KEYDOWN, 0, 0), WM_KEYDOWN + 1000);
  EXPECT_EQ(WndProcExtender::GetWindowHandle(), nullptr);
  Install(a.get());
  EXPECT_EQ(WndProcExtender::GetWindowHandle(), window);
  EXPECT_EQ(standin::SendTestMessage(window, WM_KEYDOWN, 0, 0), 5);
}

}  // namespace
}  // namespace PeriscopeInternals
