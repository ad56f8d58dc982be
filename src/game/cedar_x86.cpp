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

bool IsCarReady() { return CedarHost::readyFlag && Host::ReadFlag({kHostReady}); }

float GetBoost() { return Host::ReadFloat({kPlayer, 0x2DC, 0x3C}); }

bool HasBoost() { return CedarHost::boostFlag; }

float GetNos() { return Host::ReadFloat({kPlayer, 0x2E4, 0x38}); }

bool HasNos() { return CedarHost::nitrousFlag; }

float GetSpeedbreaker() { return Host::ReadFloat({kPlayer, 0x2E8, 0x38}); }

// A broken chain reads 0, which is 0 in either unit.
float GetSpeed() { return ToDisplaySpeed(Host::ReadFloat({kPlayer, 0x2C0, 0x48})); }

float GetRpm() { return Host::ReadFloat({kPlayer, 0x2C4, 0x54}); }

float GetRedline() { return Host::ReadFloat({kPlayer, 0x2C4, 0x58}); }

int GetGear() { return Host::ReadInt({kPlayer, 0x2C4, 0x60}); }

bool IsMetric() { return Host::ReadFlag({kOptions, 0x10, 0x3B}); }

bool IsInPerfectZone() { return Host::ReadFlag({kPlayer, 0x2C4, 0x65}); }

void CopyCarName(std::string& name) {
  Host::ReadTextWhile(IsCarReady(), {kCarNameBase, 0x10, 0x1C, 0x0}, name);
}

constexpr HostReads kReads(&DeviceAt<kDevicePointer>, &GetBoost, &HasBoost, &GetNos, &HasNos,
                           &GetSpeedbreaker, &GetSpeed, &IsCarReady, &GetRpm, &GetRedline, &GetGear,
                           &IsMetric, &IsInPerfectZone, &CopyCarName);

}  // namespace

Cedar::Cedar(FilteredElsewhere) : HostGame(kReads) {
  MakeJmp(kReadyResetSite, reinterpret_cast<uintptr_t>(&CedarHost::ReadyResetStub));
}

Cedar::Cedar() : HostGame(kReads) {
  MakeCall(kHudFlagsSite, reinterpret_cast<uintptr_t>(&CedarHost::FilterEntry));
  MakeJmp(kReadyResetSite, reinterpret_cast<uintptr_t>(&CedarHost::ReadyResetStub));
}

}  // namespace Game
