#include "game/larch_x86.h"

#include <atomic>
#include <cstdint>

#include "game/adapter_helpers.h"
#include "game/host_call_x86.h"
#include "game/host_memory_x86.h"
#include "game/memory_patch_x86.h"

namespace Game {
namespace {

constexpr uint32_t kHudFlagsCallSite = 0x5D5113;
constexpr uint32_t kHudFlagsFunction = 0x5CA090;
constexpr uint32_t kObjectReadyField = 0x2A4;

constexpr uint32_t kDevicePointer = 0xEA0110;
constexpr uint32_t kCar = 0xDE93E0;
// The car counts as ready only while the first is 0, the state is 6 and
// the last is not 0.
constexpr uint32_t kNotReadyByte = 0xD8E238;
constexpr uint32_t kHostState = 0xDA57B8;
constexpr int kReadyState = 6;
constexpr uint32_t kReadyInt = 0x1278FF8;

constexpr unsigned kReadyBit = 0;
constexpr unsigned kClearedBits[] = {0, 2, 3};

// Written by the filter on the host's thread and cleared by IsCarReady.
std::atomic<bool> readyFlag{false};

uint32_t Address(const void* object) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

uint64_t HOST_THISCALL FilterHudFlags(void* object, uint32_t argument) {
  uint64_t flags = Host::MemberCall<uint64_t>(kHudFlagsFunction, object, argument);
  // The object's field is read only when the bit is set.
  readyFlag =
      TestBit64(flags, kReadyBit) && Host::ReadInt({Address(object) + kObjectReadyField}) != 0;
  for (unsigned bit : kClearedBits) ClearBit64(flags, bit);
  return flags;
}

// Also ends the ready state for good when the host has left the race;
// only the next pass through the filter brings it back.
bool IsCarReady() {
  if (Host::ReadFlag({kNotReadyByte}) || Host::ReadInt({kHostState}) != kReadyState ||
      Host::ReadInt({kReadyInt}) == 0)
    readyFlag = false;
  return readyFlag;
}

float GetBoost() { return Host::ReadFloat({kCar, 0x3C, 0x1C4}); }

bool HasBoost() { return true; }

float GetNos() { return Host::ReadFloat({kCar, 0x3C, 0xB4}); }

bool HasNos() { return true; }

float GetSpeedbreaker() { return Host::ReadFloat({0xDE99B8, 0x34}); }

// A broken chain reads as 0, which converts to 0.
float GetSpeed() { return ToDisplaySpeed(Host::ReadFloat({kCar, 0x68})); }

float GetRpm() { return Host::ReadFloat({kCar, 0x3C, 0xEC}); }

float GetRedline() { return Host::ReadFloat({kCar, 0x3C, 0xE0, 0xADC}); }

int GetGear() { return Host::ReadInt({kCar, 0x3C, 0x38}); }

bool IsMetric() { return Host::ReadInt({0x1284610, 0x4, 0x60, 0x14}) != 0; }

void CopyCarName(std::string& name) {
  Host::ReadTextWhile(IsCarReady(), {kCar, 0x50, 0x1C, 0x64, 0x30}, name);
}

constexpr HostReads kReads(&DeviceAt<kDevicePointer>, &GetBoost, &HasBoost, &GetNos, &HasNos,
                           &GetSpeedbreaker, &GetSpeed, &IsCarReady, &GetRpm, &GetRedline, &GetGear,
                           &IsMetric, &Absent<bool>, &CopyCarName);

}  // namespace

Larch::Larch() : HostGame(kReads) {
  MakeCall(kHudFlagsCallSite, reinterpret_cast<uintptr_t>(&FilterHudFlags));
}

}  // namespace Game
