#include "game/juniper_x86.h"

#include <atomic>
#include <cstdint>

#include "game/adapter_helpers.h"
#include "game/host_call_x86.h"
#include "game/host_memory_x86.h"
#include "game/memory_patch_x86.h"

namespace Game {
namespace {

constexpr uint32_t kHudFlagsCallSite = 0x61DDC3;
constexpr uint32_t kHudFlagsFunction = 0x61C0B0;
constexpr uint32_t kSuppressionHolder = 0xAB9D7C;
constexpr uint32_t kSuppressionStateFunction = 0x404CE0;
constexpr uint32_t kSuppressingState = 3;

constexpr uint32_t kDevicePointerHolder = 0xAC6ED4;
constexpr uint32_t kBoostFunction = 0x55B2A0;
constexpr uint32_t kSpeedFunction = 0x55AED0;
constexpr uint32_t kFirstReadyCheck = 0x55B7F0;
constexpr uint32_t kSecondReadyCheck = 0x5514F0;
constexpr uint32_t kRpmFunction = 0x55AFD0;
constexpr uint32_t kRedlineFunction = 0x55B080;
constexpr uint32_t kGearFunction = 0x55B380;
constexpr uint32_t kPerfectZoneFunction = 0x55B670;

constexpr unsigned kReadyBit = 0;
constexpr unsigned kNosBit = 9;
constexpr unsigned kBoostBit = 10;

// Written by the filter on the host's thread, read by the slots.
std::atomic<bool> readyFlag{false};
std::atomic<bool> nosFlag{false};
std::atomic<bool> boostFlag{false};

// Stands for the device pointer while the host has not yet said where its
// own is: it reads as no device.
IDirect3DDevice9* noDevice = nullptr;

// Reached through the host's redirected call, with the host's object and
// argument.
uint32_t HOST_THISCALL FilterHudFlags(void* object, uint32_t argument) {
  uint32_t flags = Host::MemberCall<uint32_t>(kHudFlagsFunction, object, argument);
  readyFlag = false;
  uint32_t suppression = Host::ResolveAddress({kSuppressionHolder, 0});
  if (suppression != 0 &&
      Host::MemberCall<uint32_t>(kSuppressionStateFunction, reinterpret_cast<void*>(suppression)) ==
          kSuppressingState)
    return flags;
  readyFlag = TestBit32(flags, kReadyBit);
  nosFlag = TestBit32(flags, kNosBit);
  boostFlag = TestBit32(flags, kBoostBit);
  for (unsigned bit : {kReadyBit, kNosBit, kBoostBit}) ClearBit32(flags, bit);
  return flags;
}

struct NosRecord {
  float level;
  float other;
  int count;
};

bool ReadNosRecord(NosRecord& record) {
  uint32_t at = Host::ResolveAddress({0xACE110, 0x40, 0xB4});
  if (at == 0) return false;
  record = {Host::ReadFloat({at}), Host::ReadFloat({at + 0x8}), Host::ReadInt({at + 0xC})};
  return true;
}

// Both host checks are always made, in this order.
bool IsCarReady() {
  int first = Host::OutCall<int>(kFirstReadyCheck).value;
  int second = Host::OutCall<int>(kSecondReadyCheck).value;
  return readyFlag && first != 0 && second != 0;
}

IDirect3DDevice9** GetDevicePointerAddress() {
  uint32_t holder = Host::ResolveAddress({kDevicePointerHolder, 0});
  if (holder == 0) return &noDevice;
  return reinterpret_cast<IDirect3DDevice9**>(static_cast<uintptr_t>(holder));
}

float GetBoost() { return Host::OutCall<float>(kBoostFunction).value; }

bool HasBoost() { return boostFlag; }

// A count of charges left beyond the one in use; the level of the one in use
// is kept in two fields depending on how far it has been spent.
float GetNos() {
  NosRecord record;
  if (!ReadNosRecord(record)) return 0.0f;
  if (record.count == 0) return record.level;
  if (record.level == 0.0f) return 1.0f - record.other;
  if (record.other == 1.0f) return record.level;
  return 1.0f;
}

bool HasNos() { return nosFlag; }

float GetSpeed() { return Host::OutCall<float>(kSpeedFunction).value; }

float GetRpm() { return Host::OutCall<float>(kRpmFunction).value; }

float GetRedline() { return Host::OutCall<float>(kRedlineFunction).value; }

int GetGear() { return Host::OutCall<int>(kGearFunction).value; }

bool IsMetric() { return Host::ReadFlag({0xAB0EAC, 0x90924}); }

bool IsInPerfectZone() { return Host::OutCall<int>(kPerfectZoneFunction).value != 0; }

void CopyCarName(std::string& name) {
  Host::ReadTextWhile(IsCarReady(), {0xACE110, 0x54, 0x20, 0x14, 0x28, 0x40, 0x3F4, 0x40}, name);
}

constexpr HostReads kReads(&GetDevicePointerAddress, &GetBoost, &HasBoost, &GetNos, &HasNos,
                           &Absent<float>, &GetSpeed, &IsCarReady, &GetRpm, &GetRedline, &GetGear,
                           &IsMetric, &IsInPerfectZone, &CopyCarName);

}  // namespace

Juniper::Juniper() : HostGame(kReads) {
  MakeCall(kHudFlagsCallSite, reinterpret_cast<uintptr_t>(&FilterHudFlags));
}

int Juniper::GetNosCount() {
  NosRecord record;
  if (!ReadNosRecord(record)) return 0;
  return record.count + 1;
}

bool Juniper::HasNosCount() { return true; }

bool Juniper::HasSpeedbreaker() { return false; }

}  // namespace Game
