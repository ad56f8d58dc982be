#include "game/alder_x86.h"

#include <atomic>
#include <cstdint>

#include "game/adapter_helpers.h"
#include "game/alder_turbo_call_x86.h"
#include "game/host_call_x86.h"
#include "game/host_memory_x86.h"
#include "game/memory_patch_x86.h"

namespace Game {
namespace {

constexpr uint32_t kHudFlagsCallSite = 0x430DBD;
constexpr uint32_t kHudFlagsFunction = 0x42E620;
constexpr uint32_t kSuppressingBytes[] = {0x78A344, 0x7361A8};

constexpr uint32_t kDevicePointer = 0x73636C;
constexpr uint32_t kCarHolder = 0x7361BC;
constexpr uint32_t kTurboFunction = 0x42A6B0;
constexpr float kBoostScale = 20.0f;
constexpr uint32_t kNosRecordOffset = 0x3F0;
constexpr uint32_t kNosClock = 0x73AD34;

constexpr unsigned kReadyBit = 6;
constexpr unsigned kClearedBits[] = {6, 31, 50};

// Written by the filter on the host's thread, read by IsCarReady.
std::atomic<bool> readyFlag{false};

// A plain host function with one stack argument and no object.
uint64_t HOST_STDCALL FilterHudFlags(uint32_t argument) {
  readyFlag = false;
  uint64_t flags = Host::PlainCall<uint64_t>(kHudFlagsFunction, argument);
  for (uint32_t suppressing : kSuppressingBytes)
    if (Host::ReadFlag({suppressing})) return flags;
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
      Host::AlderTurboCall(kTurboFunction, reinterpret_cast<const void*>(car), &present);
  return {boost * kBoostScale, present != 0};
}

bool IsCarReady() { return readyFlag; }

float GetBoost() { return CarTurbo().boost; }

bool HasBoost() { return CarTurbo().present; }

// While nitrous is being used, the charge left runs down with the host's
// clock from the moment it started. A car without nitrous has a capacity of
// 0 and shows an empty level.
float GetNos() {
  uint32_t record = Host::ResolveAddress({kCarHolder, 0x4, kNosRecordOffset});
  if (record == 0) return 0.0f;
  int32_t capacity = Host::ReadInt({record});
  if (capacity == 0) return 0.0f;
  uint32_t remaining = static_cast<uint32_t>(Host::ReadInt({record + 0x8}));
  uint32_t start = static_cast<uint32_t>(Host::ReadInt({record + 0xC}));
  if (start != 0) {
    uint32_t now = static_cast<uint32_t>(Host::ReadInt({kNosClock}));
    remaining -= now - start;
  }
  return static_cast<float>(static_cast<int32_t>(remaining)) / static_cast<float>(capacity);
}

bool HasNos() { return Host::ReadInt({kCarHolder, 0x4, kNosRecordOffset}) != 0; }

// A broken chain reads as 0, which converts to 0.
float GetSpeed() { return ToDisplaySpeed(Host::ReadFloat({kCarHolder, 0x4, 0x3D4})); }

float GetRpm() { return Host::ReadFloat({kCarHolder, 0x4, 0x3E0}); }

float GetRedline() { return Host::ReadFloat({0x77C9F4}); }

int GetGear() { return Host::ReadInt({kCarHolder, 0x4, 0x3D8}); }

bool IsMetric() { return Host::ReadFlag({0x78A3F5}); }

// Not guarded by IsCarReady as the telemetry is: the frame driver asks
// for the name only in frames in which the car is ready.
void CopyCarName(std::string& name) { Host::ReadText({kCarHolder, 0x4, 0xC, 0x0}, name); }

constexpr HostReads kReads(&DeviceAt<kDevicePointer>, &GetBoost, &HasBoost, &GetNos, &HasNos,
                           &Absent<float>, &GetSpeed, &IsCarReady, &GetRpm, &GetRedline, &GetGear,
                           &IsMetric, &Absent<bool>, &CopyCarName);

}  // namespace

Alder::Alder() : HostGame(kReads) {
  MakeCall(kHudFlagsCallSite, reinterpret_cast<uintptr_t>(&FilterHudFlags));
}

bool Alder::HasSpeedbreaker() { return false; }

}  // namespace Game
