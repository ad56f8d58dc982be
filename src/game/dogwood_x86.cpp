#include "game/dogwood_x86.h"

#include "game/dogwood_stubs_x86.h"
#include "game/memory_patch_x86.h"

namespace Game {
namespace {

constexpr uint32_t kAfterHudFlagsCall = 0x58CA55;
constexpr uint32_t kEndSceneSite = 0x6E75B6;
constexpr uint32_t kResetSite = 0x6DB164;

}  // namespace

// The five bytes at 0x58CA55 are two host instructions (mov edi, eax;
// cmp edi, [esi + 0x18]), and so are those at 0x6E75B6 (push eax; the first
// four bytes of call [edx + 0xA8]). Each jump is written with one atomic
// store, but a host thread stopped between the two instructions would
// resume inside it. So all three sites are written here, while the plug-in
// loads: the host's loader runs it before the host's own code starts, and
// the stubs draw nothing until Init. What remains: if the plug-in is loaded
// into a host that is already running (injected late), a host thread
// stopped at 0x58CA57 or 0x6E75B7 while its site is written resumes in the
// middle of the jump. The Reset site's five bytes are one instruction
// (push 0x93E82C), so no thread can stop inside them.
Dogwood::Dogwood() : Cedar(FilteredElsewhere{}) {
  MakeJmp(kAfterHudFlagsCall, reinterpret_cast<uintptr_t>(&DogwoodHost::PostCallFilterStub));
  MakeJmp(kEndSceneSite, reinterpret_cast<uintptr_t>(&DogwoodHost::EndSceneStub));
  MakeJmp(kResetSite, reinterpret_cast<uintptr_t>(&DogwoodHost::ResetStub));
}

// Not BaseGame's device hook: this host calls EndScene and Reset from the
// two sites the constructor has patched, so the HUD is drawn there. The
// stubs (dogwood_stubs_x86.cpp) call the frame driver's RenderHud and
// ReleaseHud from now on; nothing waits for the device, which the host
// hands to each call.
void Dogwood::Init() { DogwoodHost::AttachHud(); }

bool Dogwood::HasSpeedbreaker() { return false; }

}  // namespace Game
