#include "game/birch_x86.h"

#include <atomic>
#include <cstdint>

#include "game/adapter_helpers.h"
#include "game/host_call_x86.h"
#include "game/host_memory_x86.h"
#include "game/memory_patch_x86.h"

namespace Game {
namespace {

constexpr uint32_t kHudFlagsCallSite = 0x600595;
constexpr uint32_t kHudFlagsFunction = 0x600090;
constexpr uint32_t kSuppressingBytes[] = {0x89E7D8, 0x890108};

constexpr uint32_t kDevicePointer = 0x870974;
constexpr uint32_t kCarHolder = 0x8900AC;
constexpr uint32_t kTurboFunction = 0x5ECEC0;
constexpr float kBoostScale = 20.0f;
constexpr uint32_t kNosObjectOffset = 0x40;
constexpr uint32_t kNosFunction = 0x5925B0;
constexpr float kNosScale = 2.0f;

constexpr unsigned kReadyBit = 6;
constexpr unsigned kNosBit = 50;
constexpr unsigned kClearedBits[] = {6, 31, 50};

// Written by the filter on the host's thread, read by the slots.
std::atomic<bool> readyFlag{false};
std::atomic<bool> nosFlag{false};

uint64_t HOST_THISCALL FilterHudFlags(void* object) {
  readyFlag = false;
  uint64_t flags = Host::MemberCall<uint64_t>(kHudFlagsFunction, object);
  for (uint32_t suppressing : kSuppressingBytes)
    if (Host::ReadFlag({suppressing})) return flags;
  nosFlag = TestBit64(flags, kNosBit);
  readyFlag = TestBit64(flags, kReadyBit);
  for (unsigned bit : kClearedBits) ClearBit64(flags, bit);
  return flags;
}

// The player car; 0 when there is none.
uint32_t Car() { return Host::ResolveAddress({kCarHolder, 0x4, 0x0}); }

struct Turbo {
  float boost = 0;
  bool present = false;
};

// The host answers the boost and whether the car has a turbo in one call;
// without a car there is none.
Turbo CarTurbo() {
  const uint32_t car = Car();
  if (car == 0) return {};
  uint8_t present = 0;
  const float boost =
      Host::MemberCall<float>(kTurboFunction, reinterpret_cast<void*>(car), &present);
  return {boost * kBoostScale, present != 0};
}

bool IsCarReady() { return readyFlag; }

float GetBoost() { return CarTurbo().boost; }

bool HasBoost() { return CarTurbo().present; }

// The nitrous object is part of the car.
float GetNos() {
  uint32_t nos = Host::ResolveAddress({kCarHolder, 0x4, kNosObjectOffset});
  if (nos == 0) return 0.0f;
  return Host::MemberCall<float>(kNosFunction, reinterpret_cast<void*>(nos)) / kNosScale;
}

bool HasNos() { return nosFlag; }

// A broken chain reads as 0, which converts to 0.
float GetSpeed() { return ToDisplaySpeed(Host::ReadFloat({kCarHolder, 0x4, 0x430})); }

float GetRpm() { return Host::ReadFloat({kCarHolder, 0x4, 0x968, 0x58}); }

float GetRedline() { return Host::ReadFloat({0x8373E4}); }

int GetGear() { return Host::ReadInt({kCarHolder, 0x4, 0x434}); }

bool IsMetric() { return Host::ReadFlag({0x83AA1A}); }

// Not guarded by IsCarReady as the telemetry is: the frame driver asks for
// the name only in frames in which the car is ready.
void CopyCarName(std::string& name) { Host::ReadText({kCarHolder, 0x4, 0xC, 0x0}, name); }

constexpr HostReads kReads(&DeviceAt<kDevicePointer>, &GetBoost, &HasBoost, &GetNos, &HasNos,
                           &Absent<float>, &GetSpeed, &IsCarReady, &GetRpm, &GetRedline, &GetGear,
                           &IsMetric, &Absent<bool>, &CopyCarName);

}  // namespace

Birch::Birch() : HostGame(kReads) {
  MakeCall(kHudFlagsCallSite, reinterpret_cast<uintptr_t>(&FilterHudFlags));
}

bool Birch::HasSpeedbreaker() { return false; }

}  // namespace Game
