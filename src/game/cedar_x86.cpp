#include "game/cedar_x86.h"

#include "game/adapter_helpers.h"
#include "game/cedar_filter_x86.h"
#include "game/cedar_stubs_x86.h"
#include "game/host_memory_x86.h"
#include "game/memory_patch_x86.h"

namespace Game {
namespace {

constexpr uint32_t kHudFlagsSite = 0x58CA50;
constexpr uint32_t kReadyResetSite = 0x57D0F0;
constexpr uint32_t kDevicePointer = 0x982BDC;
constexpr uint32_t kPlayer = 0x92FD98;
constexpr uint32_t kHostReady = 0x92FD94;
constexpr uint32_t kOptions = 0x91CF90;
constexpr uint32_t kCarNameBase = 0x92C510;

}  // namespace

Cedar::Cedar(FilteredElsewhere) {
  MakeJmp(kReadyResetSite, reinterpret_cast<uintptr_t>(&CedarHost::ReadyResetStub));
}

Cedar::Cedar() {
  MakeCall(kHudFlagsSite, reinterpret_cast<uintptr_t>(&CedarHost::FilterEntry));
  MakeJmp(kReadyResetSite, reinterpret_cast<uintptr_t>(&CedarHost::ReadyResetStub));
}

IDirect3DDevice9** Cedar::GetDevicePointerAddress() {
  return reinterpret_cast<IDirect3DDevice9**>(uintptr_t{kDevicePointer});
}

float Cedar::GetBoost() { return Host::ReadFloat({kPlayer, 0x2DC, 0x3C}); }

bool Cedar::HasBoost() { return CedarHost::boostFlag; }

float Cedar::GetNos() { return Host::ReadFloat({kPlayer, 0x2E4, 0x38}); }

bool Cedar::HasNos() { return CedarHost::nitrousFlag; }

float Cedar::GetSpeedbreaker() { return Host::ReadFloat({kPlayer, 0x2E8, 0x38}); }

// A broken chain reads 0, which is 0 in either unit.
float Cedar::GetSpeed() { return ToDisplaySpeed(Host::ReadFloat({kPlayer, 0x2C0, 0x48})); }

bool Cedar::IsCarReady() { return CedarHost::readyFlag && Host::ReadFlag({kHostReady}); }

float Cedar::GetRpm() { return Host::ReadFloat({kPlayer, 0x2C4, 0x54}); }

float Cedar::GetRedline() { return Host::ReadFloat({kPlayer, 0x2C4, 0x58}); }

int Cedar::GetGear() { return Host::ReadInt({kPlayer, 0x2C4, 0x60}); }

bool Cedar::IsMetric() { return Host::ReadFlag({kOptions, 0x10, 0x3B}); }

bool Cedar::IsInPerfectZone() { return Host::ReadFlag({kPlayer, 0x2C4, 0x65}); }

void Cedar::CopyCarName(std::string& name) {
  if (IsCarReady())
    Host::ReadText({kCarNameBase, 0x10, 0x1C, 0x0}, name);
  else
    name.clear();
}

}  // namespace Game
