#include "game/dogwood_x86.h"

#include "game/dogwood_stubs_x86.h"
#include "game/memory_patch_x86.h"

namespace Game {
namespace {

constexpr uint32_t kAfterHudFlagsCall = 0x58CA55;
constexpr uint32_t kEndSceneSite = 0x6E75B6;
constexpr uint32_t kResetSite = 0x6DB164;

}  // namespace

Dogwood::Dogwood() : Cedar(FilteredElsewhere{}) {
  MakeJmp(kAfterHudFlagsCall, reinterpret_cast<uintptr_t>(&DogwoodHost::PostCallFilterStub));
}

void Dogwood::Init() {
  MakeJmp(kEndSceneSite, reinterpret_cast<uintptr_t>(&DogwoodHost::EndSceneStub));
  MakeJmp(kResetSite, reinterpret_cast<uintptr_t>(&DogwoodHost::ResetStub));
}

bool Dogwood::HasSpeedbreaker() { return false; }

}  // namespace Game
