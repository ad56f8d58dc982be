#include "game/dogwood_x86.h"

#include "game/dogwood_stubs_x86.h"
#include "game/memory_patch_x86.h"

namespace Game {
namespace {

constexpr uint32_t kAfterHudFlagsCall = 0x58CA55;

}  // namespace

Dogwood::Dogwood() : Cedar(FilteredElsewhere{}) {
  MakeJmp(kAfterHudFlagsCall, reinterpret_cast<uintptr_t>(&DogwoodHost::PostCallFilterStub));
}

bool Dogwood::HasSpeedbreaker() { return false; }

}  // namespace Game
